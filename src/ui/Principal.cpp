#include "ui/Principal.h"

#include "register/AlteracaoCadastral.h"
#include "register/Arvore.h"
#include "ui/ArvoreTela.h"
#include "ui/ConsultaGuiasTotal.h"
#include "ui/Localizar.h"
#include "core/Configuracao.h"
#include "ui/DadosComplementares.h"
#include "ui/DialogoMensagem.h"
#include "ui/Empresas.h"
#include "ui/ProgImporta.h"
#include "exchange/Fechamento.h"
#include "exchange/ReciboProtocolo.h"
#include "ui/ArquivosEnviados.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kdvl {

namespace {

// Not built yet in this version: present in the menus and disabled.
void Indisponivel(QAction* a) {
    a->setEnabled(false);
    a->setProperty("indisponivel", true);
}

bool EhIndisponivel(const QAction* a) { return a->property("indisponivel").toBool(); }

// The payroll file: only an existing file named KDVL.re is taken; any other
// choice opens the dialog again. Empty when the user gives up.
QString EscolherArquivoImportacao(QWidget* pai) {
    QFileDialog dialogo(pai, QStringLiteral("Selecione o arquivo de KDVL para importação"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de importação KDVL (KDVL.re)"));
    dialogo.selectFile(QStringLiteral("KDVL.re"));
    while (dialogo.exec() == QDialog::Accepted) {
        const QStringList escolhidos = dialogo.selectedFiles();
        if (escolhidos.isEmpty()) continue;
        const QFileInfo arquivo(escolhidos.first());
        if (arquivo.fileName() == u"KDVL.re" && arquivo.isFile()) return arquivo.absoluteFilePath();
    }
    return QString();
}

// The bank's processed-guias file; empty when cancelled.
QString EscolherArquivoRetornoGuia(QWidget* pai) {
    const QString pasta = QDir(PastaPrograma()).filePath(QStringLiteral("Arquivos/Guia Processada"));
    QFileDialog dialogo(pai, QStringLiteral("Selecione o arquivo de Guias Processadas na Norva para importação"),
                        QDir(pasta).exists() ? pasta : PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de Guias Processadas na Norva (*.KDV)"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
    return dialogo.selectedFiles().first().trimmed();
}

// Applies a rule's answer to an action, keeping unavailable actions off.
void Aplicar(QAction* a, const TEstadoComando& c) {
    a->setVisible(c.visivel);
    a->setEnabled(c.habilitado && !EhIndisponivel(a));
}

QAction* NovaAcao(QObject* dono, const QString& nome, const QString& legenda) {
    auto* a = new QAction(legenda, dono);
    a->setObjectName(nome);
    return a;
}

}  // namespace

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

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(kTituloAplicacao);
    MostrarMensagem = [](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
        return Mensagem(codigo, tipo, botoes, QString(), padrao);
    };
    MostrarAviso = [this](const QString& texto) { QMessageBox::information(this, kTituloAplicacao, texto); };
    AbrirLocalizar = [this] { return LocalizarCadastro(this); };
    MostrarMensagemValores = [](const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                                int padrao) { return ExibirMensagem(codigo, tipo, botoes, valores, padrao); };
    Confirmar = [this](const QString& pergunta) {
        return QMessageBox::question(this, kTituloAplicacao, pergunta, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    ExibirSimulacao = [this](const TMovimento& simulacao) {
        TfrmSimulaMovimento janela(simulacao, this);
        janela.MostrarMensagem = MostrarMensagemValores;
        janela.exec();
    };
    EscolherEnvelope = [this] {
        const QString pasta = CaminhoPrograma(QStringLiteral("Arquivos/Guia Rescisoria"));
        return QFileDialog::getSaveFileName(this, QStringLiteral("Arquivo Rescisório"),
                                            QDir(pasta).filePath(QStringLiteral("GuiaKDVL.KDV")),
                                            QStringLiteral("Arquivo Rescisório (*.KDV)"));
    };
    ExecutarFechamento = [this](const QString& envelope) {
        TfrmProgImporta progresso(this);
        progresso.resize(progresso.width(), 160);
        progresso.DefinirOperacao([envelope](TProgresso& p, QString& codigo) {
            TFechamento fechamento;
            fechamento.CaminhoEnvelope = envelope;
            fechamento.Progresso = &p;
            const bool ok = fechamento.Fechar();
            codigo = fechamento.CodigoMensagem;
            return ok;
        });
        progresso.IniciarOperacao(toArquivoRescisorio, QStringLiteral("Geração de arquivo KDVL"),
                                  {QStringLiteral("Calculando KDVL")});
        progresso.exec();
        return progresso.Sucesso;
    };

    statusBar()->setSizeGripEnabled(true);

    // Left: the tab control over the one tree.
    auto* esquerda = new QWidget;
    esquerda->setObjectName(QStringLiteral("pnlArvore"));
    // A wide frame beside it (an establishment on the movement tab) must not squeeze the tree.
    esquerda->setMinimumWidth(kLarguraMinimaArvore);
    auto* le = new QVBoxLayout(esquerda);
    le->setContentsMargins(0, 0, 0, 0);
    le->setSpacing(0);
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
    frmFuncionarios1 = CriarPainelReservado(QStringLiteral("frmFuncionarios1"), QStringLiteral("Cadastro de Trabalhador"));
    frmDadosComplementares1 = new TfrmDadosComplementares;
    frmDadosComplementares1->setObjectName(QStringLiteral("frmDadosComplementares1"));
    frmAbreMovimento1 = new TfrmAbreMovimento;
    frmAbreMovimento1->setObjectName(QStringLiteral("frmAbreMovimento1"));
    for (QWidget* f : std::initializer_list<QWidget*>{frmResponsavel1, frmEmpresas1, frmFuncionarios1,
                                                      frmDadosComplementares1, frmAbreMovimento1}) {
        lf->addWidget(f);
        f->hide();
    }

    divisor_ = new QSplitter(Qt::Horizontal);
    divisor_->setObjectName(QStringLiteral("splDivisor"));
    divisor_->addWidget(esquerda);
    divisor_->addWidget(pnlFrames);
    divisor_->setStretchFactor(1, 1);
    divisor_->setChildrenCollapsible(false);
    divisor_->setSizes({260, 570});
    setCentralWidget(divisor_);

    CriarMenus();
    CriarPopups();
    CriarBarra();

    arvoreTela_ = new TArvoreTela(Arvore, tvCadastro);
    connect(arvoreTela_, &TArvoreTela::noSelecionado, this, [this](TNoArvore* no) { AoSelecionar(no); });
    connect(arvoreTela_, &TArvoreTela::menuSolicitado, this,
            [this](TNoArvore* no, const QPoint& pos) { AbrirMenuArvore(no, pos); });
    connect(tcCadastro, &QTabBar::currentChanged, this, [this] { AoMudarAba(); });
    LigarFrames();

    try {
        VersaoTexto = Utilitarios.VersaoSistema(true);
    } catch (const std::exception& e) {
        RegistrarErroTecnico(e);
    }

    // The closing's and the progress window's offers of the inconsistency listings.
    AbrirRelatorioFechamento = [this] { MostrarRelatorio(this, QStringLiteral("fechamento")); };
    InstalarOfertasRelatorios();

    // A payroll import (from this window or the start-up wizard) rebuilds this tree.
    InstalarArvoreImportacao(Arvore);
    EscolherArquivoFolha = [this] { return EscolherArquivoImportacao(this); };
    AbrirSelecaoEmpresa = [](TfrmSelecaoEmpresa& selecao) { selecao.exec(); };
    EscolherArquivoRetorno = [this] { return EscolherArquivoRetornoGuia(this); };
    EscolherRecibo = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o arquivo de Protocolo"), QString(),
                                            QStringLiteral("Arquivo de Protocolo (*.xml)"));
    };
    EscolherEnvelopeRecibo = [this](const QString&) {
        return QFileDialog::getOpenFileName(this, QString::fromUtf8("Selecione o arquivo de Guias Rescisórias na Norva para importação"),
                                            CaminhoPrograma(QStringLiteral("Arquivos/Guia Rescisoria")),
                                            QString::fromUtf8("Arquivo de Guias Rescisórias na Norva (*.KDV)"));
    };

    // The register tree: the window stays responsive while a large register is read.
    QElapsedTimer relogio;
    relogio.start();
    arvoreMontada_ = Arvore.Montar([&relogio](int, int) {
        if (relogio.elapsed() < 100) return;
        relogio.restart();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (arvoreMontada_) {
        arvoreTela_->ExpandirRaiz();
        arvoreTela_->SelecionarPrimeiro();
    } else {
        try {
            registroVazio_ = CadastroVazio();
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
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

TfrmPrincipal::~TfrmPrincipal() { RemoverArvoreImportacao(); }

QWidget* TfrmPrincipal::CriarPainelReservado(const QString& nome, const QString& titulo) {
    auto* f = new QFrame;
    f->setObjectName(nome);
    f->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(f);
    auto* t = new QLabel(titulo);
    t->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonte = t->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.2);
    t->setFont(fonte);
    auto* aviso = new QLabel(QStringLiteral("Esta tela ainda não está disponível nesta versão do programa."));
    aviso->setObjectName(QStringLiteral("lblReservado"));
    aviso->setWordWrap(true);
    l->addWidget(t);
    l->addWidget(aviso);
    l->addStretch(1);
    return f;
}

// ---------------------------------------------------------------- menus

void TfrmPrincipal::CriarMenus() {
    QStyle* s = style();
    mnuArquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    mnuNovo = mnuArquivo->addMenu(s->standardIcon(QStyle::SP_FileIcon), QStringLiteral("&Novo"));
    mnuNovo->setObjectName(QStringLiteral("mnuNovo"));
    actNovoEmpresa = NovaAcao(this, QStringLiteral("actNovoEmpresa"), QStringLiteral("&Empresa"));
    actNovoTrabalhador = NovaAcao(this, QStringLiteral("actNovoTrabalhador"), QStringLiteral("&Trabalhador"));
    mnuNovo->addAction(actNovoEmpresa);
    mnuNovo->addAction(actNovoTrabalhador);
    actAlterar = NovaAcao(this, QStringLiteral("actAlterar"), QStringLiteral("Al&terar"));
    actAlterar->setShortcut(QKeySequence(Qt::Key_F8));
    actExcluir = NovaAcao(this, QStringLiteral("actExcluir"), QStringLiteral("Excl&uir"));
    actExcluir->setShortcut(QKeySequence(Qt::Key_F9));
    actImportarFolha = NovaAcao(this, QStringLiteral("actImportarFolha"), QStringLiteral("&Importar Folha"));
    actSair = NovaAcao(this, QStringLiteral("actSair"), QStringLiteral("&Sair"));
    mnuArquivo->addAction(actAlterar);
    mnuArquivo->addAction(actExcluir);
    mnuArquivo->addSeparator();
    mnuArquivo->addAction(actImportarFolha);
    mnuArquivo->addSeparator();
    mnuArquivo->addAction(actSair);
    connect(actSair, &QAction::triggered, this, [this] { close(); });
    connect(actNovoEmpresa, &QAction::triggered, this, [this] { NovaEmpresa(); });
    connect(actAlterar, &QAction::triggered, this, [this] { Alterar(); });
    connect(actExcluir, &QAction::triggered, this, [this] { Excluir(); });
    connect(actImportarFolha, &QAction::triggered, this, [this] { ImportarFolha(); });
    // The worker screen comes with its own issue.
    Indisponivel(actNovoTrabalhador);

    mnuEditar = menuBar()->addMenu(QStringLiteral("&Editar"));
    mnuEditar->setObjectName(QStringLiteral("mnuEditar"));
    actEditarMarcar = NovaAcao(this, QStringLiteral("actEditarMarcar"), QStringLiteral("Marcar Participação"));
    actEditarDesmarcar = NovaAcao(this, QStringLiteral("actEditarDesmarcar"), QStringLiteral("Desmarcar Participação"));
    actEditarRetirar = NovaAcao(this, QStringLiteral("actEditarRetirar"), QStringLiteral("&Retirar Fechamento"));
    actLocalizar = NovaAcao(this, QStringLiteral("actLocalizar"), QStringLiteral("&Localizar"));
    actLocalizar->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    mnuEditar->addAction(actEditarMarcar);
    mnuEditar->addAction(actEditarDesmarcar);
    mnuEditar->addAction(actEditarRetirar);
    mnuEditar->addSeparator();
    mnuEditar->addAction(actLocalizar);
    connect(actEditarMarcar, &QAction::triggered, this, [this] { EditarMarcar(); });
    connect(actEditarDesmarcar, &QAction::triggered, this, [this] { EditarDesmarcar(); });
    connect(actEditarRetirar, &QAction::triggered, this, [this] { RetirarFechamento(); });
    connect(actLocalizar, &QAction::triggered, this, [this] { Localizar(); });
    connect(mnuEditar, &QMenu::aboutToShow, this, [this] { AtualizarComandos(); });

    mnuExibir = menuBar()->addMenu(QStringLiteral("E&xibir"));
    mnuExibir->setObjectName(QStringLiteral("mnuExibir"));
    {
        QAction* gerados = mnuExibir->addAction(QString::fromUtf8("Arquivos &Gerados para Envio à NORVA"));
        gerados->setObjectName(QStringLiteral("actArquivosGerados"));
        connect(gerados, &QAction::triggered, this, [this] { AbrirArquivosGerados(); });
        Indisponivel(mnuExibir->addAction(QString::fromUtf8("&Saldo Rescisório")));
    }

    mnuRelatorios = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    mnuRelatorios->setObjectName(QStringLiteral("mnuRelatorios"));
    {
        // Each listing by its name in the report library (the inconsistency logs by kind).
        auto relatorio = [this](QMenu* menu, const char* nomeObjeto, const char* legenda, std::function<void()> acao) {
            QAction* a = menu->addAction(QString::fromUtf8(legenda));
            a->setObjectName(QString::fromLatin1(nomeObjeto));
            connect(a, &QAction::triggered, this, [this, acao] { ComandoRelatorio(acao); });
            return a;
        };
        QMenu* cad = mnuRelatorios->addMenu(QStringLiteral("&Cadastro"));
        relatorio(cad, "actRelEmpresas", "&Empresa", [this] { ImprimirRelatorio(QStringLiteral("empresas")); });
        relatorio(cad, "actRelTrabalhadores", "&Trabalhador", [this] { ImprimirTrabalhadores(); });
        relatorio(cad, "actRelAlteracoes", "&Alteração Cadastral", [this] { ImprimirRelatorio(QStringLiteral("alteracoes")); });
        QMenu* inc = mnuRelatorios->addMenu(QStringLiteral("&Inconsistência"));
        relatorio(inc, "actRelIncFolha", "&Folha de Pagamento",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaFolha); });
        relatorio(inc, "actRelIncFechamento", "Fe&chamento", [this] { ImprimirRelatorio(QStringLiteral("fechamento")); });
        relatorio(inc, "actRelIncSaldo", "&Arquivo de Saldo &Rescisório",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaCargaSaldo); });
        relatorio(inc, "actRelIncRetorno", "Arquivo Guias &Processadas na NORVA",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaRetornoGuia); });
        relatorio(mnuRelatorios, "actRelOcorrenciaSaldo", "&Ocorrência Arquivo Saldo Rescisório",
                  [this] { ImprimirRelatorio(QStringLiteral("ocorrencias-saldo")); });
        Indisponivel(mnuRelatorios->addAction(QStringLiteral("Oco&rrência Chave Identificação")));
        QMenu* guias = mnuRelatorios->addMenu(QStringLiteral("&Guias"));
        QAction* porGuias = guias->addAction(QStringLiteral("Por &Guias"));
        porGuias->setObjectName(QStringLiteral("actPorGuias"));
        connect(porGuias, &QAction::triggered, this, [this] {
            const TJanelaOcupada ocupada(*this, true);
            AbrirFiltroGuias(this);
        });
        QAction* protocolo = guias->addAction(QStringLiteral("Por &Protocolo"));
        protocolo->setObjectName(QStringLiteral("actPorProtocolo"));
        connect(protocolo, &QAction::triggered, this, [this] { RegistrarProtocolo(); });
    }

    mnuFerramentas = menuBar()->addMenu(QStringLiteral("&Ferramentas"));
    mnuFerramentas->setObjectName(QStringLiteral("mnuFerramentas"));
    {
        QMenu* carga = mnuFerramentas->addMenu(QStringLiteral("&Carga"));
        QAction* retorno = carga->addAction(QStringLiteral("Guias &Processadas na NORVA"));
        retorno->setObjectName(QStringLiteral("actCargaGuiasProcessadas"));
        connect(retorno, &QAction::triggered, this, [this] { ImportarRetornoGuia(); });
        for (const char* l : {"&Valor para Fins Rescisórios", "Ocorrência Chave Identificação", "&Índices do FGTS",
                              "Instituição Consig&natária "})
            Indisponivel(carga->addAction(QString::fromUtf8(l)));
        QMenu* gerar = mnuFerramentas->addMenu(QStringLiteral("&Gerar"));
        QAction* saldo = gerar->addAction(QStringLiteral("Solicitação de Saldo &Rescisório"));
        saldo->setObjectName(QStringLiteral("actSolicitacaoSaldo"));
        connect(saldo, &QAction::triggered, this, [this] { AbrirSolicitacaoSaldo(); });
        QAction* reenvio = gerar->addAction(QStringLiteral("Solicitação de Reenvio de Guias &Processadas na NORVA"));
        reenvio->setObjectName(QStringLiteral("actSolicitacaoReenvio"));
        connect(reenvio, &QAction::triggered, this, [this] {
            try {
                TfrmReenvioArqProcessado tela(this);
                tela.exec();
            } catch (const std::exception& e) {
                TratarExcecao(e);
            }
        });
        mnuFerramentas->addSeparator();
        Indisponivel(mnuFerramentas->addAction(QStringLiteral("&Fazer Backup")));
        Indisponivel(mnuFerramentas->addAction(QStringLiteral("&Restaurar Backup")));
    }

    mnuAjuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    mnuAjuda->setObjectName(QStringLiteral("mnuAjuda"));
    actAjuda = NovaAcao(this, QStringLiteral("actAjuda"), QStringLiteral("&Ajuda"));
    actAjuda->setShortcut(QKeySequence(Qt::Key_F1));
    actAjuda->setShortcutContext(Qt::WindowShortcut);
    actAjuda->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
    mnuAjuda->addAction(actAjuda);  // the program has no help text: the command does nothing
    // No address of the bank's site has been given yet; the about box comes with the splash.
    Indisponivel(mnuAjuda->addAction(QStringLiteral("Site da &NORVA")));
    Indisponivel(mnuAjuda->addAction(QStringLiteral("&Sobre ...")));
}

void TfrmPrincipal::CriarPopups() {
    actPopNovo = NovaAcao(this, QStringLiteral("actPopNovo"), QStringLiteral("Novo"));
    actPopNovo->setEnabled(false);
    actImprimirGuia = NovaAcao(this, QStringLiteral("actImprimirGuia"), QStringLiteral("Imprimir Guia Processada"));
    actMarcar = NovaAcao(this, QStringLiteral("actMarcar"), QStringLiteral("Marcar Participação"));
    actMarcarTodos = NovaAcao(this, QStringLiteral("actMarcarTodos"), QStringLiteral("Marcar Participação"));
    actDesmarcar = NovaAcao(this, QStringLiteral("actDesmarcar"), QStringLiteral("Desmarcar Participação"));
    actDesmarcarTodos = NovaAcao(this, QStringLiteral("actDesmarcarTodos"), QStringLiteral("Desmarcar Participação"));
    actRetirarFechamento = NovaAcao(this, QStringLiteral("actRetirarFechamento"), QStringLiteral("Retirar Fechamento"));
    actSimulacao = NovaAcao(this, QStringLiteral("actSimulacao"), QStringLiteral("Simulação"));
    connect(actRetirarFechamento, &QAction::triggered, this, [this] { RetirarFechamento(); });
    connect(actSimulacao, &QAction::triggered, this, [this] { Simulacao(); });
    connect(actImprimirGuia, &QAction::triggered, this, [this] { ImprimirGuia(); });
    connect(actMarcar, &QAction::triggered, this, [this] { MarcarParticipacao(); });
    connect(actMarcarTodos, &QAction::triggered, this, [this] { MarcarTodos(); });
    connect(actDesmarcar, &QAction::triggered, this, [this] { DesmarcarParticipacao(); });
    connect(actDesmarcarTodos, &QAction::triggered, this, [this] { DesmarcarTodos(); });

    auto novoCom = [this](QMenu* pop, QAction* item) {
        QMenu* novo = pop->addMenu(QStringLiteral("Novo"));
        novo->addAction(item);
    };
    popCadastroRaiz = new QMenu(this);
    popCadastroRaiz->setObjectName(QStringLiteral("popCadastroRaiz"));
    novoCom(popCadastroRaiz, actNovoEmpresa);
    popCadastroEmpresa = new QMenu(this);
    popCadastroEmpresa->setObjectName(QStringLiteral("popCadastroEmpresa"));
    novoCom(popCadastroEmpresa, actNovoTrabalhador);
    popCadastroTrabalhador = new QMenu(this);
    popCadastroTrabalhador->setObjectName(QStringLiteral("popCadastroTrabalhador"));
    popCadastroTrabalhador->addAction(actPopNovo);
    for (QMenu* pop : {popCadastroRaiz, popCadastroEmpresa, popCadastroTrabalhador}) {
        pop->addAction(actAlterar);
        pop->addAction(actExcluir);
        if (pop == popCadastroTrabalhador) pop->addAction(actImprimirGuia);
        pop->addAction(actLocalizar);
    }
    popMarcacao = new QMenu(this);
    popMarcacao->setObjectName(QStringLiteral("popMarcacao"));
    for (QAction* a : {actMarcar, actMarcarTodos, actDesmarcarTodos, actRetirarFechamento, actSimulacao, actLocalizar})
        popMarcacao->addAction(a);
    popDesmarcacao = new QMenu(this);
    popDesmarcacao->setObjectName(QStringLiteral("popDesmarcacao"));
    for (QAction* a : {actDesmarcar, actDesmarcarTodos, actRetirarFechamento, actSimulacao, actLocalizar})
        popDesmarcacao->addAction(a);
}

void TfrmPrincipal::CriarBarra() {
    QStyle* s = style();
    tbPrincipal = addToolBar(QStringLiteral("Barra de ferramentas"));
    tbPrincipal->setObjectName(QStringLiteral("tbPrincipal"));
    tbPrincipal->setMovable(false);
    tbPrincipal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    btnNovo = new QToolButton;
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    btnNovo->setText(QStringLiteral("Novo"));
    btnNovo->setToolTip(QStringLiteral("Incluir empresa ou trabalhador"));
    btnNovo->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    btnNovo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnNovo->setPopupMode(QToolButton::InstantPopup);
    btnNovo->setMenu(mnuNovo);
    tbPrincipal->addWidget(btnNovo);

    tbAlterar = tbPrincipal->addAction(s->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Alterar"));
    tbAlterar->setObjectName(QStringLiteral("tbAlterar"));
    tbAlterar->setToolTip(QStringLiteral("Alterar o item selecionado"));
    connect(tbAlterar, &QAction::triggered, actAlterar, &QAction::trigger);
    tbExcluir = tbPrincipal->addAction(s->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Excluir"));
    tbExcluir->setObjectName(QStringLiteral("tbExcluir"));
    tbExcluir->setToolTip(QStringLiteral("Excluir o item selecionado"));
    connect(tbExcluir, &QAction::triggered, actExcluir, &QAction::trigger);
    tbPrincipal->addSeparator();
    QAction* importar = tbPrincipal->addAction(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Importar Folha"));
    importar->setObjectName(QStringLiteral("tbImportarFolha"));
    importar->setToolTip(QStringLiteral("Importar o arquivo da folha de pagamento"));
    connect(importar, &QAction::triggered, actImportarFolha, &QAction::trigger);

    btnRelatorios = new QToolButton;
    btnRelatorios->setObjectName(QStringLiteral("btnRelatorios"));
    btnRelatorios->setText(QStringLiteral("Relatórios"));
    btnRelatorios->setToolTip(QStringLiteral("Relatórios"));
    btnRelatorios->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    btnRelatorios->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnRelatorios->setPopupMode(QToolButton::InstantPopup);
    btnRelatorios->setMenu(mnuRelatorios);
    tbPrincipal->addWidget(btnRelatorios);

    QAction* localizar = tbPrincipal->addAction(actLocalizar->icon(), QStringLiteral("Localizar"));
    localizar->setObjectName(QStringLiteral("tbLocalizar"));
    localizar->setToolTip(QStringLiteral("Localizar empresa ou trabalhador"));
    connect(localizar, &QAction::triggered, actLocalizar, &QAction::trigger);
    QAction* ajuda = tbPrincipal->addAction(actAjuda->icon(), QStringLiteral("Ajuda"));
    ajuda->setObjectName(QStringLiteral("tbAjuda"));
    ajuda->setToolTip(QStringLiteral("Ajuda"));
    tbPrincipal->addSeparator();
    QAction* sair = tbPrincipal->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("tbSair"));
    sair->setToolTip(QStringLiteral("Sair do programa"));
    connect(sair, &QAction::triggered, actSair, &QAction::trigger);
    for (QAction* a : tbPrincipal->actions()) a->setStatusTip(a->toolTip());
}

// ---------------------------------------------------------------- selection and rules

TAba TfrmPrincipal::AbaAtual() const { return tcCadastro->currentIndex() == 1 ? TAba::Movimento : TAba::Cadastro; }

void TfrmPrincipal::MudarAba(TAba aba) { tcCadastro->setCurrentIndex(aba == TAba::Movimento ? 1 : 0); }

TNoArvore* TfrmPrincipal::NoSelecionado() const { return arvoreTela_->NoSelecionado(); }

void TfrmPrincipal::SelecionarNo(const TNoArvore* no) { arvoreTela_->Selecionar(no); }

void TfrmPrincipal::AoMudarAba() { ReexibirSelecao(); }

void TfrmPrincipal::ReexibirSelecao() { AoSelecionar(NoSelecionado()); }

void TfrmPrincipal::AoSelecionar(TNoArvore* no) {
    if (tratandoAlteracao_) return;
    ModoEdicao = kModoVisualizacao;
    if (!no) {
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
        switch (no->Nivel()) {
            case 0:
                CarregarResponsavel();
                MostrarFrame(frmResponsavel1);
                break;
            case 1: ExibirEmpresa(no, false); break;
            default: MostrarFrame(frmFuncionarios1); break;
        }
    } else {
        switch (nivel) {
            case 0:
                frmAbreMovimento1->Exibir();
                MostrarFrame(frmAbreMovimento1);
                break;
            case 1: ExibirEmpresa(no, true); break;
            default: ExibirComplementos(no); break;
        }
    }
    if (nivel == 1 || nivel == 2) tvCadastro->setFocus();
    AtualizarComandos();
}

void TfrmPrincipal::MostrarFrame(QWidget* frame) {
    for (QWidget* f : std::initializer_list<QWidget*>{frmResponsavel1, frmEmpresas1, frmFuncionarios1,
                                                      frmDadosComplementares1, frmAbreMovimento1})
        if (f != frame) f->hide();
    if (frame) frame->show();
}

void TfrmPrincipal::CarregarResponsavel() {
    frmResponsavel1->PreencherListas();
    if (!frmResponsavel1->ExibirResponsavel()) return;
    const TResponsavel& r = frmResponsavel1->Responsavel();
    ResponsavelTipo = r.TipoInscricao;
    ResponsavelInscricao = r.InscricaoFormatada();
    ResponsavelNome = r.RazaoSocial;
}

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
    const TRecArvore* item = Arvore.ItemDoNo(no);
    if (!item) return;
    frmEmpresas1->DefinirEmpresaSelecionada(item->TipoInscricao, item->Inscricao);
    frmEmpresas1->ExibirEmpresa(item->TipoInscricao, item->Inscricao);
    MostrarFrame(frmEmpresas1);
    // A closed establishment is only looked at; on the movement tab every one is.
    const bool editavel = !somenteLeitura && no->Icone != icoEmpresaFechada;
    frmEmpresas1->btnAlterar->setEnabled(editavel);
    frmEmpresas1->btnExcluir->setEnabled(editavel);
    // New workers come with the worker screen.
    frmEmpresas1->btnNovoTrabalhador->setEnabled(false);
}

void TfrmPrincipal::ExibirComplementos(const TNoArvore* no) {
    const TRecArvore* item = Arvore.ItemDoNo(no);
    if (!item) return;
    frmDadosComplementares1->Carregar(
        TChaveVinculo{item->TipoInscricao, item->Inscricao, item->Pis, item->Categoria, item->DataAdmissao});
    MostrarFrame(frmDadosComplementares1);
    // A closed or collected link keeps the complements it was closed with.
    const TNoArvore* trabalhador = no->Nivel() == 3 ? no->Pai() : no;
    if (IconeFechado(trabalhador->Icone)) {
        frmDadosComplementares1->btnNovoComplemento->setEnabled(false);
        frmDadosComplementares1->btnExcluir->setEnabled(false);
    }
    frmDadosComplementares1->btnSimulacao->setEnabled(AbaAtual() == TAba::Movimento);
}

TNoArvore* TfrmPrincipal::TratarAlteracaoPendente(TNoArvore* no) {
    TNoArvore* trabalhador = no->Pai();
    tratandoAlteracao_ = true;
    struct TFim {
        bool& f;
        ~TFim() { f = false; }
    } fim{tratandoAlteracao_};
    const int resposta = MostrarMensagem(QStringLiteral("990301"), tmConfirmacao, kBotoesSimNaoCancelar, bmNao);
    if (resposta == kRespostaNaoJanela) {
        // The register adopts the bank's name, when it passes the worker-name rule.
        if (!Arvore.ConfirmarAlteracaoPendente(no, true) && Arvore.CodigoMensagem != QStringLiteral("0144"))
            MostrarMensagem(QStringLiteral("99") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    } else if (resposta == kRespostaSimJanela) {
        MostrarMensagem(QStringLiteral("990302"), tmInformacao, kBotoesOK, bmOK);
        Arvore.ConfirmarAlteracaoPendente(no, false);
    }
    return trabalhador;
}

// ---------------------------------------------------------------- frames and the tree

void TfrmPrincipal::LigarFrames() {
    // The frames ask through the window, so one answer hook serves them all.
    auto perguntar = [this](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
        return MostrarMensagem(codigo, tipo, botoes, padrao);
    };
    frmEmpresas1->MostrarMensagem = perguntar;
    frmResponsavel1->MostrarMensagem = perguntar;
    frmAbreMovimento1->Janela = this;
    frmAbreMovimento1->MostrarMensagem = [this](const QString& codigo, int tipo, BotoesMensagem botoes,
                                                const QStringList& valores, int padrao) {
        return valores.isEmpty() ? MostrarMensagem(codigo, tipo, botoes, padrao)
                                 : MostrarMensagemValores(codigo, tipo, botoes, valores, padrao);
    };
    frmAbreMovimento1->Confirmar = [this](const QString& pergunta) { return Confirmar(pergunta); };
    frmAbreMovimento1->AoSimular = [this] { Simulacao(); };
    frmAbreMovimento1->AoFechar = [this] { Fechamento(); };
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
    TNoArvore* raiz = Arvore.Raiz();
    if (!raiz) return;
    TRecArvore r;
    r.TipoInscricao = static_cast<qint16>(tipo);
    r.Inscricao = inscricao;
    TNoArvore* no = Arvore.AdicionarNo(r, estado == kNoAmbos ? kNoAmbos : kNoEmpresa, icoEmpresa, raiz, nome, QString());
    if (no) SelecionarNo(no);
}

void TfrmPrincipal::EmpresaAlterada(int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
    if (!Arvore.LocalizarEmpresa(tipo, inscricao)) return;
    Arvore.RenomearNo(nome, estado == kNoAmbos ? kNoAmbos : kNoEmpresa, Arvore.No);
}

void TfrmPrincipal::EmpresaExcluida(int tipo, qint64 inscricao) {
    if (Arvore.LocalizarEmpresa(tipo, inscricao)) Arvore.RemoverNo(Arvore.No);
    if (TNoArvore* raiz = Arvore.Raiz()) SelecionarNo(raiz);
    ReexibirSelecao();
}

void TfrmPrincipal::ResponsavelAlterado(int tipo, qint64 inscricao, const QString& nome, const QString& estado) {
    TNoArvore* raiz = Arvore.Raiz();
    const TRecArvore* item = Arvore.ItemDoNo(raiz);
    if (!item) return;
    if (item->TipoInscricao != tipo || item->Inscricao != inscricao) {
        // A new key moves the roles of several rows ('R', 'A', 'E'): read them again.
        Arvore.RecarregarArvore();
        return;
    }
    Arvore.AlterarTipoRaiz(estado, tipo, inscricao);
    Arvore.RenomearNo(nome, estado == kNoAmbos ? kNoAmbos : kNoResponsavel, raiz);
    ResponsavelTipo = tipo;
    ResponsavelNome = nome;
}

void TfrmPrincipal::NovaEmpresa() {
    if (AbaAtual() != TAba::Cadastro) return;
    TNoArvore* raiz = Arvore.Raiz();
    if (!raiz) return;
    if (NoSelecionado() != raiz) SelecionarNo(raiz);
    MostrarFrame(frmEmpresas1);
    frmEmpresas1->IniciarInclusao();
}

void TfrmPrincipal::Alterar() {
    const TNoArvore* no = NoSelecionado();
    if (AbaAtual() != TAba::Cadastro || !no || IconeFechado(no->Icone)) return;
    TFramePadrao* frame = no->Nivel() == 0 ? static_cast<TFramePadrao*>(frmResponsavel1)
                          : no->Nivel() == 1 ? static_cast<TFramePadrao*>(frmEmpresas1)
                                             : nullptr;
    if (!frame) return;
    ModoEdicao = kModoAlteracao;
    frame->btnAlterarClick();
}

void TfrmPrincipal::Excluir() {
    const TNoArvore* no = NoSelecionado();
    if (AbaAtual() != TAba::Cadastro || !no) return;
    if (no->Nivel() == 1) frmEmpresas1->btnExcluirClick();
}

TEstadoComandos TfrmPrincipal::EstadoComandos() const {
    TContextoComandos c;
    c.aba = AbaAtual();
    const TNoArvore* no = NoSelecionado();
    if (no) {
        c.nivel = no->Nivel();
        c.icone = no->Icone;
        if (c.nivel >= 1) {
            const TNoArvore* empresa = no;
            while (empresa->Nivel() > 1) empresa = empresa->Pai();
            c.trabalhadoresEmpresa = Arvore.QuantidadeTrabalhadores(empresa);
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
    // Only the responsible and establishment frames exist so far.
    const TNoArvore* no = NoSelecionado();
    const int nivel = no ? no->Nivel() : -1;
    Aplicar(actAlterar, TEstadoComando{e.alterar.visivel, e.alterar.habilitado && (nivel == 0 || nivel == 1)});
    Aplicar(actExcluir, TEstadoComando{e.excluir.visivel, e.excluir.habilitado && nivel == 1});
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
    mnuNovo->setEnabled(AbaAtual() == TAba::Cadastro);
    btnNovo->setEnabled(e.barraNovo.habilitado && (actNovoEmpresa->isEnabled() || actNovoTrabalhador->isEnabled()));
    tbAlterar->setEnabled(e.barraAlterar.habilitado && actAlterar->isEnabled());
    tbExcluir->setEnabled(e.barraExcluir.habilitado && actExcluir->isEnabled());
    btnRelatorios->setEnabled(e.relatorios.habilitado);
    mnuRelatorios->menuAction()->setEnabled(e.relatorios.habilitado);
}

QMenu* TfrmPrincipal::MenuArvore() const {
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
    AtualizarComandos();
    if (QMenu* m = MenuArvore()) m->popup(posicao);
}

void TfrmPrincipal::EditarMarcar() {
    const TNoArvore* no = NoSelecionado();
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
    for (int i = 0; i < menus.size() && i < 6; ++i) menus[i]->setEnabled(habilitar);
    tbPrincipal->setEnabled(habilitar);
    if (habilitar) tvCadastro->setFocus();
}

void TfrmPrincipal::AbrirSolicitacaoSaldo() {
    try {
        if (ListarEmpresasSolicitacao().empty()) {
            MostrarMensagem(QStringLiteral("SS0088"), tmInformacao, kBotoesOK, bmOK);
            return;
        }
        TfrmSolicitacaoIS tela(this);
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
        const QString recibo = EscolherRecibo ? EscolherRecibo() : QString();
        if (recibo.isEmpty()) return;
        TRegistroProtocolo registro;
        registro.CaminhoRecibo = recibo;
        registro.EscolherEnvelope = EscolherEnvelopeRecibo;
        registro.ConsultarGuias = ConsultarGuiasInformativas;
        if (!registro.RegistrarProtocolo() && !registro.Cancelado)
            MostrarMensagem(QStringLiteral("FE") + registro.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmPrincipal::ImportarFolha() {
    const QString arquivo = EscolherArquivoFolha ? EscolherArquivoFolha() : QString();
    if (arquivo.isEmpty()) return;
    // The closing question offers the balance request of the imported workers.
    TfrmProgImporta::Ofertas.SolicitacaoSaldo = [this](const TArquivo& folha) {
        const auto* f = dynamic_cast<const TArqFolha*>(&folha);
        if (!f) return;
        QApplication::restoreOverrideCursor();
        SolicitarSaldo(this, f->Registros, ExibidorMensagemDialogo(), EscolhaArquivoDialogo());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    const std::unique_ptr<void, void (*)(void*)> esquecer(this, [](void*) { TfrmProgImporta::Ofertas.SolicitacaoSaldo = nullptr; });
    ExecutarImportacao(toFolha, arquivo, QStringLiteral("Importação de Folha de Pagamento"), TfrmProgImporta::EtapasPadrao());
}

void TfrmPrincipal::ExecutarImportacao(int operacao, const QString& arquivo, const QString& titulo, const QStringList& etapas) {
    try {
        const TJanelaOcupada ocupada(*this);
        TfrmProgImporta progresso(this);
        progresso.NomeArquivo = arquivo;
        progresso.IniciarOperacao(operacao, titulo, etapas);
        progresso.exec();
        if (progresso.Sucesso) {
            // The import rebuilt the tree on its thread; the view follows.
            arvoreMontada_ = Arvore.Quantidade() > 0;
            if (arvoreMontada_) {
                registroVazio_ = false;
                statusBar()->clearMessage();
                arvoreTela_->ExpandirRaiz();
                arvoreTela_->SelecionarPrimeiro();
            }
        }
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
    AtualizarComandos();
}

void TfrmPrincipal::ComandoRelatorio(const std::function<void()>& acao) {
    try {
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
    if (!empresas.ListarTodas()) return;
    TfrmSelecaoEmpresa selecao(empresas, this);
    // Shown only when there is an establishment to choose.
    if (selecao.Preencher()) AbrirSelecaoEmpresa(selecao);
}

void TfrmPrincipal::ImportarRetornoGuia() {
    const QString arquivo = EscolherArquivoRetorno ? EscolherArquivoRetorno() : QString();
    if (arquivo.isEmpty()) return;
    // The import also moves the links to collected.
    ExecutarImportacao(toRetornoGuia, arquivo, QStringLiteral("Importação de Arquivo Processado"),
                       {QStringLiteral("Validando arquivo"), QStringLiteral("Validando Informações"),
                        QStringLiteral("Incluindo informações na base")});
}

void TfrmPrincipal::HabilitarJanela(bool habilitar) {
    HabilitarNavegacao(habilitar);
    pnlFrames->setEnabled(habilitar);
    if (habilitar)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// ---------------------------------------------------------------- participation

bool TfrmPrincipal::ItemModificavel(const TNoArvore* no) {
    if (!IconeFechado(no->Icone)) return true;
    MostrarAviso(kItemNaoModificavel);
    return false;
}

bool TfrmPrincipal::PodeParticipar(TNoArvore* no) {
    switch (Arvore.PrepararParticipacao(no)) {
        case TResultadoMarcacao::ItemNaoModificavel: MostrarAviso(kItemNaoModificavel); return false;
        case TResultadoMarcacao::Falhou:
            MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
            return false;
        default: return true;
    }
}

void TfrmPrincipal::RelatarFalhasMarcacao() {
    if (AbrirRelatorioFechamento &&
        MostrarMensagem(QStringLiteral("FE0224"), tmConfirmacao, kBotoesSimNao, bmSim) == kRespostaSimJanela) {
        const TJanelaOcupada ocupada(*this);
        AbrirRelatorioFechamento();
        return;
    }
    MostrarMensagem(QStringLiteral("FE0400"), tmInformacao, kBotoesOK, bmOK);
}

void TfrmPrincipal::MarcarParticipacao() {
    TNoArvore* no = NoSelecionado();
    if (!no || no->Nivel() == 0 || no->Nivel() == 3) return;
    if (!PodeParticipar(no)) return;
    auto forcar = [this](const QString& codigo) {
        return codigo.isEmpty() ||
               MostrarMensagem(QStringLiteral("FE") + codigo, tmConfirmacao, kBotoesSimNao, bmSim) == kRespostaSimJanela;
    };
    if (no->Nivel() == 1) {
        const bool f = forcar(Arvore.VerificarSituacao(no, 1));
        switch (Arvore.ParticiparEmpresa(no, f)) {
            case TResultadoMarcacao::Falhou: RelatarFalhasMarcacao(); break;
            case TResultadoMarcacao::ItemNaoModificavel: MostrarAviso(kItemNaoModificavel); break;
            default: break;
        }
    } else {
        const bool f = forcar(Arvore.VerificarSituacao(no, 2));
        switch (Arvore.ParticiparVinculo(no, f)) {
            case TResultadoMarcacao::Falhou:
                MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmInformacao, kBotoesOK, bmOK);
                break;
            case TResultadoMarcacao::ItemNaoModificavel: MostrarAviso(kItemNaoModificavel); break;
            default: break;
        }
    }
    ReexibirSelecao();
}

void TfrmPrincipal::MarcarTodos() {
    if (!PodeParticipar(Arvore.Raiz())) return;
    const QString codigo = Arvore.VerificarSituacao(Arvore.Raiz(), 0);
    const bool forcar = codigo.isEmpty() || MostrarMensagem(QStringLiteral("FE") + codigo, tmConfirmacao, kBotoesSimNao,
                                                            bmSim) == kRespostaSimJanela;
    if (Arvore.ParticiparTudo(forcar) == TResultadoMarcacao::Falhou) RelatarFalhasMarcacao();
    ReexibirSelecao();
}

void TfrmPrincipal::DesmarcarParticipacao() {
    TNoArvore* no = NoSelecionado();
    if (!no || no->Nivel() == 0 || no->Nivel() == 3) return;
    if (!ItemModificavel(no)) return;
    const TResultadoMarcacao r =
        no->Nivel() == 1 ? Arvore.DesmarcarEmpresa(no, {1}) : Arvore.DesmarcarVinculo(no);
    if (r == TResultadoMarcacao::Falhou)
        MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    else if (r == TResultadoMarcacao::ItemNaoModificavel)
        MostrarAviso(kItemNaoModificavel);
    ReexibirSelecao();
}

void TfrmPrincipal::DesmarcarTodos() {
    if (!Arvore.DesmarcarTudo({1}))
        MostrarMensagem(QStringLiteral("FE") + Arvore.CodigoMensagem, tmErro, kBotoesOK, bmOK);
    ReexibirSelecao();
}

// ---------------------------------------------------------------- collection movement

namespace {

// Information for the notices, error for the failures.
int TipoCodigoMovimento(const QString& codigo) {
    return codigo == u"0108" || codigo == u"0238" || codigo == u"0062" || codigo == u"0372" ? tmInformacao : tmErro;
}

}  // namespace

void TfrmPrincipal::Simulacao() {
    TChaveVinculo alvo;
    const TEscopoMovimento escopo = EscopoSelecionado(alvo);
    TMovimento movimento;
    bool ok = false;
    {
        const TJanelaOcupada ocupada(*this);
        ok = movimento.Simular(escopo, alvo);
    }
    if (ok) {
        ExibirSimulacao(movimento);
    } else {
        const QString& c = movimento.CodigoMensagem;
        const QStringList& valores = movimento.ValoresMensagem;
        if (valores.isEmpty())
            MostrarMensagem(QStringLiteral("FE") + c, TipoCodigoMovimento(c), kBotoesOK, bmOK);
        else
            MostrarMensagemValores(QStringLiteral("FE") + c, TipoCodigoMovimento(c), kBotoesOK, valores, bmOK);
        // The link whose calculation failed is the one selected afterwards.
        const TChaveVinculo& f = movimento.FalhaCalculo;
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
    if (!item || no->Nivel() < 1) return TEscopoMovimento::Todos;
    alvo = {item->TipoInscricao, item->Inscricao, item->Pis, item->Categoria, item->DataAdmissao};
    return no->Nivel() == 1 ? TEscopoMovimento::Empresa : TEscopoMovimento::Vinculo;
}

void TfrmPrincipal::Fechamento() {
    TMovimento movimento;
    bool ok = false;
    {
        const TJanelaOcupada ocupada(*this);
        ok = movimento.ConferirFechamento();
    }
    if (!ok) {
        MostrarMensagem(QStringLiteral("FE") + movimento.CodigoMensagem, TipoCodigoMovimento(movimento.CodigoMensagem),
                        kBotoesOK, bmOK);
        ReexibirSelecao();
        return;
    }
    if (MostrarMensagem(QStringLiteral("990404"), tmConfirmacao, kBotoesSimNao, bmSim) != kRespostaSimJanela) return;
    const QString envelope = EscolherEnvelope ? EscolherEnvelope() : QString();
    if (envelope.isEmpty()) return;
    HabilitarNavegacao(false);
    const bool gerado = ExecutarFechamento(envelope);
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
    if (!Confirmar(QStringLiteral("Confirma a retirada da participação de movimento?"))) return;
    TChaveVinculo alvo;
    const TEscopoMovimento escopo = EscopoSelecionado(alvo);
    TMovimento movimento;
    bool ok = false;
    {
        const TJanelaOcupada ocupada(*this);
        ok = movimento.Retirar(escopo, alvo);
    }
    if (!ok) MostrarMensagem(QStringLiteral("FE") + movimento.CodigoMensagem, tmErro, kBotoesOK, bmOK);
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
    if (geometria.isEmpty() || !restoreGeometry(geometria)) {
        resize(830, 620);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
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
        return false;  // the window stays open, without a message
    }
    return true;
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento) {
    if (!saindo_ && !Sair()) {
        evento->ignore();
        return;
    }
    if (!saindo_) SalvarGeometria();
    saindo_ = true;
    evento->accept();
}

// ---------------------------------------------------------------- search and guia print

void TfrmPrincipal::Localizar() {
    TResultadoLocalizacao r;
    {
        const TJanelaOcupada ocupada(*this, true);
        r = AbrirLocalizar();
    }
    if (r.TipoInscricao <= 0 || r.Inscricao <= 0) return;
    const bool achou = r.Tipo == 1 ? Arvore.LocalizarVinculo(r.TipoInscricao, r.Inscricao, r.Pis, r.Categoria, r.DataAdmissao,
                                                             kNoTrabalhador)
                                   : Arvore.LocalizarEmpresa(r.TipoInscricao, r.Inscricao);
    if (!achou || !Arvore.No) return;
    TNoArvore* no = Arvore.No;
    SelecionarNo(no);
    tvCadastro->expand(arvoreTela_->IndiceDaVista(no));
}

void TfrmPrincipal::ImprimirGuia() {
    const TNoArvore* no = NoSelecionado();
    const TRecArvore* item = no ? Arvore.ItemDoNo(no) : nullptr;
    if (!item || !item->EhDeTrabalhador()) return;
    const TRecArvore chave = *item;
    const TJanelaOcupada ocupada(*this, true);
    ImprimirGuiaProcessada(chave, [this](const QString& codigo, int tipo, BotoesMensagem botoes, int padrao) {
        return MostrarMensagem(codigo, tipo, botoes, padrao);
    });
}

}  // namespace kdvl
