// The balance screens: the choice of a link's accounts, the confirmation of the
// held accounts (marks, "Selecionar Todas", saving writes them), and the
// consultation per establishment. KDVL_CAPTURAS=PASTA saves a picture of each.
#include "ui/SaldoRescisorioTelas.h"
#include "TelaTeste.h"

#include "register/ContaSaldoTrabalhador.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Saves a PNG of the widget only when KDVL_CAPTURAS names a folder. The widget is first shown and
// the event loop is run for 50 ms, so grab captures a painted window.
void Capturar(QWidget& w, const char* nome) {
    const QString pasta = qEnvironmentVariable("KDVL_CAPTURAS");
    if (pasta.isEmpty()) return;
    w.show();
    QTest::qWait(50);
    w.grab().save(QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")));
}

// Builds one loaded account for the single link that Cadastro inserts: type 1, the same CNPJ and
// PIS, category 1 and admission date 2015-02-02. Only the account number, the balance in cents and
// the state vary.
TContaCarregada Conta(qint64 conta, qint64 centavos, int estado) {
    TContaCarregada a;
    a.Chave = {1, 11222333000181LL, 12345678919LL, 1, DataDeQDate(QDate(2015, 2, 2))};
    a.ContaEmpregado = conta;
    a.Nome = QStringLiteral("MARIA DA SILVA");
    a.SaldoCentavos = centavos;
    a.SituacaoPis = 1;
    a.Estado = estado;
    return a;
}

}  // namespace

class SaldoRescisorioTelasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TBancoAberto> banco_;
    QStringList vistas_;

    // Inserts one establishment, one worker and one link between them, with IC_ESTADO_MOVIMENTO 2;
    // the confirmation test expects that state to become 0.
    void Cadastro() {
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, SG_UF, NO_RAZAO_SOCIAL, "
                                            "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 'SP', 'ALFA COMERCIO LTDA', 'A')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (12345678919, 'Maria da Silva')"));
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                            "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, IC_ESTADO_MOVIMENTO) VALUES "
                                            "(1, 11222333000181, 12345678919, 1, '2015-02-02', 'I1', 2)"));
    }

private slots:
    // Each test gets a fresh database, so inserted rows do not leak between tests.
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        vistas_.clear();
    }
    void cleanup() { banco_.reset(); }

    void ChoiceOfAccountsAddsTheHighlightedUnmatchedOnes() {
        // Each line is {flag, account, cents}. Rows flagged true are always counted, and choosing
        // row 2 adds its 2500: 10000 + 5000 + 2500 = 17500. A choice that includes flagged row 0
        // gives code 0287 and a zero balance. An empty choice gives 0290.
        const std::vector<TLinhaSaldo> linhas{{true, 1, 10000}, {true, 2, 5000}, {false, 3, 2500}, {false, 4, 700}};
        QCOMPARE(EscolherSaldo(linhas, {2}).SaldoCentavos, 17500);
        QCOMPARE(EscolherSaldo(linhas, {0, 2}).CodigoMensagem, QStringLiteral("0287"));
        QCOMPARE(EscolherSaldo(linhas, {0, 2}).SaldoCentavos, 0);
        QCOMPARE(EscolherSaldo(linhas, {}).CodigoMensagem, QStringLiteral("0290"));
    }

    void ConfirmationWritesEveryAccountOfTheMarkedLink() {
        Cadastro();
        TfrmConfAtualSaldoRescisorio tela;
        // Messages go into vistas_ instead of a dialog, so the test can compare codes.
        tela.Exibir = AnotarMensagens(vistas_);
        // Two accounts of one link: one row.
        QVERIFY(tela.CarregarPendentes({Conta(70000000001LL, 10000, 2), Conta(70000000002LL, 2500, 2)}));
        QCOMPARE(tela.sgTrabalhador->rowCount(), 1);
        QCOMPARE(tela.sgTrabalhador->item(0, 5)->text(), QStringLiteral("MARIA DA SILVA"));
        QCOMPARE(tela.sgTrabalhador->item(0, 1)->text(), QStringLiteral("Fechado"));
        Capturar(tela, "confirmacao");
        // Saving before any row is marked shows CT0230.
        tela.btnSalvarClick();
        QCOMPARE(vistas_, QStringList{QStringLiteral("CT0230")});
        // Selecionar Todas checks the box of the only row.
        tela.chkSelect->click();
        QCOMPARE(tela.sgTrabalhador->item(0, 0)->checkState(), Qt::Checked);
        // The pending accounts are written, then confirmed for the link's key. The confirmation
        // counts both accounts, empties the vector it was given, stores two account rows and sets
        // the link's state to 0.
        GravarSaldosPendentes(tela.Pendentes());
        TResultadoConfirmacao r;
        std::vector<TContaCarregada> pendentes = tela.Pendentes();
        QVERIFY(ConfirmarSaldosPendentes(pendentes, {Conta(0, 0, 0).Chave}, r));
        QCOMPARE(r.Contas, 2);
        QVERIFY(pendentes.empty());
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG10_CONTA_EMPREGADO_FGTS"))->Campo(0).Inteiro(), 2);
        QCOMPARE(BancoDados->Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO"))->Campo(0).Inteiro(), 0);
    }

    // Confirms one account of 123456 cents, which both the establishment and the worker tabs show
    // as 1.234,56.
    void ConsultationListsEstablishmentsAndTheirAccounts() {
        Cadastro();
        std::vector<TContaCarregada> pendentes{Conta(70000000001LL, 123456, 2)};
        TResultadoConfirmacao r;
        QVERIFY(ConfirmarSaldosPendentes(pendentes, {Conta(0, 0, 0).Chave}, r));
        TfrmConsultaSaldoCarregadoIS tela;
        tela.Exibir = AnotarMensagens(vistas_);
        QVERIFY(tela.CarregarEmpresas());
        QCOMPARE(tela.dbgEmpresa->item(0, 0)->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(tela.dbgEmpresa->item(0, 2)->text(), QStringLiteral("1.234,56"));
        Capturar(tela, "consulta-empresa");
        tela.PageControlEmpTrab->setCurrentIndex(1);
        QCOMPARE(tela.dbgTrabalhador->rowCount(), 1);
        QCOMPARE(tela.dbgTrabalhador->item(0, 5)->text(), QStringLiteral("1.234,56"));
        Capturar(tela, "consulta-trabalhador");

        TContaSaldoTrabalhador contas;
        QVERIFY(contas.ListarVinculo(Conta(0, 0, 0).Chave));
        // The choice screen over the link's accounts. Pressing Selecionar with nothing chosen
        // shows 400290.
        TfrmSaldoRecisorio escolha(contas, nullptr);
        escolha.Exibir = AnotarMensagens(vistas_);
        QVERIFY(escolha.Carregar());
        QCOMPARE(escolha.sgSaldo->item(0, 0)->text(), QStringLiteral("SIM"));
        Capturar(escolha, "escolha-saldo");
        escolha.btnSelecionarClick();
        QCOMPARE(vistas_, QStringList{QStringLiteral("400290")});
    }
};

QTEST_MAIN(SaldoRescisorioTelasTest)
#include "SaldoRescisorioTelasTest.moc"
