/*
 * Builds and runs the balance-complement frame: a header with the establishment and worker, three
 * tabbed grids with one per complement group, and read-only totals. Carregar keeps the link key,
 * loads the summary through the shared complement object and reloads the link; ExibirDados then
 * refills labels, grids and totals and decides which buttons are enabled. The new and delete
 * handlers write the active group and the chosen month and year into that same complement object,
 * call its include or exclude, then reload through Carregar and reselect the affected row. Every
 * message goes through Mostrar, which prefixes its code with a number taken from the active tab.
 */
#include "ui/DadosComplementares.h"

#include "calculation/EntradaCalculo.h"
#include "core/FormatoMoeda.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "ui/SortStringGrid.h"
#include "core/Utilitarios.h"
#include "ui/UtilitariosTela.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace kdvl {
namespace {

// Index g holds the title of group g + 1, which matches the tab order and the Grupo value of the
// summary lines.
const char* const kTitulosGrupos[3] = {"Não Recolhidos", "Recolhidos e Não Processados",
                                       "Recolhidos e Não Individualizados"};

// Total fields are right-aligned for money, and take no focus so that tabbing skips them.
QLineEdit* CampoTotal(QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(180);
    return e;
}

// Room for a month and for a value with its thousands marks, in the grid's font.
int LarguraMinima(const QWidget* grade, int coluna) {
    // Thirteen characters for the month column and twenty for each value column; if '0' is 7
    // pixels wide, column 0 gets 91 pixels and columns 1 and 2 get 140.
    static constexpr int kCaracteres[3] = {13, 20, 20};
    return QFontMetrics(grade->font()).horizontalAdvance(u'0') * kCaracteres[coluna];
}

// Line values come as doubles and are rounded to whole cents before formatting, so 1500.25 becomes
// 150025 cents.
QString Valor(double valor) { return FormatarCentesimos(std::llround(valor * 100.0)); }

}  // namespace

TfrmDadosComplementares::TfrmDadosComplementares(QWidget* parent) : TFramePadrao(parent) {
    setObjectName(QStringLiteral("TfrmDadosComplementares"));
    DefinirTitulo(QStringLiteral("Complemento de Saldo do Trabalhador"));

    // The grids and buttons work in view mode: they live outside the data area
    // that the base enables only while editing.
    auto* conteudo = new QWidget(this);
    auto* principal = new QVBoxLayout(conteudo);

    auto* cabecalho = new QFormLayout;
    lblEmpresa = new QLabel(conteudo);
    lblTrabalhador = new QLabel(conteudo);
    cabecalho->addRow(QStringLiteral("Empresa:"), lblEmpresa);
    cabecalho->addRow(QStringLiteral("Trabalhador:"), lblTrabalhador);
    principal->addLayout(cabecalho);

    pgcComplemento = new QTabWidget(conteudo);
    auto* pagina = new QWidget(pgcComplemento);
    pgcComplemento->addTab(pagina, QStringLiteral("Com&plemento Saldo"));
    auto* layoutPagina = new QVBoxLayout(pagina);
    pgcGrupos = new QTabWidget(pagina);
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int g = 0; g < 3; ++g) {
        auto* grade = new TSortStringGrid(pgcGrupos);
        grade->setObjectName(QStringLiteral("grdGrupo%1").arg(g + 1));
        grade->setFont(fixa);
        grade->DefinirColunas(3);
        // Row 0 of each grid holds the column heads, so data rows start at 1.
        grade->DefinirCelula(0, 0, QStringLiteral("Mês da Competência"));
        grade->DefinirCelula(1, 0, QStringLiteral("Valor da Remuneração"));
        grade->DefinirCelula(2, 0, QStringLiteral("Valor FGTS Trabalhador"));
        grade->DefinirAlinhamentoColuna(1, Qt::AlignRight);
        grade->DefinirAlinhamentoColuna(2, Qt::AlignRight);
        // The values in a fixed-width font, the heads in the window's.
        grade->horizontalHeader()->setFont(font());
        for (int c = 0; c < 3; ++c)
            grade->setColumnWidth(c, std::max(LarguraMinima(grade, c), grade->horizontalHeader()->sectionSizeHint(c)));
        // Single selection, because deletion acts on one row.
        grade->MultiSelecao = false;
        // A head row plus one empty row until a summary is loaded.
        grade->DefinirLinhas(2);
        grades_[g] = grade;
        pgcGrupos->addTab(grade, QString::fromUtf8(kTitulosGrupos[g]));
    }
    layoutPagina->addWidget(pgcGrupos, 1);

    auto* totais = new QFormLayout;
    edtSaldoBase = CampoTotal(pagina);
    totais->addRow(QStringLiteral("Saldo Base para Fins Rescisórios + JAM atualizado:"), edtSaldoBase);
    const char* const rotulos[3] = {"Total de Depósitos + JAM não Recolhidos:",
                                    "Total de Depósitos + JAM Recolhidos e não Processados:",
                                    "Total de Depósitos + JAM Recolhidos e não Individualizados:"};
    for (int g = 0; g < 3; ++g) {
        edtTotalGrupo[g] = CampoTotal(pagina);
        totais->addRow(QString::fromUtf8(rotulos[g]), edtTotalGrupo[g]);
    }
    lblTotalKdvl = new QLabel(QStringLiteral("Total Depósito + JAM da KDVL:"), pagina);
    edtTotalKdvl = CampoTotal(pagina);
    totais->addRow(lblTotalKdvl, edtTotalKdvl);
    edtTotalSaldoBase = CampoTotal(pagina);
    totais->addRow(QStringLiteral("Total do Saldo Base para Fins Rescisórios :"), edtTotalSaldoBase);
    layoutPagina->addLayout(totais);
    lblObservacao = new QLabel(QStringLiteral("Para o fechamento o valor do saldo base para fins rescisórios será corrigido "
                                              "até a data de recolhimento e acrescido dos depósitos + JAM da KDVL"),
                               pagina);
    lblObservacao->setWordWrap(true);
    layoutPagina->addWidget(lblObservacao);
    principal->addWidget(pgcComplemento, 1);

    // The content goes at the top of the base layout only when that layout is a box layout.
    if (auto* caixa = qobject_cast<QBoxLayout*>(layout())) caixa->insertWidget(0, conteudo, 1);
    // The base's data area is hidden because this frame has no editing mode.
    AreaDados()->hide();

    // The frame has no editing mode: its buttons are these three.
    btnSimulacao = new QPushButton(QStringLiteral("&Simulação"), this);
    btnNovoComplemento = new QPushButton(QStringLiteral("&Novo Complemento"), this);
    PainelBotoes()->insertWidget(2, btnSimulacao);
    PainelBotoes()->insertWidget(3, btnNovoComplemento);
    // The base's delete button is reused and its clicks reach the btnExcluirClick override.
    btnExcluir->setText(QStringLiteral("Excluir"));
    btnAlterar->hide();
    connect(btnSimulacao, &QPushButton::clicked, this, &TfrmDadosComplementares::simulacaoSolicitada);
    connect(btnNovoComplemento, &QPushButton::clicked, this, &TfrmDadosComplementares::btnNovoComplementoClick);
    // With nothing loaded yet, this shows an empty summary with zero totals and disabled buttons.
    ExibirDados();
}

int TfrmDadosComplementares::GrupoAtivo() const { return pgcGrupos->currentIndex() + 1; }

// Tab index 0..2 becomes group 1..3, so group 1 gives "43" and group 3 gives "45".
QString TfrmDadosComplementares::PrefixoTela() const { return QString::number(42 + GrupoAtivo()); }

int TfrmDadosComplementares::Mostrar(const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores,
                                     int padrao) {
    // The code is appended to the tab prefix: "0062" shown on the second tab becomes "440062".
    return Exibir(PrefixoTela() + codigo, tipo, botoes, valores, padrao);
}

void TfrmDadosComplementares::Carregar(const TChaveVinculo& chave) {
    chave_ = chave;
    complemento_.Chave = chave;
    // carregado_ follows the result of the summary load, and every button handler stops early
    // while it is false.
    carregado_ = complemento_.CarregarResumo(chave, &resumo_);
    try {
        // The link may have been edited on the worker screen meanwhile.
        if (carregado_) complemento_.RecarregarVinculo();
    } catch (const std::exception& e) {
        // A failed link reload is only logged; the summary already loaded is still shown.
        RegistrarErroTecnico(e);
    }
    ExibirDados();
}

void TfrmDadosComplementares::PreencherGrades() {
    for (int g = 0; g < 3; ++g) {
        TSortStringGrid* grade = grades_[g];
        // Two passes per group: the first counts that group's lines to size the grid, the second
        // fills them in; with two group-1 lines, grid 1 gets three rows.
        int n = 0;
        for (const TLinhaComplemento& l : resumo_.Linhas)
            if (l.Grupo == g + 1) ++n;
        grade->DefinirLinhas(n + 1);
        // Called with 1 so that the head row 0 is kept.
        grade->LimparLinhas(1);
        int linha = 1;
        for (const TLinhaComplemento& l : resumo_.Linhas) {
            if (l.Grupo != g + 1) continue;
            // Month zero-padded, so Mes 3 and Ano 2020 give "03/2020"; the new and delete handlers
            // rely on this shape when they cut it with left(2) and mid(3).
            grade->DefinirCelula(0, linha, QStringLiteral("%1/%2").arg(l.Mes, 2, 10, QLatin1Char('0')).arg(l.Ano));
            grade->DefinirCelula(1, linha, Valor(l.Remuneracao));
            grade->DefinirCelula(2, linha, Valor(l.Deposito));
            ++linha;
        }
        // Starts the selection on the first data row.
        grade->SelecionarProxima(1);
        AjustarColunasMinimo(grade, {LarguraMinima(grade, 0), LarguraMinima(grade, 1), LarguraMinima(grade, 2)});
    }
}

void TfrmDadosComplementares::ExibirDados() {
    // A failed load resets the summary, so the previous link's data is not shown.
    if (!carregado_) resumo_ = TResumoComplemento{};
    lblEmpresa->setText(resumo_.Empresa);
    lblTrabalhador->setText(resumo_.Trabalhador);
    PreencherGrades();
    // The totals are already integer cents and are formatted directly, unlike the line values that
    // Valor rounds.
    edtSaldoBase->setText(FormatarCentesimos(resumo_.SaldoBaseJam));
    for (int g = 0; g < 3; ++g) edtTotalGrupo[g]->setText(FormatarCentesimos(resumo_.TotalGrupo[g]));
    edtTotalKdvl->setText(FormatarCentesimos(resumo_.TotalKdvl));
    edtTotalSaldoBase->setText(FormatarCentesimos(resumo_.TotalSaldoBase));
    // A KDVL total replaces the closing note; only one of the two is visible.
    lblTotalKdvl->setVisible(resumo_.TemTotalKdvl);
    edtTotalKdvl->setVisible(resumo_.TemTotalKdvl);
    lblObservacao->setVisible(!resumo_.TemTotalKdvl);

    // A closed or collected link keeps the complements it was closed with.
    const bool editavel = carregado_ && !resumo_.TemTotalKdvl;
    // Simulation is offered only when the movement state is 1, whether or not the complements can
    // be edited.
    btnSimulacao->setEnabled(carregado_ && resumo_.EstadoMovimento == 1);
    btnNovoComplemento->setEnabled(editavel);
    btnExcluir->setEnabled(editavel);
    btnAlterar->hide();
}

void TfrmDadosComplementares::btnNovoComplementoClick() {
    if (!carregado_) return;
    const int grupo = GrupoAtivo();
    double pagamento = DataNula;
    try {
        // A failed read of the payment date shows the code derived from the exception as an error.
        pagamento = LerDataPagamento();
    } catch (const std::exception& e) {
        Mostrar(CodigoDaFalha(e), tmErro);
        return;
    }
    // Written as a negated comparison so that zero, negative values and NaN all stop with warning
    // 0062.
    if (!(pagamento > 0)) {
        Mostrar(QStringLiteral("0062"), tmAviso);
        return;
    }
    // The key is set again before every call because complemento_ is shared by loading, inclusion
    // and deletion.
    complemento_.Chave = chave_;
    if (!complemento_.PodeIncluirComplemento()) {
        Mostrar(complemento_.CodigoMensagem, tmAviso);
        return;
    }

    TfrmAdicionarCompetencia dialogo(complemento_, grupo, this);
    // The dialog shows its messages through this frame's displayer, so a test that answers Exibir
    // also answers the dialog.
    dialogo.Exibir = Exibir;
    if (dialogo.exec() != QDialog::Accepted) return;
    const QString competencia = dialogo.Competencia();  // MM/YYYY

    complemento_.Chave = chave_;
    complemento_.NumeroComplemento = QString::number(grupo);
    // "07/2021" splits into month "07" and year "2021".
    complemento_.MesCompetencia = competencia.left(2);
    complemento_.AnoCompetencia = competencia.mid(3);
    complemento_.Remuneracao = dialogo.Remuneracao();
    if (!complemento_.IncluirComplemento()) {
        if (complemento_.CodigoMensagem == QStringLiteral("0372"))
            Mostrar(QStringLiteral("0372"), tmErro, kBotoesOK,
                    {complemento_.MesCompetencia + complemento_.AnoCompetencia, DataParaTexto(DataEdital)});
        else
            Mostrar(kCodigoErroBanco, tmErro);
        return;
    }
    // After reloading, the group's tab is brought back and the new month is found in column 0 so
    // that it ends up selected.
    Carregar(chave_);
    pgcGrupos->setCurrentIndex(grupo - 1);
    Grade(grupo)->LocalizarTexto(0, competencia, false);
    Mostrar(QStringLiteral("0078"), tmInformacao);
}

void TfrmDadosComplementares::btnExcluirClick() {
    if (!carregado_) return;
    const int grupo = GrupoAtivo();
    TSortStringGrid* grade = Grade(grupo);
    // The selected row is used first, then the current row.
    int linha = grade->LinhaSelecionada(1);
    if (linha < 1) linha = grade->LinhaAtual();
    // An empty grid, the head row, or a row past the end gives warning 0290.
    if (grade->GradeVazia() || linha < 1 || linha >= grade->Linhas()) {
        Mostrar(QStringLiteral("0290"), tmAviso);
        return;
    }
    // The confirmation defaults to No; anything other than the Yes answer cancels.
    if (Mostrar(QStringLiteral("0036"), tmConfirmacao, kBotoesSimNao, {}, bmNao) != BotoesInfo()[bmSim].resposta) return;

    const QString competencia = grade->Celula(0, linha);  // MM/YYYY
    complemento_.Chave = chave_;
    complemento_.NumeroComplemento = QString::number(grupo);
    complemento_.MesCompetencia = competencia.left(2);
    complemento_.AnoCompetencia = competencia.mid(3);
    if (!complemento_.ExcluirComplemento()) {
        Mostrar(kCodigoErroBanco, tmErro);
        return;
    }
    Carregar(chave_);
    pgcGrupos->setCurrentIndex(grupo - 1);
    // After the reload, the selection goes back near the deleted row's position.
    Grade(grupo)->SelecionarProxima(linha);
    Mostrar(QStringLiteral("0068"), tmInformacao);
}

}  // namespace kdvl
