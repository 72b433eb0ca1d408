// Participation of links in the open collection: the questions, the rules with
// their codes, marking and unmarking with their state writes.
#include "register/Arvore.h"
#include "BancoTeste.h"
#include "register/Responsavel.h"
#include "core/Sistema.h"
#include "register/Vinculo.h"

#include <functional>
#include <optional>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// kResp is inserted with IC_ESTADO_EMPRESA R and the other two with E. Recorded inconsistencies
// show kResp in their responsible column.
constexpr qint64 kResp = 11222333000181;
constexpr qint64 kAlfa = 44555666000181;
constexpr qint64 kBeta = 33222111000100;

// Turns a calendar date into the day count the program stores.
double Data(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
// In a QDate format, '' yields one literal quote, so 10 May 2024 becomes '2024-05-10' with its
// quotes, ready for SQL.
QString Sql(double data) { return QDate(QDateDeData(data)).toString(QStringLiteral("''yyyy-MM-dd''")); }

// One link of the test register and its termination data; accounts are optional.
struct TDadosVinculo {
    qint64 inscricao = kAlfa;
    qint64 pis = 10000000001;
    // Written to IC_ESTADO_MOVIMENTO. These tests treat 1 as participating, 2 as closed and 3 as
    // collected.
    int estado = 0;
    QString movimento = QStringLiteral("I1");
    double admissao = Data(2010, 3, 1);
    double movimentacao = Data(2024, 4, 30);
    QString validacaoPendente = QStringLiteral("N");
    double remuneracao = 1500;
    double dissidio = 0;
    // DataNula is written as SQL NULL.
    double dataDissidio = DataNula;
    QString origem = QStringLiteral("N");
    // Written to VR_SALDO_RESCISORIO; some cases make it differ from the accounts' balance.
    double saldo = 0;
};

// One account row of the link. numero is the NU_EMPREGADO_NORVA a pending change points at, and
// gravacao is the file date the age rule measures.
struct TConta {
    qint64 numero;
    double saldo;
    double gravacao;
    // The employee and employer account situations; 3 in either is used below for an account with
    // an occurrence.
    int situacao = 0;
    int situacaoEmpresa = 0;
};

class Participacao_ : public TBancoTeste {
protected:
    // The three establishments exist in every test. A collection is open at 10 May 2024 through
    // the process-wide payment date only.
    void SetUp() override {
        TBancoTeste::SetUp();
        Empresa(kResp, QStringLiteral("ESCRITORIO CONTABIL"), QStringLiteral("R"));
        Empresa(kAlfa, QStringLiteral("ALFA COMERCIO"), QStringLiteral("E"));
        Empresa(kBeta, QStringLiteral("BETA INDUSTRIA"), QStringLiteral("E"));
        DataPagamentoSistema = Data(2024, 5, 10);
    }
    void Empresa(qint64 inscricao, const QString& nome, const QString& estado) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (1, %1, '%2', '%3')").arg(inscricao).arg(nome, estado));
    }
    // UPDATE OR INSERT ... MATCHING keeps one employee row per PIS. Then the link, its termination
    // row and each account are inserted under the same key.
    void Vinculo(const TDadosVinculo& v, const QList<TConta>& contas = {}) {
        Db().Executar(QStringLiteral("UPDATE OR INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'TRABALHADOR %1') "
                                     "MATCHING (NU_PIS)").arg(v.pis));
        Db().Executar(QStringLiteral(
            "INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_MOVIMENTACAO_VINCULO, IC_ESTADO_MOVIMENTO, IC_VALIDACAO_VINCULO) "
            "VALUES (1, %1, %2, 1, %3, '%4', %5, %6, '%7')")
                          .arg(v.inscricao).arg(v.pis).arg(Sql(v.admissao), v.movimento, Sql(v.movimentacao))
                          .arg(v.estado).arg(v.validacaoPendente));
        Db().Executar(QStringLiteral(
            "INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, VR_REMUNERACAO_RESCISAO, VR_DISSIDIO, DT_DISSIDIO, IC_ORIGEM_SALDO_RESCISORIO, "
            "VR_SALDO_RESCISORIO, IC_TIPO_PNSO_ALMNA) VALUES (1, %1, %2, 1, %3, %4, %5, %6, '%7', %8, 'N')")
                          .arg(v.inscricao).arg(v.pis).arg(Sql(v.admissao)).arg(v.remuneracao, 0, 'f', 2)
                          .arg(v.dissidio, 0, 'f', 2)
                          .arg(v.dataDissidio == DataNula ? QStringLiteral("NULL") : Sql(v.dataDissidio), v.origem)
                          .arg(v.saldo, 0, 'f', 2));
        for (const TConta& c : contas)
            Db().Executar(QStringLiteral(
                "INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                "DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NO_EMPREGADO, NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_PIS, "
                "VR_SALDO_RESCISORIO, DT_GRAVACAO_ARQUIVO, NU_SITUACAO_CONTA_EMPRESA) "
                "VALUES (1, %1, %2, 1, %3, %4, 'TRABALHADOR %2', %5, 1, %6, %7, %8)")
                              .arg(v.inscricao).arg(v.pis).arg(Sql(v.admissao)).arg(c.numero).arg(c.situacao)
                              .arg(c.saldo, 0, 'f', 2).arg(Sql(c.gravacao)).arg(c.situacaoEmpresa));
    }
    // Records an unconfirmed ('N') change of type 406 pointing at account conta; the tree then
    // shows a pending node for the link.
    void AlteracaoPendente(const TDadosVinculo& v, qint64 conta) {
        Db().Executar(QStringLiteral(
            "INSERT INTO SFGTBG05_ALTERACAO_CADASTRAL (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
            "DT_ADMISSAO_VINCULO, NU_TIPO_ALTERACAO, IC_CONFIRMACAO, NU_EMPREGADO_NORVA_ALT_CDSTL) "
            "VALUES (1, %1, %2, 1, %3, 406, 'N', %4)").arg(v.inscricao).arg(v.pis).arg(Sql(v.admissao)).arg(conta));
    }
    int EstadoNoBanco(qint64 inscricao, qint64 pis) {
        return Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                             "WHERE NU_INSCRICAO = %1 AND NU_PIS = %2").arg(inscricao).arg(pis))
            ->Campo(0).Inteiro();
    }
    // Returns the rows of file 3 in insertion order, each as message number without leading zeros,
    // PIS, establishment, responsible and admission date.
    QStringList Inconsistencias() {
        auto ds = Db().Consultar(QStringLiteral(
            "SELECT NU_MENSAGEM, CO_PIS_INCONSISTENCIA, NU_INSCRICAO_EMPRESA, NU_INSCRICAO_RSPNL_INCNA, "
            "DT_ADMISSAO_INCONSISTENCIA FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3 ORDER BY NU_INCONSISTENCIA"));
        QStringList r;
        for (int i = 0; i < ds->Quantidade(); ++i)
            r << QStringLiteral("%1 %2 %3 %4 %5").arg(ds->Valor(i, 0).inteiro).arg(ds->Valor(i, 1).texto.trimmed(),
                                                                                   ds->Valor(i, 2).texto.trimmed(),
                                                                                   ds->Valor(i, 3).texto.trimmed())
                     .arg(QDateDeData(static_cast<double>(ds->Valor(i, 4).inteiro)).toString(QStringLiteral("dd/MM/yyyy")));
        return r;
    }
    // The found node is read from arvore.No right after a successful search.
    TNoArvore* NoVinculo(qint64 inscricao, qint64 pis, double admissao = Data(2010, 3, 1)) {
        return arvore.LocalizarVinculo(1, inscricao, pis, 1, admissao) ? arvore.No : nullptr;
    }
    TNoArvore* NoEmpresa(qint64 inscricao) { return arvore.LocalizarEmpresa(1, inscricao) ? arvore.No : nullptr; }
    // A trigger that makes the state write of one PIS fail.
    void FalharGravacao(qint64 pis) {
        // CREATE OR ALTER lets a second call replace the trigger, so only the most recently named
        // PIS fails.
        Db().ExecutarDDL(QStringLiteral("CREATE OR ALTER EXCEPTION E_TESTE_ESTADO 'estado recusado'"));
        // The trigger fires only when IC_ESTADO_MOVIMENTO changes for that PIS; other updates
        // pass.
        Db().ExecutarDDL(QStringLiteral("CREATE OR ALTER TRIGGER TR_TESTE_ESTADO FOR SFGTBG04_VINCULO_EMPREGATICIO BEFORE UPDATE AS "
                                        "BEGIN IF (NEW.NU_PIS = %1 AND NEW.IC_ESTADO_MOVIMENTO <> OLD.IC_ESTADO_MOVIMENTO) "
                                        "THEN EXCEPTION E_TESTE_ESTADO; END").arg(pis));
    }

    // One tree per test, rebuilt from the database by each Montar.
    TArvore arvore;
};

}  // namespace

// Mode 1 (one link, interactive): the first failing rule's code, nothing written.
TEST_F(Participacao_, EachRuleGivesItsCode) {
    // An empty codigo means the link passes every rule.
    struct TCaso {
        const char* nome;
        std::function<void(TDadosVinculo&)> ajustar;
        QList<TConta> contas;
        bool pendente = false;
        double pagamento = Data(2024, 5, 10);
        const char* codigo;
    };
    // 25 April to 10 May is 15 days and passes, while 24 April and 26 May are 16 days away and
    // fail. 9 June is 30 days after 10 May and passes; 10 June is 31 and fails. A dissídio value
    // lifts the account-age rule.
    const QList<TCaso> casos = {
        {"passes", [](TDadosVinculo&) {}, {}, false, Data(2024, 5, 10), ""},
        {"no collection open", [](TDadosVinculo&) {}, {}, false, DataNula, "0062"},
        {"pending link validation runs the link rules", [](TDadosVinculo& v) { v.validacaoPendente = QStringLiteral("S"); },
         {}, false, Data(2024, 5, 10), "0109"},
        {"pending register change", [](TDadosVinculo&) {}, {{701, 0, Data(2024, 5, 8)}}, true, Data(2024, 5, 10), "0139"},
        {"no values to compute", [](TDadosVinculo& v) { v.remuneracao = 0; }, {}, false, Data(2024, 5, 10), "0225"},
        {"I3 without pay", [](TDadosVinculo& v) { v.remuneracao = 0; v.movimento = QStringLiteral("I3"); }, {}, false,
         Data(2024, 5, 10), "0455"},
        {"admission after the payment date", [](TDadosVinculo& v) { v.admissao = Data(2024, 5, 11); }, {}, false,
         Data(2024, 5, 10), "0141"},
        {"balance file 16 days old", [](TDadosVinculo&) {}, {{702, 0, Data(2024, 4, 24)}}, false, Data(2024, 5, 10), "0142"},
        {"balance file 15 days old", [](TDadosVinculo&) {}, {{702, 0, Data(2024, 4, 25)}}, false, Data(2024, 5, 10), ""},
        {"balance file 16 days ahead", [](TDadosVinculo&) {}, {{702, 0, Data(2024, 5, 26)}}, false, Data(2024, 5, 10), "0142"},
        {"old balance file but a dissídio value",
         [](TDadosVinculo& v) { v.dissidio = 10; v.dataDissidio = Data(2024, 5, 2); v.movimentacao = Data(2024, 5, 1); },
         {{702, 0, Data(2024, 1, 2)}}, false, Data(2024, 5, 10), ""},
        {"balance differs: not checked for one link", [](TDadosVinculo& v) { v.saldo = 50; }, {{703, 100, Data(2024, 5, 8)}},
         false, Data(2024, 5, 10), ""},
        {"movement 31 days after", [](TDadosVinculo& v) { v.movimentacao = Data(2024, 6, 10); }, {}, false,
         Data(2024, 5, 10), "0223"},
        {"movement 30 days after", [](TDadosVinculo& v) { v.movimentacao = Data(2024, 6, 9); }, {}, false,
         Data(2024, 5, 10), ""},
        {"dissídio after the payment date",
         [](TDadosVinculo& v) { v.dissidio = 10; v.dataDissidio = Data(2024, 5, 11); v.movimentacao = Data(2024, 5, 1); },
         {}, false, Data(2024, 5, 10), "0420"},
    };
    // Each case takes the next PIS from 10000000101 on, so its link never collides with earlier
    // ones.
    qint64 pis = 10000000100;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        TDadosVinculo d;
        d.pis = ++pis;
        c.ajustar(d);
        Vinculo(d, c.contas);
        if (c.pendente) AlteracaoPendente(d, c.contas.first().numero);
        // The tree is rebuilt after each insert so the new link has a node.
        ASSERT_TRUE(arvore.Montar());
        // Set after Montar so each case chooses whether a collection is open.
        DataPagamentoSistema = c.pagamento;

        TVinculo v;
        ASSERT_TRUE(v.Carregar(1, kAlfa, d.pis, 1, d.admissao));
        ASSERT_EQ(v.Quantidade(), 1);
        // Mode 1 returns true exactly when no code is set.
        EXPECT_EQ(arvore.ValidarParticipacao(1, &v, kOrigemParticipar, nullptr), QString::fromLatin1(c.codigo).isEmpty());
        EXPECT_EQ(arvore.CodigoMensagem, QString::fromLatin1(c.codigo));

        TNoArvore* no = NoVinculo(kAlfa, d.pis, d.admissao);
        ASSERT_TRUE(no);
        const bool passa = QString::fromLatin1(c.codigo).isEmpty();
        // Forced marking runs the same rules and returns Falhou with the same code when one fails.
        EXPECT_EQ(arvore.ParticiparVinculo(no, true), passa ? TResultadoMarcacao::Feito : TResultadoMarcacao::Falhou);
        EXPECT_EQ(arvore.CodigoMensagem, QString::fromLatin1(c.codigo));
        EXPECT_EQ(no->Icone, passa ? icoTrabalhadorParticipante : icoTrabalhador);
        EXPECT_EQ(EstadoNoBanco(kAlfa, d.pis), passa ? 1 : 0);
        // Mode 1 records nothing: the screen shows the code.
        EXPECT_TRUE(Inconsistencias().isEmpty());
        // Leaves this case's link in state 2, the state the other tests show as closed.
        Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE NU_PIS = %1").arg(d.pis));
    }
    // A null link gives no answer but throws EFalha.
    EXPECT_THROW(arvore.ValidarParticipacao(1, nullptr, kOrigemParticipar, nullptr), EFalha);
}

// Mode 2 runs every rule, records each failure with the responsible party and
// the link, and keeps the last code.
TEST_F(Participacao_, ModeTwoRecordsEveryFailure) {
    TDadosVinculo d;
    // Admitted 20 May, after the 10 May payment date, and moved 20 June, 41 days after. Its
    // balance of 50 differs from the account's 100.
    d.admissao = Data(2024, 5, 20);
    d.movimentacao = Data(2024, 6, 20);
    d.saldo = 50;
    Vinculo(d, {{801, 100, Data(2024, 5, 9)}});
    ASSERT_TRUE(arvore.Montar());
    TVinculo v;
    ASSERT_TRUE(v.Carregar(1, kAlfa, d.pis, 1, d.admissao));
    TResponsavel r;
    ASSERT_TRUE(r.CarregarResponsavel());
    // Mode 2 gets a loaded responsible party, whose inscription fills the fourth column of each
    // recorded row.
    EXPECT_FALSE(arvore.ValidarParticipacao(2, &v, kOrigemParticiparEmpresa, &r));
    EXPECT_EQ(arvore.CodigoMensagem, QStringLiteral("0223"));
    EXPECT_EQ(Inconsistencias(), (QStringList{QStringLiteral("141 10000000001 44555666000181 11222333000181 20/05/2024"),
                                               QStringLiteral("454 10000000001 44555666000181 11222333000181 20/05/2024"),
                                               QStringLiteral("223 10000000001 44555666000181 11222333000181 20/05/2024")}));
    // The closing and the simulation do not compare the balance with the accounts.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"));
    // At closing, the same link records two rows instead of three.
    EXPECT_FALSE(arvore.ValidarParticipacao(2, &v, kOrigemFechamento, &r));
    EXPECT_EQ(Inconsistencias().size(), 2);
}

TEST_F(Participacao_, QuestionsBeforeMarking) {
    TDadosVinculo a;  // balance differs from its accounts
    a.saldo = 50;
    Vinculo(a, {{901, 100, Data(2024, 5, 8)}});
    TDadosVinculo b;  // account with an occurrence at the bank, after a closed link
    b.pis = 10000000002;
    Vinculo(b, {{902, 0, Data(2024, 5, 8), 3}});
    TDadosVinculo fechado;
    fechado.pis = 10000000000;  // listed first: the walk must go past it
    fechado.estado = 2;
    Vinculo(fechado);
    TDadosVinculo c;
    c.inscricao = kBeta;
    c.pis = 10000000003;
    Vinculo(c, {{903, 0, Data(2024, 5, 8), 0, 3}});  // employer account with an occurrence
    ASSERT_TRUE(arvore.Montar());

    // Link questions are asked at level 2, establishment questions at 1, and the root at 0. c's
    // employer-account occurrence asks nothing for the link, but its establishment gets 0415.
    EXPECT_EQ(arvore.VerificarSituacao(NoVinculo(kAlfa, a.pis), 2), QStringLiteral("0435"));
    EXPECT_EQ(arvore.VerificarSituacao(NoVinculo(kAlfa, b.pis), 2), QStringLiteral("0418"));
    EXPECT_EQ(arvore.VerificarSituacao(NoVinculo(kBeta, c.pis), 2), QString());
    EXPECT_EQ(arvore.VerificarSituacao(NoEmpresa(kAlfa), 1), QStringLiteral("0417"));
    EXPECT_EQ(arvore.VerificarSituacao(NoEmpresa(kBeta), 1), QStringLiteral("0415"));
    EXPECT_EQ(arvore.VerificarSituacao(arvore.Raiz(), 0), QStringLiteral("0416"));

    // Not forced: the link with the occurrence is left out, the others are marked.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_SALDO_RESCISORIO = 100"));
    // Not forced: b is left unmarked, a is marked, and the closed link listed first is walked
    // past.
    EXPECT_EQ(arvore.ParticiparEmpresa(NoEmpresa(kAlfa), false), TResultadoMarcacao::Feito);
    EXPECT_EQ(NoVinculo(kAlfa, a.pis)->Icone, icoTrabalhadorParticipante);
    EXPECT_EQ(NoVinculo(kAlfa, b.pis)->Icone, icoTrabalhador);
    EXPECT_EQ(NoVinculo(kAlfa, fechado.pis)->Icone, icoTrabalhadorFechado);
    EXPECT_EQ(NoEmpresa(kAlfa)->Icone, icoEmpresaParticipante);
    // One link, answered "no": nothing happens.
    EXPECT_EQ(arvore.ParticiparVinculo(NoVinculo(kAlfa, b.pis), false), TResultadoMarcacao::NadaFeito);
    EXPECT_EQ(EstadoNoBanco(kAlfa, b.pis), 0);
}

TEST_F(Participacao_, MarkingAnEstablishmentAndEverything) {
    TDadosVinculo bom;
    Vinculo(bom);
    TDadosVinculo semValores;
    semValores.pis = 10000000002;
    semValores.remuneracao = 0;
    Vinculo(semValores);
    TDadosVinculo fechado;
    fechado.pis = 10000000003;
    fechado.estado = 3;
    Vinculo(fechado);
    TDadosVinculo outro;
    outro.inscricao = kBeta;
    outro.pis = 10000000004;
    Vinculo(outro);
    ASSERT_TRUE(arvore.Montar());

    // Forced, yet Falhou, because semValores fails its rule. bom is still marked, and the
    // collected link stays in state 3.
    EXPECT_EQ(arvore.ParticiparEmpresa(NoEmpresa(kAlfa), true), TResultadoMarcacao::Falhou);
    EXPECT_EQ(NoVinculo(kAlfa, bom.pis)->Icone, icoTrabalhadorParticipante);
    EXPECT_EQ(NoVinculo(kAlfa, semValores.pis)->Icone, icoTrabalhador);
    EXPECT_EQ(NoVinculo(kAlfa, fechado.pis)->Icone, icoTrabalhadorRecolhido);
    EXPECT_EQ(NoEmpresa(kAlfa)->Icone, icoEmpresaParticipante);
    EXPECT_EQ(EstadoNoBanco(kAlfa, bom.pis), 1);
    EXPECT_EQ(EstadoNoBanco(kAlfa, fechado.pis), 3);
    // Only semValores is recorded, with 225 and its admission of 1 March 2010.
    EXPECT_EQ(Inconsistencias(), QStringList{QStringLiteral("225 10000000002 44555666000181 11222333000181 01/03/2010")});
    EXPECT_EQ(NoEmpresa(kBeta)->Icone, icoEmpresa);

    // Everything, in one transaction: every change of the tree happens inside it.
    struct TObs : TObservadorArvore {
        int fora = 0, dentro = 0;
        // Counts each node change by whether the shared connection is inside a transaction at that
        // moment.
        void NoAlterado(TNoArvore*) override { (BancoDados->EmTransacao() ? dentro : fora)++; }
    } obs;
    arvore.AdicionarObservador(&obs);
    // Falhou again because semValores still fails; BETA's link is the only new marking.
    EXPECT_EQ(arvore.ParticiparTudo(true), TResultadoMarcacao::Falhou);
    arvore.RemoverObservador(&obs);
    EXPECT_FALSE(BancoDados->EmTransacao());
    EXPECT_EQ(obs.fora, 0);
    EXPECT_EQ(obs.dentro, 2);  // BETA's link and BETA
    EXPECT_EQ(NoEmpresa(kBeta)->Icone, icoEmpresaParticipante);
    EXPECT_EQ(EstadoNoBanco(kBeta, outro.pis), 1);
    // Two participating links: bom and outro.
    EXPECT_EQ(arvore.ContarPorEstado({1}), 2);

    // Unmarking everything participating.
    EXPECT_TRUE(arvore.DesmarcarTudo({1}));
    EXPECT_EQ(arvore.ContarPorEstado({1}), 0);
    EXPECT_EQ(NoEmpresa(kAlfa)->Icone, icoEmpresa);
    EXPECT_EQ(NoEmpresa(kBeta)->Icone, icoEmpresa);
    EXPECT_EQ(EstadoNoBanco(kAlfa, bom.pis), 0);
    EXPECT_EQ(EstadoNoBanco(kAlfa, fechado.pis), 3);
}

TEST_F(Participacao_, ClosedAndCollectedNodesAreRefused) {
    TDadosVinculo fechado;
    fechado.estado = 2;
    Vinculo(fechado);
    TDadosVinculo recolhido;
    recolhido.pis = 10000000002;
    recolhido.estado = 3;
    Vinculo(recolhido);
    ASSERT_TRUE(arvore.Montar());
    TNoArvore* empresa = NoEmpresa(kAlfa);
    // With one closed and one collected link, the establishment shows as closed.
    ASSERT_EQ(empresa->Icone, icoEmpresaFechada);

    // Every change to a closed or collected node, link or establishment, returns
    // ItemNaoModificavel and touches neither icons nor states.
    EXPECT_EQ(arvore.ParticiparVinculo(NoVinculo(kAlfa, fechado.pis), true), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(arvore.DesmarcarVinculo(NoVinculo(kAlfa, fechado.pis)), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(arvore.DesmarcarVinculo(NoVinculo(kAlfa, recolhido.pis)), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(arvore.ParticiparEmpresa(empresa, true), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(arvore.DesmarcarEmpresa(empresa, {1}), TResultadoMarcacao::ItemNaoModificavel);
    EXPECT_EQ(empresa->Icone, icoEmpresaFechada);
    EXPECT_EQ(NoVinculo(kAlfa, fechado.pis)->Icone, icoTrabalhadorFechado);
    EXPECT_EQ(EstadoNoBanco(kAlfa, fechado.pis), 2);
    EXPECT_EQ(EstadoNoBanco(kAlfa, recolhido.pis), 3);
}

TEST_F(Participacao_, AFailedStateWriteKeepsTheIcon) {
    TDadosVinculo d;
    Vinculo(d);
    TDadosVinculo marcado;
    marcado.pis = 10000000002;
    marcado.estado = 1;
    Vinculo(marcado);
    ASSERT_TRUE(arvore.Montar());
    FalharGravacao(d.pis);

    // The trigger refuses d's state change, giving 0144 with the icon unchanged.
    EXPECT_EQ(arvore.ParticiparVinculo(NoVinculo(kAlfa, d.pis), true), TResultadoMarcacao::Falhou);
    EXPECT_EQ(arvore.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(NoVinculo(kAlfa, d.pis)->Icone, icoTrabalhador);
    // The tree's own item keeps state 0 too, not only the icon.
    EXPECT_EQ(arvore.Itens()[static_cast<size_t>(arvore.Indice)].Estado, 0);

    // In a batch the link is recorded as not marked, the others go on.
    EXPECT_EQ(arvore.ParticiparEmpresa(NoEmpresa(kAlfa), true), TResultadoMarcacao::Falhou);
    EXPECT_EQ(NoVinculo(kAlfa, d.pis)->Icone, icoTrabalhador);
    EXPECT_EQ(Inconsistencias(), QStringList{QStringLiteral("144 10000000001 44555666000181 11222333000181 01/03/2010")});

    // Unmarking that cannot be written leaves the link and its establishment shown as participating.
    FalharGravacao(marcado.pis);
    EXPECT_EQ(arvore.DesmarcarVinculo(NoVinculo(kAlfa, marcado.pis)), TResultadoMarcacao::Falhou);
    EXPECT_EQ(arvore.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_EQ(NoVinculo(kAlfa, marcado.pis)->Icone, icoTrabalhadorParticipante);
    // The establishment stays participating because marcado's state 1 could not be undone.
    EXPECT_EQ(NoEmpresa(kAlfa)->Icone, icoEmpresaParticipante);
    // Unmarking the whole establishment fails on the same link and leaves it participating.
    EXPECT_EQ(arvore.DesmarcarEmpresa(NoEmpresa(kAlfa), {1}), TResultadoMarcacao::Falhou);
    EXPECT_EQ(NoVinculo(kAlfa, marcado.pis)->Icone, icoTrabalhadorParticipante);
    EXPECT_EQ(EstadoNoBanco(kAlfa, marcado.pis), 1);
}

TEST_F(Participacao_, UnmarkingAndClosingOneLink) {
    TDadosVinculo a;
    a.estado = 1;
    Vinculo(a);
    TDadosVinculo b;
    b.pis = 10000000002;
    b.estado = 1;
    Vinculo(b);
    ASSERT_TRUE(arvore.Montar());
    TNoArvore* empresa = NoEmpresa(kAlfa);
    ASSERT_EQ(empresa->Icone, icoEmpresaParticipante);

    // Unmarking writes state 0 and the plain worker icon.
    EXPECT_EQ(arvore.DesmarcarVinculo(NoVinculo(kAlfa, a.pis)), TResultadoMarcacao::Feito);
    EXPECT_EQ(NoVinculo(kAlfa, a.pis)->Icone, icoTrabalhador);
    EXPECT_EQ(empresa->Icone, icoEmpresaParticipante);  // b still takes part
    // FecharVinculo writes state 2 and sets the closed icon.
    EXPECT_TRUE(arvore.FecharVinculo(NoVinculo(kAlfa, b.pis)));
    EXPECT_EQ(NoVinculo(kAlfa, b.pis)->Icone, icoTrabalhadorFechado);
    EXPECT_EQ(EstadoNoBanco(kAlfa, b.pis), 2);
    // With a unmarked and b closed, recomputing gives the plain establishment icon.
    arvore.AtualizarSituacaoEmpresa(empresa);
    EXPECT_EQ(empresa->Icone, icoEmpresa);

    EXPECT_EQ(arvore.ParticiparVinculo(NoVinculo(kAlfa, a.pis), true), TResultadoMarcacao::Feito);
    // Unmarking the establishment resets a to 0 and leaves closed b at 2.
    EXPECT_EQ(arvore.DesmarcarEmpresa(empresa, {1}), TResultadoMarcacao::Feito);
    EXPECT_EQ(NoVinculo(kAlfa, a.pis)->Icone, icoTrabalhador);
    EXPECT_EQ(NoVinculo(kAlfa, b.pis)->Icone, icoTrabalhadorFechado);
    EXPECT_EQ(empresa->Icone, icoEmpresa);
    EXPECT_EQ(EstadoNoBanco(kAlfa, a.pis), 0);
    EXPECT_EQ(EstadoNoBanco(kAlfa, b.pis), 2);
}

// What is checked before marking, for the window and the command line alike:
// a closed node, then the open collection; only then are the closing
// inconsistencies of an earlier marking of many links cleared.
TEST_F(Participacao_, PreconditionsOfMarking) {
    TDadosVinculo aberto;
    Vinculo(aberto);
    TDadosVinculo fechado;
    fechado.inscricao = kBeta;
    fechado.pis = 10000000002;
    fechado.estado = 2;
    Vinculo(fechado);
    ASSERT_TRUE(arvore.Montar());
    // Inserts one message-141 row in file 3, the row whose clearing each case checks.
    auto anotarInconsistencia = [this] {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG18_INCONSISTENCIA_ARQUIVO (NU_INCONSISTENCIA, NU_MENSAGEM, NU_ARQUIVO) "
                                     "VALUES (GEN_ID(GEN_SFGTBG18_ARQUIVO_ID, 1), 141, 3)"));
    };
    // The closed establishment is refused even with no collection open, so the closed check comes
    // first. A single link never clears the rows; an establishment or the root does.
    struct {
        const char* caso;
        std::function<TNoArvore*()> no;
        bool aberto;
        TResultadoMarcacao esperado;
        const char* codigo;
        bool limpa;  // the closing inconsistencies are cleared
    } casos[] = {
        {"closed link", [&] { return NoVinculo(kBeta, fechado.pis); }, true, TResultadoMarcacao::ItemNaoModificavel, "", false},
        {"closed establishment", [&] { return NoEmpresa(kBeta); }, false, TResultadoMarcacao::ItemNaoModificavel, "", false},
        {"no collection, link", [&] { return NoVinculo(kAlfa, aberto.pis); }, false, TResultadoMarcacao::Falhou, "0062", false},
        {"no collection, all", [&] { return arvore.Raiz(); }, false, TResultadoMarcacao::Falhou, "0062", false},
        {"link", [&] { return NoVinculo(kAlfa, aberto.pis); }, true, TResultadoMarcacao::Feito, "", false},
        {"establishment", [&] { return NoEmpresa(kAlfa); }, true, TResultadoMarcacao::Feito, "", true},
        {"all", [&] { return arvore.Raiz(); }, true, TResultadoMarcacao::Feito, "", true},
    };
    // The rows are cleared and one inserted afresh per case, so each count refers to that case
    // alone.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"));
        anotarInconsistencia();
        // The collection is opened or closed only through the payment-date global.
        DataPagamentoSistema = c.aberto ? Data(2024, 5, 10) : DataNula;
        EXPECT_EQ(arvore.PrepararParticipacao(c.no()), c.esperado);
        EXPECT_EQ(arvore.CodigoMensagem, QString::fromLatin1(c.codigo));
        EXPECT_EQ(Inconsistencias().size(), c.limpa ? 0 : 1);
    }
}

// The answer to a pending name change: kept (confirmed) or adopted (the
// worker's nodes renamed), the link's pending nodes gone either way; a bank
// name the worker-name rule refuses changes nothing.
TEST_F(Participacao_, PendingNameChangeAnswered) {
    TDadosVinculo a;
    // a has two accounts, and its pending change points at 502, whose situation is 1; b's change
    // points at 503.
    Vinculo(a, {{501, 0, Data(2024, 1, 5)}, {502, 0, Data(2024, 1, 5), 1}});
    TDadosVinculo b;
    b.pis = 10000000002;
    Vinculo(b, {{503, 0, Data(2024, 1, 5)}});
    AlteracaoPendente(a, 502);
    AlteracaoPendente(b, 503);
    // The names the changes offer sit on the accounts they point at.
    Db().Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'ANA NORVA' WHERE NU_EMPREGADO_NORVA = 502"));
    Db().Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'BIA 2' WHERE NU_EMPREGADO_NORVA = 503"));
    ASSERT_TRUE(arvore.Montar());
    // Finds the link's pending-change node through kNoAlteracao, or null once it is gone.
    auto pendente = [this](const TDadosVinculo& v) {
        return arvore.LocalizarVinculo(1, v.inscricao, v.pis, 1, v.admissao, kNoAlteracao) ? arvore.No : nullptr;
    };
    // Concatenates IC_CONFIRMACAO of all the worker's change rows, so one row kept as S gives "S".
    auto confirmacoes = [this](qint64 pis) {
        auto ds = Db().Consultar(QStringLiteral("SELECT IC_CONFIRMACAO FROM SFGTBG05_ALTERACAO_CADASTRAL WHERE NU_PIS = %1").arg(pis));
        QString r;
        for (int i = 0; i < ds->Quantidade(); ++i) r += ds->Valor(i, 0).texto.trimmed();
        return r;
    };
    auto nome = [this](qint64 pis) {
        return Db().Consultar(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = %1").arg(pis))->Campo(0).Texto().trimmed();
    };

    // "BIA 2" fails the worker-name rule: refused with its code, nothing changes.
    TNoArvore* noB = pendente(b);
    ASSERT_NE(noB, nullptr);
    // Adopting a refused name returns false with 0093 and leaves the row at N and the node in
    // place.
    EXPECT_FALSE(arvore.ConfirmarAlteracaoPendente(noB, true));
    EXPECT_EQ(arvore.CodigoMensagem, QStringLiteral("0093"));
    EXPECT_EQ(confirmacoes(b.pis), QStringLiteral("N"));
    EXPECT_NE(pendente(b), nullptr);
    // Kept: confirmed for the listing, the node gone, the name as registered.
    TNoArvore* trabalhador = nullptr;
    // Keeping the name returns the worker's node through the out parameter.
    EXPECT_TRUE(arvore.ConfirmarAlteracaoPendente(pendente(b), false, &trabalhador));
    EXPECT_EQ(trabalhador, NoVinculo(kAlfa, b.pis));
    EXPECT_EQ(confirmacoes(b.pis), QStringLiteral("S"));
    EXPECT_EQ(pendente(b), nullptr);
    EXPECT_EQ(nome(b.pis), QStringLiteral("TRABALHADOR 10000000002"));

    // Adopted: the register and the worker's node take the bank's name.
    EXPECT_TRUE(arvore.ConfirmarAlteracaoPendente(pendente(a), true));
    EXPECT_EQ(nome(a.pis), QStringLiteral("ANA NORVA"));
    EXPECT_EQ(NoVinculo(kAlfa, a.pis)->Texto, QStringLiteral("ANA NORVA"));
    // The pending node under a is removed.
    EXPECT_EQ(NoVinculo(kAlfa, a.pis)->QuantidadeFilhos(), 0);
    // Adoption leaves no confirmation flag for a, whereas keeping left b's at S.
    EXPECT_EQ(confirmacoes(a.pis), QString());
    // Not a pending-change node.
    EXPECT_FALSE(arvore.ConfirmarAlteracaoPendente(NoVinculo(kAlfa, a.pis), true));
}
