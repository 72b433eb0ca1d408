/*
 * Builds the Qt dialogs for loaded termination balances: a checklist that confirms held-back
 * accounts per link, a two-tab consultation of establishments and their worker accounts, a
 * selection variant of that consultation, and a picker over one link's accounts. Every grid comes
 * from Grade, is refilled with sorting switched off, and is then resized by AjustarGrade. The
 * consultation remembers the establishment row whose accounts are shown in empresaMostrada_, so a
 * switch to the worker tab reloads only when that row changed. pisLocalizar_ carries a PIS from
 * Localizar to that tab switch. Hidden item roles on each row's first cell keep the numeric keys
 * that delete, print and select read back.
 */
#include "ui/SaldoRescisorioTelas.h"

#include "core/Datas.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"
#include "register/ContaSaldoTrabalhador.h"
#include "register/Empresa.h"
#include "register/EstadoMovimento.h"
#include "register/Trabalhador.h"
#include "reports/Relatorios.h"
#include "ui/DialogoMensagem.h"
#include "ui/TelaRelatorios.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kdvl {
namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// The answer value of the Sim button entry, to compare with what Exibir returns for a Sim/Não
// question.
int RespostaSim() { return BotoesInfo()[bmSim].resposta; }

// The editable flag is cleared so every grid only displays; callers that need a checkbox set their
// own flags afterwards.
QTableWidgetItem* Item(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    i->setTextAlignment(alinhamento);
    return i;
}

// Stores the widths in the "largurasMinimas" property so AjustarGrade can keep them as minimums
// after a fill. A width of 0 is used for columns the caller hides. Rows are selected whole and one
// at a time unless the caller widens the selection mode.
QTableWidget* Grade(QWidget* pai, const QStringList& colunas, const QList<int>& larguras) {
    auto* g = new QTableWidget(0, static_cast<int>(colunas.size()), pai);
    g->setHorizontalHeaderLabels(colunas);
    for (int c = 0; c < larguras.size(); ++c) g->setColumnWidth(c, larguras[c]);
    g->setProperty("largurasMinimas", QVariant::fromValue(larguras));
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSortingEnabled(true);
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

// After a fill: the columns fit their content, never narrower than the grid was
// laid out with, and the window grows to show them.
void AjustarGrade(QWidget* janela, QTableWidget* g) {
    AjustarColunasMinimo(g, g->property("largurasMinimas").value<QList<int>>(), kLarguraNome);
    AjustarJanelaAGrade(janela, g);
}

// Tipo 1 is formatted as a CNPJ. Any other type shows the bare number, so tipo 2 with 123 gives
// "123".
QString Inscricao(int tipo, qint64 inscricao) {
    return tipo == 1 ? Utilitarios.FormatarCNPJ(QString::number(inscricao)) : QString::number(inscricao);
}
// Left-pads to 11 digits before formatting, so 1234567 is formatted from "00001234567".
QString Pis(qint64 pis) { return Utilitarios.FormatarPIS(QString::number(pis).rightJustified(11, u'0')); }
QString Moeda(double valor) { return Utilitarios.FormatarValor(valor); }
// A value that SemData accepts shows as an empty cell; any other is shown as dd/MM/yyyy.
QString DataTela(double d) { return SemData(d) ? QString() : QDateDeData(d).toString(QStringLiteral("dd/MM/yyyy")); }

// A number kept in a hidden role of the row's first cell.
constexpr int kPapelTipo = Qt::UserRole + 1;
// The worker grid reuses these two roles for category and admission date, and keeps the PIS in
// UserRole + 3.
constexpr int kPapelInscricao = Qt::UserRole + 2;

}  // namespace

// Starts in the balance load folder when it exists, else in the program folder. Only an existing
// file passing the *.KDV filter can be chosen. Cancel or an empty selection returns an empty
// string; otherwise the first path comes back trimmed.
QString EscolherArquivoSaldo(QWidget* pai) {
    const QString pasta = CaminhoPrograma(kPastaCargaSaldo);
    QFileDialog dialogo(pai, QStringLiteral("Selecione o arquivo de Saldo Rescisório"), QDir(pasta).exists() ? pasta : PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Arquivo de Saldo Rescisório (*.KDV)"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return QString();
    return dialogo.selectedFiles().first().trimmed();
}

// ---- TfrmConfAtualSaldoRescisorio --------------------------------------------------

TfrmConfAtualSaldoRescisorio::TfrmConfAtualSaldoRescisorio(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmConfAtualSaldoRescisorio"));
    setWindowTitle(QStringLiteral("Confirmação de Atualização de Saldo Rescisório"));
    auto* layout = new QVBoxLayout(this);
    auto* atencao = new QLabel(QStringLiteral("<b><u>Atenção:</u></b>"), this);
    layout->addWidget(atencao);
    layout->addWidget(new QLabel(QStringLiteral("Os trabalhadores relacionados abaixo encontram-se com movimento Fechado ou Participando."), this));
    layout->addWidget(new QLabel(QStringLiteral("Selecione o(s) trabalhador(es) para atualizar o saldo rescisório."), this));
    // Column 0 holds the checkbox. Columns 2, 8 and 9 (type, account situation, employee account)
    // have width 0 and are hidden next.
    sgTrabalhador = Grade(this, {QString(), QStringLiteral("Movimento"), QString(), QStringLiteral("Inscrição"), QStringLiteral("PIS/PASEP"),
                                 QStringLiteral("Nome"), QStringLiteral("Admissão"), QStringLiteral("Categoria"), QString(), QString()},
                          {30, 90, 0, 130, 105, 275, 85, 75, 0, 0});
    sgTrabalhador->setObjectName(QStringLiteral("sgTrabalhador"));
    for (int c : {2, 8, 9}) sgTrabalhador->setColumnHidden(c, true);
    layout->addWidget(sgTrabalhador, 1);
    auto* botoes = new QHBoxLayout;
    chkSelect = new QCheckBox(QStringLiteral("&Selecionar Todas"), this);
    chkSelect->setObjectName(QStringLiteral("chkSelect"));
    botoes->addWidget(chkSelect);
    botoes->addStretch();
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    resize(860, 420);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfAtualSaldoRescisorio::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmConfAtualSaldoRescisorio::btnCancelarClick);
    connect(chkSelect, &QCheckBox::clicked, this, &TfrmConfAtualSaldoRescisorio::chkSelectClick);
    // A check change in column 0 resyncs "Selecionar Todas". AtualizarSelecaoTodas blocks
    // chkSelect's signals, so this does not loop back into chkSelectClick.
    connect(sgTrabalhador, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 0) AtualizarSelecaoTodas();
    });
}

// Sorting is off during the fill because with it on, an inserted row could move between insertRow
// and setItem. Each checkbox keeps its index into linhas_ in Qt::UserRole, which stays right after
// the user sorts. Returns false when the list yields no rows.
bool TfrmConfAtualSaldoRescisorio::CarregarPendentes(const std::vector<TContaCarregada>& pendentes) {
    pendentes_ = pendentes;
    linhas_.clear();
    sgTrabalhador->setSortingEnabled(false);
    sgTrabalhador->setRowCount(0);
    static const char* const estados[] = {"Cadastrado", "Participando", "Fechado", "Recolhido"};
    for (const TContaCarregada& a : pendentes_) {
        // One row per link: with three accounts over two links, only two rows appear, and
        // pendentes_ keeps all three.
        if (std::find(linhas_.begin(), linhas_.end(), a.Chave) != linhas_.end()) continue;
        linhas_.push_back(a.Chave);
        const int r = sgTrabalhador->rowCount();
        sgTrabalhador->insertRow(r);
        auto* marca = Item(QString());
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(Qt::UserRole, static_cast<int>(linhas_.size() - 1));
        sgTrabalhador->setItem(r, 0, marca);
        // States 0 to 3 map to the estados names; any other value, negative included, shows
        // "Excluído".
        const int estado = EstadoMovimento::Ler(*BancoDados, a.Chave);
        sgTrabalhador->setItem(r, 1, Item(estado >= 0 && estado <= 3 ? QString::fromLatin1(estados[estado]) : QStringLiteral("Excluído")));
        sgTrabalhador->setItem(r, 2, Item(QString::number(a.Chave.Tipo)));
        sgTrabalhador->setItem(r, 3, Item(Inscricao(a.Chave.Tipo, a.Chave.Inscricao)));
        sgTrabalhador->setItem(r, 4, Item(Pis(a.Chave.Pis)));
        TTrabalhador t;
        // Prefers the name registered for the PIS and falls back to the name that came with the
        // loaded account when that is empty.
        const QString cadastrado = t.NomeDoPis(a.Chave.Pis);
        sgTrabalhador->setItem(r, 5, Item((cadastrado.isEmpty() ? a.Nome : cadastrado).trimmed().toUpper()));
        sgTrabalhador->setItem(r, 6, Item(DataTela(a.Chave.Admissao), Qt::AlignCenter));
        sgTrabalhador->setItem(r, 7, Item(QString::number(a.Chave.Categoria).rightJustified(2, u'0'), Qt::AlignCenter));
        sgTrabalhador->setItem(r, 8, Item(QString::number(a.SituacaoConta)));
        sgTrabalhador->setItem(r, 9, Item(QString::number(a.ContaEmpregado)));
    }
    sgTrabalhador->setSortingEnabled(true);
    AjustarGrade(this, sgTrabalhador);
    return !linhas_.empty();
}

// "All checked" requires at least one row and every row checked, so an empty grid leaves the box
// unchecked.
void TfrmConfAtualSaldoRescisorio::AtualizarSelecaoTodas() {
    bool todas = sgTrabalhador->rowCount() > 0;
    for (int r = 0; r < sgTrabalhador->rowCount(); ++r)
        todas = todas && sgTrabalhador->item(r, 0)->checkState() == Qt::Checked;
    const QSignalBlocker bloqueio(chkSelect);
    chkSelect->setChecked(todas);
}

void TfrmConfAtualSaldoRescisorio::chkSelectClick() {
    // Blocks the grid's signals so itemChanged does not call AtualizarSelecaoTodas once per row
    // while every box is set.
    const QSignalBlocker bloqueio(sgTrabalhador);
    for (int r = 0; r < sgTrabalhador->rowCount(); ++r)
        sgTrabalhador->item(r, 0)->setCheckState(chkSelect->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Maps each checked row to its link through the stored index. With none checked it shows CT0230.
// After a Yes, it passes the full pendentes_ list and the marked links to ConfirmarSaldosPendentes
// and writes with GravarSaldosPendentes only when that succeeds. On failure it shows "CT" plus the
// result's code and stays open. On success it sets Concluido and accepts. SemDivergencia is only
// ever switched from true to false here, never back.
void TfrmConfAtualSaldoRescisorio::btnSalvarClick() {
    QList<TChaveVinculo> marcados;
    for (int r = 0; r < sgTrabalhador->rowCount(); ++r)
        if (sgTrabalhador->item(r, 0)->checkState() == Qt::Checked)
            marcados << linhas_[static_cast<size_t>(sgTrabalhador->item(r, 0)->data(Qt::UserRole).toInt())];
    if (marcados.isEmpty()) {
        Exibir(QStringLiteral("CT0230"), tmErro, kBotoesOK, bmOK);
        return;
    }
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("Confirmar dados?"), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // The wait cursor is restored before either message, so no dialog shows under a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TResultadoConfirmacao resultado;
    const bool ok = ConfirmarSaldosPendentes(pendentes_, marcados, resultado);
    if (ok) GravarSaldosPendentes(pendentes_);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Exibir(QStringLiteral("CT") + resultado.CodigoMensagem, tmErro, kBotoesOK, bmOK);
        return;
    }
    Concluido = true;
    if (!resultado.SemDivergencia) SemDivergencia = false;
    accept();
}

// Cancelling also counts as Concluido; Cancelado tells the caller which way it ended.
void TfrmConfAtualSaldoRescisorio::btnCancelarClick() {
    Concluido = true;
    Cancelado = true;
    reject();
}

// ---- TfrmConsultaSaldoCarregadoIS ---------------------------------------------------

TfrmConsultaSaldoCarregadoIS::TfrmConsultaSaldoCarregadoIS(QWidget* pai) : QDialog(pai) {
    // Tab 0 is the establishment grid. Tab 1 is the worker page: read-only inscription and name
    // fields above the account grid. Neither grid is filled here; callers run CarregarEmpresas.
    setObjectName(QStringLiteral("frmConsultaSaldoCarregadoIS"));
    setWindowTitle(QStringLiteral("Consulta Saldo Rescisório"));
    auto* layout = new QVBoxLayout(this);
    PageControlEmpTrab = new QTabWidget(this);
    PageControlEmpTrab->setObjectName(QStringLiteral("PageControlEmpTrab"));
    dbgEmpresa = Grade(this, {QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Saldo Empresa")}, {150, 360, 136});
    dbgEmpresa->setObjectName(QStringLiteral("dbgEmpresa"));
    PageControlEmpTrab->addTab(dbgEmpresa, QStringLiteral("Empresa"));
    auto* trabalhador = new QWidget(this);
    auto* lt = new QVBoxLayout(trabalhador);
    auto* cab = new QHBoxLayout;
    EditInsc = new QLineEdit(trabalhador);
    EditInsc->setReadOnly(true);
    EditInsc->setMinimumWidth(150);
    EditRazaoSocial = new QLineEdit(trabalhador);
    EditRazaoSocial->setReadOnly(true);
    cab->addWidget(new QLabel(QStringLiteral("Inscrição:"), trabalhador));
    cab->addWidget(EditInsc);
    cab->addWidget(new QLabel(QStringLiteral("Razão Social:"), trabalhador));
    cab->addWidget(EditRazaoSocial, 1);
    lt->addLayout(cab);
    dbgTrabalhador = Grade(trabalhador, {QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"), QStringLiteral("Categoria"),
                                         QStringLiteral("Dt. Créd. Juros"), QStringLiteral("Saldo Rescisório")},
                           {110, 260, 85, 75, 115, 120});
    dbgTrabalhador->setObjectName(QStringLiteral("dbgTrabalhador"));
    lt->addWidget(dbgTrabalhador, 1);
    PageControlEmpTrab->addTab(trabalhador, QStringLiteral("Trabalhador"));
    layout->addWidget(PageControlEmpTrab, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"), this);
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton* b : {btnImprimir, btnExcluir, btnLocalizar, btnCancelar}) botoes->addWidget(b);
    layout->addLayout(botoes);
    resize(820, 460);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmConsultaSaldoCarregadoIS::btnImprimirClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TfrmConsultaSaldoCarregadoIS::btnExcluirClick);
    connect(btnLocalizar, &QPushButton::clicked, this, &TfrmConsultaSaldoCarregadoIS::btnLocalizarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Only switches tabs; the currentChanged handler below does the loading.
    connect(dbgEmpresa, &QTableWidget::cellDoubleClicked, this, [this] { PageControlEmpTrab->setCurrentIndex(1); });
    // IrParaTrabalhador fails only when there is no establishment row. The switch back then fires
    // currentChanged again with page 0, which does nothing.
    connect(PageControlEmpTrab, &QTabWidget::currentChanged, this, [this](int pagina) {
        // With no establishment there is no worker page to go to.
        if (pagina == 1 && !IrParaTrabalhador()) PageControlEmpTrab->setCurrentIndex(0);
    });
}

// The current row, else row 0 when the grid has rows, else -1; callers treat -1 as "nothing to act
// on".
int TfrmConsultaSaldoCarregadoIS::LinhaEmpresa() const {
    const int r = dbgEmpresa->currentRow();
    return r >= 0 ? r : (dbgEmpresa->rowCount() > 0 ? 0 : -1);
}

// Resets empresaMostrada_ so the next visit to the worker tab reloads accounts. A pis > 0 narrows
// the list to establishments holding that PIS; the last argument is true only when there is no
// filter. If the listing fails, the grid stays empty and the result is false. Otherwise it selects
// the first row, returns to tab 0 and reports whether any row exists.
bool TfrmConsultaSaldoCarregadoIS::CarregarEmpresas(qint64 pis) {
    TEmpresa empresas;
    dbgEmpresa->setSortingEnabled(false);
    dbgEmpresa->setRowCount(0);
    empresaMostrada_ = -1;
    if (!empresas.ListarComSaldos(0, 0, pis, QString(), pis <= 0)) return false;
    for (empresas.Primeiro(); !empresas.Fim(); empresas.Proximo()) {
        const int r = dbgEmpresa->rowCount();
        dbgEmpresa->insertRow(r);
        // The numeric type and inscription stay in hidden roles, so lookups never parse the
        // formatted CNPJ text.
        auto* inscricao = Item(Inscricao(empresas.TipoInscricao, empresas.InscricaoNumero()));
        inscricao->setData(kPapelTipo, empresas.TipoInscricao);
        inscricao->setData(kPapelInscricao, empresas.InscricaoNumero());
        dbgEmpresa->setItem(r, 0, inscricao);
        dbgEmpresa->setItem(r, 1, Item(empresas.RazaoSocial.trimmed().toUpper()));
        auto* saldo = Item(Moeda(empresas.SaldoEmpresa), Qt::AlignRight | Qt::AlignVCenter);
        saldo->setData(Qt::UserRole, empresas.SaldoEmpresa);
        dbgEmpresa->setItem(r, 2, saldo);
    }
    dbgEmpresa->setSortingEnabled(true);
    if (dbgEmpresa->rowCount() > 0) dbgEmpresa->selectRow(0);
    AjustarGrade(this, dbgEmpresa);
    PageControlEmpTrab->setCurrentIndex(0);
    return dbgEmpresa->rowCount() > 0;
}

// Passes "NO_EMPREGADO" to ListarEmpresa. The PIS cell's hidden roles hold the employee account,
// category, admission date and PIS, and btnExcluirClick rebuilds the link key from them.
bool TfrmConsultaSaldoCarregadoIS::CarregarContas(int tipo, qint64 inscricao) {
    TContaSaldoTrabalhador contas;
    dbgTrabalhador->setSortingEnabled(false);
    dbgTrabalhador->setRowCount(0);
    if (!contas.ListarEmpresa(tipo, inscricao, QStringLiteral("NO_EMPREGADO"))) return false;
    for (contas.Primeiro(); !contas.Fim(); contas.Proximo()) {
        const int r = dbgTrabalhador->rowCount();
        dbgTrabalhador->insertRow(r);
        auto* pis = Item(Pis(contas.Pis));
        pis->setData(Qt::UserRole, QVariant::fromValue(contas.ContaEmpregado));
        pis->setData(kPapelTipo, contas.Categoria);
        pis->setData(kPapelInscricao, contas.DataAdmissao);
        pis->setData(Qt::UserRole + 3, QVariant::fromValue(contas.Pis));
        dbgTrabalhador->setItem(r, 0, pis);
        dbgTrabalhador->setItem(r, 1, Item(contas.NomeEmpregado));
        dbgTrabalhador->setItem(r, 2, Item(DataTela(contas.DataAdmissao), Qt::AlignCenter));
        dbgTrabalhador->setItem(r, 3, Item(QString::number(contas.Categoria).rightJustified(2, u'0'), Qt::AlignCenter));
        dbgTrabalhador->setItem(r, 4, Item(DataTela(contas.DataCreditoJuros), Qt::AlignCenter));
        auto* saldo = Item(Moeda(contas.Saldo), Qt::AlignRight | Qt::AlignVCenter);
        saldo->setData(Qt::UserRole, contas.Saldo);
        dbgTrabalhador->setItem(r, 5, saldo);
    }
    dbgTrabalhador->setSortingEnabled(true);
    if (dbgTrabalhador->rowCount() > 0) dbgTrabalhador->selectRow(0);
    AjustarGrade(this, dbgTrabalhador);
    return dbgTrabalhador->rowCount() > 0;
}

// Copies the establishment's inscription and name into the header. Accounts are reloaded only when
// the row differs from empresaMostrada_. A pending pisLocalizar_ selects the matching account row
// (the last one if several match) and is then cleared, so it applies once.
bool TfrmConsultaSaldoCarregadoIS::IrParaTrabalhador() {
    const int r = LinhaEmpresa();
    if (r < 0) return false;
    const QTableWidgetItem* i = dbgEmpresa->item(r, 0);
    EditInsc->setText(i->text());
    EditRazaoSocial->setText(dbgEmpresa->item(r, 1)->text());
    if (r != empresaMostrada_) {
        CarregarContas(i->data(kPapelTipo).toInt(), i->data(kPapelInscricao).toLongLong());
        empresaMostrada_ = r;
    }
    if (pisLocalizar_ > 0) {
        for (int k = 0; k < dbgTrabalhador->rowCount(); ++k)
            if (dbgTrabalhador->item(k, 0)->data(Qt::UserRole + 3).toLongLong() == pisLocalizar_) dbgTrabalhador->selectRow(k);
        pisLocalizar_ = 0;
    }
    return true;
}

// Only the digits of the input are read, so "123.456.789-01" becomes 12345678901. A cancelled
// dialog or a zero result does nothing. A match on an establishment's inscription selects it on
// tab 0. Otherwise the number is taken as a PIS: no accounts gives SR0092. With several distinct
// establishments, a TfrmSelecaoConsultaSaldo filtered by that PIS picks one, and cancelling it
// aborts. The chosen establishment must be in this grid; if it is not, nothing happens.
void TfrmConsultaSaldoCarregadoIS::btnLocalizarClick() {
    bool ok = false;
    const QString texto = QInputDialog::getText(this, QStringLiteral("Localizar"), QStringLiteral("Inscrição ou PIS/PASEP:"),
                                                QLineEdit::Normal, QString(), &ok);
    const qint64 numero = Utilitarios.SoDigitos(texto).toLongLong();
    if (!ok || numero <= 0) return;
    for (int r = 0; r < dbgEmpresa->rowCount(); ++r) {
        if (dbgEmpresa->item(r, 0)->data(kPapelInscricao).toLongLong() == numero) {
            PageControlEmpTrab->setCurrentIndex(0);
            dbgEmpresa->selectRow(r);
            return;
        }
    }
    TContaSaldoTrabalhador contas;
    if (!contas.ListarPis(numero) || contas.Quantidade() == 0) {
        Exibir(QStringLiteral("SR0092"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    QSet<QPair<int, qint64>> empresas;
    for (contas.Primeiro(); !contas.Fim(); contas.Proximo()) empresas.insert({contas.TipoInscricao, contas.Inscricao});
    // Not empty, because the query above returned at least one account.
    QPair<int, qint64> escolhida = *empresas.begin();
    if (empresas.size() > 1) {
        TfrmSelecaoConsultaSaldo selecao(this);
        if (!selecao.CarregarEmpresas(numero) || selecao.exec() != QDialog::Accepted) return;
        escolhida = {selecao.TipoInscricao, selecao.Inscricao};
    }
    for (int r = 0; r < dbgEmpresa->rowCount(); ++r) {
        const QTableWidgetItem* i = dbgEmpresa->item(r, 0);
        if (i->data(kPapelTipo).toInt() == escolhida.first && i->data(kPapelInscricao).toLongLong() == escolhida.second) {
            dbgEmpresa->selectRow(r);
            pisLocalizar_ = numero;
            // Already on tab 1, no currentChanged will fire, so the worker page is refreshed
            // directly.
            if (PageControlEmpTrab->currentIndex() == 1) IrParaTrabalhador();
            else PageControlEmpTrab->setCurrentIndex(1);
            return;
        }
    }
}

// Asks SR0036 first. On tab 0 it deletes every account of the establishment and recalculates
// balances in one transaction, reloads the establishments and reports SR0068 or SR0381. On tab 1
// it needs a current account row and builds the link key from hidden roles. It refuses with SR0231
// when the movement state counts as closed. Otherwise it deletes that employee account and
// recalculates the link.
void TfrmConsultaSaldoCarregadoIS::btnExcluirClick() {
    const int r = LinhaEmpresa();
    if (r < 0) return;
    if (Exibir(QStringLiteral("SR0036"), tmConfirmacao, kBotoesSimNao, bmSim) != RespostaSim()) return;
    const QTableWidgetItem* empresa = dbgEmpresa->item(r, 0);
    const int tipo = empresa->data(kPapelTipo).toInt();
    const qint64 inscricao = empresa->data(kPapelInscricao).toLongLong();
    TContaSaldoTrabalhador contas;
    QString codigo;
    if (PageControlEmpTrab->currentIndex() == 0) {
        // The lambda returns false when either step fails; && skips the recalculation after a
        // failed delete.
        const bool ok = TTransacao::Executar(*BancoDados, codigo, [&] {
            contas.DefinirChave({tipo, inscricao});
            TTrabalhador recalculo;
            return contas.Excluir(true, true) && recalculo.RecalcularSaldos();
        });
        // Reloads whatever the outcome, because the transaction may have changed what is stored.
        CarregarEmpresas();
        Exibir(ok ? QStringLiteral("SR0068") : QStringLiteral("SR0381"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    const int t = dbgTrabalhador->currentRow();
    if (t < 0) return;
    const QTableWidgetItem* conta = dbgTrabalhador->item(t, 0);
    const TChaveVinculo chave{tipo, inscricao, conta->data(Qt::UserRole + 3).toLongLong(), conta->data(kPapelTipo).toInt(),
                              conta->data(kPapelInscricao).toDouble()};
    if (EstadoFechado(EstadoMovimento::Ler(*BancoDados, chave))) {
        Exibir(QStringLiteral("SR0231"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    const bool ok = TTransacao::Executar(*BancoDados, codigo, [&] {
        contas.DefinirChave(chave);
        TTrabalhador recalculo;
        return contas.Excluir(true, false, conta->data(Qt::UserRole).toLongLong()) &&
               recalculo.RecalcularSaldoVinculo(chave.Tipo, chave.Categoria, chave.Admissao, chave.Pis, chave.Inscricao);
    });
    if (!ok) {
        // The code the transaction filled in is shown with the "SR" prefix.
        Exibir(QStringLiteral("SR") + codigo, tmErro, kBotoesOK, bmOK);
        return;
    }
    // Forces a reload on the next tab visit, since CarregarContas is called directly here. When
    // the establishment has no accounts left, the establishment list is reloaded instead.
    empresaMostrada_ = -1;
    if (!CarregarContas(tipo, inscricao)) CarregarEmpresas();
    Exibir(QStringLiteral("SR0068"), tmInformacao, kBotoesOK, bmOK);
}

// Prints for the current or first establishment: "saldo-empresa" from tab 0, "saldo-trabalhador"
// from tab 1. The dialog is disabled while the report is open, so the grid cannot change under it.
void TfrmConsultaSaldoCarregadoIS::btnImprimirClick() {
    const int r = LinhaEmpresa();
    if (r < 0) return;
    const QTableWidgetItem* empresa = dbgEmpresa->item(r, 0);
    TOpcoesRelatorio opcoes;
    opcoes.estabelecimentos.push_back({empresa->data(kPapelTipo).toInt(), empresa->data(kPapelInscricao).toLongLong()});
    setEnabled(false);
    MostrarRelatorio(this, PageControlEmpTrab->currentIndex() == 0 ? QStringLiteral("saldo-empresa") : QStringLiteral("saldo-trabalhador"),
                     opcoes);
    setEnabled(true);
}

// ---- TfrmSelecaoConsultaSaldo ----------------------------------------------------------

TfrmSelecaoConsultaSaldo::TfrmSelecaoConsultaSaldo(QWidget* pai) : TfrmConsultaSaldoCarregadoIS(pai) {
    // Hides the worker tab, Excluir and Localizar. Selecionar is inserted as the second button of
    // the button row, which is layout item 1 because item 0 is the tab widget.
    setObjectName(QStringLiteral("frmSelecaoConsultaSaldo"));
    setWindowTitle(QStringLiteral("Seleção de Conta Saldo"));
    PageControlEmpTrab->setTabVisible(1, false);
    btnExcluir->hide();
    btnLocalizar->hide();
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    static_cast<QBoxLayout*>(layout()->itemAt(1)->layout())->insertWidget(1, btnSelecionar);
    // Drops every receiver of the double-click, including the base constructor's tab switch, so a
    // double-click selects instead.
    disconnect(dbgEmpresa, &QTableWidget::cellDoubleClicked, nullptr, nullptr);
    connect(dbgEmpresa, &QTableWidget::cellDoubleClicked, this, &TfrmSelecaoConsultaSaldo::btnSelecionarClick);
    connect(btnSelecionar, &QPushButton::clicked, this, &TfrmSelecaoConsultaSaldo::btnSelecionarClick);
}

// Reads the numeric keys from the current or first row. On an empty grid it does nothing, and
// TipoInscricao and Inscricao keep 0.
void TfrmSelecaoConsultaSaldo::btnSelecionarClick() {
    const int r = LinhaEmpresa();
    if (r < 0) return;
    TipoInscricao = dbgEmpresa->item(r, 0)->data(kPapelTipo).toInt();
    Inscricao = dbgEmpresa->item(r, 0)->data(kPapelInscricao).toLongLong();
    accept();
}

// ---- TfrmSaldoRecisorio ------------------------------------------------------------------

TfrmSaldoRecisorio::TfrmSaldoRecisorio(TContaSaldoTrabalhador& contas, QWidget* pai) : QDialog(pai), contas_(contas) {
    // Extended selection allows several rows to be picked with Ctrl. Sorting stays off so row
    // numbers keep matching indexes into linhas_.
    setObjectName(QStringLiteral("frmSaldoRecisorio"));
    setWindowTitle(QStringLiteral("Saldo Base para Fins Rescisórios"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Para selecionar mais de um item pressione CTRL\ne clique sobre os ítens."), this));
    layout->addWidget(new QLabel(QStringLiteral("As contas batidas já compõem o Saldo Base para Fins Rescisório e não permitem seleção."), this));
    layout->addWidget(new QLabel(
        QStringLiteral("As contas não batidas permitem seleção e poderão ser acrescentadas ao Saldo Base para Fins Rescisórios."), this));
    sgSaldo = Grade(this, {QStringLiteral("Batida"), QStringLiteral("Código do Trabalhador na Norva"), QStringLiteral("Valor")}, {70, 220, 130});
    sgSaldo->setObjectName(QStringLiteral("sgSaldo"));
    sgSaldo->setSortingEnabled(false);
    sgSaldo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(sgSaldo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);
    connect(btnSelecionar, &QPushButton::clicked, this, &TfrmSaldoRecisorio::btnSelecionarClick);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmSaldoRecisorio::Carregar() {
    linhas_.clear();
    sgSaldo->setRowCount(0);
    if (!contas_.TemDataSet()) return false;
    for (contas_.Primeiro(); !contas_.Fim(); contas_.Proximo()) {
        const TLinhaSaldo l{contas_.SituacaoPis == 1, contas_.ContaEmpregado, std::llround(contas_.Saldo * 100.0)};
        linhas_.push_back(l);
        const int r = sgSaldo->rowCount();
        sgSaldo->insertRow(r);
        sgSaldo->setItem(r, 0, Item(l.Batida ? QStringLiteral("SIM") : QStringLiteral("NÃO"), Qt::AlignCenter));
        sgSaldo->setItem(r, 1, Item(QString::number(l.ContaEmpregado).rightJustified(11, u'0'), Qt::AlignCenter));
        sgSaldo->setItem(r, 2, Item(Moeda(static_cast<double>(l.SaldoCentavos) / 100.0), Qt::AlignRight | Qt::AlignVCenter));
    }
    sgSaldo->clearSelection();
    AjustarGrade(this, sgSaldo);
    return !linhas_.empty();
}

// Passes the selected row numbers and linhas_ to EscolherSaldo and stores the resulting sum before
// checking its message. A non-empty code shows "40" plus that code and keeps the dialog open.
// Otherwise the dialog accepts only a non-zero sum; a zero sum stays open with no message.
void TfrmSaldoRecisorio::btnSelecionarClick() {
    QList<int> selecionadas;
    for (const QModelIndex& i : sgSaldo->selectionModel()->selectedRows()) selecionadas << i.row();
    const TEscolhaSaldo e = EscolherSaldo(linhas_, selecionadas);
    SaldoSelecionado = static_cast<double>(e.SaldoCentavos) / 100.0;
    if (!e.CodigoMensagem.isEmpty()) {
        Exibir(QStringLiteral("40") + e.CodigoMensagem, tmInformacao, kBotoesOK, bmOK);
        return;
    }
    if (SaldoSelecionado != 0) accept();
}

}  // namespace kdvl
