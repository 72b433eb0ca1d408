/*
 * Runs the main window: a tab bar over one register tree on the left and a stack of frames on the
 * right, only one of them visible. A tree selection or a tab change reaches AoSelecionar, which
 * picks the frame from the tab and the node's level (0 root, 1 establishment, 2 worker, 3 a node
 * under a worker). AtualizarComandos then applies RegrasComandos to the actions, menus and
 * toolbar. The frames report inclusions, changes and deletions through signals, and the window
 * mirrors each one in the global Arvore. Movement, import and report commands run with the window
 * disabled through TJanelaOcupada. Every question and dialog goes through dialogos_, an injectable
 * interface that defaults to TDialogosPrincipal.
 */
#include "ui/Principal.h"
#include "ui/MenusPrincipal.h"

#include "register/AlteracaoCadastral.h"
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "ui/BackupTela.h"
#include "ui/ConsultaGuiasTotal.h"
#include "ui/ConsultaOcorrenciaChave.h"
#include "core/Configuracao.h"
#include "ui/DadosComplementares.h"
#include "ui/DialogoMensagem.h"
#include "ui/Empresas.h"
#include "ui/ImportacaoIndice.h"
#include "ui/Funcionarios.h"
#include "ui/ImportInstConsig.h"
#include "ui/ProgImporta.h"
#include "ui/SaldoRescisorioTelas.h"
#include "exchange/ReciboProtocolo.h"
#include "ui/ArquivosEnviados.h"
#include "exchange/ArquivosGerados.h"
#include "ui/MovimentoTela.h"
#include "ui/ReenvioArqProcessado.h"
#include "ui/SolicitacaoIS.h"
#include "exchange/ArqFolha.h"
#include "core/LogErro.h"
#include "register/Responsavel.h"
#include "core/Sistema.h"
#include "ui/TelaResponsavel.h"
#include "ui/TelaRelatorios.h"
#include "register/Empresa.h"
#include "register/Trabalhador.h"
#include "core/Utilitarios.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kdvl {

namespace {

// Applies a rule's answer to an action, keeping unavailable actions off.
void Aplicar(QAction* a, const TEstadoComando& c) {
    // Visibility follows the rule. Enabling needs both the rule and EhIndisponivel being false for
    // the action.
    a->setVisible(c.visivel);
    a->setEnabled(c.habilitado && !EhIndisponivel(a));
}

}  // namespace

// Keeps the window disabled for the lifetime of an instance. Override cursors stack:
// HabilitarJanela(false) pushes the wait cursor, and in dialog mode the constructor pops it at
// once. The destructor pushes it back before HabilitarJanela(true) pops it, so push and pop stay
// paired. Copying is deleted so each disable is undone exactly once.
class TfrmPrincipal::TJanelaOcupada {
public:
    // With `dialogo`, another window takes the input meanwhile, under the normal cursor.
    explicit TJanelaOcupada(TfrmPrincipal& janela, bool dialogo = false) : janela_(janela), dialogo_(dialogo) {
        janela_.HabilitarJanela(false);
        if (dialogo_) QApplication::restoreOverrideCursor();
    }
    ~TJanelaOcupada() {
        if (dialogo_) QApplication::setOverrideCursor(Qt::WaitCursor);
        janela_.HabilitarJanela(true);
    }
    TJanelaOcupada(const TJanelaOcupada&) = delete;
    TJanelaOcupada& operator=(const TJanelaOcupada&) = delete;

private:
    TfrmPrincipal& janela_;
    bool dialogo_;
};

TfrmPrincipal::TfrmPrincipal(QWidget* parent, std::unique_ptr<IDialogosPrincipal> dialogos)
    : QMainWindow(parent), dialogos_(dialogos ? std::move(dialogos) : std::make_unique<TDialogosPrincipal>(this)) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(kTituloAplicacao);

    statusBar()->setSizeGripEnabled(true);

    // Left: the tab control over the one tree.
    auto* esquerda = new QWidget;
    esquerda->setObjectName(QStringLiteral("pnlArvore"));
    // A wide frame beside it (an establishment on the movement tab) must not squeeze the tree.
    esquerda->setMinimumWidth(kLarguraMinimaArvore);
    auto* le = new QVBoxLayout(esquerda);
    le->setContentsMargins(0, 0, 0, 0);
    le->setSpacing(0);
    // A tab bar, not a tab widget: both tabs show the same tree view, and a tab change only makes
    // the selection be shown again.
    tcCadastro = new QTabBar;
    tcCadastro->setObjectName(QStringLiteral("tcCadastro"));
    tcCadastro->addTab(QStringLiteral("&Cadastro"));
    tcCadastro->addTab(QStringLiteral("&Movimento"));
    tcCadastro->setExpanding(false);
    tvCadastro = new QTreeView;
    tvCadastro->setObjectName(QStringLiteral("tvCadastro"));
    le->addWidget(tcCadastro);
    le->addWidget(tvCadastro, 1);

    // Right: the frames, one visible at a time.
    pnlFrames = new QWidget;
    pnlFrames->setObjectName(QStringLiteral("pnlFrames"));
    auto* lf = new QVBoxLayout(pnlFrames);
    lf->setContentsMargins(0, 0, 0, 0);
    frmResponsavel1 = new TfrmResponsavel;
    frmResponsavel1->setObjectName(QStringLiteral("frmResponsavel1"));
    frmEmpresas1 = new TfrmEmpresas;
    frmEmpresas1->setObjectName(QStringLiteral("frmEmpresas1"));
    frmFuncionarios1 = new TfrmFuncionarios;
    frmFuncionarios1->setObjectName(QStringLiteral("frmFuncionarios1"));
    frmDadosComplementares1 = new TfrmDadosComplementares;
    frmDadosComplementares1->setObjectName(QStringLiteral("frmDadosComplementares1"));
    frmAbreMovimento1 = new TfrmAbreMovimento;
    frmAbreMovimento1->setObjectName(QStringLiteral("frmAbreMovimento1"));
    // All five frames share one layout and start hidden; MostrarFrame shows at most one of them.
    for (QWidget* f : std::initializer_list<QWidget*>{frmResponsavel1, frmEmpresas1, frmFuncionarios1,
                                                      frmDadosComplementares1, frmAbreMovimento1}) {
        lf->addWidget(f);
        f->hide();
    }

    divisor_ = new QSplitter(Qt::Horizontal);
    divisor_->setObjectName(QStringLiteral("splDivisor"));
    divisor_->addWidget(esquerda);
    divisor_->addWidget(pnlFrames);
    // Extra width goes to the frames; neither side may collapse. The start sizes can be replaced
    // by the saved divider state.
    divisor_->setStretchFactor(1, 1);
    divisor_->setChildrenCollapsible(false);
    divisor_->setSizes({260, 570});
    setCentralWidget(divisor_);

    // The actions must exist before any selection or AtualizarComandos reads them.
    CriarMenus();
    CriarPopups();
    CriarBarra();

    // TArvoreTela shows Arvore in the view; its selection signal drives AoSelecionar and its menu
    // signal opens the context menu.
    arvoreTela_ = new TArvoreTela(Arvore, tvCadastro);
    connect(arvoreTela_, &TArvoreTela::noSelecionado, this, [this](TNoArvore* no) { AoSelecionar(no); });
    connect(arvoreTela_, &TArvoreTela::menuSolicitado, this,
            [this](TNoArvore* no, const QPoint& pos) { AbrirMenuArvore(no, pos); });
    connect(tcCadastro, &QTabBar::currentChanged, this, [this] { AoMudarAba(); });
    LigarFrames();

    // A failure to read the version is only logged; the window opens anyway.
    try {
        VersaoTexto = Utilitarios.VersaoSistema(true);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }

    // The progress window's offers of the inconsistency listings.
    InstalarOfertasRelatorios();

    // A payroll import (from this window or the start-up wizard) rebuilds this tree.
    InstalarArvoreImportacao(Arvore);

    // The register tree: the window stays responsive while a large register is read.
    QElapsedTimer relogio;
    relogio.start();
    // Montar reports progress. At most about every 100 ms the callback processes pending events
    // without user input, so the window repaints but cannot be clicked while the register is read.
    arvoreMontada_ = Arvore.Montar([&relogio](int, int) {
        if (relogio.elapsed() < 100) return;
        relogio.restart();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (arvoreMontada_) {
        // A built tree has its root expanded and its first node selected; that selection shows the
        // first frame.
        arvoreTela_->ExpandirRaiz();
        arvoreTela_->SelecionarPrimeiro();
    } else {
        try {
            // A failure of this check is only logged, and registroVazio_ is left as it was.
            registroVazio_ = CadastroVazio();
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
        // An empty register opens the responsible-party frame ready for typing; any other failure
        // only leaves a message in the status bar.
        if (registroVazio_) {
            statusBar()->showMessage(kTextoInicioVazio);
            IniciarCadastroResponsavel(true);
        } else {
            statusBar()->showMessage(kTextoFalhaLeituraCadastro);
        }
    }
    AtualizarComandos();
    RestaurarGeometria();
}

// Undoes the InstallarArvoreImportacao hook from the constructor, so imports no longer rebuild
// this window's tree.
TfrmPrincipal::~TfrmPrincipal() { RemoverArvoreImportacao(); }

// ---------------------------------------------------------------- selection and rules

TAba TfrmPrincipal::AbaAtual() const { return tcCadastro->currentIndex() == 1 ? TAba::Movimento : TAba::Cadastro; }

void TfrmPrincipal::MudarAba(TAba aba) { tcCadastro->setCurrentIndex(aba == TAba::Movimento ? 1 : 0); }

TNoArvore* TfrmPrincipal::NoSelecionado() const { return arvoreTela_->NoSelecionado(); }

void TfrmPrincipal::SelecionarNo(const TNoArvore* no) { arvoreTela_->Selecionar(no); }

// A tab change re-runs the selection, because the same node gets a different frame on each tab.
void TfrmPrincipal::AoMudarAba() { ReexibirSelecao(); }

void TfrmPrincipal::ReexibirSelecao() { AoSelecionar(NoSelecionado()); }

void TfrmPrincipal::AoSelecionar(TNoArvore* no) {
    // While TratarAlteracaoPendente waits for the user's answer, selection changes are ignored, so
    // the question is not asked twice.
    if (tratandoAlteracao_) return;
    // Every selection puts the window back in viewing mode.
    ModoEdicao = kModoVisualizacao;
    if (!no) {
        // With nothing selected, an empty register on Cadastro opens a blank responsible-party
        // frame; otherwise every frame is hidden.
        if (registroVazio_ && AbaAtual() == TAba::Cadastro)
            IniciarCadastroResponsavel(false);
        else
            MostrarFrame(nullptr);
        AtualizarComandos();
        return;
    }
    Arvore.SelecionarNo(no);
    const int nivel = no->Nivel();
    if (AbaAtual() == TAba::Cadastro) {
        // A level 3 node on Cadastro asks its question and yields its parent worker. When the
        // worker is not the selection, selecting it re-enters AoSelecionar at level 2 to show the
        // frame, and this call ends.
        if (nivel == 3) {
            // The question is answered here; the worker's frame is what is shown next.
            TNoArvore* trabalhador = TratarAlteracaoPendente(no);
            if (NoSelecionado() != trabalhador) {
                SelecionarNo(trabalhador);  // its own selection shows it
                return;
            }
            no = trabalhador;
            Arvore.SelecionarNo(no);
        }
        // The level is read again, so a level 3 node replaced by its worker is shown as a worker.
        switch (no->Nivel()) {
            case 0:
                CarregarResponsavel();
                MostrarFrame(frmResponsavel1);
                break;
            case 1: ExibirEmpresa(no, false); break;
            default: ExibirTrabalhador(no); break;
        }
    } else {
        // On Movimento the root gets the opening frame, refreshed by Exibir before it shows.
        // Establishments are read-only, and levels 2 and 3 show the balance complements.
        switch (nivel) {
            case 0:
                frmAbreMovimento1->Exibir();
                MostrarFrame(frmAbreMovimento1);
                break;
            case 1: ExibirEmpresa(no, true); break;
            default: ExibirComplementos(no); break;
        }
    }
    // The focus returns to the tree only for establishments and workers.
    if (nivel == 1 || nivel == 2) tvCadastro->setFocus();
    AtualizarComandos();
}

void TfrmPrincipal::MostrarFrame(QWidget* frame) {
    // Every other frame is hidden before the wanted one shows; a null frame hides them all.
    for (QWidget* f : std::initializer_list<QWidget*>{frmResponsavel1, frmEmpresas1, frmFuncionarios1,
                                                      frmDadosComplementares1, frmAbreMovimento1})
        if (f != frame) f->hide();
    if (frame) frame->show();
}

void TfrmPrincipal::CarregarResponsavel() {
    frmResponsavel1->PreencherListas();
    // When the responsible party cannot be shown, the global Responsavel values keep their
    // previous contents.
    if (!frmResponsavel1->ExibirResponsavel()) return;
    const TResponsavel& r = frmResponsavel1->Responsavel();
    ResponsavelTipo = r.TipoInscricao;
    ResponsavelInscricao = r.InscricaoFormatada();
    ResponsavelNome = r.RazaoSocial;
}

// With editar the frame starts typing at once; without it the fields are only cleared.
void TfrmPrincipal::IniciarCadastroResponsavel(bool editar) {
    frmResponsavel1->PreencherListas();
    MostrarFrame(frmResponsavel1);
    // Insert mode even when not typing: "Alterar" then starts a new responsible party.
    ModoEdicao = kModoInclusao;
    if (editar)
        frmResponsavel1->btnAlterarClick();
    else
        frmResponsavel1->LimparCampos();
}

void TfrmPrincipal::ExibirEmpresa(const TNoArvore* no, bool somenteLeitura) {
    // A node with no item changes nothing, and the previous frame stays on screen.
    const TRecArvore* item = Arvore.ItemDoNo(no);
    if (!item) return;
    frmEmpresas1->DefinirEmpresaSelecionada(item->TipoInscricao, item->Inscricao);
    frmEmpresas1->ExibirEmpresa(item->TipoInscricao, item->Inscricao);
    MostrarFrame(frmEmpresas1);
    // A closed establishment is only looked at; on the movement tab every one is.
    const bool editavel = !somenteLeitura && no->Icone != icoEmpresaFechada;
    frmEmpresas1->btnAlterar->setEnabled(editavel);
    frmEmpresas1->btnExcluir->setEnabled(editavel);
    // New workers are only offered on Cadastro; on Movimento the tooltip says where to add them.
    const bool novo = !somenteLeitura;
    frmEmpresas1->btnNovoTrabalhador->setEnabled(novo);
    frmEmpresas1->btnNovoTrabalhador->setToolTip(novo ? QString() : QStringLiteral("Trabalhadores são incluídos na aba Cadastro."));
}

void TfrmPrincipal::ExibirTrabalhador(const TNoArvore* no) {
    const TRecArvore* item = Arvore.ItemDoNo(no);
    if (!item) return;
    // The worker frame is loaded by the link key of the tree item.
    frmFuncionarios1->ExibirVinculo(item->Chave());
    MostrarFrame(frmFuncionarios1);
    // A closed or collected link keeps the values it was closed with; it may only be deleted.
    const bool fechado = IconeFechado(no->Icone);
    frmFuncionarios1->btnAlterar->setEnabled(!fechado);
    frmFuncionarios1->btnAlterar->setToolTip(fechado ? QStringLiteral("Vínculo fechado ou recolhido: retire o fechamento para alterar.")
                                                     : QString());
}

void TfrmPrincipal::ExibirComplementos(const TNoArvore* no) {
    const TRecArvore* item = Arvore.ItemDoNo(no);
    if (!item) return;
    // The complements are loaded by the item's full link key: type, inscription, PIS, category and
    // admission date.
    frmDadosComplementares1->Carregar(
        TChaveVinculo{item->TipoInscricao, item->Inscricao, item->Pis, item->Categoria, item->DataAdmissao});
    MostrarFrame(frmDadosComplementares1);
    // A closed or collected link keeps the complements it was closed with.
    const TNoArvore* trabalhador = no->Nivel() == 3 ? no->Pai() : no;
    if (IconeFechado(trabalhador->Icone)) {
        frmDadosComplementares1->btnNovoComplemento->setEnabled(false);
        frmDadosComplementares1->btnExcluir->setEnabled(false);
    }
    // Simulation from the complements frame is only offered on the Movimento tab.
    frmDadosComplementares1->btnSimulacao->setEnabled(AbaAtual() == TAba::Movimento);
}

TNoArvore* TfrmPrincipal::TratarAlteracaoPendente(TNoArvore* no) {
    // The parent is returned in every case, so the caller always moves on to the worker.
    TNoArvore* trabalhador = no->Pai();
    tratandoAlteracao_ = true;
    // TFim clears the guard on every way out of the function.
    struct TFim {
        bool& f;
        ~TFim() { f = false; }
    } fim{tratandoAlteracao_};
    // Sim, Não or Cancelar, with Não as the default. Não confirms with true and reports any
    // failure except kCodigoErroBanco. Sim shows a notice and confirms with false. Cancelar
    // changes nothing.
    const int resposta = dialogos_->MostrarMensagem(QStringLiteral("990301"), tmConfirmacao, kBotoesSimNaoCancelar, bmNao);
    if (resposta == kRespostaNaoJanela) {
        // The register adopts the bank's name, when it passes the worker-name rule.
        if (!Arvore.ConfirmarAlteracaoPendente(no, true) && Arvore.CodigoMensagem != kCodigoErroBanco)
            dialogos_->MostrarMensagem(QStringLiteral("99") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    } else if (resposta == kRespostaSimJanela) {
        dialogos_->MostrarMensagem(QStringLiteral("990302"), tmInformacao, kBotoesOK, bmOK);
        Arvore.ConfirmarAlteracaoPendente(no, false);
    }
    return trabalhador;
}

// ---------------------------------------------------------------- frames and the tree

void TfrmPrincipal::LigarFrames() {
    // The frames ask through the window, so one answer hook serves them all.
    auto perguntar = [this](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
        return dialogos_->MostrarMensagem(codigo, tipo, botoes, padrao);
    };
    // The three register frames share one lambda, so each of their questions reaches dialogos_.
    frmEmpresas1->MostrarMensagem = perguntar;
    frmResponsavel1->MostrarMensagem = perguntar;
    frmFuncionarios1->MostrarMensagem = perguntar;
    connect(frmFuncionarios1, &TfrmFuncionarios::trabalhadorIncluido, this, &TfrmPrincipal::TrabalhadorIncluido);
    connect(frmFuncionarios1, &TfrmFuncionarios::trabalhadorAlterado, this, &TfrmPrincipal::TrabalhadorAlterado);
    connect(frmFuncionarios1, &TfrmFuncionarios::trabalhadorExcluido, this, &TfrmPrincipal::TrabalhadorExcluido);
    connect(frmEmpresas1, &TfrmEmpresas::novoTrabalhadorSolicitado, this,
            [this](int tipo, qint64 inscricao) { NovoTrabalhador(tipo, inscricao); });
    // The frame gets the window so it can lock navigation while a date is typed.
    frmAbreMovimento1->Janela = this;
    // Messages without values use the plain call; messages with values use the variant that fills
    // them in.
    frmAbreMovimento1->MostrarMensagem = [this](const QString& codigo, int tipo, BotoesMensagem botoes,
                                                const QStringList& valores, int padrao) {
        return valores.isEmpty() ? dialogos_->MostrarMensagem(codigo, tipo, botoes, padrao)
                                 : dialogos_->MostrarMensagemValores(codigo, tipo, botoes, valores, padrao);
    };
    frmAbreMovimento1->Confirmar = [this](const QString& pergunta) { return dialogos_->Confirmar(pergunta); };
    frmAbreMovimento1->AoSimular = [this] { Simulacao(); };
    frmAbreMovimento1->AoFechar = [this] { Fechamento(); };
    // The complement offer switches to Movimento first, which shows the old selection again.
    // Selecting the link then shows its complements frame.
    frmAbreMovimento1->AoIncluirComplemento = [this](TNoArvore* no) {
        MudarAba(TAba::Movimento);
        SelecionarNo(no);
    };
    connect(frmDadosComplementares1->btnSimulacao, &QPushButton::clicked, this, [this] { Simulacao(); });

    connect(frmEmpresas1, &TfrmEmpresas::empresaIncluida, this, &TfrmPrincipal::EmpresaIncluida);
    connect(frmEmpresas1, &TfrmEmpresas::empresaAlterada, this, &TfrmPrincipal::EmpresaAlterada);
    connect(frmEmpresas1, &TfrmEmpresas::empresaExcluida, this, &TfrmPrincipal::EmpresaExcluida);
    connect(frmEmpresas1, &TfrmEmpresas::responsavelAlterado, this, &TfrmPrincipal::ResponsavelAlterado);
    connect(frmResponsavel1, &TfrmResponsavel::responsavelAlterado, this, &TfrmPrincipal::ResponsavelAlterado);
    // With a root already present, an inclusion is handled as a change. Otherwise a new root node
    // is added, the empty-register state and its status message end, and selecting the root shows
    // it.
    connect(frmResponsavel1, &TfrmResponsavel::responsavelIncluido, this,
            [this](int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
                if (Arvore.QuantidadeRaizes() > 0) {
                    ResponsavelAlterado(tipo, inscricao, nome, estado);
                    return;
                }
                TRecArvore r;
                r.TipoInscricao = static_cast<qint16>(tipo);
                r.Inscricao = inscricao;
                if (registroVazio_) {
                    registroVazio_ = false;
                    statusBar()->clearMessage();
                }
                TNoArvore* raiz = Arvore.AdicionarNo(r, estado, icoRaiz, nullptr, nome, QString());
                SelecionarNo(raiz);
            });
    connect(frmResponsavel1, &TfrmResponsavel::novaEmpresaSolicitada, this, [this] { NovaEmpresa(); });
}

void TfrmPrincipal::EmpresaIncluida(int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
    // Without a root there is nowhere to hang the establishment, and the inclusion is ignored.
    TNoArvore* raiz = Arvore.Raiz();
    if (!raiz) return;
    TRecArvore r;
    r.TipoInscricao = static_cast<qint16>(tipo);
    r.Inscricao = inscricao;
    // The state kNoAmbos is kept; any other state becomes kNoEmpresa.
    TNoArvore* no = Arvore.AdicionarNo(r, estado == kNoAmbos ? kNoAmbos : kNoEmpresa, icoEmpresa, raiz, nome, QString());
    if (no) SelecionarNo(no);
}

void TfrmPrincipal::EmpresaAlterada(int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
    // A successful LocalizarEmpresa leaves the found node in Arvore.No, which is the node renamed.
    if (!Arvore.LocalizarEmpresa(tipo, inscricao)) return;
    Arvore.RenomearNo(nome, estado == kNoAmbos ? kNoAmbos : kNoEmpresa, Arvore.No);
}

void TfrmPrincipal::EmpresaExcluida(int tipo, qint64 inscricao) {
    // After the node is removed the root is selected, and ReexibirSelecao runs AoSelecionar
    // whether or not the selection actually changed.
    if (Arvore.LocalizarEmpresa(tipo, inscricao)) Arvore.RemoverNo(Arvore.No);
    if (TNoArvore* raiz = Arvore.Raiz()) SelecionarNo(raiz);
    ReexibirSelecao();
}

void TfrmPrincipal::ResponsavelAlterado(int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
    TNoArvore* raiz = Arvore.Raiz();
    const TRecArvore* item = Arvore.ItemDoNo(raiz);
    if (!item) return;
    // A different key means a different root: the whole tree is read again and nothing is renamed.
    if (item->TipoInscricao != tipo || item->Inscricao != inscricao) {
        // A new key moves the roles of several rows ('R', 'A', 'E'): read them again.
        Arvore.RecarregarArvore();
        return;
    }
    // With the same key, the root's state and name are updated in place, along with the global
    // type and name.
    Arvore.AlterarTipoRaiz(estado, tipo, inscricao);
    Arvore.RenomearNo(nome, estado == kNoAmbos ? kNoAmbos : kNoResponsavel, raiz);
    ResponsavelTipo = tipo;
    ResponsavelNome = nome;
}

void TfrmPrincipal::TrabalhadorIncluido(const TChaveVinculo& chave, const QString& nome) {
    if (!Arvore.LocalizarEmpresa(chave.Tipo, chave.Inscricao)) return;
    // The establishment node is kept at once, because later lookups overwrite Arvore.No.
    TNoArvore* empresa = Arvore.No;
    TRecArvore r;
    r.TipoInscricao = static_cast<qint16>(chave.Tipo);
    r.Inscricao = chave.Inscricao;
    r.Pis = chave.Pis;
    r.Categoria = static_cast<qint16>(chave.Categoria);
    r.DataAdmissao = chave.Admissao;
    TNoArvore* no = Arvore.AdicionarNo(r, kNoTrabalhador, icoTrabalhador, empresa, QString(), nome);
    // The establishment's state is recalculated after its new worker is added.
    Arvore.AtualizarSituacaoEmpresa(empresa);
    if (no) SelecionarNo(no);
}

void TfrmPrincipal::TrabalhadorAlterado(const TChaveVinculo& chave, const QString& nome) {
    if (!Arvore.LocalizarVinculo(chave.Tipo, chave.Inscricao, chave.Pis, chave.Categoria, chave.Admissao)) return;
    Arvore.RenomearNo(nome, kNoTrabalhador, Arvore.No);
}

void TfrmPrincipal::TrabalhadorExcluido(const TChaveVinculo& chave) {
    // The establishment is found before the removals, since each lookup replaces Arvore.No.
    TNoArvore* empresa = Arvore.LocalizarEmpresa(chave.Tipo, chave.Inscricao) ? Arvore.No : nullptr;
    // The link's pending changes leave with it.
    while (Arvore.LocalizarVinculo(chave.Tipo, chave.Inscricao, chave.Pis, chave.Categoria, chave.Admissao, kNoAlteracao))
        Arvore.RemoverNo(Arvore.No);
    // The pending-change nodes were removed first; then the link's own worker node is removed,
    // when it is found.
    if (Arvore.LocalizarVinculo(chave.Tipo, chave.Inscricao, chave.Pis, chave.Categoria, chave.Admissao)) Arvore.RemoverNo(Arvore.No);
    if (empresa) SelecionarNo(empresa);
    ReexibirSelecao();
}

void TfrmPrincipal::NovoTrabalhador(int tipo, qint64 inscricao) {
    if (AbaAtual() != TAba::Cadastro) return;
    // A type of zero or less means the establishment comes from the selection: the walk goes up to
    // level 1, and no establishment above means no inclusion.
    if (tipo <= 0) {
        const TNoArvore* no = NoSelecionado();
        while (no && no->Nivel() > 1) no = no->Pai();
        const TRecArvore* item = no && no->Nivel() == 1 ? Arvore.ItemDoNo(no) : nullptr;
        if (!item) return;
        tipo = item->TipoInscricao;
        inscricao = item->Inscricao;
    }
    // Selecting the establishment shows its frame first; MostrarFrame then replaces it with the
    // worker frame in insert mode.
    if (Arvore.LocalizarEmpresa(tipo, inscricao) && NoSelecionado() != Arvore.No) SelecionarNo(Arvore.No);
    MostrarFrame(frmFuncionarios1);
    frmFuncionarios1->IniciarInclusao(tipo, inscricao);
}

void TfrmPrincipal::NovaEmpresa() {
    if (AbaAtual() != TAba::Cadastro) return;
    TNoArvore* raiz = Arvore.Raiz();
    if (!raiz) return;
    // The root is selected first, so the tree shows where the new establishment will go.
    if (NoSelecionado() != raiz) SelecionarNo(raiz);
    MostrarFrame(frmEmpresas1);
    frmEmpresas1->IniciarInclusao();
}

void TfrmPrincipal::Alterar() {
    const TNoArvore* no = NoSelecionado();
    // Only Cadastro nodes that are not closed are edited. A level 3 node has no frame, and the
    // call does nothing.
    if (AbaAtual() != TAba::Cadastro || !no || IconeFechado(no->Icone)) return;
    TFramePadrao* frame = no->Nivel() == 0 ? static_cast<TFramePadrao*>(frmResponsavel1)
                          : no->Nivel() == 1 ? static_cast<TFramePadrao*>(frmEmpresas1)
                          : no->Nivel() == 2 ? static_cast<TFramePadrao*>(frmFuncionarios1)
                                             : nullptr;
    if (!frame) return;
    // The mode is set before the frame starts editing.
    ModoEdicao = kModoAlteracao;
    frame->btnAlterarClick();
}

void TfrmPrincipal::Excluir() {
    const TNoArvore* no = NoSelecionado();
    if (!no) return;
    // On the movement tab the worker's frame holds its balance complements: the selected one goes.
    if (AbaAtual() == TAba::Movimento) {
        if (ExcluiComplemento()) frmDadosComplementares1->btnExcluirClick();
        return;
    }
    // The node may be gone after the deletion: its level is read first.
    const int nivel = no->Nivel();
    if (nivel == 1) frmEmpresas1->btnExcluirClick();
    else if (nivel == 2) frmFuncionarios1->btnExcluirClick();
}

bool TfrmPrincipal::ExcluiComplemento() const {
    // A worker of the movement tab whose complements may change (not closed: the frame says so).
    const TNoArvore* no = NoSelecionado();
    // The complements frame's own Excluir button decides, so a closed link, whose button
    // ExibirComplementos turned off, cannot be deleted from the menu.
    return AbaAtual() == TAba::Movimento && no && no->Nivel() == 2 && !frmDadosComplementares1->isHidden() &&
           frmDadosComplementares1->btnExcluir->isEnabled();
}

TEstadoComandos TfrmPrincipal::EstadoComandos() const {
    // The context is filled only when a node is selected; with nothing selected, the rules see the
    // context's defaults.
    TContextoComandos c;
    c.aba = AbaAtual();
    const TNoArvore* no = NoSelecionado();
    if (no) {
        c.nivel = no->Nivel();
        c.icone = no->Icone;
        if (c.nivel >= 1) {
            // The climb reaches the node's level 1 ancestor, so the establishment counts apply to
            // a worker too.
            const TNoArvore* empresa = no;
            while (empresa->Nivel() > 1) empresa = empresa->Pai();
            c.trabalhadoresEmpresa = Arvore.QuantidadeTrabalhadores(empresa);
            // States 2 and 3 count together as closed, both in the establishment and in the whole
            // tree.
            c.fechadosEmpresa = Arvore.ContarPorEstadoNaEmpresa(empresa, {2, 3});
        }
        c.registrados = Arvore.ContarPorEstado({0});
        c.participantes = Arvore.ContarPorEstado({1});
        c.fechados = Arvore.ContarPorEstado({2, 3});
    }
    return RegrasComandos(c);
}

void TfrmPrincipal::AtualizarComandos() {
    const TEstadoComandos e = EstadoComandos();
    Aplicar(actNovoEmpresa, e.novoEmpresa);
    Aplicar(actNovoTrabalhador, e.novoTrabalhador);
    // The pending-change nodes are answered on selection; their worker node is what is edited.
    const TNoArvore* no = NoSelecionado();
    const int nivel = no ? no->Nivel() : -1;
    // Alterar also needs a node of level 0 to 2; Excluir is on for a deletable complement, or when
    // the rule allows it on an establishment or a worker.
    Aplicar(actAlterar, TEstadoComando{e.alterar.visivel, e.alterar.habilitado && nivel >= 0 && nivel <= 2});
    Aplicar(actExcluir, TEstadoComando{e.excluir.visivel, ExcluiComplemento() || (e.excluir.habilitado && (nivel == 1 || nivel == 2))});
    Aplicar(actImprimirGuia, e.imprimirGuia);
    Aplicar(actLocalizar, e.localizar);
    Aplicar(actMarcar, e.marcar);
    Aplicar(actMarcarTodos, e.marcarTodos);
    Aplicar(actDesmarcar, e.desmarcar);
    Aplicar(actDesmarcarTodos, e.desmarcarTodos);
    Aplicar(actRetirarFechamento, e.retirarFechamento);
    Aplicar(actSimulacao, e.simulacao);
    Aplicar(actEditarMarcar, e.editarMarcar);
    Aplicar(actEditarDesmarcar, e.editarDesmarcar);
    Aplicar(actEditarRetirar, e.editarRetirar);
    // The Novo menu exists only on the Cadastro tab.
    mnuNovo->setEnabled(AbaAtual() == TAba::Cadastro);
    // The toolbar buttons also need their actions enabled, so an action that Aplicar turned off
    // cannot be reached from the toolbar.
    btnNovo->setEnabled(e.barraNovo.habilitado && (actNovoEmpresa->isEnabled() || actNovoTrabalhador->isEnabled()));
    tbAlterar->setEnabled(e.barraAlterar.habilitado && actAlterar->isEnabled());
    tbExcluir->setEnabled((e.barraExcluir.habilitado || ExcluiComplemento()) && actExcluir->isEnabled());
    btnRelatorios->setEnabled(e.relatorios.habilitado);
    mnuRelatorios->menuAction()->setEnabled(e.relatorios.habilitado);
}

QMenu* TfrmPrincipal::MenuArvore() const {
    // Each menu the rules choose maps to its popup; Nenhum gives null, and no menu opens.
    switch (EstadoComandos().menu) {
        case TMenuArvore::CadastroRaiz: return popCadastroRaiz;
        case TMenuArvore::CadastroEmpresa: return popCadastroEmpresa;
        case TMenuArvore::CadastroTrabalhador: return popCadastroTrabalhador;
        case TMenuArvore::Marcacao: return popMarcacao;
        case TMenuArvore::Desmarcacao: return popDesmarcacao;
        case TMenuArvore::Nenhum: break;
    }
    return nullptr;
}

void TfrmPrincipal::AbrirMenuArvore(TNoArvore*, const QPoint& posicao) {
    // The commands are refreshed first, so the popup matches the node just clicked.
    AtualizarComandos();
    if (QMenu* m = MenuArvore()) m->popup(posicao);
}

void TfrmPrincipal::EditarMarcar() {
    const TNoArvore* no = NoSelecionado();
    // The root marks or unmarks everything; any other node marks or unmarks only itself.
    if (no && no->Nivel() == 0)
        MarcarTodos();
    else
        MarcarParticipacao();
}

void TfrmPrincipal::EditarDesmarcar() {
    const TNoArvore* no = NoSelecionado();
    if (no && no->Nivel() == 0)
        DesmarcarTodos();
    else
        DesmarcarParticipacao();
}

// ---------------------------------------------------------------- enabling the window

void TfrmPrincipal::HabilitarNavegacao(bool habilitar) {
    tvCadastro->setEnabled(habilitar);
    tcCadastro->setEnabled(habilitar);
    const auto menus = menuBar()->actions();
    // At most the first six menu-bar entries are switched; the toolbar goes with them.
    for (int i = 0; i < menus.size() && i < 6; ++i) menus[i]->setEnabled(habilitar);
    tbPrincipal->setEnabled(habilitar);
    if (habilitar) tvCadastro->setFocus();
}

void TfrmPrincipal::AbrirSolicitacaoSaldo() {
    try {
        // Without establishments to request for, a notice replaces the window.
        if (ListarEmpresasSolicitacao().empty()) {
            dialogos_->MostrarMensagem(QStringLiteral("SS0088"), tmInformacao, kBotoesOK, bmOK);
            return;
        }
        TfrmSolicitacaoIS tela(this);
        tela.exec();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::ConsultarGuias() {
    // Dialog mode: the filter window takes the input under the normal cursor.
    const TJanelaOcupada ocupada(*this, true);
    AbrirFiltroGuias(this);
}

void TfrmPrincipal::SolicitarReenvio() {
    try {
        TfrmReenvioArqProcessado tela(this);
        tela.exec();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::AbrirArquivosGerados() {
    try {
        TfrmArquivosEnviadosNv tela(this);
        tela.Abrir();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::RegistrarProtocolo() {
    try {
        const QString recibo = dialogos_->EscolherRecibo();
        // An empty path means the choice was cancelled, and nothing is recorded.
        if (recibo.isEmpty()) return;
        TRegistroProtocolo registro;
        registro.CaminhoRecibo = recibo;
        registro.EscolherEnvelope = [this](const QString& ausente) { return dialogos_->EscolherEnvelopeRecibo(ausente); };
        // What was recorded is said once, before the file's guias are shown.
        bool informado = false;
        // The recorded protocol is announced once. The date is shown as dd/MM/yyyy, or left empty
        // when it is not positive.
        const auto informar = [&] {
            if (informado) return;
            informado = true;
            const QString data = registro.Recibo.DataProtocolo > 0
                                     ? QDateDeData(registro.Recibo.DataProtocolo).toString(QStringLiteral("dd/MM/yyyy"))
                                     : QString();
            dialogos_->MostrarMensagemValores(QStringLiteral("FE0800"), tmInformacao, kBotoesOK,
                                              {FormatarProtocolo(registro.Recibo.Protocolo), data, registro.Recibo.Identificador},
                                              bmOK);
        };
        // The guia hook is only set when the interface offers it. It announces the protocol before
        // the guias, so the final call after a success does nothing.
        if (dialogos_->OfereceConsultaGuiasInformativas())
            registro.ConsultarGuias = [&](const QString& identificador) {
                informar();
                dialogos_->ConsultarGuiasInformativas(identificador, registro.GuiasDoEnvelope);
            };
        if (!registro.RegistrarProtocolo()) {
            // A cancelled registration ends silently; any other failure shows its code with the
            // "FE" prefix.
            if (!registro.Cancelado)
                dialogos_->MostrarMensagem(QStringLiteral("FE") + registro.CodigoMensagem, tmErro, kBotoesOK, bmOK);
            return;
        }
        informar();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::ImportarFolha() {
    const QString arquivo = dialogos_->EscolherArquivoFolha();
    if (arquivo.isEmpty()) return;
    // The closing question offers the balance request of the imported workers.
    TfrmProgImporta::Ofertas.SolicitacaoSaldo = OfertaSolicitacaoSaldo(this);
    // The deleter runs when the function returns, so the static offer is cleared even if the
    // import throws.
    const std::unique_ptr<void, void (*)(void*)> esquecer(this, [](void*) { TfrmProgImporta::Ofertas.SolicitacaoSaldo = nullptr; });
    ExecutarImportacao(toFolha, arquivo, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
}

void TfrmPrincipal::ExecutarImportacao(int operacao, const QString& arquivo, const QString& titulo, const QStringList& etapas) {
    try {
        // The window stays disabled only while the progress dialog runs; the commands are
        // refreshed afterwards, even after an exception.
        const TJanelaOcupada ocupada(*this);
        TfrmProgImporta progresso(this);
        progresso.NomeArquivo = arquivo;
        progresso.IniciarOperacao(operacao, titulo, etapas);
        progresso.exec();
        // The import rebuilt the tree on its thread; the view follows.
        if (progresso.Sucesso) MostrarArvoreRecarregada();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    AtualizarComandos();
}

void TfrmPrincipal::MostrarArvoreRecarregada() {
    // An empty tree stops here. Otherwise the empty-register state ends, and the root is expanded
    // and its first node selected.
    arvoreMontada_ = Arvore.Quantidade() > 0;
    if (!arvoreMontada_) return;
    registroVazio_ = false;
    statusBar()->clearMessage();
    arvoreTela_->ExpandirRaiz();
    arvoreTela_->SelecionarPrimeiro();
}

void TfrmPrincipal::FazerBackup() {
    TfrmBackup janela(this);
    janela.exec();
}

void TfrmPrincipal::RestaurarBackup() {
    TfrmRestaurarBackup janela(this);
    // The whole register changed: the tree, the opening and the commands follow it.
    janela.AoRestaurar = [this] {
        Arvore.RecarregarArvore();
        MostrarArvoreRecarregada();
        frmAbreMovimento1->Exibir();
    };
    janela.ImprimirInconsistencias = [this] { dialogos_->AbrirRelatorioFechamento(); };
    try {
        janela.exec();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    AtualizarComandos();
}

void TfrmPrincipal::ComandoRelatorio(const std::function<void()>& acao) {
    try {
        // The busy guard is destroyed during unwinding, so the window is enabled again before the
        // error is handled.
        const TJanelaOcupada ocupada(*this);
        acao();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::ImprimirRelatorio(const QString& nome, int tipo) {
    TOpcoesRelatorio opcoes;
    opcoes.tipo = tipo;
    MostrarRelatorio(this, nome, opcoes);
}

void TfrmPrincipal::ImprimirTrabalhadores() {
    TEmpresa empresas;
    // When the establishments cannot be listed, nothing opens.
    if (!empresas.ListarTodas()) return;
    TfrmSelecaoEmpresa selecao(empresas, this);
    // Shown only when there is an establishment to choose.
    if (selecao.Preencher()) dialogos_->AbrirSelecaoEmpresa(selecao);
}

void TfrmPrincipal::ImportarRetornoGuia() {
    const QString arquivo = dialogos_->EscolherArquivoRetorno();
    if (arquivo.isEmpty()) return;
    // The import also moves the links to collected.
    ExecutarImportacao(toRetornoGuia, arquivo, QStringLiteral("Importação de Arquivo Processado"),
                       {QStringLiteral("Validando arquivo"), QStringLiteral("Validando Informações"),
                        QStringLiteral("Incluindo informações na base")});
}

void TfrmPrincipal::CarregarSaldo() {
    const QString arquivo = EscolherArquivoSaldo(this);
    if (arquivo.isEmpty()) return;
    ExecutarImportacao(toCargaSaldo, arquivo, QStringLiteral("Importação de Arquivo de Saldo Rescisório"),
                       {QStringLiteral("Acessando Telvanor"), QStringLiteral("Validando Informações"),
                        QStringLiteral("Incluindo informações na base")});
}

void TfrmPrincipal::ConsultarSaldo() {
    try {
        TfrmConsultaSaldoCarregadoIS consulta(this);
        // An empty list of establishments gives a notice instead of the window. The selection is
        // shown again in either case.
        if (consulta.CarregarEmpresas()) consulta.exec();
        else dialogos_->MostrarMensagem(QStringLiteral("SR0178"), tmInformacao, kBotoesOK, bmOK);
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    ReexibirSelecao();
}

void TfrmPrincipal::ImportarIndices() {
    const QString arquivo = dialogos_->EscolherArquivoIndices();
    if (arquivo.isEmpty()) return;
    QString codigo, causa;
    try {
        const TJanelaOcupada ocupada(*this);
        TfrmImportacaoIndice janela(this);
        codigo = janela.ImportarIndices(arquivo);
        causa = janela.Causa;
    } catch (const std::exception& e) {
        TratarExcecao(e);
        // Any exception becomes code "0192"; an empty code becomes "0074", both with the "TI"
        // prefix.
        codigo = QStringLiteral("0192");
    }
    // The edict and payment dates, the opening and the tree follow the tables,
    // after a success (no opening any more) and after a rollback alike.
    CarregarDataEdital();
    CarregarDataPagamento();
    Arvore.RecarregarArvore();
    frmAbreMovimento1->Exibir();
    AtualizarComandos();
    // The cause, when there is one, stays in the status bar after the message.
    if (!causa.isEmpty()) statusBar()->showMessage(causa);
    dialogos_->MostrarMensagem(QStringLiteral("TI") + (codigo.isEmpty() ? QStringLiteral("0074") : codigo), tmInformacao,
                               kBotoesOK, bmOK);
}

void TfrmPrincipal::AtualizarInstituicoesConsignatarias() {
    TfrmImportInstConsig janela(this);
    // A successful update reloads the worker frame's institutions.
    connect(&janela, &TfrmImportInstConsig::InstituicoesAtualizadas, frmFuncionarios1, &TfrmFuncionarios::RecarregarInstituicoes);
    const QString codigo = janela.Atualizar();
    statusBar()->showMessage(janela.Causa);
    // An empty code becomes "0078" shown as information; any other code is shown as an error.
    dialogos_->MostrarMensagem(codigo.isEmpty() ? QStringLiteral("0078") : codigo, codigo.isEmpty() ? tmInformacao : tmErro,
                               kBotoesOK, bmOK);
}

void TfrmPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Runs on the first show only; the automatic instance deletes itself when it signals
    // Terminado.
    if (instConsigIniciada_) return;
    instConsigIniciada_ = true;
    // Silent: no window, no message; it never holds the window up.
    auto* automatica = new TfrmImportInstConsig(this);
    connect(automatica, &TfrmImportInstConsig::Terminado, automatica, &QObject::deleteLater);
    connect(automatica, &TfrmImportInstConsig::InstituicoesAtualizadas, frmFuncionarios1, &TfrmFuncionarios::RecarregarInstituicoes);
    automatica->AtualizarAutomatico();
}

void TfrmPrincipal::ImportarOcorrenciaChave() {
    // The dialog starts in the occurrence folder under the program folder when it exists,
    // otherwise in the program folder, and lists only *.GR files.
    const QString pasta = QDir(PastaPrograma()).filePath(QStringLiteral("Arquivos/Arquivo de Ocorrencia"));
    QFileDialog dialogo(this, QStringLiteral("Selecione o arquivo de ocorrência chave identificação para importação"),
                        QDir(pasta).exists() ? pasta : PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de Ocorrência Chave Identificação (*.GR)"));
    // A cancelled dialog or an empty path leaves without importing.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString arquivo = dialogo.selectedFiles().first().trimmed();
    if (arquivo.isEmpty()) return;
    ExecutarImportacao(toChaveIdentificacao, arquivo, QStringLiteral("Importação de Arquivo Chave Identificação"),
                       {QStringLiteral("Validando arquivo"), QStringLiteral("Validando Informações"),
                        QStringLiteral("Incluindo informações na base")});
}

void TfrmPrincipal::ConsultarOcorrenciaChave() {
    try {
        TfrmConsultaOcorrenciaChaveIdentificacao consulta(this);
        // With no responsible parties to consult, a notice replaces the window.
        if (consulta.CarregarResponsaveis() == 0) {
            dialogos_->MostrarMensagem(QStringLiteral("RE0087"), tmInformacao, kBotoesOK, bmOK);
            return;
        }
        consulta.exec();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::HabilitarJanela(bool habilitar) {
    HabilitarNavegacao(habilitar);
    pnlFrames->setEnabled(habilitar);
    // Each disable pushes a wait cursor and each enable pops one, so calls must come in pairs.
    if (habilitar)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// ---------------------------------------------------------------- participation

bool TfrmPrincipal::ItemModificavel(const TNoArvore* no) {
    // A closed icon refuses the change and shows the standard warning.
    if (!IconeFechado(no->Icone)) return true;
    dialogos_->MostrarAviso(kItemNaoModificavel);
    return false;
}

bool TfrmPrincipal::PodeParticipar(TNoArvore* no) {
    // Only ItemNaoModificavel and Falhou stop the marking; every other result lets it go on.
    switch (Arvore.PrepararParticipacao(no)) {
        case TResultadoMarcacao::ItemNaoModificavel: dialogos_->MostrarAviso(kItemNaoModificavel); return false;
        case TResultadoMarcacao::Falhou:
            dialogos_->MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
            return false;
        default: return true;
    }
}

void TfrmPrincipal::RelatarFalhasMarcacao() {
    // When the report is offered and the user answers Sim, it opens with the window busy;
    // otherwise the FE0400 notice is shown.
    if (dialogos_->OfereceRelatorioFechamento() &&
        dialogos_->MostrarMensagem(QStringLiteral("FE0224"), tmConfirmacao, kBotoesSimNao, bmSim) == kRespostaSimJanela) {
        const TJanelaOcupada ocupada(*this);
        dialogos_->AbrirRelatorioFechamento();
        return;
    }
    dialogos_->MostrarMensagem(QStringLiteral("FE0400"), tmInformacao, kBotoesOK, bmOK);
}

void TfrmPrincipal::MarcarParticipacao() {
    TNoArvore* no = NoSelecionado();
    // The root and level 3 nodes are not marked here.
    if (!no || no->Nivel() == 0 || no->Nivel() == 3) return;
    if (!PodeParticipar(no)) return;
    // An empty code forces without asking; otherwise the user's Sim decides.
    auto forcar = [this](const QString& codigo) {
        return codigo.isEmpty() ||
               dialogos_->MostrarMensagem(QStringLiteral("FE") + codigo, tmConfirmacao, kBotoesSimNao, bmSim) == kRespostaSimJanela;
    };
    if (no->Nivel() == 1) {
        const bool f = forcar(Arvore.VerificarSituacao(no, 1));
        switch (Arvore.ParticiparEmpresa(no, f)) {
            // An establishment's failure offers the report, while a link's failure only shows its
            // code as a notice.
            case TResultadoMarcacao::Falhou: RelatarFalhasMarcacao(); break;
            case TResultadoMarcacao::ItemNaoModificavel: dialogos_->MostrarAviso(kItemNaoModificavel); break;
            default: break;
        }
    } else {
        const bool f = forcar(Arvore.VerificarSituacao(no, 2));
        switch (Arvore.ParticiparVinculo(no, f)) {
            case TResultadoMarcacao::Falhou:
                dialogos_->MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmInformacao, kBotoesOK, bmOK);
                break;
            case TResultadoMarcacao::ItemNaoModificavel: dialogos_->MostrarAviso(kItemNaoModificavel); break;
            default: break;
        }
    }
    ReexibirSelecao();
}

void TfrmPrincipal::MarcarTodos() {
    if (!PodeParticipar(Arvore.Raiz())) return;
    // The check runs on the root with level 0, and its code decides whether the user is asked.
    const QString codigo = Arvore.VerificarSituacao(Arvore.Raiz(), 0);
    const bool forcar = codigo.isEmpty() || dialogos_->MostrarMensagem(QStringLiteral("FE") + codigo, tmConfirmacao, kBotoesSimNao,
                                                            bmSim) == kRespostaSimJanela;
    if (Arvore.ParticiparTudo(forcar) == TResultadoMarcacao::Falhou) RelatarFalhasMarcacao();
    ReexibirSelecao();
}

void TfrmPrincipal::DesmarcarParticipacao() {
    TNoArvore* no = NoSelecionado();
    // As for marking, only establishments and workers, and only when they are not closed.
    if (!no || no->Nivel() == 0 || no->Nivel() == 3) return;
    if (!ItemModificavel(no)) return;
    const TResultadoMarcacao r =
        no->Nivel() == 1 ? Arvore.DesmarcarEmpresa(no, {1}) : Arvore.DesmarcarVinculo(no);
    if (r == TResultadoMarcacao::Falhou)
        dialogos_->MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    else if (r == TResultadoMarcacao::ItemNaoModificavel)
        dialogos_->MostrarAviso(kItemNaoModificavel);
    ReexibirSelecao();
}

void TfrmPrincipal::DesmarcarTodos() {
    // Everything in state 1 is unmarked.
    if (!Arvore.DesmarcarTudo({1}))
        dialogos_->MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    ReexibirSelecao();
}

// ---------------------------------------------------------------- collection movement

namespace {

// Information for the notices, error for the failures.
int TipoCodigoMovimento(const QString& codigo) {
    // These four codes are shown as information; any other code is shown as an error.
    return codigo == u"0108" || codigo == u"0238" || codigo == u"0062" || codigo == u"0372" ? tmInformacao : tmErro;
}

}  // namespace

void TfrmPrincipal::Simulacao() {
    TChaveVinculo alvo;
    // The scope comes from the selection: no node or the root gives all, an establishment gives
    // that one, and a worker gives its link.
    const TEscopoMovimento escopo = EscopoSelecionado(alvo);
    TMovimento movimento;
    bool ok = false;
    {
        // The window is busy only while Simular runs, so the result or the message appears with
        // the window enabled.
        const TJanelaOcupada ocupada(*this);
        ok = movimento.Simular(escopo, alvo);
    }
    if (ok) {
        dialogos_->ExibirSimulacao(movimento);
    } else {
        const QString& c = movimento.CodigoMensagem;
        const QStringList& valores = movimento.ValoresMensagem;
        if (valores.isEmpty())
            dialogos_->MostrarMensagem(QStringLiteral("FE") + c, TipoCodigoMovimento(c), kBotoesOK, bmOK);
        else
            dialogos_->MostrarMensagemValores(QStringLiteral("FE") + c, TipoCodigoMovimento(c), kBotoesOK, valores, bmOK);
        // The link whose calculation failed is the one selected afterwards.
        const TChaveVinculo& f = movimento.FalhaCalculo;
        // A failed link with a positive PIS is selected and shown; otherwise the old selection is
        // shown again.
        if (f.Pis > 0 && Arvore.LocalizarVinculo(f.Tipo, f.Inscricao, f.Pis, f.Categoria, f.Admissao)) {
            SelecionarNo(Arvore.No);
            AtualizarComandos();
            return;
        }
    }
    ReexibirSelecao();
    AtualizarComandos();
}

TEscopoMovimento TfrmPrincipal::EscopoSelecionado(TChaveVinculo& alvo) {
    const TNoArvore* no = NoSelecionado();
    const TRecArvore* item = no ? Arvore.ItemDoNo(no) : nullptr;
    // With no item, or at the root, alvo keeps whatever the caller passed.
    if (!item || no->Nivel() < 1) return TEscopoMovimento::Todos;
    alvo = {item->TipoInscricao, item->Inscricao, item->Pis, item->Categoria, item->DataAdmissao};
    return no->Nivel() == 1 ? TEscopoMovimento::Empresa : TEscopoMovimento::Vinculo;
}

void TfrmPrincipal::Fechamento() {
    TMovimento movimento;
    bool ok = false;
    {
        const TJanelaOcupada ocupada(*this);
        // The closing is checked before anything is asked, and a failed check shows its code and
        // ends.
        ok = movimento.ConferirFechamento();
    }
    if (!ok) {
        dialogos_->MostrarMensagem(QStringLiteral("FE") + movimento.CodigoMensagem, TipoCodigoMovimento(movimento.CodigoMensagem),
                        kBotoesOK, bmOK);
        ReexibirSelecao();
        return;
    }
    // Sim is the default; any other answer, or an empty envelope choice, ends with nothing done.
    if (dialogos_->MostrarMensagem(QStringLiteral("990404"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSimJanela) return;
    const QString envelope = dialogos_->EscolherEnvelope();
    if (envelope.isEmpty()) return;
    // Only navigation is locked while the closing runs: no wait cursor, and the frames stay
    // enabled.
    HabilitarNavegacao(false);
    const bool gerado = dialogos_->ExecutarFechamento(envelope);
    HabilitarNavegacao(true);
    // The closed links' states and the opening (gone after a success) are shown again.
    if (gerado) Arvore.RecarregarArvore();
    frmAbreMovimento1->Exibir();
    AtualizarComandos();
}

void TfrmPrincipal::RetirarFechamento() {
    TNoArvore* no = NoSelecionado();
    const TRecArvore* item = no ? Arvore.ItemDoNo(no) : nullptr;
    if (!item) return;
    // Nothing is withdrawn unless the user confirms.
    if (!dialogos_->Confirmar(QStringLiteral("Confirma a retirada da participação de movimento?"))) return;
    TChaveVinculo alvo;
    const TEscopoMovimento escopo = EscopoSelecionado(alvo);
    TMovimento movimento;
    bool ok = false;
    {
        const TJanelaOcupada ocupada(*this);
        // The scope comes from the selection in the same way as for Simulacao.
        ok = movimento.Retirar(escopo, alvo);
    }
    if (!ok) dialogos_->MostrarMensagem(QStringLiteral("FE") + movimento.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    ReexibirSelecao();
    AtualizarComandos();
}

// ---------------------------------------------------------------- window

namespace {
const QString kChaveGeometria = QStringLiteral("JanelaPrincipal/geometria");
const QString kChaveDivisor = QStringLiteral("JanelaPrincipal/divisor");
}  // namespace

void TfrmPrincipal::RestaurarGeometria() {
    // The size and place of the last session; the first time, the whole screen.
    QSettings configuracao;
    const QByteArray geometria = configuracao.value(kChaveGeometria).toByteArray();
    // With no saved geometry, or geometry that cannot be restored, the window gets 830×620 and is
    // then maximized, so leaving full screen returns to that size.
    if (geometria.isEmpty() || !restoreGeometry(geometria)) {
        resize(830, 620);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // An empty or unusable divider state leaves the start sizes in place.
    divisor_->restoreState(configuracao.value(kChaveDivisor).toByteArray());
}

void TfrmPrincipal::SalvarGeometria() {
    QSettings configuracao;
    configuracao.setValue(kChaveGeometria, saveGeometry());
    configuracao.setValue(kChaveDivisor, divisor_->saveState());
}

bool TfrmPrincipal::Sair() {
    EsvaziarTemp();
    try {
        DesconectarBanco();
    } catch (...) {
        // A failure to disconnect keeps the window open; the temp files are already emptied by
        // then.
        return false;  // the window stays open, without a message
    }
    return true;
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento) {
    // The first close runs Sair; once saindo_ is set, later closes are accepted directly.
    if (!saindo_ && !Sair()) {
        evento->ignore();
        return;
    }
    // The geometry is saved only on the first accepted close.
    if (!saindo_) SalvarGeometria();
    saindo_ = true;
    evento->accept();
}

// ---------------------------------------------------------------- search and guia print

void TfrmPrincipal::Localizar() {
    TResultadoLocalizacao r;
    {
        // Dialog mode keeps the normal cursor while the search window is open.
        const TJanelaOcupada ocupada(*this, true);
        r = dialogos_->AbrirLocalizar();
    }
    // A result whose type or inscription is not positive means nothing was chosen.
    if (r.TipoInscricao <= 0 || r.Inscricao <= 0) return;
    // Type 1 looks for the worker node of the link; any other type looks for the establishment.
    const bool achou = r.Tipo == 1 ? Arvore.LocalizarVinculo(r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao,
                                                             kNoTrabalhador)
                                   : Arvore.LocalizarEmpresa(r.TipoInscricao, r.Inscricao);
    if (!achou || !Arvore.No) return;
    TNoArvore* no = Arvore.No;
    SelecionarNo(no);
    // The found node is expanded as well as selected, so its children are visible.
    tvCadastro->expand(arvoreTela_->IndiceDaVista(no));
}

void TfrmPrincipal::ImprimirGuia() {
    const TNoArvore* no = NoSelecionado();
    const TRecArvore* item = no ? Arvore.ItemDoNo(no) : nullptr;
    // Only nodes whose items belong to a worker have a guia to print.
    if (!item || !item->EhDeTrabalhador()) return;
    // The print gets a copy of the item, taken before the window turns busy.
    const TRecArvore chave = *item;
    const TJanelaOcupada ocupada(*this, true);
    ImprimirGuiaProcessada(chave, [this](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
        return dialogos_->MostrarMensagem(codigo, tipo, botoes, padrao);
    });
}

}  // namespace kdvl
