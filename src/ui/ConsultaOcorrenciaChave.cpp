/*
 * Runs the occurrence-key consultation as three tab pages that drill down: importations by
 * responsible, the establishments of one importation, and the workers of one establishment. Each
 * lower page is filled by PaginaMudou only when exactly one row is chosen on every page above it.
 * The typed rows live in responsaveis_ and the lists it hands out, and each grid row keeps its
 * index under Qt::UserRole. CarregarEmpresas and CarregarTrabalhadores skip reloading while the
 * choice above is unchanged, and CarregarResponsaveis clears that memory. Localizar, Excluir and
 * Imprimir act on the current page and its selections.
 */
#include "ui/ConsultaOcorrenciaChave.h"

#include "core/Datas.h"
#include "core/Utilitarios.h"
#include "reports/Listagens.h"
#include "reports/RelOcorrenciaChave.h"
#include "ui/TelaRelatorios.h"
#include "ui/UtilitariosTela.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kdvl {
namespace {

// Names and corporate names are long: their columns may take this much.
constexpr int kLarguraNome = 640;


// Builds a read-only grid that selects whole rows, with extended selection so several importations
// or establishments can be marked at once for deletion or printing.
QTableWidget* Grade(const QStringList& cabecalhos, const char* nome) {
    auto* g = new QTableWidget(0, static_cast<int>(cabecalhos.size()));
    g->setObjectName(QLatin1String(nome));
    g->setHorizontalHeaderLabels(cabecalhos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// A row's cells; the first keeps `chave` (the index of its typed row).
void Linha(QTableWidget* g, int chave, const QStringList& textos) {
    // Rows are always appended. The index saved on column 0 is what LinhasSelecionadas reads back,
    // so a selection maps to the typed row and not to the row's position in the grid.
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < textos.size(); ++c) {
        auto* item = new QTableWidgetItem(textos[c]);
        if (c == 0) item->setData(Qt::UserRole, chave);
        g->setItem(r, c, item);
    }
}

// The widths the grids are laid out with; a fill only widens them.
const QList<int> kLargurasResponsavel{130, 150, 330};
const QList<int> kLargurasEmpresa{150, 330};
const QList<int> kLargurasTrabalhador{110, 220, 85, 75, 215};

// Only the listed columns get a width. For example, kLargurasResponsavel has 3 widths for the 4
// responsible columns, so the last column is left to the stretching header.
void Largura(QTableWidget* g, const QList<int>& larguras) {
    for (int c = 0; c < larguras.size(); ++c) g->setColumnWidth(c, larguras[c]);
}

// A zero or negative date shows as an empty cell rather than a formatted date.
QString Data(double d) { return d > 0 ? FormatarDataHora(QStringLiteral("dd/mm/yyyy"), d) : QString(); }

// Any value other than "1" or "2", including an empty one, shows as "Sem Procuração".
QString Estado(const QString& e) {
    if (e == u"1") return QStringLiteral("Acatado");
    if (e == u"2") return QStringLiteral("Rejeitado");
    return QStringLiteral("Sem Procuração");
}

}  // namespace

TfrmConsultaOcorrenciaChaveIdentificacao::TfrmConsultaOcorrenciaChaveIdentificacao(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmConsultaOcorrenciaChaveIdentificacao"));
    setWindowTitle(QStringLiteral("Consulta Ocorrência Chave Identificação"));
    MostrarMensagem = ExibidorMensagemDialogo();
    // The prompt follows the current page, as Localizar does: index 2 is the worker page, and
    // every other page asks for an inscription or corporate name.
    PedirTextoLocalizar = [this] {
        return QInputDialog::getText(this, QStringLiteral("Localizar"),
                                     pgcOcorrencia->currentIndex() == 2 ? QStringLiteral("PIS/PASEP ou nome:")
                                                                         : QStringLiteral("Inscrição ou razão social:"));
    };
    // Lists the rows matching the filter from BancoDados. When nothing matches it shows RE0086
    // instead of opening an empty report.
    ImprimirSelecao = [this](const TFiltroOcorrenciaChave& filtro) {
        TRelOcorrenciaChaveIdentificacao rel;
        rel.Carregar(rel.Listar(*BancoDados, filtro));
        rel.LinhaVersao = QStringLiteral("Versão do Aplicativo: ") + Utilitarios.VersaoSistema(true);
        rel.TituloDocumento = rel.Titulo;
        if (rel.QuantidadeLinhas() == 0) {
            MostrarMensagem(QStringLiteral("RE0086"), tmInformacao, kBotoesOK, bmOK);
            return;
        }
        ExibirRelatorio(rel, this);
    };

    sgResponsavel = Grade({QStringLiteral("Situação"), QStringLiteral("Inscrição"), QStringLiteral("Razão Social"),
                           QStringLiteral("Data Recebimento")},
                          "sgResponsavel");
    sgEmpresa = Grade({QStringLiteral("Inscrição"), QStringLiteral("Razão Social"), QStringLiteral("Identificador")}, "sgEmpresa");
    sgTrabalhador = Grade({QStringLiteral("PIS/PASEP"), QStringLiteral("Nome"), QStringLiteral("Admissão"),
                           QStringLiteral("Categoria"), QStringLiteral("Chave Identificação"), QStringLiteral("Ocorrência")},
                          "sgTrabalhador");
    // These are the starting widths. Each fill later passes the same lists to
    // AjustarColunasMinimo.
    Largura(sgResponsavel, kLargurasResponsavel);
    Largura(sgEmpresa, kLargurasEmpresa);
    Largura(sgTrabalhador, kLargurasTrabalhador);

    auto* paginaResponsavel = new QWidget;
    auto* lr = new QVBoxLayout(paginaResponsavel);
    lr->addWidget(sgResponsavel);
    chkSelecionarTodas = new QCheckBox(QStringLiteral("&Selecionar Todas"));
    chkSelecionarTodas->setObjectName(QStringLiteral("chkSelecionarTodas"));

    edtResponsavel = new QLineEdit;
    edtResponsavel->setReadOnly(true);
    edtEmpresa = new QLineEdit;
    edtEmpresa->setReadOnly(true);
    auto* paginaEmpresa = new QWidget;
    auto* le = new QVBoxLayout(paginaEmpresa);
    auto* dadosResp = new QGroupBox(QStringLiteral(" Dados do Responsável"));
    (new QFormLayout(dadosResp))->addRow(QStringLiteral("Responsável:"), edtResponsavel);
    le->addWidget(dadosResp);
    le->addWidget(sgEmpresa);
    // The "select all" box sits on the Empresa page. Excluir reads it to decide between deleting
    // the whole importation and deleting establishment by establishment.
    le->addWidget(chkSelecionarTodas);

    auto* edtResp2 = new QLineEdit;
    edtResp2->setReadOnly(true);
    auto* paginaTrabalhador = new QWidget;
    auto* lt = new QVBoxLayout(paginaTrabalhador);
    auto* dados = new QGroupBox(QStringLiteral(" Dados do Responsável e da Empresa"));
    auto* fd = new QFormLayout(dados);
    fd->addRow(QStringLiteral("Responsável:"), edtResp2);
    fd->addRow(QStringLiteral("Empresa:"), edtEmpresa);
    // The worker page's copy of the responsible follows edtResponsavel through this connection, so
    // only edtResponsavel is ever set.
    connect(edtResponsavel, &QLineEdit::textChanged, edtResp2, &QLineEdit::setText);
    lt->addWidget(dados);
    lt->addWidget(sgTrabalhador);

    pgcOcorrencia = new QTabWidget;
    pgcOcorrencia->addTab(paginaResponsavel, QStringLiteral("Responsável"));
    pgcOcorrencia->addTab(paginaEmpresa, QStringLiteral("Empresa"));
    pgcOcorrencia->addTab(paginaTrabalhador, QStringLiteral("Trabalhador"));
    // Every tab change goes through PaginaMudou, which may refuse it and move back.
    connect(pgcOcorrencia, &QTabWidget::currentChanged, this, [this](int p) { PaginaMudou(p); });
    // Checking the box selects every establishment. Unchecking it leaves the selection as it is.
    connect(chkSelecionarTodas, &QCheckBox::toggled, this, [this](bool marcada) {
        if (marcada) sgEmpresa->selectAll();
    });

    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"));
    btnLocalizar = new QPushButton(QStringLiteral("&Localizar"));
    btnExcluir = new QPushButton(QStringLiteral("Excl&uir"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"));
    btnExcluir->setToolTip(QStringLiteral("Exclui as importações (ou empresas) selecionadas com seus trabalhadores"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    // Blank or all-space input does nothing. Otherwise the trimmed text is searched.
    connect(btnLocalizar, &QPushButton::clicked, this, [this] {
        const QString t = PedirTextoLocalizar();
        if (!t.trimmed().isEmpty()) Localizar(t.trimmed());
    });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnImprimir, btnLocalizar, btnExcluir, btnFechar}) botoes->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOcorrencia);
    layout->addLayout(botoes);
    resize(980, 520);
}

// Clearing both cached keys makes the next page change reload the lower grids, even for the same
// importation. Returns 0 when Listar fails.
int TfrmConsultaOcorrenciaChaveIdentificacao::CarregarResponsaveis() {
    sgResponsavel->setRowCount(0);
    importacaoEmpresas_.clear();
    empresaTrabalhadores_.clear();
    if (!responsaveis_.Listar()) return 0;
    const QStyle* s = style();
    for (int i = 0; i < static_cast<int>(responsaveis_.Linhas.size()); ++i) {
        const TLinhaResponsavelHmlgo& r = responsaveis_.Linhas[static_cast<size_t>(i)];
        Linha(sgResponsavel, i, {Estado(r.EstadoHomologacao), InscricaoListagem(r.TipoInscricao, QString::number(r.Inscricao)),
                                 r.RazaoSocial, Data(r.DataRetorno)});
        // The last row is the one just added. Its status cell also gets a tooltip and, for "1" or
        // "2", an icon.
        QTableWidgetItem* estado = sgResponsavel->item(sgResponsavel->rowCount() - 1, 0);
        estado->setToolTip(Estado(r.EstadoHomologacao));
        if (r.EstadoHomologacao == u"1") estado->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
        else if (r.EstadoHomologacao == u"2") estado->setIcon(s->standardIcon(QStyle::SP_DialogCancelButton));
    }
    // Selecting the first row lets the Empresa page open at once when there is a single
    // importation.
    if (sgResponsavel->rowCount() > 0) sgResponsavel->selectRow(0);
    AjustarColunasMinimo(sgResponsavel, kLargurasResponsavel, kLarguraNome);
    AjustarJanelaAGrade(this, sgResponsavel);
    return sgResponsavel->rowCount();
}

// Returns the saved typed-row indices of the selected rows, sorted ascending. It is empty when
// nothing is selected.
std::vector<int> TfrmConsultaOcorrenciaChaveIdentificacao::LinhasSelecionadas(QTableWidget* grade) const {
    std::vector<int> chaves;
    for (const QModelIndex& i : grade->selectionModel()->selectedRows())
        chaves.push_back(grade->item(i.row(), 0)->data(Qt::UserRole).toInt());
    std::sort(chaves.begin(), chaves.end());
    return chaves;
}

// Fails unless exactly one importation is selected. Picking the same importation again keeps the
// grid and its selection, and a different one also empties the worker key so that grid reloads.
bool TfrmConsultaOcorrenciaChaveIdentificacao::CarregarEmpresas() {
    const std::vector<int> sel = LinhasSelecionadas(sgResponsavel);
    if (sel.size() != 1) return false;
    const TLinhaResponsavelHmlgo& r = responsaveis_.Linhas[static_cast<size_t>(sel[0])];
    if (r.NumeroImportacao == importacaoEmpresas_) return true;  // reloaded only when the choice changed
    importacaoEmpresas_ = r.NumeroImportacao;
    empresaTrabalhadores_.clear();
    edtResponsavel->setText(InscricaoListagem(r.TipoInscricao, QString::number(r.Inscricao)) + QStringLiteral(" - ") + r.RazaoSocial);
    sgEmpresa->setRowCount(0);
    TEmpresaHmlgo& empresas = responsaveis_.Empresas();
    empresas.ListarPorImportacao(r.NumeroImportacao);
    for (int i = 0; i < static_cast<int>(empresas.Linhas.size()); ++i) {
        const TLinhaEmpresaHmlgo& e = empresas.Linhas[static_cast<size_t>(i)];
        // The identifier is left-padded with zeros to 17 digits, so 123 becomes fourteen zeros
        // followed by 123.
        Linha(sgEmpresa, i, {InscricaoListagem(e.TipoInscricao, QString::number(e.Inscricao)), e.RazaoSocial,
                             QString::number(e.IdentificadorGuia).rightJustified(17, u'0')});
    }
    if (sgEmpresa->rowCount() > 0) sgEmpresa->selectRow(0);
    AjustarColunasMinimo(sgEmpresa, kLargurasEmpresa, kLarguraNome);
    AjustarJanelaAGrade(this, sgEmpresa);
    return true;
}

bool TfrmConsultaOcorrenciaChaveIdentificacao::CarregarTrabalhadores() {
    const std::vector<int> sel = LinhasSelecionadas(sgEmpresa);
    if (sel.size() != 1) return false;
    const TLinhaEmpresaHmlgo& e = responsaveis_.Empresas().Linhas[static_cast<size_t>(sel[0])];
    const QString chave = e.NumeroImportacao + u'|' + QString::number(e.LinhaEmpresa);
    if (chave == empresaTrabalhadores_) return true;
    empresaTrabalhadores_ = chave;
    edtEmpresa->setText(EmpresaListagem(e.TipoInscricao, QString::number(e.Inscricao), e.RazaoSocial));
    sgTrabalhador->setRowCount(0);
    TEmpregadoHmlgo& empregados = responsaveis_.Empresas().Empregados();
    empregados.ListarPorEmpresa(e.NumeroImportacao, e.LinhaEmpresa);
    for (int i = 0; i < static_cast<int>(empregados.Linhas.size()); ++i) {
        const TLinhaEmpregadoHmlgo& t = empregados.Linhas[static_cast<size_t>(i)];
        // The PIS is padded to 11 digits before it is formatted, and the category to 2, so 7 shows
        // as "07".
        Linha(sgTrabalhador, i, {PisListagem(QString::number(t.Pis).rightJustified(11, u'0')), t.Nome, Data(t.DataAdmissao),
                                 QString::number(t.Categoria).rightJustified(2, u'0'), ChaveIdentificacaoImpressa(t.ChaveIdentificacao),
                                 t.CodigoOcorrencia + QStringLiteral(" - ") + t.DescricaoOcorrencia});
    }
    if (sgTrabalhador->rowCount() > 0) sgTrabalhador->selectRow(0);
    AjustarColunasMinimo(sgTrabalhador, kLargurasTrabalhador, kLarguraNome);
    AjustarJanelaAGrade(this, sgTrabalhador);
    return true;
}

// The short-circuit checks the pages in order. For example, jumping from page 0 to page 2 with two
// importations marked fails at CarregarEmpresas, and the worker grid is never touched.
void TfrmConsultaOcorrenciaChaveIdentificacao::PaginaMudou(int pagina) {
    // A lower page opens only for exactly one row chosen on each page above it.
    const bool ok = pagina == 0 || (CarregarEmpresas() && (pagina == 1 || CarregarTrabalhadores()));
    if (!ok) {
        const QSignalBlocker b(pgcOcorrencia);
        // Signals are blocked so this move back does not re-enter PaginaMudou. The view returns to
        // the previous page when it lies above the target, and otherwise to page 0.
        pgcOcorrencia->setCurrentIndex(paginaAnterior_ < pagina ? paginaAnterior_ : 0);
        MostrarMensagem(QStringLiteral("GR0229"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    paginaAnterior_ = pagina;
    // Workers cannot be deleted on their own, so the button is disabled on the worker page.
    btnExcluir->setEnabled(pagina != 2);
    btnExcluir->setToolTip(pagina == 2 ? QStringLiteral("Os trabalhadores são excluídos com a sua empresa (página Empresa)")
                                       : QStringLiteral("Exclui as importações (ou empresas) selecionadas com seus trabalhadores"));
}

// Searches from the top and stops at the first match. Digits typed are matched against the
// inscription or PIS digits, and the raw text against the name, ignoring case. Text with no digits
// only tries the name.
void TfrmConsultaOcorrenciaChaveIdentificacao::Localizar(const QString& texto) {
    const int pagina = pgcOcorrencia->currentIndex();
    QTableWidget* g = pagina == 0 ? sgResponsavel : (pagina == 1 ? sgEmpresa : sgTrabalhador);
    // Column 0 of the responsible grid is the status, so its inscription and name sit one column
    // further right than on the other pages.
    const int primeira = pagina == 0 ? 1 : 0;  // inscription (or PIS) and name
    const QString digitos = Utilitarios.SoDigitos(texto);
    for (int r = 0; r < g->rowCount(); ++r) {
        const bool achou = (!digitos.isEmpty() && Utilitarios.SoDigitos(g->item(r, primeira)->text()).contains(digitos)) ||
                           g->item(r, primeira + 1)->text().contains(texto, Qt::CaseInsensitive);
        if (achou) {
            // The selection is cleared first so that only the found row stays marked.
            g->clearSelection();
            g->selectRow(r);
            g->scrollToItem(g->item(r, 0));
            return;
        }
    }
    MostrarMensagem(QStringLiteral("GR0092"), tmInformacao, kBotoesOK, bmOK);
}

void TfrmConsultaOcorrenciaChaveIdentificacao::Excluir() {
    const int pagina = pgcOcorrencia->currentIndex();
    // The button is disabled here too. This return covers calls made without the button.
    if (pagina == 2) return;  // workers are deleted with their establishment
    QTableWidget* g = pagina == 0 ? sgResponsavel : sgEmpresa;
    const std::vector<int> sel = LinhasSelecionadas(g);
    if (sel.empty()) {
        MostrarMensagem(QStringLiteral("GR0229"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    // The confirmation defaults to No, so anything but an explicit Yes cancels.
    if (MostrarMensagem(QStringLiteral("GR0485"), tmConfirmacao, kBotoesSimNao, {QStringLiteral("de ocorrência")}, bmNao) !=
        kRespostaSim)
        return;
    bool ok = true;
    QString codigo;
    // On page 0 every selected importation is deleted whole. On page 1, a checked box also deletes
    // the whole current importation instead of each establishment.
    if (pagina == 0 || chkSelecionarTodas->isChecked()) {
        std::vector<QString> numeros;
        if (pagina == 0)
            for (int i : sel) numeros.push_back(responsaveis_.Linhas[static_cast<size_t>(i)].NumeroImportacao);
        else
            numeros.push_back(importacaoEmpresas_);
        for (const QString& n : numeros) {
            TResponsavelHmlgo r;
            // A failure counts only when the object sets a message code. With several failures,
            // only the last code is shown, prefixed with "GR".
            if (!r.Excluir(n) && !r.CodigoMensagem.isEmpty()) {
                ok = false;
                codigo = r.CodigoMensagem;
            }
        }
    } else {
        for (int i : sel) {
            const TLinhaEmpresaHmlgo e = responsaveis_.Empresas().Linhas[static_cast<size_t>(i)];
            TEmpresaHmlgo empresa;
            if (!empresa.ExcluirLinha(e.NumeroImportacao, e.LinhaEmpresa) && !empresa.CodigoMensagem.isEmpty()) {
                ok = false;
                codigo = empresa.CodigoMensagem;
            }
        }
    }
    if (!ok) MostrarMensagem(QStringLiteral("GR") + codigo, tmErro, kBotoesOK, bmOK);
    // After any deletion the view returns to page 0, with signals blocked so PaginaMudou does not
    // run. The grids are reloaded, and the dialog closes when no importation remains.
    const QSignalBlocker b(pgcOcorrencia);
    pgcOcorrencia->setCurrentIndex(0);
    paginaAnterior_ = 0;
    chkSelecionarTodas->setChecked(false);
    if (CarregarResponsaveis() == 0) accept();  // nothing left to consult
}

// Printing always needs exactly one importation. The filter then narrows with the page: page 1
// adds the selected establishment lines, and page 2 adds the selected worker lines as well.
void TfrmConsultaOcorrenciaChaveIdentificacao::Imprimir() {
    const int pagina = pgcOcorrencia->currentIndex();
    TFiltroOcorrenciaChave filtro;
    const std::vector<int> sel = LinhasSelecionadas(sgResponsavel);
    if (sel.size() != 1) {
        MostrarMensagem(QStringLiteral("GR0229"), tmInformacao, kBotoesOK, bmOK);
        return;
    }
    filtro.importacao = responsaveis_.Linhas[static_cast<size_t>(sel[0])].NumeroImportacao;
    const TEmpresaHmlgo& empresas = responsaveis_.Empresas();
    if (pagina >= 1)
        for (int i : LinhasSelecionadas(sgEmpresa)) filtro.linhasEmpresa.push_back(empresas.Linhas[static_cast<size_t>(i)].LinhaEmpresa);
    if (pagina == 2)
        for (int i : LinhasSelecionadas(sgTrabalhador))
            filtro.linhasEmpregado.push_back(responsaveis_.Empresas().Empregados().Linhas[static_cast<size_t>(i)].LinhaEmpregado);
    // A wait cursor is shown while the report is listed and displayed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImprimirSelecao(filtro);
    QApplication::restoreOverrideCursor();
}

}  // namespace kdvl
