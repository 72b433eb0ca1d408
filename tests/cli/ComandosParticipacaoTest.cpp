// kdvl-cli participate / unparticipate: the tree's marking with its rules, one
// line per refused item.
#include "BancoTeste.h"

#include <QDate>

using namespace kdvl;
using kdvl::teste::TBancoTeste;
using kdvl::teste::TSaidaCli;

namespace {

// The responsible firm is stored with state "R" and gets the open collection; the other two are
// stored with state "E".
constexpr qint64 kResp = 11222333000181;
constexpr qint64 kAlfa = 44555666000181;
constexpr qint64 kBeta = 33222111000100;

class CliParticipacao_ : public TBancoTeste {
protected:
    // Estados() reads the links in PIS order, so its four digits follow the links 10000000001 to
    // 10000000004 set up here.
    void SetUp() override {
        TBancoTeste::SetUp();
        Empresa(kResp, QStringLiteral("ESCRITORIO CONTABIL"), QStringLiteral("R"));
        Empresa(kAlfa, QStringLiteral("ALFA COMERCIO"), QStringLiteral("E"));
        Empresa(kBeta, QStringLiteral("BETA INDUSTRIA"), QStringLiteral("E"));
        // This open collection row is what participate requires; removing it gives 0062 and marks
        // nothing.
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO VALUES (1, %1, '2024-05-10')").arg(kResp));
        // ALFA: one link that passes, one admitted after the payment date (0141),
        // one closed. BETA: one that passes.
        Vinculo(kAlfa, 10000000001, QStringLiteral("2010-03-01"), 0);
        Vinculo(kAlfa, 10000000002, QStringLiteral("2024-06-01"), 0);
        // A link stored in state 2 keeps that digit through every participate and unparticipate
        // below.
        Vinculo(kAlfa, 10000000003, QStringLiteral("2010-03-01"), 2);
        Vinculo(kBeta, 10000000004, QStringLiteral("2011-01-01"), 0);
    }
    // The name and state go into the SQL unescaped, so they must not contain a single quote.
    void Empresa(qint64 inscricao, const QString& nome, const QString& estado) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (1, %1, '%2', '%3')").arg(inscricao).arg(nome, estado));
    }
    // Each link gets its employee, link and termination rows under the same key (type 1, category
    // 1, the given admission); every link starts unvalidated ('N') with movement date 2024-04-30.
    void Vinculo(qint64 inscricao, qint64 pis, const QString& admissao, int estado) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'TRABALHADOR %1')").arg(pis));
        Db().Executar(QStringLiteral(
            "INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) "
            "VALUES (1, %1, %2, 1, '%3', 'I1', '2024-04-30', %4, 'N')").arg(inscricao).arg(pis).arg(admissao).arg(estado));
        Db().Executar(QStringLiteral(
            "INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO, VR_DISSIDIO, DT_DISSIDIO, IC_ORIGEM_SALDO_RESCISORIO, "
            "VR_SALDO_RESCISORIO, IC_TIPO_PNSO_ALMNA) VALUES (1, %1, %2, 1, '%3', 1500, 0, NULL, 'N', 0, 'N')")
                          .arg(inscricao).arg(pis).arg(admissao));
    }
    // Joins the movement state of every link ordered by PIS; "1021", for example, means links 1
    // and 4 are in state 1, link 2 in 0 and link 3 in 2.
    QString Estados() {
        auto ds = Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO ORDER BY NU_PIS"));
        QString r;
        for (int i = 0; i < ds->Quantidade(); ++i) r += QString::number(ds->Valor(i, 0).inteiro);
        return r;
    }
    TSaidaCli Cli(const QStringList& args) { return ExecutarCli(args); }
};

// Items are printed as type:registration:PIS:category:admission (dd/MM/yyyy), a tab, then the
// code; only the prefix is compared because message text follows the code.
const QString kRecusado = QStringLiteral("1:44555666000181:10000000002:1:01/06/2024\t0141 - ");
// Used both as a command argument and as the prefix of its refusal line, so it carries no tab.
const QString kFechado = QStringLiteral("1:44555666000181:10000000003:1:01/03/2010");

}  // namespace

// The closed link is skipped without a refusal line, so two lines come out: the one refusal and
// the summary. Exit code 1 still marks links 1 and 4, showing that one refusal does not stop the
// others.
TEST_F(CliParticipacao_, AllMarksWhatPassesAndListsEachRefusal) {
    const TSaidaCli s = Cli({QStringLiteral("participate"), QStringLiteral("--all")});
    EXPECT_EQ(s.codigo, 1) << s.erro.toStdString();
    ASSERT_EQ(s.linhas.size(), 2) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(s.linhas[0].startsWith(kRecusado)) << s.linhas[0].toStdString();
    EXPECT_EQ(s.linhas[1], QStringLiteral("Vínculos participantes: 2; recusados: 1."));
    EXPECT_EQ(Estados(), QStringLiteral("1021"));

    const TSaidaCli d = Cli({QStringLiteral("unparticipate"), QStringLiteral("--all")});
    EXPECT_EQ(d.codigo, 0) << d.erro.toStdString();
    // Unparticipate puts every marked link back to 0 and leaves the closed one at 2.
    EXPECT_EQ(Estados(), QStringLiteral("0020"));
}

TEST_F(CliParticipacao_, EstablishmentAndKeys) {
    // Only BETA's link is marked, giving "0021".
    const TSaidaCli e = Cli({QStringLiteral("participate"), QStringLiteral("--establishment"), QStringLiteral("1:33222111000100")});
    EXPECT_EQ(e.codigo, 0) << e.linhas.join(u'\n').toStdString() << e.erro.toStdString();
    EXPECT_EQ(Estados(), QStringLiteral("0021"));

    // A link that passes, one refused by a rule, a closed one and an unknown one.
    const TSaidaCli k = Cli({QStringLiteral("participate"), QStringLiteral("1:44555666000181:10000000001:1:01/03/2010"),
                             QStringLiteral("1:44555666000181:10000000002:1:01/06/2024"), kFechado,
                             QStringLiteral("1:44555666000181:10000000009:1:01/03/2010")});
    // Three items fail (rule, closed, unknown), each on its own line; the fourth line is not
    // checked here. BETA stays marked from the previous step, so the result is "1021".
    EXPECT_EQ(k.codigo, 1);
    ASSERT_EQ(k.linhas.size(), 4) << k.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(k.linhas[0].startsWith(kRecusado)) << k.linhas[0].toStdString();
    EXPECT_EQ(k.linhas[1], kFechado + QStringLiteral("\tO item selecionado não pode ser modificado."));
    EXPECT_TRUE(k.linhas[2].startsWith(QStringLiteral("1:44555666000181:10000000009:1:01/03/2010\t")));
    EXPECT_EQ(Estados(), QStringLiteral("1021"));

    // The closed item is refused but link 1 is still unmarked: the items that pass are applied
    // even when the exit code is 1.
    const TSaidaCli u = Cli({QStringLiteral("unparticipate"), QStringLiteral("1:44555666000181:10000000001:1:01/03/2010"), kFechado});
    EXPECT_EQ(u.codigo, 1);
    EXPECT_EQ(u.linhas.first(), kFechado + QStringLiteral("\tO item selecionado não pode ser modificado."));
    EXPECT_EQ(Estados(), QStringLiteral("0021"));

    const TSaidaCli ue = Cli({QStringLiteral("unparticipate"), QStringLiteral("--establishment"), QStringLiteral("1:33222111000100")});
    EXPECT_EQ(ue.codigo, 0);
    EXPECT_EQ(Estados(), QStringLiteral("0020"));
}

TEST_F(CliParticipacao_, WithoutAnOpenCollectionNothingIsMarked) {
    // Without the open collection the whole command is refused with 0062 before any link changes.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    const TSaidaCli s = Cli({QStringLiteral("participate"), QStringLiteral("--all")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0062 - "))) << s.erro.toStdString();
    EXPECT_EQ(Estados(), QStringLiteral("0020"));
}

// With no one to answer the account-occurrence question, the links with an
// occurrence are left out and refused with the question's code; --force marks them.
TEST_F(CliParticipacao_, AccountOccurrenceNeedsForce) {
    // An account row for BETA's link gives it an occurrence; with no one to answer, that link is
    // refused with 0416 and stays at 0, giving "1020".
    Db().Executar(QStringLiteral(
        "INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NO_EMPREGADO, NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_PIS, "
        "VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO, NU_SITUACAO_CONTA_EMPRESA) "
        "VALUES (1, %1, 10000000004, 1, '2011-01-01', 77, 'TRABALHADOR', 3, 1, 0, '2024-05-05', 0)").arg(kBeta));
    const QString beta = QStringLiteral("1:33222111000100:10000000004:1:01/01/2011\t0416 - ");
    const TSaidaCli s = Cli({QStringLiteral("participate"), QStringLiteral("--all")});
    EXPECT_EQ(s.codigo, 1);
    ASSERT_EQ(s.linhas.size(), 3) << s.linhas.join(u'\n').toStdString();
    EXPECT_TRUE(s.linhas[0].startsWith(kRecusado)) << s.linhas[0].toStdString();
    EXPECT_TRUE(s.linhas[1].startsWith(beta)) << s.linhas[1].toStdString();
    EXPECT_EQ(Estados(), QStringLiteral("1020"));

    // With --force, BETA's link is marked ("1021") and its refusal line is gone; ALFA's second
    // link is still refused, so the exit code stays 1.
    const TSaidaCli f = Cli({QStringLiteral("participate"), QStringLiteral("--all"), QStringLiteral("--force")});
    EXPECT_EQ(f.codigo, 1);
    ASSERT_EQ(f.linhas.size(), 2) << f.linhas.join(u'\n').toStdString();
    EXPECT_EQ(Estados(), QStringLiteral("1021"));
}
