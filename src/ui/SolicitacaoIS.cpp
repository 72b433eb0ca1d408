/*
 * Builds the balance-request dialog and the free functions that write the request. The Empresa tab
 * moves establishments between an available grid and a selected grid. Each change to the selection
 * rebuilds selecionadas_: establishments still selected keep their worker pages, and the pages of
 * the others are deleted. Entering the Trabalhador tab with one selected establishment highlighted
 * loads its workers once into a page of the stack, where they move between a pair of grids in the
 * same way. Every grid row keeps, in each item's UserRole, its index into empresas_ or into that
 * establishment's Vinculos, so sorting and moving never lose the element; Solicitar gathers the
 * chosen workers through MontarRegistros and hands them to SolicitarSaldo.
 */
#include "ui/SolicitacaoIS.h"
#include "exchange/ArqFolha.h"

#include "core/Datas.h"
#include "core/Sistema.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>

namespace kdvl {
namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// Tab indexes compared in PaginaMudou; they hold only while the constructor adds Empresa first and
// Trabalhador second.
constexpr int kPaginaEmpresa = 0;
constexpr int kPaginaTrabalhador = 1;

// The grids' rows keep the index of their element in the item's data.
int Indice(const QTableWidget* g, int linha, int coluna) { return g->item(linha, coluna)->data(Qt::UserRole).toInt(); }

// Rows are picked whole and several at a time, which MoverLinhas reads through selectedRows().
// Cells are read-only, so only moving changes a grid, and the last column takes the spare width.
void PrepararGrade(QTableWidget* g, const QStringList& titulos) {
    g->setColumnCount(static_cast<int>(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
}

// A pair of grids whose rows move between them: both get the columns of the
// available one, which holds every row when filled.
void AjustarPar(QTableWidget* disponiveis, QTableWidget* selecionados) {
    // Widths come from the available grid only, since it holds every row right after filling, and
    // are copied one by one. Stretching is turned off on the selected grid so that the last copied
    // width is kept and not widened.
    AjustarColunas(disponiveis, kLarguraNome);
    selecionados->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < disponiveis->columnCount(); ++c) selecionados->setColumnWidth(c, disponiveis->columnWidth(c));
}

// The window grows to show a pair side by side; as the layout shares the width
// between the two, each pass closes half of what they lack.
void AjustarJanelaAoPar(QWidget* janela, QTableWidget* disponiveis) {
    // With 400 pixels missing, the three passes close 200, 100 and 50, so the window ends 50
    // pixels short.
    for (int passo = 0; passo < 3; ++passo) AjustarJanelaAGrade(janela, disponiveis);
}

// Icon-only button, named for lookup by objectName, with its text in the tooltip; autoDefault is
// off so that Enter in the dialog never presses an arrow button.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& dica, QStyle::StandardPixmap icone) {
    auto* b = new QPushButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setAutoDefault(false);
    return b;
}

// Icon for a link's EstadoMovimento: values 0 to 3 pick their own icon, and any other value, such
// as -1 or 7, shows the icon of 0.
QIcon IconeEstado(QWidget* w, int estado) {
    static const QStyle::StandardPixmap icones[] = {QStyle::SP_FileIcon, QStyle::SP_DialogApplyButton,
                                                    QStyle::SP_DialogSaveButton, QStyle::SP_DialogYesButton};
    return w->style()->standardIcon(icones[estado >= 0 && estado <= 3 ? estado : 0]);
}

}  // namespace

// ---- TGradeArrastavel -------------------------------------------------------

TGradeArrastavel::TGradeArrastavel(QWidget* parent) : QTableWidget(parent) {
    // Drags start from the highlighted rows and drops are accepted in move mode; which drags count
    // is decided by the three handlers below.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Only drags started in the partner grid are accepted, so a drag from a grid onto itself or from
// another widget never reaches dropEvent.
void TGradeArrastavel::dragEnterEvent(QDragEnterEvent* evento) {
    if (evento->source() == Parceira) evento->acceptProposedAction();
    else evento->ignore();
}

void TGradeArrastavel::dragMoveEvent(QDragMoveEvent* evento) {
    if (evento->source() == Parceira) evento->acceptProposedAction();
    else evento->ignore();
}

// The base dropEvent is never called, so Qt inserts no items into this grid.
void TGradeArrastavel::dropEvent(QDropEvent* evento) {
    if (evento->source() != Parceira) {
        evento->ignore();
        return;
    }
    // The screen moves the rows itself: the source keeps them until then.
    evento->setDropAction(Qt::CopyAction);
    // Accepting the drop and then emitting soltou lets the screen move the source grid's
    // highlighted rows, which are the dragged ones, through MoverEmpresas or MoverTrabalhadores.
    evento->accept();
    emit soltou();
}

// ---- the request ------------------------------------------------------------

bool SolicitarSaldo(QWidget* pai, const TArrRegRegistro& registros, const TExibidorMensagem& exibir,
                    const TEscolhaArquivo& escolher) {
    // The chooser opens on the program's request folder with the default envelope name filled in.
    QString caminho = escolher(pai, QStringLiteral("Solicitação de Saldo Rescisório"),
                               QDir(CaminhoPrograma(kPastaSolicitacaoSaldo)).filePath(kEnvelopeSolicitacaoSaldo),
                               QStringLiteral("Arquivo de Solicitação de Saldo Rescisório (*.KDV)"));
    // A cancelled or blank choice ends here with false and no message.
    if (caminho.trimmed().isEmpty()) return false;
    // A name without an extension gets one: "pedido" becomes "pedido.KDV", while "pedido.txt" is
    // left as typed.
    if (QFileInfo(caminho).suffix().isEmpty()) caminho += QStringLiteral(".KDV");
    // The wait cursor covers only the writing and is restored before any message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSolicitacaoSaldoRecisorio solicitacao;
    const bool ok = solicitacao.SolicitarSaldo(caminho, registros);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A failure without its own code falls back to kCodigoErroBanco; in both cases the message
        // id is "SS" followed by the code.
        const QString codigo = solicitacao.CodigoMensagem.isEmpty() ? kCodigoErroBanco : solicitacao.CodigoMensagem;
        exibir(QStringLiteral("SS") + codigo, tmErro, kBotoesOK, bmOK);
    }
    return ok;
}

// The returned callback does nothing for a file that is not a TArqFolha, and it uses the
// dialog-based message and chooser, not a screen's replaceable ones.
std::function<void(const TArquivo& folha)> OfertaSolicitacaoSaldo(QWidget* pai) {
    return [pai](const TArquivo& folha) {
        const auto* f = dynamic_cast<const TArqFolha*>(&folha);
        if (!f) return;
        // The import runs under a wait cursor, which is lifted for the save dialog and put back
        // afterwards, so the caller's cursor stack ends as it began.
        QApplication::restoreOverrideCursor();
        SolicitarSaldo(pai, f->Registros, ExibidorMensagemDialogo(), EscolhaArquivoDialogo());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
}

// ---- TfrmSolicitacaoIS ------------------------------------------------------

TfrmSolicitacaoIS::TfrmSolicitacaoIS(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSolicitacaoIS"));
    setWindowTitle(QStringLiteral("Solicitação de Arquivo de Saldo Rescisório"));
    pgcSolicitacao = new QTabWidget(this);
    pgcSolicitacao->setObjectName(QStringLiteral("pgcSolicitacao"));

    // Page "Empresa".
    auto* empresa = new QWidget;
    GridEmpDisp = new TGradeArrastavel(empresa);
    GridEmpDisp->setObjectName(QStringLiteral("GridEmpDisp"));
    GridEmpSel = new TGradeArrastavel(empresa);
    GridEmpSel->setObjectName(QStringLiteral("GridEmpSel"));
    // Cross-linked partners: each grid accepts drops only from the other.
    GridEmpDisp->Parceira = GridEmpSel;
    GridEmpSel->Parceira = GridEmpDisp;
    // Both grids get the same three columns; the third holds TipoInscricao as text and stays
    // hidden.
    for (QTableWidget* g : {static_cast<QTableWidget*>(GridEmpDisp), static_cast<QTableWidget*>(GridEmpSel)}) {
        PrepararGrade(g, {QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QString()});
        g->setColumnHidden(2, true);
    }
    btnSelecionarEmp = Botao(empresa, "btnSelecionarEmp", QStringLiteral("Seleciona Empresa"), QStyle::SP_ArrowRight);
    btnSelecionarTodosEmp = Botao(empresa, "btnSelecionarTodosEmp", QStringLiteral("Seleciona todas as empresas"), QStyle::SP_MediaSeekForward);
    btnDesmarcarEmp = Botao(empresa, "btnDesmarcarEmp", QStringLiteral("Desfaz a seleção da empresa"), QStyle::SP_ArrowLeft);
    btnDesmarcarTodosEmp = Botao(empresa, "btnDesmarcarTodosEmp", QStringLiteral("Desfaz a seleção de todas as empresas"), QStyle::SP_MediaSeekBackward);
    {
        auto* botoes = new QVBoxLayout;
        botoes->addStretch(1);
        for (QPushButton* b : {btnSelecionarEmp, btnSelecionarTodosEmp, btnDesmarcarEmp, btnDesmarcarTodosEmp}) botoes->addWidget(b);
        botoes->addStretch(1);
        // Three-column layout: the available grid, the button column between, and the selected
        // grid.
        auto* grades = new QGridLayout;
        grades->addWidget(new QLabel(QStringLiteral("Disponíveis"), empresa), 0, 0);
        grades->addWidget(new QLabel(QStringLiteral("Selecionadas"), empresa), 0, 2);
        grades->addWidget(GridEmpDisp, 1, 0);
        grades->addLayout(botoes, 1, 1);
        grades->addWidget(GridEmpSel, 1, 2);
        auto* l = new QVBoxLayout(empresa);
        l->addLayout(grades, 1);
        l->addWidget(new QLabel(QStringLiteral("Para selecionar, clique na empresa desejada e arraste-a para a lista ao lado ou "
                                               "utilize os botões."), empresa));
    }
    // Empresa is added first, which makes it tab kPaginaEmpresa.
    pgcSolicitacao->addTab(empresa, QStringLiteral("Empresa"));

    // Page "Trabalhador".
    auto* trabalhador = new QWidget;
    auto* dados = new QGroupBox(QStringLiteral(" Dados da Empresa "), trabalhador);
    // Read-only fields, filled by PaginaMudou with the establishment whose workers are shown.
    edtInscricao = new QLineEdit(dados);
    edtInscricao->setObjectName(QStringLiteral("edtInscricao"));
    edtInscricao->setReadOnly(true);
    edtRazaoSocial = new QLineEdit(dados);
    edtRazaoSocial->setObjectName(QStringLiteral("edtRazaoSocial"));
    edtRazaoSocial->setReadOnly(true);
    {
        auto* l = new QGridLayout(dados);
        l->addWidget(new QLabel(QStringLiteral("Inscrição"), dados), 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Razão Social"), dados), 0, 1);
        l->addWidget(edtInscricao, 1, 0);
        l->addWidget(edtRazaoSocial, 1, 1);
    }
    // Holds one page per establishment opened by AbrirTrabalhadores; the page on show is the one
    // that EmpresaAtual and MoverTrabalhadores act on.
    pilhaTrabalhadores = new QStackedWidget(trabalhador);
    btnSelecionarTrab = Botao(trabalhador, "btnSelecionarTrab", QStringLiteral("Seleciona Trabalhador"), QStyle::SP_ArrowRight);
    btnSelecionarTodosTrab = Botao(trabalhador, "btnSelecionarTodosTrab", QStringLiteral("Seleciona todos os trabalhadores"), QStyle::SP_MediaSeekForward);
    btnDesmarcarTrab = Botao(trabalhador, "btnDesmarcarTrab", QStringLiteral("Desfaz a seleção do trabalhador"), QStyle::SP_ArrowLeft);
    btnDesmarcarTodosTrab = Botao(trabalhador, "btnDesmarcarTodosTrab", QStringLiteral("Desfaz a seleção de todos os trabalhadores"), QStyle::SP_MediaSeekBackward);
    {
        auto* botoes = new QVBoxLayout;
        botoes->addStretch(1);
        for (QPushButton* b : {btnSelecionarTrab, btnSelecionarTodosTrab, btnDesmarcarTrab, btnDesmarcarTodosTrab}) botoes->addWidget(b);
        botoes->addStretch(1);
        auto* meio = new QHBoxLayout;
        meio->addWidget(pilhaTrabalhadores, 1);
        meio->addLayout(botoes);
        auto* l = new QVBoxLayout(trabalhador);
        l->addWidget(dados);
        l->addLayout(meio, 1);
        l->addWidget(new QLabel(QStringLiteral("Para selecionar, clique no trabalhador desejado e arraste-o para a lista ao lado "
                                               "ou utilize os botões."), trabalhador));
    }
    // Trabalhador is the second tab, kPaginaTrabalhador.
    pgcSolicitacao->addTab(trabalhador, QStringLiteral("Trabalhador"));

    btnSolicitar = new QPushButton(QStringLiteral("&Solicitar"), this);
    btnSolicitar->setObjectName(QStringLiteral("btnSolicitar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Neither button becomes the default, so Enter neither sends the request nor closes the
    // dialog.
    btnSolicitar->setAutoDefault(false);
    btnFechar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSolicitar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcSolicitacao, 1);
    layout->addLayout(botoes);

    connect(btnSelecionarEmp, &QPushButton::clicked, this, [this] { MoverEmpresas(true, false); });
    connect(btnSelecionarTodosEmp, &QPushButton::clicked, this, [this] { MoverEmpresas(true, true); });
    connect(btnDesmarcarEmp, &QPushButton::clicked, this, [this] { MoverEmpresas(false, false); });
    connect(btnDesmarcarTodosEmp, &QPushButton::clicked, this, [this] { MoverEmpresas(false, true); });
    // A drop on the selected grid came from the available one, so it selects; a drop on the
    // available grid deselects.
    connect(GridEmpSel, &TGradeArrastavel::soltou, this, [this] { MoverEmpresas(true, false); });
    connect(GridEmpDisp, &TGradeArrastavel::soltou, this, [this] { MoverEmpresas(false, false); });
    connect(btnSelecionarTrab, &QPushButton::clicked, this, [this] { MoverTrabalhadores(true, false); });
    connect(btnSelecionarTodosTrab, &QPushButton::clicked, this, [this] { MoverTrabalhadores(true, true); });
    connect(btnDesmarcarTrab, &QPushButton::clicked, this, [this] { MoverTrabalhadores(false, false); });
    connect(btnDesmarcarTodosTrab, &QPushButton::clicked, this, [this] { MoverTrabalhadores(false, true); });
    // Every tab change goes through PaginaMudou, which may refuse the Trabalhador tab and turn
    // back to Empresa.
    connect(pgcSolicitacao, &QTabWidget::currentChanged, this, &TfrmSolicitacaoIS::PaginaMudou);
    connect(btnSolicitar, &QPushButton::clicked, this, &TfrmSolicitacaoIS::Solicitar);
    // Fechar rejects the dialog; only a written request accepts it.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    // Each establishment becomes row i, and every item of that row carries i.
    empresas_ = ListarEmpresasSolicitacao();
    GridEmpDisp->setRowCount(static_cast<int>(empresas_.size()));
    for (int i = 0; i < static_cast<int>(empresas_.size()); ++i) {
        const TEmpresaSolicitacao& e = empresas_[static_cast<size_t>(i)];
        // A TEstabelecimento is built only to produce the formatted inscription shown in the first
        // column.
        TEstabelecimento formato;
        formato.TipoInscricao = e.TipoInscricao;
        formato.Inscricao = e.Inscricao;
        const QStringList colunas{FormatarInscricaoReenvio(e.TipoInscricao, formato.InscricaoFormatada()), e.RazaoSocial,
                                  QString::number(e.TipoInscricao)};
        for (int c = 0; c < colunas.size(); ++c) {
            auto* item = new QTableWidgetItem(colunas[c]);
            item->setData(Qt::UserRole, i);
            GridEmpDisp->setItem(i, c, item);
        }
    }
    // Columns are sized while every establishment is still in the available grid, and then the
    // window widens to show both grids.
    AjustarPar(GridEmpDisp, GridEmpSel);
    AjustarJanelaAoPar(this, GridEmpDisp);
}

// Moves the highlighted rows, or all rows with todas, to the end of the other grid. The items
// themselves are taken, so their UserRole indexes travel with them.
void TfrmSolicitacaoIS::MoverLinhas(QTableWidget* de, QTableWidget* para, bool todas) {
    // Rows are handled from the bottom up so that removing one does not renumber those still to
    // move. With rows 1 and 3 highlighted, 3 goes first; going upward would turn it into row 2
    // once row 1 was removed.
    std::set<int, std::greater<>> linhas;
    if (todas) {
        for (int r = 0; r < de->rowCount(); ++r) linhas.insert(r);
    } else {
        for (const QModelIndex& i : de->selectionModel()->selectedRows()) linhas.insert(i.row());
    }
    for (int r : linhas) {
        // Appended rows arrive in reverse order; callers sort both grids afterwards.
        const int destino = para->rowCount();
        para->insertRow(destino);
        for (int c = 0; c < de->columnCount(); ++c) para->setItem(destino, c, de->takeItem(r, c));
        de->removeRow(r);
    }
    // Highlights are cleared in both grids, so after a move the Trabalhador tab refuses to open
    // until a selected establishment is highlighted again.
    de->clearSelection();
    para->clearSelection();
}

void TfrmSolicitacaoIS::MoverEmpresas(bool selecionar, bool todas) {
    if (selecionar) MoverLinhas(GridEmpDisp, GridEmpSel, todas);
    else MoverLinhas(GridEmpSel, GridEmpDisp, todas);
    // Both grids are ordered by column 1, the corporate name, ascending.
    GridEmpDisp->sortItems(1);
    GridEmpSel->sortItems(1);
    // The selected list follows the grid; an establishment moved back loses its worker grids.
    std::vector<TEmpresaSelecionada> novas;
    // The new list follows grid order. Each establishment is matched to its previous entry by
    // inscription type and number, so its worker page and choices survive the move.
    for (int r = 0; r < GridEmpSel->rowCount(); ++r) {
        const int i = Indice(GridEmpSel, r, 0);
        const TEmpresaSolicitacao& e = empresas_[static_cast<size_t>(i)];
        auto it = std::find_if(selecionadas_.begin(), selecionadas_.end(), [&](const TEmpresaSelecionada& s) {
            return s.Empresa.TipoInscricao == e.TipoInscricao && s.Empresa.Inscricao == e.Inscricao;
        });
        if (it != selecionadas_.end()) {
            // Moving the struct leaves the raw Pagina pointer in the old entry, so it is set to
            // null there; otherwise the loop below would delete the page just kept.
            novas.push_back(std::move(*it));
            it->Pagina = nullptr;
        } else {
            // A newly selected establishment starts unopened, with no page and no links loaded.
            TEmpresaSelecionada s;
            s.Empresa = e;
            novas.push_back(std::move(s));
        }
    }
    // Pages still held by old entries belong to establishments moved back; each leaves the stack
    // and is deleted, and its grids go with it as children.
    for (TEmpresaSelecionada& s : selecionadas_)
        if (s.Pagina) {
            pilhaTrabalhadores->removeWidget(s.Pagina);
            delete s.Pagina;
        }
    selecionadas_ = std::move(novas);
}

// Returns the entry whose page the stack shows, or null. The Pagina test keeps unopened entries,
// whose page is null, from matching an empty stack.
TfrmSolicitacaoIS::TEmpresaSelecionada* TfrmSolicitacaoIS::EmpresaAtual() {
    QWidget* pagina = pilhaTrabalhadores->currentWidget();
    for (TEmpresaSelecionada& s : selecionadas_)
        if (s.Pagina && s.Pagina == pagina) return &s;
    return nullptr;
}

// Opens an establishment at most once. Aberta stays false on failure, so the next visit queries
// the links again.
bool TfrmSolicitacaoIS::AbrirTrabalhadores(TEmpresaSelecionada& e) {
    if (e.Aberta) return true;
    e.Vinculos = ListarVinculosSolicitacao(e.Empresa.TipoInscricao, e.Empresa.Inscricao);
    // With no links, SS0350 is shown and no page is built; PaginaMudou then returns to Empresa.
    if (e.Vinculos.empty()) {
        Exibir(QStringLiteral("SS0350"), tmInformacao, kBotoesOK, bmOK);
        return false;
    }
    e.Pagina = new QWidget;
    e.Disponiveis = new TGradeArrastavel(e.Pagina);
    e.Disponiveis->setObjectName(QStringLiteral("GridTrabDisp"));
    e.Selecionados = new TGradeArrastavel(e.Pagina);
    e.Selecionados->setObjectName(QStringLiteral("GridTrabSel"));
    e.Disponiveis->Parceira = e.Selecionados;
    e.Selecionados->Parceira = e.Disponiveis;
    // Column 0 has no title and carries only the state icon; column 2, the name, is the sort key
    // in MoverTrabalhadores.
    const QStringList titulos{QString(), QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"),
                              QStringLiteral("Categoria")};
    PrepararGrade(e.Disponiveis, titulos);
    PrepararGrade(e.Selecionados, titulos);
    e.Disponiveis->setRowCount(static_cast<int>(e.Vinculos.size()));
    for (int i = 0; i < static_cast<int>(e.Vinculos.size()); ++i) {
        const TVinculoSolicitacao& v = e.Vinculos[static_cast<size_t>(i)];
        const QStringList colunas{QString(), v.Pis, v.Nome, DataParaTexto(v.Admissao), QString::number(v.Categoria)};
        for (int c = 0; c < colunas.size(); ++c) {
            auto* item = new QTableWidgetItem(colunas[c]);
            // Every item of row i stores i, its position in e.Vinculos, so MontarRegistros can
            // read the index from any column.
            item->setData(Qt::UserRole, i);
            if (c == 0) item->setIcon(IconeEstado(this, v.EstadoMovimento));
            e.Disponiveis->setItem(i, c, item);
        }
    }
    // Same drop wiring as the establishment grids, bound to this page's pair.
    connect(e.Selecionados, &TGradeArrastavel::soltou, this, [this] { MoverTrabalhadores(true, false); });
    connect(e.Disponiveis, &TGradeArrastavel::soltou, this, [this] { MoverTrabalhadores(false, false); });
    auto* l = new QGridLayout(e.Pagina);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Disponíveis"), e.Pagina), 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Selecionados"), e.Pagina), 0, 1);
    l->addWidget(e.Disponiveis, 1, 0);
    l->addWidget(e.Selecionados, 1, 1);
    // The page joins the stack here, but PaginaMudou is what makes it current.
    pilhaTrabalhadores->addWidget(e.Pagina);
    AjustarPar(e.Disponiveis, e.Selecionados);
    e.Aberta = true;
    return true;
}

// Leaving for any tab is allowed; entering Trabalhador needs exactly one highlighted row in the
// selected establishments grid.
void TfrmSolicitacaoIS::PaginaMudou(int indice) {
    if (indice != kPaginaTrabalhador) {
        paginaAnterior_ = indice;
        return;
    }
    // Shows the message, if any, and returns to Empresa with the tab widget's signals blocked, so
    // the change back does not run PaginaMudou again.
    auto voltar = [this](const char* codigo) {
        if (codigo) Exibir(QString::fromLatin1(codigo), tmInformacao, kBotoesOK, bmOK);
        const QSignalBlocker bloqueio(pgcSolicitacao);
        pgcSolicitacao->setCurrentIndex(kPaginaEmpresa);
    };
    const QModelIndexList marcadas = GridEmpSel->selectionModel()->selectedRows();
    // Nothing highlighted gives SS0116; two or more highlighted rows give SS0403.
    if (marcadas.isEmpty()) return voltar("SS0116");
    if (marcadas.size() > 1) return voltar("SS0403");
    const int i = Indice(GridEmpSel, marcadas.first().row(), 0);
    const TEmpresaSolicitacao& empresa = empresas_[static_cast<size_t>(i)];
    auto it = std::find_if(selecionadas_.begin(), selecionadas_.end(), [&](const TEmpresaSelecionada& s) {
        return s.Empresa.TipoInscricao == empresa.TipoInscricao && s.Empresa.Inscricao == empresa.Inscricao;
    });
    // With no matching entry, or when opening fails, it returns without a further message; a
    // failed opening has already shown SS0350.
    if (it == selecionadas_.end() || !AbrirTrabalhadores(*it)) return voltar(nullptr);
    // Shows the page, widens the window for its pair and fills the establishment fields from the
    // highlighted row.
    pilhaTrabalhadores->setCurrentWidget(it->Pagina);
    AjustarJanelaAoPar(this, it->Disponiveis);
    edtInscricao->setText(GridEmpSel->item(marcadas.first().row(), 0)->text());
    edtRazaoSocial->setText(empresa.RazaoSocial);
    paginaAnterior_ = indice;
}

// Works on the page currently shown; while no establishment has been opened, the buttons do
// nothing.
void TfrmSolicitacaoIS::MoverTrabalhadores(bool selecionar, bool todos) {
    TEmpresaSelecionada* e = EmpresaAtual();
    if (!e) return;
    if (selecionar) MoverLinhas(e->Disponiveis, e->Selecionados, todos);
    else MoverLinhas(e->Selecionados, e->Disponiveis, todos);
    // Both grids are kept in name order.
    e->Disponiveis->sortItems(2);
    e->Selecionados->sortItems(2);
}

// Any message shown here comes with an empty result, which Solicitar takes as a stop.
TArrRegRegistro TfrmSolicitacaoIS::MontarRegistros() {
    if (selecionadas_.empty()) {
        Exibir(QStringLiteral("SS0116"), tmInformacao, kBotoesOK, bmOK);
        return {};
    }
    TArrRegRegistro registros;
    for (TEmpresaSelecionada& e : selecionadas_) {
        std::vector<const TVinculoSolicitacao*> escolhidos;
        // An establishment never visited is queried here and its links are stored in the entry,
        // though it stays unopened; a visited one contributes only the rows left in its selected
        // grid.
        if (!e.Aberta) {
            // Never opened: every link with termination data goes.
            e.Vinculos = ListarVinculosSolicitacao(e.Empresa.TipoInscricao, e.Empresa.Inscricao);
            for (const TVinculoSolicitacao& v : e.Vinculos) escolhidos.push_back(&v);
        } else {
            // The pointers into e.Vinculos stay valid because the vector is not changed while they
            // are in use.
            for (int r = 0; r < e.Selecionados->rowCount(); ++r)
                escolhidos.push_back(&e.Vinculos[static_cast<size_t>(Indice(e.Selecionados, r, 1))]);
        }
        // One establishment with no worker chosen, or with no links, cancels the whole request
        // with SS0228 and discards the records already built.
        if (escolhidos.empty()) {
            Exibir(QStringLiteral("SS0228"), tmInformacao, kBotoesOK, bmOK);
            return {};
        }
        // Records follow grid order: establishments by corporate name, and within an opened
        // establishment, workers by name.
        for (const TVinculoSolicitacao* v : escolhidos) registros.push_back(RegistroSolicitacao(*v));
    }
    return registros;
}

// Passes the screen's replaceable message and chooser. The dialog closes only when the file was
// written; it stays open after a cancelled save or a failure.
void TfrmSolicitacaoIS::Solicitar() {
    const TArrRegRegistro registros = MontarRegistros();
    if (registros.empty()) return;
    if (SolicitarSaldo(this, registros, Exibir, EscolherArquivo)) accept();
}

}  // namespace kdvl
