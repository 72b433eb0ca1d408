// Worker balance accounts: listings without situation 3, sums, insert with the
// link's base balance, deletion, and the rules of the balance load.
#include "CadastroTeste.h"
#include "register/ContaSaldoTrabalhador.h"

#include <functional>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

class Contas_ : public TCadastroTeste {
protected:
    // Saves an account under link k with a fixed month of 5/2023, fixed dates and a fixed employer
    // account. The defaults are account situation 0 and PIS situation 1. recalcular is passed
    // through to Incluir, which with true recomputes the link's rescission balance.
    bool Inserir(const TChaveVinculo& k, qint64 conta, double saldo, int situacaoConta = 0, int situacaoPis = 1, bool recalcular = false) {
        TContaSaldoTrabalhador c;
        // DefinirChave copies the link key, so the account row hangs under that link.
        c.DefinirChave(k);
        c.ContaEmpregado = conta;
        c.Saldo = saldo;
        c.SituacaoConta = situacaoConta;
        c.SituacaoPis = situacaoPis;
        c.AnoMaiorCompetencia = 2023;
        c.MesMaiorCompetencia = 5;
        c.DataGravacao = Dia(2023, 6, 20);
        c.ContaEmpresa = 123456789;
        c.DataCreditoJuros = Dia(2023, 6, 10);
        c.Trabalhador().Nome = QStringLiteral("JOSE DA SILVA");
        const bool ok = c.Incluir(recalcular);
        EXPECT_TRUE(ok) << c.CodigoMensagem.toStdString();
        return ok;
    }
    QList<qint64> Contas(TContaSaldoTrabalhador& c) {
        QList<qint64> r;
        // Primeiro is called only when rows exist, so an empty listing gives an empty list.
        if (c.Quantidade() == 0) return r;
        // Collects ContaEmpregado of each row in the order the listing loaded them.
        for (c.Primeiro(); !c.Fim(); c.Proximo()) r << c.ContaEmpregado;
        return r;
    }
};

}  // namespace

TEST_F(Contas_, SituationThreeIsNeverListedForAnEmployerOrAWorker) {
    const TChaveVinculo a = Incluir();
    const TChaveVinculo b = Incluir(kPisB);
    // a gets account 11 in situation 0 and account 12 in situation 3. b gets 21 in situation 1 and
    // 22 in situation 3. Both situation 3 accounts take PIS situation 0, the only PIS situation
    // the rules allow with it.
    Inserir(a, 11, 100.5);
    Inserir(a, 12, 0, 3, 0);
    Inserir(b, 21, 40, 1);
    Inserir(b, 22, 0, 3, 0);

    TContaSaldoTrabalhador c;
    // Both links belong to kCnpj, so the employer listing, ordered by the NU_EMPREGADO_NORVA
    // column given, holds 11 and 21. Accounts 12 and 22 stay out because they are in situation 3.
    ASSERT_TRUE(c.ListarEmpresa(1, kCnpj, QStringLiteral("NU_EMPREGADO_NORVA")));
    EXPECT_EQ(Contas(c), QList<qint64>({11, 21}));
    // Only a carries kPisA here, so listing by PIS leaves b's account out.
    ASSERT_TRUE(c.ListarPis(a.Pis));
    EXPECT_EQ(Contas(c), QList<qint64>({11}));
    ASSERT_TRUE(c.ListarVinculo(b));
    EXPECT_EQ(Contas(c), QList<qint64>({21}));
    // Passing {3} as the situations returns exactly the situation 3 account that the default
    // listing hides.
    ASSERT_TRUE(c.ListarVinculo(b, {3}));
    EXPECT_EQ(Contas(c), QList<qint64>({22}));

    // By the state of their links, optionally of some worker accounts.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE ") + b.Condicao());
    // Only b's link is now in state 2, and a's link is in neither 2 nor 3, so 21 alone comes back.
    // Account 22 is still dropped for situation 3.
    ASSERT_TRUE(c.ListarPorEstados({2, 3}));
    EXPECT_EQ(Contas(c), QList<qint64>({21}));
    // The states take in both links, but the account filter keeps only 11 and 22, and 22 is in
    // situation 3, which leaves 11.
    ASSERT_TRUE(c.ListarPorEstados({0, 1, 2}, 1, kCnpj, {11, 22}));
    EXPECT_EQ(Contas(c), QList<qint64>({11}));

    // The loaded row of a key and account, with every column.
    ASSERT_TRUE(c.ListarEmpresa(1, kCnpj));
    // Localizar searches the rows ListarEmpresa just loaded. The worker, link and rescission
    // values checked below are those PreencherValido and Inserir saved.
    ASSERT_TRUE(c.Localizar(a, 11));
    EXPECT_EQ(c.Saldo, 100.5);
    EXPECT_EQ(c.Pis, a.Pis);
    EXPECT_EQ(c.DataAdmissao, a.Admissao);
    EXPECT_EQ(c.AnoMaiorCompetencia, 2023);
    EXPECT_EQ(c.MesMaiorCompetencia, 5);
    EXPECT_EQ(c.ContaEmpresa, 123456789);
    EXPECT_EQ(c.DataGravacao, Dia(2023, 6, 20));
    EXPECT_EQ(c.DataCreditoJuros, Dia(2023, 6, 10));
    EXPECT_EQ(c.NomeEmpregado, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(c.Trabalhador().Nome, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(c.Vinculo().CodigoMovimentacao, QStringLiteral("I1"));
    EXPECT_EQ(c.Rescisao().RemuneracaoAnterior, 3000);
    // An account missing from the loaded rows gives false.
    EXPECT_FALSE(c.Localizar(a, 99));
}

TEST_F(Contas_, SumsAndQuestionsOfALink) {
    const TChaveVinculo a = Incluir();
    TContaSaldoTrabalhador c;
    // With no accounts the sum is 0 and no balance is found.
    EXPECT_EQ(c.SomaSaldos(a), 0);
    EXPECT_FALSE(c.TemContaComSaldo(a));
    // A zero balance does not count as having a balance, even with PIS situation 2.
    Inserir(a, 1, 0, 0, 2);
    EXPECT_FALSE(c.TemContaComSaldo(a));
    EXPECT_FALSE(c.TemContaPisSituacao2ComSaldo(a));
    // Now a PIS situation 2 account holds 10.1, so both questions turn true.
    Inserir(a, 2, 10.1, 0, 2);
    Inserir(a, 3, 20.2, 0, 1);
    EXPECT_TRUE(c.TemContaComSaldo(a));
    EXPECT_TRUE(c.TemContaPisSituacao2ComSaldo(a));
    // 10.1 + 20.2 is not exact in binary, so the sum is compared with EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(c.SomaSaldos(a), 30.3);
}

TEST_F(Contas_, InsertRecomputesTheLinkBalanceWhenAsked) {
    const TChaveVinculo a = Incluir();
    // Without recalculation, the link's rescission balance stays at 0.00 with origin N.
    Inserir(a, 1, 250.75, 0, 1, false);
    // The two columns are joined with ||, so one text holds both the value and the origin.
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO || IC_ORIGEM_SALDO_RESCISORIO FROM SFGTBG06_INFORMACAO_RESCISAO")),
              QStringLiteral("0.00N"));
    // With recalcular, the balance becomes the sum of every account of the link, old and new:
    // 250.75 + 100 = 350.75, and the origin becomes C.
    Inserir(a, 2, 100, 0, 1, true);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO || IC_ORIGEM_SALDO_RESCISORIO FROM SFGTBG06_INFORMACAO_RESCISAO")),
              QStringLiteral("350.75C"));
    // An account already there is refused, and nothing else changes.
    TContaSaldoTrabalhador repetida;
    repetida.DefinirChave(a);
    repetida.ContaEmpregado = 2;
    // Account 2 of this link already exists, so Incluir returns false with 0144 even with
    // recalculation asked.
    EXPECT_FALSE(repetida.Incluir(true));
    EXPECT_EQ(repetida.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS")), 2);
}

// An employer with several links: every open link's accounts go; closed and
// collected links keep theirs.
TEST_F(Contas_, DeleteByEmployerLinkAndAccount) {
    const TChaveVinculo a = Incluir();
    const TChaveVinculo b = Incluir(kPisB);
    const TChaveVinculo c = Incluir(kPisC);
    // Same PIS as a but at kCnpj2, to show that the employer-wide deletions stay within one
    // employer.
    const TChaveVinculo outra = Incluir(kPisA, kCnpj2);
    // Eight rows in all: accounts 1 and 2 under each of the four links.
    for (const TChaveVinculo& k : {a, b, c, outra}) {
        Inserir(k, 1, 10);
        Inserir(k, 2, 20);
    }
    // Puts c's link in state 3, the case the open-links deletion must spare.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3 WHERE ") + c.Condicao());

    TContaSaldoTrabalhador conta;
    conta.DefinirChave(a);
    // The key is a's link. With the first flag true and the second false, the deletion stays
    // within that link, and the third argument narrows it to account 2.
    ASSERT_TRUE(conta.Excluir(true, false, 2));  // one account of one link
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), a.Condicao()), 1);
    ASSERT_TRUE(conta.Excluir(true, false));  // the link's accounts
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), a.Condicao()), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), b.Condicao()), 2);

    // The second flag true widens the deletion to every link of a's employer. c keeps its accounts
    // because its link is in state 3, and outra keeps its accounts because it belongs to kCnpj2.
    ASSERT_TRUE(conta.Excluir(true, true)) << conta.CodigoMensagem.toStdString();  // the employer's open links
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), b.Condicao()), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), c.Condicao()), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), outra.Condicao()), 2);

    // With the first flag false, state 3 no longer spares c. The scope stays with kCnpj, so only
    // outra's two rows remain.
    ASSERT_TRUE(conta.Excluir(false, true));  // all of them
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), c.Condicao()), 0);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS")), 2);
}

TEST_F(Contas_, BalanceLoadRules) {
    // Each case names the field change, the rule it is checked against and the expected message
    // code, which is empty for an accepted value.
    struct Caso {
        const char* nome;
        std::function<void(TContaSaldoTrabalhador&)> mudar;
        // Holds a pointer to a member function; std::function calls it with the account as the
        // object.
        std::function<bool(TContaSaldoTrabalhador&)> regra;
        const char* codigo;
    } casos[] = {
        {"situation 3", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; }, &TContaSaldoTrabalhador::ValidarSituacaoConta, ""},
        {"situation 4", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 4; }, &TContaSaldoTrabalhador::ValidarSituacaoConta, "0216"},
        {"situation 3 with an account", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; }, &TContaSaldoTrabalhador::ValidarContaEmpregado,
         "0282"},
        {"situation 3 without an account", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; c.ContaEmpregado = 0; },
         &TContaSaldoTrabalhador::ValidarContaEmpregado, ""},
        {"situation 1 with a balance", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 1; }, &TContaSaldoTrabalhador::ValidarSaldoSituacao,
         "0379"},
        {"situation 1 without a balance", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 1; c.Saldo = 0; },
         &TContaSaldoTrabalhador::ValidarSaldoSituacao, ""},
        {"situation 0 with a balance", [](TContaSaldoTrabalhador&) {}, &TContaSaldoTrabalhador::ValidarSaldoSituacao, ""},
        {"PIS situation 0", [](TContaSaldoTrabalhador& c) { c.SituacaoPis = 0; }, &TContaSaldoTrabalhador::ValidarSituacaoPis, "0285"},
        {"PIS situation 3", [](TContaSaldoTrabalhador& c) { c.SituacaoPis = 3; }, &TContaSaldoTrabalhador::ValidarSituacaoPis, "0285"},
        {"PIS situation 2", [](TContaSaldoTrabalhador& c) { c.SituacaoPis = 2; }, &TContaSaldoTrabalhador::ValidarSituacaoPis, ""},
        {"situation 3 with a PIS situation", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; },
         &TContaSaldoTrabalhador::ValidarSituacaoPis, "0345"},
        {"situation 3 with PIS situation 0", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; c.SituacaoPis = 0; },
         &TContaSaldoTrabalhador::ValidarSituacaoPis, ""},
        {"situation 3 with a month", [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; }, &TContaSaldoTrabalhador::ValidarMaiorCompetencia,
         "0286"},
        {"situation 3 without a month",
         [](TContaSaldoTrabalhador& c) { c.SituacaoConta = 3; c.MesMaiorCompetencia = c.AnoMaiorCompetencia = 0; },
         &TContaSaldoTrabalhador::ValidarMaiorCompetencia, ""},
        {"month 13", [](TContaSaldoTrabalhador& c) { c.MesMaiorCompetencia = 13; }, &TContaSaldoTrabalhador::ValidarMaiorCompetencia, "0034"},
        {"month 0", [](TContaSaldoTrabalhador& c) { c.MesMaiorCompetencia = 0; }, &TContaSaldoTrabalhador::ValidarMaiorCompetencia, "0034"},
        {"year 1966", [](TContaSaldoTrabalhador& c) { c.AnoMaiorCompetencia = 1966; }, &TContaSaldoTrabalhador::ValidarMaiorCompetencia, "0102"},
        {"year 1967", [](TContaSaldoTrabalhador& c) { c.AnoMaiorCompetencia = 1967; }, &TContaSaldoTrabalhador::ValidarMaiorCompetencia, ""},
        {"employer situation with an interest date", [](TContaSaldoTrabalhador& c) { c.SituacaoContaEmpresa = 1; },
         &TContaSaldoTrabalhador::ValidarCreditoJuros, "0346"},
        {"employer situation without an interest date", [](TContaSaldoTrabalhador& c) { c.SituacaoContaEmpresa = 1; c.DataCreditoJuros = DataNula; },
         &TContaSaldoTrabalhador::ValidarCreditoJuros, ""},
        {"interest date in 1966", [](TContaSaldoTrabalhador& c) { c.DataCreditoJuros = Dia(1966, 12, 31); },
         &TContaSaldoTrabalhador::ValidarCreditoJuros, "0369"},
        {"interest date on 1967-01-01", [](TContaSaldoTrabalhador& c) { c.DataCreditoJuros = Dia(1967, 1, 1); },
         &TContaSaldoTrabalhador::ValidarCreditoJuros, ""},
    };
    // The pairs 1966/1967 and 1966-12-31/1967-01-01 fix the lower bounds of the competence year
    // and of the interest date. Situation 3 requires no account, no PIS situation and no month.
    // Situation 1 requires a zero balance. A nonzero employer situation requires no interest date.
    for (const auto& c : casos) {
        // A new account per case starts from one fixed base. That way the case's change is the
        // only difference between cases, and no message code carries over from an earlier case.
        TContaSaldoTrabalhador conta;
        conta.SituacaoConta = 0;
        conta.SituacaoPis = 1;
        conta.ContaEmpregado = 12345678901;
        conta.Saldo = 10;
        conta.MesMaiorCompetencia = 5;
        conta.AnoMaiorCompetencia = 2023;
        conta.DataCreditoJuros = Dia(2023, 6, 10);
        c.mudar(conta);
        // The rule must return true exactly when the expected code is empty, and must leave that
        // code, or an empty one, in CodigoMensagem.
        EXPECT_EQ(c.regra(conta), QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
        EXPECT_EQ(conta.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
    }
}
