/*
 * Runs one long file operation on a worker thread while a modal dialog shows its steps and a
 * progress bar. The constructor builds four step rows, the bar and the Cancel button, and connects
 * the queued signals of progresso_. The first showEvent starts TMyThread. Its run picks the
 * operation (the function given to DefinirOperacao, or a file object chosen by TipoOperacao) and
 * writes Sucesso and CodigoResultado. The thread's finished signal reaches AoTerminar, which runs
 * ConcluirOperacao while ObjetoArquivo still exists, then frees the object and the thread and ends
 * the dialog. The static Ofertas are shared by every window.
 */
#include "ui/ProgImporta.h"

#include "exchange/ArqFolha.h"
#include "ui/DialogoMensagem.h"
#include "core/Inconsistencia.h"
#include "core/LogErro.h"
#include "core/Sinais.h"
#include "exchange/ArqChaveIdentificacao.h"
#include "exchange/ArqRetornoGuia.h"
#include "exchange/ArqCargaSaldo.h"
#include "core/Datas.h"
#include "ui/SaldoRescisorioTelas.h"

#include <QDateTime>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kdvl {

// One set of offers for every window; an empty function makes its closing dialog only inform.
TfrmProgImporta::TOfertas TfrmProgImporta::Ofertas;

namespace {
// The value Mensagem returns for the Sim button, compared with each confirmation's answer below.
int RespostaSim() { return BotoesInfo()[bmSim].resposta; }
}  // namespace

// ---- TProgressoJanela (worker thread) ---------------------------------------

void TProgressoJanela::MarcarEtapa(int etapa) { emit EtapaMarcada(etapa); }

// publicado_ goes back to -1 so the first step after a new maximum is always sent, even at zero
// thousandths.
void TProgressoJanela::DefinirMaximo(int maximo) {
    maximo_ = maximo;
    posicao_ = 0;
    publicado_ = -1;
    emit MaximoDefinido(maximo);
}

// With ampliar the maximum grows with the position, for operations that do not know their count in
// advance; such a step is always published.
void TProgressoJanela::AvancarProgresso(bool ampliar) {
    if (ampliar) ++maximo_;
    ++posicao_;
    Publicar(ampliar);
}

// Example: maximo_ 100000 gives a new thousandth every 100 records, so about a thousand signals in
// all. 1000LL keeps 1000 * posicao_ from overflowing int past about 2.1 million records.
void TProgressoJanela::Publicar(bool sempre) {
    // A hundred thousand records must not flood the window with events: a step
    // is sent when it moves the bar by a thousandth.
    const int milesimos = maximo_ > 0 ? static_cast<int>(1000LL * posicao_ / maximo_) : 0;
    // The last position is always sent, so the bar ends full.
    if (!sempre && milesimos == publicado_ && posicao_ != maximo_) return;
    publicado_ = milesimos;
    emit ProgressoAvancado(posicao_, maximo_);
}

// ---- TMyThread ----------------------------------------------------------------

void TMyThread::run() {
    // Runs off the user-interface thread and writes the window's fields through friendship.
    // AoTerminar reads them only after waiting on the thread.
    TfrmProgImporta& j = janela_;
    TProgresso& progresso = j.progresso_;
    bool ok = false;
    QString codigo;
    try {
        // A function given to DefinirOperacao takes precedence over TipoOperacao.
        if (j.operacao_) {
            ok = j.operacao_(progresso, codigo);
        } else if (j.TipoOperacao == toFolha) {
            auto folha = std::make_unique<TArqFolha>();
            folha->NomeArquivo = j.NomeArquivo;
            folha->Progresso = &progresso;
            // The window owns the file object, so it outlives the thread until ConcluirOperacao
            // has read it.
            j.ObjetoArquivo = std::move(folha);
            ok = j.ObjetoArquivo->Importar();
            codigo = j.ObjetoArquivo->CodigoMensagem;
        } else if (j.TipoOperacao == toCargaSaldo) {
            auto carga = std::make_unique<TArqCargaSaldo>();
            carga->NomeArquivo = j.NomeArquivo;
            // The load is stamped with the moment the worker starts.
            carga->DataCarga = DataHoraDeQDateTime(QDateTime::currentDateTime());
            carga->Progresso = &progresso;
            j.ObjetoArquivo = std::move(carga);
            ok = j.ObjetoArquivo->Importar();
        } else if (j.TipoOperacao == toChaveIdentificacao) {
            auto ocorrencia = std::make_unique<TArqChaveIdentificacao>();
            ocorrencia->NomeArquivo = j.NomeArquivo;
            ocorrencia->Progresso = &progresso;
            j.ObjetoArquivo = std::move(ocorrencia);
            // The identification-key file goes through Processar, where the other kinds call
            // Importar.
            ok = j.ObjetoArquivo->Processar();
            codigo = j.ObjetoArquivo->CodigoMensagem;
        } else if (j.TipoOperacao == toRetornoGuia) {
            auto retorno = std::make_unique<TArqRetornoGuia>(iaRetornoGuia);
            retorno->NomeArquivo = j.NomeArquivo;
            retorno->Progresso = &progresso;
            j.ObjetoArquivo = std::move(retorno);
            ok = j.ObjetoArquivo->Importar();
            codigo = j.ObjetoArquivo->CodigoMensagem;
        } else {
            // Any other kind, toArquivoRescisorio included, runs only through DefinirOperacao.
            throw EFalha(QStringLiteral("Operação %1 não disponível nesta versão.").arg(j.TipoOperacao));
        }
    } catch (const std::exception& e) {
        // A failure is logged. Its code comes from the file object when it set one, otherwise
        // kCodigoErroBanco.
        RegistrarErroTecnico(e);
        ok = false;
        codigo = j.ObjetoArquivo ? j.ObjetoArquivo->CodigoMensagem : QString();
        if (codigo.isEmpty()) codigo = kCodigoErroBanco;
    }
    const bool cancelado = progresso.Cancelado();
    // For these two kinds a cancelled run is a failure, and every code except 0396 becomes 0209.
    // For the return of guias that shows as CT0209.
    if (j.TipoOperacao == toChaveIdentificacao || j.TipoOperacao == toRetornoGuia) {
        j.Sucesso = ok && !cancelado;
        if (!codigo.isEmpty() && codigo != u"0396") codigo = QStringLiteral("0209");
    } else {
        j.Sucesso = ok;
    }
    // A successful balance load leaves CodigoResultado as it was; ConcluirCargaSaldo sets the code
    // itself.
    if (j.TipoOperacao != toCargaSaldo || !ok) j.CodigoResultado = codigo;
}

// ---- TfrmProgImporta --------------------------------------------------------------

QStringList TfrmProgImporta::EtapasPadrao() {
    // One caption per row, in the order of the steps MarcarEtapa numbers 1 to 4.
    return {QStringLiteral("Validando arquivo"), QStringLiteral("Validando informações"),
            QStringLiteral("Incluindo informações na base"), QStringLiteral("Preparando visualização da tela")};
}

TfrmProgImporta::TfrmProgImporta(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmProgImporta"));
    // No border icons: the window closes itself when the operation ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    // Object names of each row's two icons, for screens and tests that look the labels up.
    static const char* nomesAndamento[] = {"imgValidandoArquivoEmAndamento", "imgValidandoInformacoesEmAndamento",
                                           "imgValidandoIncluirInformEmAndamento", "imgAtuzalizandoArvoreEmAndamento"};
    static const char* nomesConcluido[] = {"imgValidandoArquivoConcluido", "imgValidandoInformacoesConcluido",
                                           "imgValidandoIncluirInformConcluido", "imgAtuzalizandoArvoreConcluido"};
    const QPixmap andamento = style()->standardIcon(QStyle::SP_MediaPlay).pixmap(16, 16);
    const QPixmap concluido = style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16);
    const QStringList etapas = EtapasPadrao();
    // Row k: column 0 the in-progress icon, column 1 the done icon, column 2 the caption.
    for (int k = 0; k < 4; ++k) {
        ImagemEmAndamento[k] = new QLabel(this);
        ImagemEmAndamento[k]->setObjectName(QLatin1String(nomesAndamento[k]));
        ImagemEmAndamento[k]->setPixmap(andamento);
        ImagemConcluida[k] = new QLabel(this);
        ImagemConcluida[k]->setObjectName(QLatin1String(nomesConcluido[k]));
        ImagemConcluida[k]->setPixmap(concluido);
        LabelInformacao[k] = new QLabel(etapas[k], this);
        LabelInformacao[k]->setObjectName(QStringLiteral("LabelInformacao0%1").arg(k + 1));
        grade->addWidget(ImagemEmAndamento[k], k, 0);
        grade->addWidget(ImagemConcluida[k], k, 1);
        grade->addWidget(LabelInformacao[k], k, 2);
    }
    grade->setColumnStretch(2, 1);
    layout->addLayout(grade);
    LabelProgresso = new QLabel(QStringLiteral("Progresso"), this);
    LabelProgresso->setObjectName(QStringLiteral("LabelProgresso"));
    layout->addWidget(LabelProgresso);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    // A range of 0..1 shows an empty bar until a maximum arrives. A 0..0 range would make
    // QProgressBar show a busy indicator.
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    layout->addWidget(btnCancelar, 0, Qt::AlignRight);
    setMinimumWidth(420);

    connect(btnCancelar, &QPushButton::clicked, this, &TfrmProgImporta::Cancelar);
    connect(&progresso_, &TProgressoJanela::EtapaMarcada, this, &TfrmProgImporta::MarcarEtapa);
    connect(&progresso_, &TProgressoJanela::MaximoDefinido, this, &TfrmProgImporta::DefinirMaximo);
    connect(&progresso_, &TProgressoJanela::ProgressoAvancado, this, &TfrmProgImporta::AoProgredir);
    // Every row starts hidden. The caller's IniciarOperacao shows the captions of its run.
    IniciarOperacao(0, QString(), {});
}

// The worker holds a reference to this window, so it is cancelled and waited for before the
// members go away.
TfrmProgImporta::~TfrmProgImporta() {
    // The window is never destroyed under a running worker.
    if (thread_) {
        progresso_.Cancelar();
        thread_->wait();
    }
    cancelamentoSinal_.reset();
    if (cursorTrocado_) QApplication::restoreOverrideCursor();
}

// Resets the counters and bar for a new run. Only non-empty captions among the first four are
// shown; the icons appear only through MarcarEtapa.
void TfrmProgImporta::IniciarOperacao(int tipo, const QString& titulo, const QStringList& etapas) {
    TipoOperacao = tipo;
    Posicao = 0;
    Maximo = 0;
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    for (int k = 0; k < 4; ++k) {
        ImagemEmAndamento[k]->hide();
        ImagemConcluida[k]->hide();
        LabelInformacao[k]->hide();
    }
    LabelProgresso->show();
    setWindowTitle(titulo);
    for (int k = 0; k < 4 && k < etapas.size(); ++k) {
        LabelInformacao[k]->setText(etapas[k]);
        LabelInformacao[k]->setVisible(!etapas[k].isEmpty());
    }
}

// Steps 1 to 4 show the in-progress icon of row etapa - 1, and step 4 also shows its caption.
// Steps 5 to 8 finish a row: 6 shows row 1's done icon and hides its in-progress icon. Other
// numbers are ignored.
void TfrmProgImporta::MarcarEtapa(int etapa) {
    if (etapa >= 1 && etapa <= 4) {
        ImagemEmAndamento[etapa - 1]->show();
        if (etapa == 4) LabelInformacao[3]->show();
    } else if (etapa >= 5 && etapa <= 8) {
        ImagemConcluida[etapa - 5]->show();
        ImagemEmAndamento[etapa - 5]->hide();
    }
}

void TfrmProgImporta::DefinirMaximo(int maximo) {
    Maximo = maximo;
    // At least 1, so a zero maximum still gives an empty bar instead of a busy indicator.
    Gauge->setRange(0, std::max(1, maximo));
}

// The window's own step: the value is clamped to the bar's maximum.
void TfrmProgImporta::AvancarProgresso(bool ampliar) {
    if (ampliar) DefinirMaximo(Maximo + 1);
    ++Posicao;
    Gauge->setValue(std::min(Posicao, Gauge->maximum()));
}

// Receives the throttled signal. A maximum grown by ampliar is applied first, so the clamp uses
// the new range.
void TfrmProgImporta::AoProgredir(int posicao, int maximo) {
    if (maximo != Maximo) DefinirMaximo(maximo);
    Posicao = posicao;
    Gauge->setValue(std::min(Posicao, Gauge->maximum()));
}

void TfrmProgImporta::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Only the first show starts a worker; showing the window again starts nothing.
    if (iniciado_) return;
    iniciado_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorTrocado_ = true;
    Sucesso = false;
    EmExecucao = true;
    // SIGINT and SIGTERM cancel the operation as "Cancelar" does.
    cancelamentoSinal_ = std::make_unique<TCancelamentoPorSinal>(progresso_);
    thread_ = std::make_unique<TMyThread>(*this);
    // Queued, so AoTerminar runs on the user-interface thread after run has returned.
    connect(thread_.get(), &QThread::finished, this, &TfrmProgImporta::AoTerminar, Qt::QueuedConnection);
    thread_->start(QThread::NormalPriority);
}

// The button is disabled, so a second click cannot repeat the request.
void TfrmProgImporta::Cancelar() {
    // The operation polls the flag once per record, undoes what it wrote and
    // returns; the window closes then.
    progresso_.Cancelar();
    btnCancelar->setEnabled(false);
    LabelProgresso->setText(QStringLiteral("Cancelando..."));
}

void TfrmProgImporta::AoTerminar() {
    // The wait makes sure run has fully returned before its results are read.
    if (thread_) thread_->wait();
    cancelamentoSinal_.reset();
    EmExecucao = false;
    if (cursorTrocado_) {
        QApplication::restoreOverrideCursor();
        cursorTrocado_ = false;
    }
    // A successful payroll import hides the progress window before its closing messages.
    if (TipoOperacao == toFolha && Sucesso) hide();
    try {
        // A failure in the closing dialogs goes to TratarExcecao, and the dialog still ends below.
        ConcluirOperacao();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    // The file object is freed only after ConcluirOperacao, which reads it.
    ObjetoArquivo.reset();
    thread_.reset();
    Finalizado = true;
    // Sucesso may have been changed by ConcluirCargaSaldo.
    done(Sucesso ? QDialog::Accepted : QDialog::Rejected);
}

// A message id is the code with a prefix: codigo 0396 gives 990396. Cancelled runs mostly show
// nothing.
void TfrmProgImporta::ConcluirOperacao() {
    const bool cancelado = Cancelado();
    const QString& codigo = CodigoResultado;
    switch (TipoOperacao) {
        case toFolha:
            if (Sucesso && !cancelado) {
                Mensagem(QStringLiteral("990074"), tmInformacao, kBotoesOK);
                // The balance request is offered only when another part set the offer and the file
                // object exists.
                if (Ofertas.SolicitacaoSaldo && ObjetoArquivo &&
                    Mensagem(QStringLiteral("990075"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim()) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    Ofertas.SolicitacaoSaldo(*ObjetoArquivo);
                    QApplication::restoreOverrideCursor();
                }
            } else if (!Sucesso && !cancelado) {
                // Code 0396 is shown on its own, with no offer of the inconsistency report.
                if (codigo == u"0396") {
                    Mensagem(QStringLiteral("99") + codigo, tmErro, kBotoesOK);
                } else if (Ofertas.RelatorioInconsistencias) {
                    if (Mensagem(QStringLiteral("990209"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim())
                        Ofertas.RelatorioInconsistencias(iaFolha);
                    else
                        Mensagem(QStringLiteral("990476"), tmInformacao, kBotoesOK);
                } else {
                    // Until the report exists: the last inconsistency (with its value, as the
                    // validity period of 0201), and where the list is.
                    if (!codigo.isEmpty())
                        Mensagem(QStringLiteral("99") + codigo, tmErro, kBotoesOK,
                                 ObjetoArquivo ? ObjetoArquivo->ValoresMensagem.value(0) : QString());
                    Mensagem(QStringLiteral("990476"), tmInformacao, kBotoesOK);
                }
            }
            break;
        case toCargaSaldo: ConcluirCargaSaldo(); break;
        case toChaveIdentificacao:
            if (Sucesso) {
                // The user needs the load's number to find it in the consultation.
                const auto* ocorrencia = dynamic_cast<const TArqChaveIdentificacao*>(ObjetoArquivo.get());
                // The load numbers joined with commas fill the message.
                Mensagem(QStringLiteral("990725"), tmInformacao, kBotoesOK,
                         ocorrencia ? QStringLiteral("importação ") + ocorrencia->Importacoes.join(QStringLiteral(", ")) : QString());
            } else if (!cancelado && codigo == u"0396") {
                Mensagem(QStringLiteral("99") + codigo, tmErro, kBotoesOK);
            } else if (!cancelado && !codigo.isEmpty()) {
                if (Ofertas.RelatorioInconsistencias &&
                    Mensagem(QStringLiteral("990209"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim())
                    Ofertas.RelatorioInconsistencias(iaChaveIdentificacao);
                else
                    Mensagem(QStringLiteral("990476"), tmInformacao, kBotoesOK);
            }
            break;
        case toRetornoGuia:
            if (!Sucesso && !cancelado) {
                if (codigo == u"0396") {
                    Mensagem(QStringLiteral("99") + codigo, tmErro, kBotoesOK);
                } else if (!codigo.isEmpty()) {
                    if (Ofertas.RelatorioInconsistencias &&
                        Mensagem(QStringLiteral("CT") + codigo, tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim())
                        Ofertas.RelatorioInconsistencias(iaRetornoGuia);
                    else
                        Mensagem(QStringLiteral("990476"), tmInformacao, kBotoesOK);
                }
            }
            break;
        // On failure, whether ListarFechamento finds closing inconsistencies decides between the
        // report offer and the error code.
        case toArquivoRescisorio:
            if (Sucesso) {
                Mensagem(QStringLiteral("990245"), tmInformacao, kBotoesOK);
                if (Ofertas.AtualizarArvore) Ofertas.AtualizarArvore();
            } else if (!cancelado) {
                TInconsistencia fechamento;
                if (fechamento.ListarFechamento()) {
                    if (Ofertas.RelatorioInconsistencias &&
                        Mensagem(QStringLiteral("FE0367"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim())
                        Ofertas.RelatorioInconsistencias(iaFechamento);
                    else
                        Mensagem(QStringLiteral("990476"), tmInformacao, kBotoesOK);
                } else {
                    // A database or envelope failure leaves no inconsistency: its own code says what happened.
                    Mensagem(QStringLiteral("99") + (codigo.isEmpty() ? kCodigoErroBanco : codigo), tmErro, kBotoesOK);
                }
            }
            break;
        default: break;
    }
}

void TfrmProgImporta::ConcluirCargaSaldo() {
    const auto* carga = dynamic_cast<const TArqCargaSaldo*>(ObjetoArquivo.get());
    // The confirmation runs only when the load went in and accounts are still pending.
    if (carga && carga->Carregado && carga->ContasPendentes()) {
        // Every account still waiting, this load's among them.
        TfrmConfAtualSaldoRescisorio confirmacao(parentWidget());
        if (confirmacao.CarregarPendentes(LerSaldosPendentes())) confirmacao.exec();
        // A cancelled confirmation clears the code, but a divergence checked next still sets 0253,
        // so 0253 wins when both happen.
        if (confirmacao.Cancelado) {
            CodigoResultado.clear();
            Sucesso = false;
        }
        if (!confirmacao.SemDivergencia) {
            CodigoResultado = QStringLiteral("0253");
            Sucesso = false;
        }
        SaldoAtualizado = confirmacao.Concluido && !confirmacao.Cancelado;
    }
    // Cancelado() is the progress cancellation, not the confirmation's.
    if (!Sucesso && !Cancelado()) {
        if (CodigoResultado == u"0253") {
            Mensagem(QStringLiteral("CT0253"), tmInformacao, kBotoesOK);
        } else if (!CodigoResultado.isEmpty()) {
            // Only code 0402 offers the report; any other code shows as CT plus the code.
            if (Ofertas.RelatorioInconsistencias && CodigoResultado == u"0402" &&
                Mensagem(QStringLiteral("990209"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim())
                Ofertas.RelatorioInconsistencias(iaCargaSaldo);
            else
                Mensagem(QStringLiteral("CT") + CodigoResultado, tmErro, kBotoesOK);
        }
    }
    // The consultation of the loaded balances is offered only after a success.
    if (Sucesso && Mensagem(QStringLiteral("CT0076"), tmConfirmacao, kBotoesSimNao, QString(), bmSim) == RespostaSim()) {
        TfrmConsultaSaldoCarregadoIS consulta(parentWidget());
        if (consulta.CarregarEmpresas()) consulta.exec();
    }
}

void TfrmProgImporta::closeEvent(QCloseEvent* evento) {
    // Alt+F4 and the like are swallowed while the operation runs.
    if (!Finalizado) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TfrmProgImporta::reject() {
    // Esc does nothing until the run has ended.
    if (Finalizado) QDialog::reject();
}

}  // namespace kdvl
