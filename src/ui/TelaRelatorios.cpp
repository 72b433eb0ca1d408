/*
 * Shows named reports and runs the two dialogs that lead to the worker listing. MostrarRelatorio
 * builds a report under the wait cursor, then either shows it through the replaceable
 * ExibirRelatorio or, when there is nothing to show, explains why through ExibirSemDados. The
 * establishment dialog fills a grid from the register and keeps estabelecimentos_ in the original
 * row order, so row keys still find the right entry after sorting. It also keeps a "select all"
 * box in step with the rows, using two flags so that changes it makes itself do not echo back.
 * TfrmSelecaoEmpresa adds a print button that opens TfrmRelEmpregados, where the worker order is
 * chosen and the "trabalhadores" report is shown.
 */
#include "ui/TelaRelatorios.h"

#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "register/Empresa.h"
#include "ui/DialogoMensagem.h"
#include "ui/ProgImporta.h"
#include "ui/QReportPreview.h"
#include "ui/SortStringGrid.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kdvl {

namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// The hourglass while a report is read and laid out, restored on every exit.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The way a built report is shown can be replaced. By default it is previewed at 100% zoom, with
// the preview living only for this call.
std::function<void(TRelListagem&, QWidget*)> ExibirRelatorio = [](TRelListagem& relatorio, QWidget* pai) {
    TQReportPreview preview(&relatorio);
    preview.TituloPreview = QStringLiteral("Relatório");
    preview.DefaultZoom = 100;
    preview.Visualizar(pai);
};

std::function<void(const TSemDados&, QWidget*)> ExibirSemDados = [](const TSemDados& semDados, QWidget* pai) {
    // Without a message code, any free text is shown in a plain box. When both the code and the
    // text are empty, nothing is shown.
    if (semDados.codigo.isEmpty()) {
        if (!semDados.texto.isEmpty())
            QMessageBox::information(pai, kTituloAplicacao, semDados.texto);
        return;
    }
    // With a code, the message is shown through Mensagem with its own type and only an OK button.
    Mensagem(semDados.codigo, semDados.tipoMensagem, kBotoesOK);
};

bool MostrarRelatorio(QWidget* pai, const QString& nome, const TOpcoesRelatorio& opcoes) {
    TSemDados semDados;
    std::unique_ptr<TRelListagem> relatorio;
    {
        TCursorEspera espera;
        relatorio = CriarRelatorio(*BancoDados, nome, opcoes, &semDados);
    }
    // A null report means there is nothing to show; CriarRelatorio has filled semDados with the
    // reason.
    if (!relatorio) {
        ExibirSemDados(semDados, pai);
        return false;
    }
    ExibirRelatorio(*relatorio, pai);
    return true;
}

void InstalarOfertasRelatorios() {
    // The closing type picks the "fechamento" report and any other type picks "inconsistencias".
    // The active window, which may be null, becomes the parent.
    TfrmProgImporta::Ofertas.RelatorioInconsistencias = [](int tipo) {
        TOpcoesRelatorio opcoes;
        opcoes.tipo = tipo;
        MostrarRelatorio(QApplication::activeWindow(),
                         tipo == iaFechamento ? QStringLiteral("fechamento") : QStringLiteral("inconsistencias"), opcoes);
    };
}

// ---- Establishment selection ----

TfrmModeloSelecaoEmpresaTrabalhador::TfrmModeloSelecaoEmpresaTrabalhador(TEmpresa& empresa, QWidget* pai)
    : QDialog(pai), empresa_(empresa) {
    setWindowTitle(QStringLiteral("Selecionar Empresa"));
    auto* paginas = new QTabWidget;
    auto* pagina = new QWidget;
    auto* layoutPagina = new QVBoxLayout(pagina);
    grdEmpresa = new TSortStringGrid;
    grdEmpresa->setObjectName(QStringLiteral("grdEmpresa"));
    grdEmpresa->SortOnClick = true;
    grdEmpresa->MultiSelecao = false;
    chkSelecionarTodas = new QCheckBox(QStringLiteral("&Selecionar Todas"));
    chkSelecionarTodas->setObjectName(QStringLiteral("chkSelecionarTodas"));
    layoutPagina->addWidget(grdEmpresa);
    layoutPagina->addWidget(chkSelecionarTodas);
    paginas->addTab(pagina, QStringLiteral("Empresa"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paginas);
    layout->addLayout(botoes);
    resize(560, 420);

    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Selection changes made by the dialog itself (from the box or a header sort) are ignored, so
    // only user clicks reach LinhaClicada.
    connect(grdEmpresa, &TSortStringGrid::selecaoAlterada, this, [this] {
        if (!selecionandoPeloPrograma_) LinhaClicada();
    });
    connect(chkSelecionarTodas, &QCheckBox::toggled, this, &TfrmModeloSelecaoEmpresaTrabalhador::CaixaAlterada);
    // Header clicks go to CabecalhoClicado, which sorts the grid itself and records the matching
    // listing order.
    grdEmpresa->OnClickSort = [this](int coluna, TSortOptions&, int) { CabecalhoClicado(coluna); };
}

bool TfrmModeloSelecaoEmpresaTrabalhador::Preencher() {
    grdEmpresa->DefinirColunas(3);
    grdEmpresa->setHorizontalHeaderLabels({QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QString()});
    grdEmpresa->LimparLinhas(1);
    grdEmpresa->DefinirLinhas(2);
    QList<QStringList> linhas;
    estabelecimentos_.clear();
    for (empresa_.Primeiro(); !empresa_.Fim(); empresa_.Proximo()) {
        const int tipo = empresa_.Campo(QStringLiteral("NU_TIPO_INSO_EMPRA")).Inteiro();
        const QString inscricao = empresa_.Campo(QStringLiteral("NU_INSCRICAO")).Texto().trimmed();
        // Type 1 inscriptions are shown formatted as CNPJ. The type also goes, as text, into the
        // hidden third column, where it is used only for sorting.
        linhas << QStringList{tipo == 1 ? Utilitarios.FormatarCNPJ(inscricao) : inscricao,
                              empresa_.Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed(), QString::number(tipo)};
        // The entry's index equals the row's position before sorting, which is the key given to
        // that row below.
        estabelecimentos_.push_back({tipo, Utilitarios.SoDigitos(inscricao).toLongLong()});
    }
    quantidade_ = static_cast<int>(linhas.size());
    // The grid keeps at least one data row even with no establishments. For example, 3
    // establishments give 4 rows counted with the head row.
    grdEmpresa->DefinirLinhas(std::max<int>(quantidade_, 1) + 1);
    for (int l = 0; l < quantidade_; ++l) {
        for (int c = 0; c < 3; ++c) grdEmpresa->DefinirCelula(c, l + 1, linhas[l][c]);
        // The key moves with its row when sorted, so Selecionados can find a row's establishment
        // wherever the row ends up.
        grdEmpresa->DefinirChaveLinha(l + 1, l);
    }
    grdEmpresa->setColumnHidden(2, true);
    AjustarColunasMinimo(grdEmpresa, {0, quantidade_ > 16 ? 444 : 460}, kLarguraNome);
    AjustarJanelaAGrade(this, grdEmpresa);
    // Returns false when the register has no establishments; the grid then holds one blank row.
    return quantidade_ > 0;
}

void TfrmModeloSelecaoEmpresaTrabalhador::showEvent(QShowEvent* evento) {
    grdEmpresa->MultiSelecao = false;
    QDialog::showEvent(evento);
}

void TfrmModeloSelecaoEmpresaTrabalhador::LinhaClicada() {
    CliqueGrade = true;
    // The box ends up checked only when every row is selected, e.g. 5 of 5. CliqueGrade is set
    // first, so unchecking it here does not make CaixaAlterada reset the user's selection.
    chkSelecionarTodas->setChecked(grdEmpresa->QuantidadeSelecionadas() == quantidade_);
}

// Checking selects every data row. Unchecking the box directly clears the selection and leaves
// only row 1 selected. Unchecking caused by a grid click or sort (CliqueGrade set) leaves the
// selection alone. Both flags are reset at the end.
void TfrmModeloSelecaoEmpresaTrabalhador::CaixaAlterada(bool marcada) {
    selecionandoPeloPrograma_ = true;
    if (marcada) {
        for (int l = 1; l <= quantidade_; ++l) grdEmpresa->SelecionarLinha(l, true);
    } else if (!CliqueGrade) {
        grdEmpresa->LimparSelecao();
        grdEmpresa->SelecionarLinha(1, true);
    }
    selecionandoPeloPrograma_ = false;
    CliqueGrade = false;
}

void TfrmModeloSelecaoEmpresaTrabalhador::CabecalhoClicado(int coluna) {
    // The direction alternates as the grid's own sorting does; the listing's
    // order is always ascending.
    TSortOptions opcoes;
    // Uses the opposite of the last sort made by any grid, so the first click of a session sorts
    // ascending.
    opcoes.Direcao = UltimaOrdenacao().Direcao == sdAscending ? sdDescending : sdAscending;
    selecionandoPeloPrograma_ = true;
    if (coluna == 1) {
        opcoes.TipoComparacao = tcAutomatico;
        grdEmpresa->Ordenar({1}, opcoes);
        Ordenacao = QStringLiteral("NO_RAZAO_SOCIAL");
    } else {
        // The type first: every CNPJ before every CEI, whatever the numbers.
        opcoes.TipoComparacao = tcTexto;
        // Column 2 holds the type as text and column 0 holds the inscription, so rows group by
        // type first.
        grdEmpresa->Ordenar({2, 0}, opcoes);
        Ordenacao = QStringLiteral("NU_TIPO_INSO_EMPRA,NU_INSCRICAO");
    }
    selecionandoPeloPrograma_ = false;
    // CliqueGrade keeps the unchecking below from replacing the sorted selection with row 1.
    CliqueGrade = true;
    chkSelecionarTodas->setChecked(false);
}

std::vector<TEstabelecimentoSelecionado> TfrmModeloSelecaoEmpresaTrabalhador::Selecionados() const {
    std::vector<TEstabelecimentoSelecionado> s;
    for (int linha : grdEmpresa->LinhasSelecionadas()) {
        const int i = grdEmpresa->ChaveLinha(linha);
        // Rows or keys out of range are skipped, so the blank row of an empty grid, whose key is
        // -1, adds nothing.
        if (linha < 1 || linha > quantidade_ || i < 0 || i >= quantidade_) continue;
        s.push_back(estabelecimentos_[static_cast<size_t>(i)]);
    }
    return s;
}

TfrmSelecaoEmpresa::TfrmSelecaoEmpresa(TEmpresa& empresa, QWidget* pai) : TfrmModeloSelecaoEmpresaTrabalhador(empresa, pai) {
    setWindowTitle(QStringLiteral("Selecionar Empresas"));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    // The print button goes at index 1 of the base dialog's button row, between the stretch and
    // Fechar. If item 1 of the layout is not a horizontal layout, the button is not added.
    if (auto* botoes = qobject_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout()))
        botoes->insertWidget(1, btnImprimir);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmSelecaoEmpresa::Imprimir);
    // Replaceable. By default it opens the worker-order dialog modally with this dialog as its
    // parent.
    AbrirRelatorioTrabalhadores = [this](const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordenacao,
                                         bool todas) {
        TfrmRelEmpregados dialogo(selecao, ordenacao, todas, this);
        dialogo.exec();
    };
}

void TfrmSelecaoEmpresa::showEvent(QShowEvent* evento) {
    TfrmModeloSelecaoEmpresaTrabalhador::showEvent(evento);
    // Runs after the base showEvent, and printing is disabled while the grid holds only its blank
    // row.
    btnImprimir->setEnabled(!grdEmpresa->GradeVazia());
}

void TfrmSelecaoEmpresa::Imprimir() {
    TCursorEspera espera;
    const bool todas = chkSelecionarTodas->isChecked();
    // When the box is checked, an empty list goes with todas set, and the listing dialog then
    // applies no establishment filter.
    AbrirRelatorioTrabalhadores(todas ? std::vector<TEstabelecimentoSelecionado>{} : Selecionados(), Ordenacao, todas);
}

// ---- The worker listing's order ----

TfrmRelEmpregados::TfrmRelEmpregados(std::vector<TEstabelecimentoSelecionado> selecao, QString ordenacao, bool todas,
                                     QWidget* pai)
    : QDialog(pai), selecao_(std::move(selecao)), ordenacao_(std::move(ordenacao)), todas_(todas) {
    setWindowTitle(QStringLiteral("Relatório de Trabalhadores"));
    auto* grupo = new QGroupBox(QStringLiteral(" Ordenado por "));
    auto* opcoes = new QVBoxLayout(grupo);
    rbPis = new QRadioButton(QStringLiteral("PIS/PASEP"));
    rbNome = new QRadioButton(QStringLiteral("Nome do Trabalhador"));
    rbAdmissao = new QRadioButton(QStringLiteral("Data de Admissão"));
    rbCategoria = new QRadioButton(QStringLiteral("Categoria"));
    for (QRadioButton* rb : {rbPis, rbNome, rbAdmissao, rbCategoria}) opcoes->addWidget(rb);
    rbPis->setChecked(true);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmRelEmpregados::Imprimir);
}

QString TfrmRelEmpregados::Ordem() const {
    // PIS is the default when none of the other three buttons is checked.
    TOrdemTrabalhadores escolha = TOrdemTrabalhadores::Pis;
    if (rbNome->isChecked()) escolha = TOrdemTrabalhadores::Nome;
    else if (rbAdmissao->isChecked()) escolha = TOrdemTrabalhadores::Admissao;
    else if (rbCategoria->isChecked()) escolha = TOrdemTrabalhadores::Categoria;
    // Combines the establishment order recorded by the header sort with the chosen worker order.
    return OrdemListagemTrabalhadores(ordenacao_, escolha);
}

void TfrmRelEmpregados::Imprimir() {
    TOpcoesRelatorio opcoes;
    if (!todas_) {
        // No establishment chosen is not "all of them".
        if (selecao_.empty()) {
            // With todas unset and nothing selected, message RE0086 is shown and no report is
            // read.
            ExibirSemDados(TSemDados{QStringLiteral("RE0086")}, this);
            return;
        }
        // Establishments are set only when todas is unset; otherwise the options keep their
        // default.
        opcoes.estabelecimentos = selecao_;
    }
    opcoes.ordem = Ordem();
    // The controls stay off while the listing is read and shown.
    setEnabled(false);
    // The destructor re-enables the dialog on every exit from Imprimir, including when
    // MostrarRelatorio throws.
    struct TReabilita {
        QWidget* w;
        ~TReabilita() { w->setEnabled(true); }
    } reabilita{this};
    MostrarRelatorio(this, QStringLiteral("trabalhadores"), opcoes);
}

}  // namespace kdvl
