// The establishment selection before the worker listing, the listing's order
// dialog, and the report commands of the main window.
#include "BancoTeste.h"
#include "DialogosTeste.h"
#include "register/Empresa.h"
#include "ui/Principal.h"
#include "ui/ProgImporta.h"
#include "ui/SortStringGrid.h"
#include "core/Sistema.h"
#include "TelaTeste.h"
#include "ui/TelaRelatorios.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kdvl;

namespace {

// Establishments: n CNPJ named EMPRESA 01.., and CEIs with small numbers.
void CriarEmpresas(int cnpjs, int ceis) {
    // All inserts run in one transaction. CNPJ keys are 90000000000000 + i and CEI keys are 100 +
    // i, so for i = 1 the CNPJ appears as 90.000.000/0000-01 and the CEI key is 101. Names are
    // zero-padded to two digits, so name order matches number order.
    BancoDados->IniciarTransacao();
    for (int i = 1; i <= cnpjs; ++i)
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, %1, 'EMPRESA %2', 'E')")
                                 .arg(90000000000000LL + i)
                                 .arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 1; i <= ceis; ++i)
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (2, %1, 'OBRA %2', 'E')")
                                 .arg(100 + i)
                                 .arg(i, 2, 10, QLatin1Char('0')));
    BancoDados->Confirmar();
}

// Collects one column from grid row 1 on; row 0 is the heading row, since data starts at row 1.
QStringList Coluna(const TSortStringGrid& g, int coluna) {
    QStringList c;
    for (int l = 1; l < g.Linhas(); ++l) c << g.Celula(coluna, l);
    return c;
}

// Clicks the centre of column 0 of a grid row numbered from 1. The table item lies one row above,
// at linha - 1.
void ClicarLinha(TSortStringGrid& g, int linha) {
    const QRect r = g.visualItemRect(g.item(linha - 1, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class SelecaoEmpresaTest : public QObject {
    Q_OBJECT

private slots:
    // Replaces the no-data and report viewers with recorders. A no-data notice is logged by its
    // code, or by its text when the code is empty. A report is logged as its trimmed title, a
    // colon, then column 0 of each line joined by commas.
    void init() {
        banco_ = std::make_unique<teste::TBancoAberto>();
        semDados_.clear();
        relatorios_.clear();
        ExibirSemDados = [this](const TSemDados& s, QWidget*) { semDados_ << (s.codigo.isEmpty() ? s.texto : s.codigo); };
        ExibirRelatorio = [this](TRelListagem& r, QWidget*) {
            QStringList nomes;
            for (int i = 0; i < r.QuantidadeLinhas(); ++i) nomes << r.Linha(i).value(0);
            relatorios_ << r.Titulo.trimmed() + u':' + nomes.join(u',');
        };
    }
    void cleanup() { banco_.reset(); }

    void nameColumnWidthFollowsTheCount_data() {
        QTest::addColumn<int>("empresas");
        QTest::addColumn<int>("largura");
        // Seventeen establishments give a name column 444 wide, and sixteen give 460.
        QTest::newRow("17") << 17 << 444;
        QTest::newRow("16") << 16 << 460;
    }
    void nameColumnWidthFollowsTheCount() {
        QFETCH(int, empresas);
        QFETCH(int, largura);
        CriarEmpresas(empresas, 0);
        TEmpresa e;
        QVERIFY(e.ListarTodas());
        TfrmSelecaoEmpresa d(e);
        QVERIFY(d.Preencher());
        QCOMPARE(d.grdEmpresa->columnWidth(1), largura);
        // Linhas counts the heading row, hence empresas + 1. Column 2 holds the registration type
        // and stays hidden.
        QCOMPARE(d.grdEmpresa->Linhas(), empresas + 1);
        QVERIFY(d.grdEmpresa->isColumnHidden(2));
        QCOMPARE(d.grdEmpresa->Celula(0, 1), QStringLiteral("90.000.000/0000-01"));
        d.show();
        QVERIFY(d.btnImprimir->isEnabled());
    }

    void anEmptyListIsNotShown() {
        TEmpresa e;
        QVERIFY(e.ListarTodas());
        TfrmSelecaoEmpresa d(e);
        // With no rows, Preencher returns false and the print button stays disabled.
        QVERIFY(!d.Preencher());
        d.show();
        QVERIFY(!d.btnImprimir->isEnabled());
    }

    void registrationSortPutsEveryCnpjBeforeEveryCei() {
        CriarEmpresas(2, 2);
        TEmpresa e;
        QVERIFY(e.ListarTodas());
        TfrmSelecaoEmpresa d(e);
        QVERIFY(d.Preencher());
        d.show();
        // Whatever came before, start from a descending sort so the click sorts ascending.
        UltimaOrdenacao().Direcao = sdDescending;
        // Sorting on column 0 orders by type, then by key, so both CNPJs (type 1) come before both
        // CEIs (type 2). Ordenacao records the SQL column list for that order.
        d.grdEmpresa->OnClickSort(0, UltimaOrdenacao(), 0);
        QCOMPARE(Coluna(*d.grdEmpresa, 2), (QStringList{"1", "1", "2", "2"}));
        QCOMPARE(Coluna(*d.grdEmpresa, 0).first(), QStringLiteral("90.000.000/0000-01"));
        QCOMPARE(d.Ordenacao, QStringLiteral("NU_TIPO_INSO_EMPRA,NU_INSCRICAO"));
        // Sorting does not check Selecionar Todas.
        QVERIFY(!d.chkSelecionarTodas->isChecked());
        // The next click on a head sorts descending: CEIs first.
        d.grdEmpresa->OnClickSort(0, UltimaOrdenacao(), 0);
        QCOMPARE(Coluna(*d.grdEmpresa, 2), (QStringList{"2", "2", "1", "1"}));
        // Column 1 sorts by name alone.
        d.grdEmpresa->OnClickSort(1, UltimaOrdenacao(), 0);
        QCOMPARE(d.Ordenacao, QStringLiteral("NO_RAZAO_SOCIAL"));
    }

    void checkBoxAndRowClicksKeepTheSelectionRules() {
        CriarEmpresas(3, 0);
        TEmpresa e;
        QVERIFY(e.ListarTodas());
        TfrmSelecaoEmpresa d(e);
        QVERIFY(d.Preencher());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.chkSelecionarTodas->setChecked(true);
        // Checking the box selects all three rows.
        QCOMPARE(d.grdEmpresa->QuantidadeSelecionadas(), 3);
        // Unchecked by hand: exactly the first row.
        d.chkSelecionarTodas->setChecked(false);
        QCOMPARE(d.grdEmpresa->LinhasSelecionadas(), (QList<int>{1}));
        // A row click selects that row and marks the click.
        ClicarLinha(*d.grdEmpresa, 2);
        QCOMPARE(d.grdEmpresa->LinhasSelecionadas(), (QList<int>{2}));
        // CliqueGrade records that the last selection came from a click on a grid row.
        QVERIFY(d.CliqueGrade);
        QVERIFY(!d.chkSelecionarTodas->isChecked());
        // Every row selected from the grid: the box is checked, and that change selects nothing more.
        d.grdEmpresa->SelecionarLinha(3, true);
        d.grdEmpresa->SelecionarLinha(1, true);
        QVERIFY(d.chkSelecionarTodas->isChecked());
        // Selection order is kept: 2 from the click, then 3 and 1.
        QCOMPARE(d.grdEmpresa->LinhasSelecionadas(), (QList<int>{2, 3, 1}));
        // A head click unchecks the box; the sort keeps the current row
        // selected, and unchecking the box does not reselect the first row.
        d.grdEmpresa->setCurrentCell(2, 0);
        d.grdEmpresa->OnClickSort(1, UltimaOrdenacao(), 0);
        QVERIFY(!d.chkSelecionarTodas->isChecked());
        QCOMPARE(d.grdEmpresa->QuantidadeSelecionadas(), 1);
        QCOMPARE(d.grdEmpresa->LinhasSelecionadas(), QList<int>{d.grdEmpresa->LinhaAtual()});
        // The heading click also clears CliqueGrade.
        QVERIFY(!d.CliqueGrade);
    }

    void printOpensTheListingWithTheChosenEstablishments() {
        CriarEmpresas(2, 1);
        TEmpresa e;
        QVERIFY(e.ListarTodas());
        TfrmSelecaoEmpresa d(e);
        QVERIFY(d.Preencher());
        std::vector<TEstabelecimentoSelecionado> selecao;
        QString ordenacao;
        bool todas = false;
        d.AbrirRelatorioTrabalhadores = [&](const std::vector<TEstabelecimentoSelecionado>& s, const QString& o, bool t) {
            selecao = s;
            ordenacao = o;
            todas = t;
        };
        d.chkSelecionarTodas->setChecked(true);
        // With the box checked, Imprimir passes todas = true and an empty list instead of every
        // row.
        d.Imprimir();
        QVERIFY(todas);
        QVERIFY(selecao.empty());
        // Rows chosen: in the order they were selected, with their type.
        d.chkSelecionarTodas->setChecked(false);
        d.grdEmpresa->LimparSelecao();
        d.grdEmpresa->SelecionarLinha(3, true);
        d.grdEmpresa->SelecionarLinha(1, true);
        d.Imprimir();
        QVERIFY(!todas);
        // The order handed to the listing is the grid's current one, by name.
        QCOMPARE(ordenacao, QStringLiteral("NO_RAZAO_SOCIAL"));
        QCOMPARE(int(selecao.size()), 2);
        QCOMPARE(selecao[0].tipo, 2);  // OBRA 01 sorts after the two EMPRESAs
        // Row 3 is OBRA 01 with CEI key 101; row 1 is EMPRESA 01.
        QCOMPARE(selecao[0].inscricao, 101LL);
        QCOMPARE(selecao[1].inscricao, 90000000000001LL);
    }

    void orderDialogBuildsTheOrderAndPrints() {
        CriarEmpresas(1, 1);
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12345678919, 'ANA')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                            "NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (2, 101, 12345678919, 1, '2020-01-01')"));
        // Order dialog for the one CEI that has a link, starting from an order by type and key.
        TfrmRelEmpregados d({{2, 101}}, QStringLiteral("NU_TIPO_INSO_EMPRA,NU_INSCRICAO"), false);
        QVERIFY(d.rbPis->isChecked());
        d.rbCategoria->setChecked(true);
        // Choosing Categoria appends CATEGORIA after the establishment keys, each prefixed with
        // EMP.
        QCOMPARE(d.Ordem(), QStringLiteral("EMP.NU_TIPO_INSO_EMPRA,EMP.NU_INSCRICAO,CATEGORIA"));
        d.Imprimir();
        // The listing holds the one worker, ANA, under its title, and the dialog is enabled again
        // after printing.
        QCOMPARE(relatorios_, (QStringList{QStringLiteral("RELATÓRIO PARA CONFERÊNCIA:ANA")}));
        QVERIFY(d.isEnabled());
        // The other establishment has no link: nothing to print.
        TfrmRelEmpregados vazio({{1, 90000000000001LL}}, QStringLiteral("NO_RAZAO_SOCIAL"), false);
        vazio.Imprimir();
        // An establishment with no link gives RE0086 and no report.
        QCOMPARE(semDados_, (QStringList{QStringLiteral("RE0086")}));
    }

    void mainWindowReportCommandsAndOffers() {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'ESCRITORIO', 'R')"));
        teste::TDialogosTeste* dialogos = nullptr;
        // JanelaTeste sets dialogos to the recorder that the window's dialogs go through.
        const std::unique_ptr<TfrmPrincipal> principal = teste::JanelaTeste(dialogos);
        TfrmPrincipal& janela = *principal;
        dialogos->RelatorioFechamentoReal = true;  // the listing itself answers
        // Every report action exists and is enabled, although the only row is a responsible party
        // in state R.
        for (const char* nome : {"actRelEmpresas", "actRelTrabalhadores", "actRelAlteracoes", "actRelIncFolha",
                                 "actRelIncFechamento", "actRelIncSaldo", "actRelIncRetorno", "actRelOcorrenciaSaldo"}) {
            QAction* a = janela.findChild<QAction*>(QString::fromLatin1(nome));
            QVERIFY2(a && a->isEnabled(), nome);
        }
        // The selection counts as opened once the recorder has counted a selection dialog.
        auto selecaoAberta = [dialogos] { return dialogos->SelecoesEmpresa > 0; };
        // No establishment: the selection is not shown.
        janela.findChild<QAction*>(QStringLiteral("actRelTrabalhadores"))->trigger();
        QVERIFY(!selecaoAberta());
        janela.findChild<QAction*>(QStringLiteral("actRelAlteracoes"))->trigger();
        janela.findChild<QAction*>(QStringLiteral("actRelEmpresas"))->trigger();
        // After the three triggers, exactly two RE0086 no-data notices were recorded.
        QCOMPARE(semDados_, (QStringList{QStringLiteral("RE0086"), QStringLiteral("RE0086")}));
        // The progress window and the closing now open the listings.
        QVERIFY(bool(TfrmProgImporta::Ofertas.RelatorioInconsistencias));
        QVERIFY(janela.Dialogos().OfereceRelatorioFechamento());
        // One inconsistency row, so the report has a line to show.
        BancoDados->Executar(QStringLiteral(
            "INSERT INTO SFGTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO, NO_EMPREGADO) "
            "VALUES (1, 86, 1, 'ANA')"));
        TfrmProgImporta::Ofertas.RelatorioInconsistencias(iaFolha);
        QCOMPARE(relatorios_.size(), 1);
        QVERIFY(relatorios_[0].startsWith(QStringLiteral("RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE CARGA:")));
        janela.Dialogos().AbrirRelatorioFechamento();
        // With no closing data, the real closing listing adds a third no-data notice.
        QCOMPARE(semDados_.size(), 3);
        // Ofertas is static and outlives the window, so the offer is cleared before the window
        // goes away.
        TfrmProgImporta::Ofertas.RelatorioInconsistencias = nullptr;
    }

private:
    std::unique_ptr<teste::TBancoAberto> banco_;
    QStringList semDados_;
    QStringList relatorios_;
};

QTEST_MAIN(SelecaoEmpresaTest)
#include "SelecaoEmpresaTest.moc"
