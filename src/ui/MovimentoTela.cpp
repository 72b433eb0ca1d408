/*
 * Builds the three screens of the collection movement: a frame that opens a movement by saving a
 * collection date, a dialog that lists a simulation's establishments and their workers, and a
 * dialog that calculates and pages through one worker's deposit details. The opening frame
 * switches between a viewing state (Nova Abertura, Simulação, Fechamento) and an editing state
 * (Salvar, Cancelar). It hands simulation, closing, the complement question and its messages to
 * hooks set by its owner. The simulation dialog keeps the establishments and lines it was given.
 * Choosing an establishment filters the lines by that establishment's key into filtrados_, and the
 * details dialog receives a copy of that list and indexes it by the position stored in each worker
 * row's first cell.
 */
#include "ui/MovimentoTela.h"

#include "core/Datas.h"
#include "core/FormatoMoeda.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "register/Arvore.h"
#include "ui/DataEdicao.h"
#include "ui/DialogoMensagem.h"
#include "ui/FramePadrao.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kdvl {

namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// Default message hook: passes every argument unchanged to ExibirMensagem, so a screen whose owner
// sets no hook still shows its messages.
int MensagemComValores(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int padrao) {
    return ExibirMensagem(codigo, tipo, botoes, valores, padrao);
}

// The button gets an object name so it can be looked up by name; it has no parent until a layout
// places it in a widget.
QPushButton* Botao(const QString& nome, const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    return b;
}

// Whole cents go straight to FormatarCentesimos. A double is read as whole units and rounded to
// the nearest cent, halves away from zero: 12.345 becomes llround(1234.5) = 1235.
QString Moeda(qint64 centavos) { return FormatarCentesimos(centavos); }
QString Moeda(double valor) { return FormatarCentesimos(std::llround(valor * 100.0)); }

// Type 1 is padded to 14 digits and passed to FormatarCNPJ. Any other type is only zero-padded to
// 12 digits, so 123 shows as "000000000123".
QString InscricaoTexto(int tipo, qint64 inscricao) {
    return tipo == 1 ? Utilitarios.FormatarCNPJ(QString::number(inscricao).rightJustified(14, u'0'))
                     : QString::number(inscricao).rightJustified(12, u'0');
}

// A read-only cell whose sort follows `ordem` (numbers and dates sort as such).
QTableWidgetItem* Celula(const QString& texto, const QVariant& ordem = {}, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (ordem.isValid()) i->setData(Qt::UserRole, ordem);
    // Vertical centring is always added to whatever horizontal alignment the caller asks for.
    i->setTextAlignment(alinhamento | Qt::AlignVCenter);
    return i;
}

// The grid starts with no rows and one column per title. It selects whole rows, one at a time,
// hides the row numbers, stretches the last column and sorts when a header is clicked. Callers
// switch sorting off while they fill rows, so a row cannot move while its cells are still being
// set.
QTableWidget* Grade(const QString& nome, const QStringList& titulos) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()));
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSortingEnabled(true);
    return g;
}

}  // namespace

// ---------------------------------------------------------------- opening frame

TfrmAbreMovimento::TfrmAbreMovimento(QWidget* parent) : QFrame(parent) {
    // Works alone through ExibirMensagem; the main window replaces this with its own dialogs hook.
    MostrarMensagem = MensagemComValores;
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Abertura de Movimento"));
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    l->addWidget(titulo);
    pgcAbertura = new QTabWidget;
    pgcAbertura->setObjectName(QStringLiteral("pgcAbertura"));
    auto* pagina = new QWidget;
    auto* lp = new QHBoxLayout(pagina);
    lp->addWidget(new QLabel(QStringLiteral("Data de Recolhimento :")));
    edtDataRecolhimento = new TDataEdicao;
    edtDataRecolhimento->setObjectName(QStringLiteral("edtDataRecolhimento"));
    lp->addWidget(edtDataRecolhimento);
    lp->addStretch(1);
    pgcAbertura->addTab(pagina, QStringLiteral("Informações Gerais"));
    l->addWidget(pgcAbertura, 1);
    auto* botoes = new QHBoxLayout;
    btnNovaAbertura = Botao(QStringLiteral("btnNovaAbertura"), QStringLiteral("&Nova Abertura"));
    btnSimulacao = Botao(QStringLiteral("btnSimulacao"), QStringLiteral("&Simulação"));
    btnFechamento = Botao(QStringLiteral("btnFechamento"), QStringLiteral("Fec&hamento"));
    btnSalvar = Botao(QStringLiteral("btnSalvar"), QStringLiteral("&Salvar"));
    btnCancelar = Botao(QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"));
    botoes->addStretch(1);
    for (QPushButton* b : {btnNovaAbertura, btnSimulacao, btnFechamento, btnSalvar, btnCancelar}) botoes->addWidget(b);
    l->addLayout(botoes);

    // Nova Abertura, Salvar and Cancelar are handled here; Simulação and Fechamento only run the
    // owner's hooks, and they do nothing while a hook is unset.
    connect(btnNovaAbertura, &QPushButton::clicked, this, [this] { btnNovaAberturaClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnSimulacao, &QPushButton::clicked, this, [this] {
        if (AoSimular) AoSimular();
    });
    connect(btnFechamento, &QPushButton::clicked, this, [this] {
        if (AoFechar) AoFechar();
    });
    // Both start disabled until Exibir or a successful save finds an opening.
    btnSimulacao->setEnabled(false);
    btnFechamento->setEnabled(false);
    // The frame starts in the viewing state, with the date field locked.
    Alternar(false);
}

void TfrmAbreMovimento::Alternar(bool editando) {
    // Viewing shows the three movement buttons; editing shows only Salvar and Cancelar and unlocks
    // the date.
    btnNovaAbertura->setVisible(!editando);
    btnSimulacao->setVisible(!editando);
    btnFechamento->setVisible(!editando);
    btnSalvar->setVisible(editando);
    btnCancelar->setVisible(editando);
    edtDataRecolhimento->setEnabled(editando);
}

void TfrmAbreMovimento::Exibir() {
    // An opening exists only when the system payment date is set and positive. Without one, the
    // field is cleared and simulation and closing stay off. Any edit in progress is left, since
    // the frame returns to viewing.
    const bool aberto = DataPagamentoSistema != DataNula && DataPagamentoSistema > 0;
    if (aberto)
        edtDataRecolhimento->DefinirData(DataPagamentoSistema);
    else
        edtDataRecolhimento->clear();
    btnSimulacao->setEnabled(aberto);
    btnFechamento->setEnabled(aberto);
    Alternar(false);
}

void TfrmAbreMovimento::btnNovaAberturaClick() {
    // The date shown before editing is kept so Cancelar can put it back; an empty field is kept as
    // DataNula.
    dataAnterior_ = edtDataRecolhimento->text().trimmed().isEmpty() ? DataNula : edtDataRecolhimento->Data();
    // With no date shown there is no opening to simulate or close while a new one is typed.
    if (edtDataRecolhimento->text().trimmed().isEmpty()) {
        btnSimulacao->setEnabled(false);
        btnFechamento->setEnabled(false);
    }
    Alternar(true);
    // The tree and menus stay locked while editing, so the selection cannot change under the edit.
    // Cancelar and a successful save unlock them; a failed save keeps them locked.
    if (Janela) Janela->HabilitarNavegacao(false);
    edtDataRecolhimento->setFocus();
}

void TfrmAbreMovimento::btnCancelarClick() {
    // Puts back exactly what was shown before editing: either an empty field or the remembered
    // date.
    if (dataAnterior_ == DataNula)
        edtDataRecolhimento->clear();
    else
        edtDataRecolhimento->DefinirData(dataAnterior_);
    Alternar(false);
    if (Janela) Janela->HabilitarNavegacao(true);
}

void TfrmAbreMovimento::btnSalvarClick() {
    const QString texto = edtDataRecolhimento->text();
    // The field counts as empty when it holds no digit from 1 to 9. Text made only of zeros,
    // separators or spaces therefore saves DataNula and is never parsed as a date.
    const bool vazio = !texto.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const double data = vazio ? DataNula : edtDataRecolhimento->Data();
    TMovimento movimento;
    // On failure the message code gets the "FE" prefix. Code "0062" is shown as information and
    // every other code as an error. The frame stays in editing with the focus back in the date
    // field.
    if (!movimento.SalvarAbertura(data)) {
        const QString& c = movimento.CodigoMensagem;
        MostrarMensagem(QStringLiteral("FE") + c, c == u"0062" ? tmInformacao : tmErro, kBotoesOK, movimento.ValoresMensagem,
                        bmOK);
        edtDataRecolhimento->setFocus();
        return;
    }
    // The opening is saved: simulation and closing become available and the frame returns to
    // viewing.
    btnSimulacao->setEnabled(true);
    btnFechamento->setEnabled(true);
    Alternar(false);
    // The first link not closed: its balance complements may be wanted now.
    if (Arvore.Quantidade() > 1) {
        // The tree's items are scanned in order, only when it holds more than one item. The scan
        // stops at the first worker item whose Estado is not 2. The question is asked once: the
        // break runs whether or not the user accepts. The hook runs only when Confirmar is set and
        // returns true.
        for (const TRecArvore& r : Arvore.Itens()) {
            if (!r.EhTrabalhador() || r.Estado == 2) continue;
            if (Confirmar && Confirmar(QStringLiteral("Deseja Incluir Complemento Saldo?")) && AoIncluirComplemento)
                AoIncluirComplemento(r.No);
            break;
        }
    }
    // Navigation comes back only after the complement offer. The main window's
    // AoIncluirComplemento switches tabs and selects the node while the tree is still locked, and
    // this call then unlocks it and focuses the tree.
    if (Janela) Janela->HabilitarNavegacao(true);
}

// ---------------------------------------------------------------- simulation window

TfrmSimulaMovimento::TfrmSimulaMovimento(const TMovimento& simulacao, QWidget* parent)
    : QDialog(parent), empresas_(simulacao.Empresas), linhas_(simulacao.Linhas) {
    // Messages go straight to ExibirMensagem unless the creator replaces this hook.
    MostrarMensagem = MensagemComValores;
    setWindowTitle(QStringLiteral("Simulação de Cálculo KDVL"));
    resize(720, 460);
    auto* l = new QVBoxLayout(this);
    pgcSimulacao = new QTabWidget;
    pgcSimulacao->setObjectName(QStringLiteral("pgcSimulacao"));
    grdEmpresa = Grade(QStringLiteral("grdEmpresa"),
                       {QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Data Prevista Pgto"),
                        QStringLiteral("Valor a Recolher"), QStringLiteral("Tipo")});
    // The inscription type stays in the row as a hidden column.
    grdEmpresa->setColumnHidden(4, true);
    pgcSimulacao->addTab(grdEmpresa, QStringLiteral("Empresa"));
    auto* paginaTrabalhador = new QWidget;
    auto* lt = new QVBoxLayout(paginaTrabalhador);
    lblInscricao = new QLabel;
    lblInscricao->setObjectName(QStringLiteral("lblInscricao"));
    lblRazaoSocial = new QLabel;
    lblRazaoSocial->setObjectName(QStringLiteral("lblRazaoSocial"));
    auto* cab = new QHBoxLayout;
    cab->addWidget(lblInscricao);
    cab->addWidget(lblRazaoSocial, 1);
    lt->addLayout(cab);
    grdTrabalhador = Grade(QStringLiteral("grdTrabalhador"), {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"),
                                                              QStringLiteral("Admissão"), QStringLiteral("Valor")});
    lt->addWidget(grdTrabalhador, 1);
    pgcSimulacao->addTab(paginaTrabalhador, QStringLiteral("Trabalhador"));
    l->addWidget(pgcSimulacao, 1);
    auto* botoes = new QHBoxLayout;
    btnDetalhes = Botao(QStringLiteral("btnDetalhes"), QStringLiteral("&Detalhes"));
    btnFechar = Botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"));
    botoes->addStretch(1);
    botoes->addWidget(btnDetalhes);
    botoes->addWidget(btnFechar);
    l->addLayout(botoes);
    // Detalhes only makes sense on the worker page; the tab-change handler shows and hides it.
    btnDetalhes->setVisible(false);

    // Sorting is off while rows are filled, so setItem cannot re-sort a half-filled row; it is
    // turned back on afterwards.
    grdEmpresa->setSortingEnabled(false);
    grdEmpresa->setRowCount(static_cast<int>(empresas_.size()));
    for (int i = 0; i < static_cast<int>(empresas_.size()); ++i) {
        const TEmpresaSimulacao& e = empresas_[static_cast<size_t>(i)];
        auto* primeira = Celula(InscricaoTexto(e.TipoInscricao, e.Inscricao));
        // The first cell of each row keeps the establishment's index into empresas_ under UserRole
        // + 1. After the user sorts the grid, FiltrarEmpresa still reaches the right establishment
        // from the visual row.
        primeira->setData(Qt::UserRole + 1, i);
        grdEmpresa->setItem(i, 0, primeira);
        grdEmpresa->setItem(i, 1, Celula(e.RazaoSocial));
        // Every row shows the same system payment date, not a date of its own.
        grdEmpresa->setItem(i, 2, Celula(DataParaTexto(DataPagamentoSistema)));
        grdEmpresa->setItem(i, 3, Celula(Moeda(e.Total), {}, Qt::AlignRight));
        grdEmpresa->setItem(i, 4, Celula(QString::number(e.TipoInscricao)));
    }
    grdEmpresa->setSortingEnabled(true);
    // The first row is selected so the worker page has an establishment even before the user picks
    // one.
    if (!empresas_.empty()) grdEmpresa->selectRow(0);
    // kLarguraNome is passed as the width limit for the long name columns.
    AjustarColunas(grdEmpresa, kLarguraNome);
    AjustarJanelaAGrade(this, grdEmpresa);

    // A double-click filters by that row and opens the worker page. The tab change then fires
    // currentChanged, which filters once more by the current row.
    connect(grdEmpresa, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        FiltrarEmpresa(linha);
        pgcSimulacao->setCurrentIndex(1);
    });
    connect(pgcSimulacao, &QTabWidget::currentChanged, this, [this](int pagina) {
        btnDetalhes->setVisible(pagina == 1);
        // With no current row, row 0 is used. An empty grid yields no item, so FiltrarEmpresa only
        // clears the worker page.
        if (pagina == 1) FiltrarEmpresa(grdEmpresa->currentRow() < 0 ? 0 : grdEmpresa->currentRow());
    });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { AbrirDetalhes(); });
    // A double-click on a worker row opens the same details as the Detalhes button.
    connect(grdTrabalhador, &QTableWidget::cellDoubleClicked, this, [this](int, int) { AbrirDetalhes(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmSimulaMovimento::FiltrarEmpresa(int linhaEmpresa) {
    // The old result and rows are dropped first. A row with no item therefore leaves an empty
    // worker page, while the labels keep the previous establishment's text.
    filtrados_.clear();
    grdTrabalhador->setSortingEnabled(false);
    grdTrabalhador->setRowCount(0);
    const QTableWidgetItem* item = grdEmpresa->item(linhaEmpresa, 0);
    if (!item) return;
    // The index stored by the constructor is read, not the visual row, so a sorted grid still maps
    // to the right establishment.
    const TEmpresaSimulacao& e = empresas_[static_cast<size_t>(item->data(Qt::UserRole + 1).toInt())];
    lblInscricao->setText(InscricaoTexto(e.TipoInscricao, e.Inscricao));
    lblRazaoSocial->setText(e.RazaoSocial);
    // A linear scan keeps every line whose key type and inscription match the establishment, in
    // the order of linhas_.
    for (const TLinhaSimulacao& l : linhas_)
        if (l.Chave.Tipo == e.TipoInscricao && l.Chave.Inscricao == e.Inscricao) filtrados_.push_back(l);
    grdTrabalhador->setRowCount(static_cast<int>(filtrados_.size()));
    for (int i = 0; i < static_cast<int>(filtrados_.size()); ++i) {
        const TLinhaSimulacao& l = filtrados_[static_cast<size_t>(i)];
        // The PIS number is zero-padded to 11 digits before it is formatted.
        auto* pis = Celula(Utilitarios.FormatarPIS(QString::number(l.Chave.Pis).rightJustified(11, u'0')));
        // The row's position in filtrados_ is stored, so AbrirDetalhes finds the right worker
        // after the grid is sorted.
        pis->setData(Qt::UserRole + 1, i);
        grdTrabalhador->setItem(i, 0, pis);
        grdTrabalhador->setItem(i, 1, Celula(l.NomeTrabalhador));
        grdTrabalhador->setItem(i, 2, Celula(DataParaTexto(l.Chave.Admissao)));
        grdTrabalhador->setItem(i, 3, Celula(Moeda(l.Total), {}, Qt::AlignRight));
    }
    grdTrabalhador->setSortingEnabled(true);
    if (!filtrados_.empty()) grdTrabalhador->selectRow(0);
    AjustarColunas(grdTrabalhador, kLarguraNome);
    // The window is resized to fit the worker grid just filled.
    AjustarJanelaAGrade(this, grdTrabalhador);
}

void TfrmSimulaMovimento::AbrirDetalhes() {
    const int linha = grdTrabalhador->currentRow();
    // With no current row the first row is used; an empty grid returns without opening anything.
    const QTableWidgetItem* item = grdTrabalhador->item(linha < 0 ? 0 : linha, 0);
    if (!item) return;
    // The dialog receives its own copy of filtrados_, since its constructor takes the vector by
    // value, and it starts at the chosen worker.
    TfrmDetalhesRecolEmp detalhes(filtrados_, item->data(Qt::UserRole + 1).toInt(), this);
    // The first worker is calculated before the dialog opens. On failure the error is shown with
    // the "00" prefix and the dialog never appears.
    if (!detalhes.Mostrar(item->data(Qt::UserRole + 1).toInt())) {
        MostrarMensagem(QStringLiteral("00") + detalhes.Codigo, tmErro, kBotoesOK, detalhes.Valores, bmOK);
        return;
    }
    detalhes.exec();
}

// ---------------------------------------------------------------- details

TfrmDetalhesRecolEmp::TfrmDetalhesRecolEmp(std::vector<TLinhaSimulacao> trabalhadores, int atual, QWidget* parent)
    : QDialog(parent), trabalhadores_(std::move(trabalhadores)), atual_(atual) {
    setWindowTitle(QStringLiteral("Detalhes do Recolhimento por Empregado"));
    auto* l = new QVBoxLayout(this);
    auto* cab = new QGridLayout;
    int linha = 0;
    // Each call puts a caption in column 0 and an empty value label in column 1 of the next row,
    // advances linha and returns the value label.
    auto rotulo = [&](const QString& texto, const QString& nome) {
        cab->addWidget(new QLabel(texto), linha, 0);
        auto* valor = new QLabel;
        valor->setObjectName(nome);
        cab->addWidget(valor, linha++, 1);
        return valor;
    };
    lblEmpresa = rotulo(QStringLiteral("Empresa:"), QStringLiteral("lblEmpresa"));
    lblDataPagamento = rotulo(QStringLiteral("Data Prevista Pagto:"), QStringLiteral("lblDataPagamento"));
    lblPis = rotulo(QStringLiteral("PIS/PASEP:"), QStringLiteral("lblPis"));
    lblNome = rotulo(QStringLiteral("Nome:"), QStringLiteral("lblNome"));
    lblMovimentacao = rotulo(QStringLiteral("Movimentação:"), QStringLiteral("lblMovimentacao"));
    lblAviso = rotulo(QStringLiteral("Tipo de Aviso Prévio:"), QStringLiteral("lblAviso"));
    l->addLayout(cab);

    auto* grade = new QGridLayout;
    // The four parcels become columns 1 to 4 and the seven measures become rows 1 to 7; row 8
    // holds the termination balance.
    const QString parcelas[4] = {QStringLiteral("Mês Anterior à Rescisão"), QStringLiteral("Mês de Rescisão"),
                                 QStringLiteral(" Aviso Prévio Indenizado "), QStringLiteral("Multa Rescisória")};
    const QString medidas[7] = {QStringLiteral("Remuneração:"), QStringLiteral("Deposito:"), QStringLiteral("Jam:"),
                                QStringLiteral("Contrib. Social:"), QStringLiteral("Multa:"),
                                QStringLiteral("Multa Contrib. Social:"), QStringLiteral("Data Devida:")};
    for (int m = 0; m < 7; ++m) grade->addWidget(new QLabel(medidas[m]), m + 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Saldo Rescisório:")), 8, 0);
    for (int p = 0; p < 4; ++p) {
        grade->addWidget(new QLabel(parcelas[p]), 0, p + 1);
        for (int m = 0; m < 7; ++m) {
            // Each value label is named by its parcel and measure, so it can be found by name.
            lblValores[p][m] = new QLabel;
            lblValores[p][m]->setObjectName(QStringLiteral("lblValor%1_%2").arg(p).arg(m));
            lblValores[p][m]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The fine's base is its termination balance, on a row of its own.
            grade->addWidget(lblValores[p][m], p == 3 && m == 0 ? 8 : m + 1, p + 1);
        }
    }
    l->addLayout(grade);
    auto* totais = new QGridLayout;
    totais->addWidget(new QLabel(QStringLiteral(" Total do Trabalhador")), 0, 0);
    lblTotalTrabalhador = new QLabel;
    lblTotalTrabalhador->setObjectName(QStringLiteral("lblTotalTrabalhador"));
    totais->addWidget(lblTotalTrabalhador, 0, 1);
    totais->addWidget(new QLabel(QStringLiteral(" Total a Recolher")), 1, 0);
    lblTotalRecolher = new QLabel;
    lblTotalRecolher->setObjectName(QStringLiteral("lblTotalRecolher"));
    totais->addWidget(lblTotalRecolher, 1, 1);
    l->addLayout(totais);
    auto* botoes = new QHBoxLayout;
    btnAnterior = Botao(QStringLiteral("btnAnterior"), QStringLiteral("&Anterior"));
    btnProximo = Botao(QStringLiteral("btnProximo"), QStringLiteral("&Próximo"));
    btnFechar = Botao(QStringLiteral("btnFechar"), QStringLiteral("&Fechar"));
    botoes->addStretch(1);
    for (QPushButton* b : {btnAnterior, btnProximo, btnFechar}) botoes->addWidget(b);
    l->addLayout(botoes);
    // Mostrar disables these buttons at the ends of the list. This dialog has no message hook and
    // calls ExibirMensagem directly with Codigo and Valores.
    connect(btnAnterior, &QPushButton::clicked, this, [this] {
        if (!Mostrar(atual_ - 1)) ExibirMensagem(QStringLiteral("00") + Codigo, tmErro, kBotoesOK, Valores, bmOK);
    });
    connect(btnProximo, &QPushButton::clicked, this, [this] {
        if (!Mostrar(atual_ + 1)) ExibirMensagem(QStringLiteral("00") + Codigo, tmErro, kBotoesOK, Valores, bmOK);
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmDetalhesRecolEmp::Mostrar(int indice) {
    // An index outside the list returns false and leaves Codigo, Valores and the shown worker
    // untouched.
    if (indice < 0 || indice >= static_cast<int>(trabalhadores_.size())) return false;
    TDetalhesRecolhimento d;
    // CalcularDetalhes fills d, or on failure fills Codigo and Valores. A failure keeps atual_ and
    // the labels of the worker shown before.
    if (!CalcularDetalhes(trabalhadores_[static_cast<size_t>(indice)].Chave, &d, &Codigo, &Valores)) return false;
    // The position moves only after a successful calculation, so Anterior and Próximo count from
    // the worker actually shown.
    atual_ = indice;
    lblEmpresa->setText(d.Empresa);
    lblDataPagamento->setText(DataParaTexto(d.DataPagamento));
    lblPis->setText(d.Pis);
    lblNome->setText(d.Nome);
    lblMovimentacao->setText(DataParaTexto(d.DataMovimentacao) + QStringLiteral(" - ") + d.CodigoMovimentacao);
    static const QString avisos[] = {QString(), QStringLiteral("Trabalhado"), QStringLiteral("Indenizado"),
                                     QStringLiteral("Ausência/Dispensa")};
    // Notice types 1 to 3 get their text; 0 or any other value leaves the label empty.
    lblAviso->setText(d.AvisoPrevio >= 1 && d.AvisoPrevio <= 3 ? avisos[d.AvisoPrevio] : QString());
    for (int p = 0; p < 4; ++p) {
        const TDetalhesRecolhimento::TParcela& x = d.Parcelas[p];
        // The first measure shows the pay of parcels 0 to 2. The fine parcel instead shows the
        // termination balance, which the constructor placed on the Saldo Rescisório row.
        lblValores[p][0]->setText(Moeda(p < 3 ? d.Remuneracao[p] : d.SaldoRescisorio));
        lblValores[p][1]->setText(Moeda(x.Deposito));
        lblValores[p][2]->setText(Moeda(x.Jam));
        lblValores[p][3]->setText(Moeda(x.Contribuicao));
        lblValores[p][4]->setText(Moeda(x.Multa));
        lblValores[p][5]->setText(Moeda(x.MultaContribuicao));
        // The due date stays blank when it is DataNula or not positive.
        lblValores[p][6]->setText(x.DataDevida != DataNula && x.DataDevida > 0 ? DataParaTexto(x.DataDevida) : QString());
    }
    lblTotalTrabalhador->setText(Moeda(d.TotalTrabalhador));
    lblTotalRecolher->setText(Moeda(d.TotalRecolher));
    // With three workers: at position 0 only Próximo is on, at 1 both are on, and at 2 only
    // Anterior is on.
    btnAnterior->setEnabled(atual_ > 0);
    btnProximo->setEnabled(atual_ + 1 < static_cast<int>(trabalhadores_.size()));
    return true;
}

}  // namespace kdvl
