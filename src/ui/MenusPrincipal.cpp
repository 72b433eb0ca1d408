/*
 * Builds the main window's menu bar, its context menus and its tool bar, creating each command as
 * a QAction owned by the window and given an object name so it can be found with findChild.
 * CriarMenus creates the shared actions and the Novo and Relatórios menus. CriarPopups then places
 * some of those same actions in the context menus, and CriarBarra hangs those menus on tool
 * buttons and adds tool bar entries that forward to the menu actions, so CriarMenus must run
 * before the other two. Each triggered action calls a TfrmPrincipal method, and the report entries
 * pass theirs through ComandoRelatorio. Indisponivel and EhIndisponivel mark a command that is
 * shown but disabled, and detect that mark.
 */
#include "ui/MenusPrincipal.h"

#include "ui/Ajuda.h"
#include "ui/Principal.h"
#include "core/Inconsistencia.h"
#include "ui/Sobre.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace kdvl {

// Not built yet in this version: present in the menus and disabled.
void Indisponivel(QAction* a) {
    a->setEnabled(false);
    // The dynamic property keeps the mark apart from the enabled flag, so a later setEnabled(true)
    // does not erase it and EhIndisponivel can still find it.
    a->setProperty("indisponivel", true);
}

// An action never passed to Indisponivel has no such property; the invalid QVariant converts to
// false.
bool EhIndisponivel(const QAction* a) { return a->property("indisponivel").toBool(); }

namespace {

// Parenting to `dono` ties the action's lifetime to that object, and the object name lets it be
// found by name later.
QAction* NovaAcao(QObject* dono, const QString& nome, const QString& legenda) {
    auto* a = new QAction(legenda, dono);
    a->setObjectName(nome);
    return a;
}

}  // namespace

void TfrmPrincipal::CriarMenus() {
    // The style supplies the platform's standard icons, so the menus and tool bar need no image
    // files.
    QStyle* s = style();
    mnuArquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    // mnuNovo is reused by CriarBarra as the menu of the Novo tool button.
    mnuNovo = mnuArquivo->addMenu(s->standardIcon(QStyle::SP_FileIcon), QStringLiteral("&Novo"));
    mnuNovo->setObjectName(QStringLiteral("mnuNovo"));
    // These two actions are also placed in the context menus by CriarPopups, so they must exist
    // before it runs.
    actNovoEmpresa = NovaAcao(this, QStringLiteral("actNovoEmpresa"), QStringLiteral("&Empresa"));
    actNovoTrabalhador = NovaAcao(this, QStringLiteral("actNovoTrabalhador"), QStringLiteral("&Trabalhador"));
    mnuNovo->addAction(actNovoEmpresa);
    mnuNovo->addAction(actNovoTrabalhador);
    actAlterar = NovaAcao(this, QStringLiteral("actAlterar"), QStringLiteral("Al&terar"));
    // F8 and F9 reach Alterar and Excluir from the window because the action sits in the menu bar
    // below.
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
    // Passing `this` as the context object means each connection is dropped when the window is
    // destroyed.
    connect(actSair, &QAction::triggered, this, [this] { close(); });
    connect(actNovoEmpresa, &QAction::triggered, this, [this] { NovaEmpresa(); });
    connect(actNovoTrabalhador, &QAction::triggered, this, [this] { NovoTrabalhador(); });
    connect(actAlterar, &QAction::triggered, this, [this] { Alterar(); });
    connect(actExcluir, &QAction::triggered, this, [this] { Excluir(); });
    connect(actImportarFolha, &QAction::triggered, this, [this] { ImportarFolha(); });

    mnuEditar = menuBar()->addMenu(QStringLiteral("&Editar"));
    mnuEditar->setObjectName(QStringLiteral("mnuEditar"));
    actEditarMarcar = NovaAcao(this, QStringLiteral("actEditarMarcar"), QStringLiteral("Marcar Participação"));
    actEditarDesmarcar = NovaAcao(this, QStringLiteral("actEditarDesmarcar"), QStringLiteral("Desmarcar Participação"));
    actEditarRetirar = NovaAcao(this, QStringLiteral("actEditarRetirar"), QStringLiteral("&Retirar Fechamento"));
    actLocalizar = NovaAcao(this, QStringLiteral("actLocalizar"), QStringLiteral("&Localizar"));
    // CriarBarra copies this icon onto its Localizar entry.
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
    // The Editar commands get their enabled state refreshed just before the menu opens, so they
    // reflect the window's state at that moment rather than at creation.
    connect(mnuEditar, &QMenu::aboutToShow, this, [this] { AtualizarComandos(); });

    mnuExibir = menuBar()->addMenu(QStringLiteral("E&xibir"));
    mnuExibir->setObjectName(QStringLiteral("mnuExibir"));
    {
        // These entries are local actions, not members, so only their object names reach them
        // later.
        QAction* gerados = mnuExibir->addAction(QString::fromUtf8("Arquivos &Gerados para Envio à NORVA"));
        gerados->setObjectName(QStringLiteral("actArquivosGerados"));
        connect(gerados, &QAction::triggered, this, [this] { AbrirArquivosGerados(); });
        QAction* saldo = mnuExibir->addAction(QString::fromUtf8("&Saldo Rescisório"));
        saldo->setObjectName(QStringLiteral("actConsultaSaldo"));
        connect(saldo, &QAction::triggered, this, [this] { ConsultarSaldo(); });
    }

    mnuRelatorios = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    mnuRelatorios->setObjectName(QStringLiteral("mnuRelatorios"));
    {
        // Each listing by its name in the report library (the inconsistency logs by kind).
        auto relatorio = [this](QMenu* menu, const char* nomeObjeto, const char* legenda, std::function<void()> acao) {
            // Creates the entry, names it and routes its trigger through ComandoRelatorio. `acao`
            // is copied into the connected lambda, so it outlives this block.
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
        // The same "inconsistencias" report serves three entries; only the kind passed after it
        // (iaFolha, iaCargaSaldo or iaRetornoGuia) differs.
        relatorio(inc, "actRelIncFolha", "&Folha de Pagamento",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaFolha); });
        relatorio(inc, "actRelIncFechamento", "Fe&chamento", [this] { ImprimirRelatorio(QStringLiteral("fechamento")); });
        relatorio(inc, "actRelIncSaldo", "&Arquivo de Saldo &Rescisório",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaCargaSaldo); });
        relatorio(inc, "actRelIncRetorno", "Arquivo Guias &Processadas na NORVA",
                  [this] { ImprimirRelatorio(QStringLiteral("inconsistencias"), iaRetornoGuia); });
        // Passing mnuRelatorios itself puts this entry directly in the Relatórios menu, beside the
        // submenus.
        relatorio(mnuRelatorios, "actRelOcorrenciaSaldo", "&Ocorrência Arquivo Saldo Rescisório",
                  [this] { ImprimirRelatorio(QStringLiteral("ocorrencias-saldo")); });
        // This entry and the Guias entries are not wrapped by ComandoRelatorio; they call their
        // window method directly.
        QAction* ocorrenciaChave = mnuRelatorios->addAction(QStringLiteral("Oco&rrência Chave Identificação"));
        ocorrenciaChave->setObjectName(QStringLiteral("actRelOcorrenciaChave"));
        connect(ocorrenciaChave, &QAction::triggered, this, [this] { ConsultarOcorrenciaChave(); });
        QMenu* guias = mnuRelatorios->addMenu(QStringLiteral("&Guias"));
        QAction* porGuias = guias->addAction(QStringLiteral("Por &Guias"));
        porGuias->setObjectName(QStringLiteral("actPorGuias"));
        connect(porGuias, &QAction::triggered, this, [this] { ConsultarGuias(); });
        // Por Protocolo calls RegistrarProtocolo, not a printing method.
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
        QAction* cargaSaldo = carga->addAction(QString::fromUtf8("&Valor para Fins Rescisórios"));
        cargaSaldo->setObjectName(QStringLiteral("actCargaSaldo"));
        connect(cargaSaldo, &QAction::triggered, this, [this] { CarregarSaldo(); });
        QAction* ocorrencia = carga->addAction(QStringLiteral("Ocorrência Chave Identificação"));
        ocorrencia->setObjectName(QStringLiteral("actCargaOcorrenciaChave"));
        connect(ocorrencia, &QAction::triggered, this, [this] { ImportarOcorrenciaChave(); });
        QAction* indices = carga->addAction(QStringLiteral("&Índices do FGTS"));
        indices->setObjectName(QStringLiteral("actCargaIndices"));
        connect(indices, &QAction::triggered, this, [this] { ImportarIndices(); });
        QAction* consignatarias = carga->addAction(QStringLiteral("Instituição Consig&natária "));
        consignatarias->setObjectName(QStringLiteral("actCargaInstConsig"));
        connect(consignatarias, &QAction::triggered, this, [this] { AtualizarInstituicoesConsignatarias(); });
        QMenu* gerar = mnuFerramentas->addMenu(QStringLiteral("&Gerar"));
        QAction* saldo = gerar->addAction(QStringLiteral("Solicitação de Saldo &Rescisório"));
        saldo->setObjectName(QStringLiteral("actSolicitacaoSaldo"));
        connect(saldo, &QAction::triggered, this, [this] { AbrirSolicitacaoSaldo(); });
        QAction* reenvio = gerar->addAction(QStringLiteral("Solicitação de Reenvio de Guias &Processadas na NORVA"));
        reenvio->setObjectName(QStringLiteral("actSolicitacaoReenvio"));
        connect(reenvio, &QAction::triggered, this, [this] { SolicitarReenvio(); });
        // The separator sets the backup commands apart from the Carga and Gerar submenus.
        mnuFerramentas->addSeparator();
        QAction* backup = mnuFerramentas->addAction(QStringLiteral("&Fazer Backup"));
        backup->setObjectName(QStringLiteral("actFazerBackup"));
        connect(backup, &QAction::triggered, this, [this] { FazerBackup(); });
        QAction* restaurar = mnuFerramentas->addAction(QStringLiteral("&Restaurar Backup"));
        restaurar->setObjectName(QStringLiteral("actRestaurarBackup"));
        connect(restaurar, &QAction::triggered, this, [this] { RestaurarBackup(); });
    }

    mnuAjuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    mnuAjuda->setObjectName(QStringLiteral("mnuAjuda"));
    actAjuda = NovaAcao(this, QStringLiteral("actAjuda"), QStringLiteral("&Ajuda"));
    actAjuda->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 opens help while any widget of the main window has focus; the context is set explicitly
    // here.
    actAjuda->setShortcutContext(Qt::WindowShortcut);
    actAjuda->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
    mnuAjuda->addAction(actAjuda);
    // AbrirAjuda and AbrirSiteNorva take nothing from the window, so their lambdas capture
    // nothing.
    connect(actAjuda, &QAction::triggered, this, [] { AbrirAjuda(); });
    QAction* site = mnuAjuda->addAction(QStringLiteral("Site da &NORVA"));
    site->setObjectName(QStringLiteral("actSiteNorva"));
    // The status tip tells the user where the address comes from: the SITE_NORVA key of PSMN.ini.
    site->setStatusTip(QStringLiteral("Abre o site da NORVA no navegador (endereço: chave SITE_NORVA do PSMN.ini)"));
    connect(site, &QAction::triggered, this, [] { AbrirSiteNorva(); });
    QAction* sobre = mnuAjuda->addAction(QStringLiteral("&Sobre ..."));
    sobre->setObjectName(QStringLiteral("actSobre"));
    connect(sobre, &QAction::triggered, this, [this] {
        // The About dialog lives on the stack. exec blocks until it closes, and the dialog is
        // destroyed when the lambda returns, so each use builds a fresh one.
        TfrmSobre janela(this);
        janela.exec();
    });
}

void TfrmPrincipal::CriarPopups() {
    actPopNovo = NovaAcao(this, QStringLiteral("actPopNovo"), QStringLiteral("Novo"));
    // actPopNovo starts disabled and has no handler; it only fills the Novo slot in the worker
    // pop-up, which has no Novo submenu.
    actPopNovo->setEnabled(false);
    actImprimirGuia = NovaAcao(this, QStringLiteral("actImprimirGuia"), QStringLiteral("Imprimir Guia Processada"));
    actMarcar = NovaAcao(this, QStringLiteral("actMarcar"), QStringLiteral("Marcar Participação"));
    // actMarcarTodos and actDesmarcarTodos share the captions of actMarcar and actDesmarcar but
    // call MarcarTodos and DesmarcarTodos.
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

    // Each pop-up's Novo submenu holds one of the QActions created in CriarMenus. Sharing the
    // object shares its enabled state and handler with the Arquivo menu.
    auto novoCom = [this](QMenu* pop, QAction* item) {
        QMenu* novo = pop->addMenu(QStringLiteral("Novo"));
        novo->addAction(item);
    };
    // Pop-ups are parented to the window, so they are destroyed with it; each is kept in a member
    // for the code that shows it.
    popCadastroRaiz = new QMenu(this);
    popCadastroRaiz->setObjectName(QStringLiteral("popCadastroRaiz"));
    novoCom(popCadastroRaiz, actNovoEmpresa);
    popCadastroEmpresa = new QMenu(this);
    popCadastroEmpresa->setObjectName(QStringLiteral("popCadastroEmpresa"));
    novoCom(popCadastroEmpresa, actNovoTrabalhador);
    popCadastroTrabalhador = new QMenu(this);
    popCadastroTrabalhador->setObjectName(QStringLiteral("popCadastroTrabalhador"));
    popCadastroTrabalhador->addAction(actPopNovo);
    // Every cadastro pop-up ends with the same commands; only the worker pop-up also gets Imprimir
    // Guia, between Excluir and Localizar.
    for (QMenu* pop : {popCadastroRaiz, popCadastroEmpresa, popCadastroTrabalhador}) {
        pop->addAction(actAlterar);
        pop->addAction(actExcluir);
        if (pop == popCadastroTrabalhador) pop->addAction(actImprimirGuia);
        pop->addAction(actLocalizar);
    }
    // popMarcacao offers Marcar and both bulk commands, while popDesmarcacao drops both Marcar
    // entries and offers Desmarcar. Both end with Retirar Fechamento, Simulação and Localizar.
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
    // The tool bar stays fixed at the top and shows each entry's text under its icon.
    tbPrincipal->setMovable(false);
    tbPrincipal->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // Created without a parent; addWidget below gives the tool bar ownership.
    btnNovo = new QToolButton;
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    btnNovo->setText(QStringLiteral("Novo"));
    btnNovo->setToolTip(QStringLiteral("Incluir empresa ou trabalhador"));
    btnNovo->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    btnNovo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // InstantPopup opens mnuNovo on any click, since the button has no action of its own to
    // trigger.
    btnNovo->setPopupMode(QToolButton::InstantPopup);
    btnNovo->setMenu(mnuNovo);
    tbPrincipal->addWidget(btnNovo);

    tbAlterar = tbPrincipal->addAction(s->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Alterar"));
    tbAlterar->setObjectName(QStringLiteral("tbAlterar"));
    tbAlterar->setToolTip(QStringLiteral("Alterar o item selecionado"));
    // The tool bar entry is a separate action that forwards to actAlterar, so the handler lives in
    // one place. Its enabled state and shortcut are its own, not actAlterar's.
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

    // Built the same way as btnNovo, but it opens the whole Relatórios menu from CriarMenus.
    btnRelatorios = new QToolButton;
    btnRelatorios->setObjectName(QStringLiteral("btnRelatorios"));
    btnRelatorios->setText(QStringLiteral("Relatórios"));
    btnRelatorios->setToolTip(QStringLiteral("Relatórios"));
    btnRelatorios->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    btnRelatorios->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnRelatorios->setPopupMode(QToolButton::InstantPopup);
    btnRelatorios->setMenu(mnuRelatorios);
    tbPrincipal->addWidget(btnRelatorios);

    // Reuses the icon set on actLocalizar in CriarMenus, so that method must already have run.
    QAction* localizar = tbPrincipal->addAction(actLocalizar->icon(), QStringLiteral("Localizar"));
    localizar->setObjectName(QStringLiteral("tbLocalizar"));
    localizar->setToolTip(QStringLiteral("Localizar empresa ou trabalhador"));
    connect(localizar, &QAction::triggered, actLocalizar, &QAction::trigger);
    // Forwards to actAjuda, so the tool bar and F1 reach the same handler.
    QAction* ajuda = tbPrincipal->addAction(actAjuda->icon(), QStringLiteral("Ajuda"));
    ajuda->setObjectName(QStringLiteral("tbAjuda"));
    ajuda->setToolTip(QStringLiteral("Ajuda"));
    connect(ajuda, &QAction::triggered, actAjuda, &QAction::trigger);
    tbPrincipal->addSeparator();
    QAction* sair = tbPrincipal->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("tbSair"));
    sair->setToolTip(QStringLiteral("Sair do programa"));
    connect(sair, &QAction::triggered, actSair, &QAction::trigger);
    // Each tool bar entry's status tip repeats its tooltip, so the status bar shows the same text
    // on hover. This runs last so that it covers every entry added above.
    for (QAction* a : tbPrincipal->actions()) a->setStatusTip(a->toolTip());
}

}  // namespace kdvl
