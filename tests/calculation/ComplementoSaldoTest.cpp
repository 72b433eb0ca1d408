// Balance complements on a real database. The rate and index rows are made up
// by the tests; every expected deposit is worked out in the comments.
#include "../calculation/RegistroCalculo.h"
#include "BancoTeste.h"
#include "calculation/ComplementoSaldo.h"
#include "core/Sistema.h"

#include <cmath>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

qint64 Centavos(double v) { return std::llround(v * 100.0); }

TChaveVinculo ChaveDe(const TVinculoTeste& v) {
    TChaveVinculo c;
    TChaveVinculo::LerTexto(v.Chave(), &c);
    return c;
}

class Complementos_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        TIbxUtils& db = Db();
        // Category 1: 8 %, a made-up 5 % from 06/1999, 8 % again from 01/2000 (inserted out
        // of order: the load orders them). Category 7: 2 %. Category 9: no rate at all.
        db.Executar(QStringLiteral("DELETE FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO"));
        Aliquota(1, 2000, 1, 8);
        Aliquota(1, 1967, 1, 8);
        Aliquota(1, 1999, 6, 5);
        Aliquota(7, 1967, 1, 2);
        DataEdital = Dt("2005-06-01");
        InserirVinculo(db, vinculo);
        InserirVinculo(db, categoria7);
        InserirVinculo(db, categoria9);
    }

    void Aliquota(int categoria, int ano, int mes, double pc) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT14_ALIQUOTA_CALCULO_DPSTO (NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, "
                                     "MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, "
                                     "VR_SALDO_RESCISORIO_MINIMO) VALUES (%1, %2, %3, %4, 0, 0)")
                          .arg(categoria)
                          .arg(ano)
                          .arg(mes)
                          .arg(pc));
    }
    // The JAM factor of a month under the edital of 01/06/2005 (links opted after 09/1971).
    void Jam(const char* competencia, double fator) { IndiceSimplificado(Db(), "2005-06-01", competencia, fator, 1, 1); }

    // Fills the entity for one month of a link.
    void Mes(TComplementoSaldo& c, const TVinculoTeste& v, int grupo, const QString& mes, const QString& ano,
             double remuneracao) {
        c.Chave = ChaveDe(v);
        c.NumeroComplemento = QString::number(grupo);
        c.MesCompetencia = mes;
        c.AnoCompetencia = ano;
        c.Remuneracao = remuneracao;
    }

    // The first column of the first row: "NULL", or the value with a point and two decimals.
    std::string Consultar(const QString& sql) {
        auto ds = Db().Consultar(sql);
        if (ds->Quantidade() == 0) return "<sem linha>";
        if (ds->Campo(0).Nulo()) return "NULL";
        const qint64 c = ds->Campo(0).Centavos();
        return QStringLiteral("%1%2.%3")
            .arg(c < 0 ? "-" : "")
            .arg(std::llabs(c) / 100)
            .arg(std::llabs(c) % 100, 2, 10, QLatin1Char('0'))
            .toStdString();
    }
    std::string SomaGravada(const TVinculoTeste& v) {
        return Consultar(QStringLiteral("SELECT VR_DEPOSITO_CMPLO_SALDO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + v.Onde());
    }
    int Meses(const TVinculoTeste& v) {
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG07_COMPLEMENTO_SALDO WHERE ") + v.Onde());
        return ds->Campo(0).Inteiro();
    }

    TVinculoTeste vinculo{.movimentacao = "2005-07-20", .opcao = "1975-03-01"};
    TVinculoTeste categoria7{.pis = 12345678900LL, .categoria = 7, .movimentacao = "2005-07-20", .opcao = "1975-03-01"};
    TVinculoTeste categoria9{.pis = 12345678901LL, .categoria = 9, .movimentacao = "2005-07-20", .opcao = "1975-03-01"};
};

}  // namespace

TEST_F(Complementos_, WorkedDeposits) {
    // Made-up JAM factors (edital 01/06/2005) of the months that are due by then.
    for (const char* m : {"1986-02-01", "1986-03-01", "1988-12-01", "1989-01-01"}) Jam(m, 1.0);
    Jam("1980-05-01", 2.0);
    Jam("1993-07-01", 0.0);
    Jam("1993-08-01", 0.5);
    Jam("1994-06-01", 1.5);
    Jam("1994-07-01", 1.5);
    for (const char* m : {"1999-05-01", "1999-08-01", "2000-01-01"}) Jam(m, 0.1);
    Jam("2005-05-01", 0.003);
    Jam("2005-04-01", 0.0033);

    struct Caso {
        const char* nome;
        const TVinculoTeste* v;
        const char* mes;
        const char* ano;
        double remuneracao;
        double deposito;
    };
    const Caso casos[] = {
        // 1000.99 x 8 % = 80.0792 -> 80.07 (truncated); 07/2005 is due on 10/08, after 01/07: no JAM.
        {"truncated, not due under the edital", &vinculo, "07", "2005", 1000.99, 80.07},
        // The edital's own month is due on 10/07, after 01/07: no JAM either.
        {"edital month: no JAM", &vinculo, "06", "2005", 1000.00, 80.00},
        // 05/2005 is due on 10/06: 80.07 + trunc(80.07 x 0.003 = 0.24021) = 80.31.
        {"JAM on the truncated deposit", &vinculo, "05", "2005", 1000.99, 80.31},
        // 80.07 x 0.0033 = 0.264231 -> 0.26.
        {"JAM truncated", &vinculo, "04", "2005", 1000.99, 80.33},
        // From 07/1994 the real: no conversion; 80.00 + 1.5 x 80.00 = 200.00.
        {"07/1994: no conversion", &vinculo, "07", "1994", 1000.00, 200.00},
        // 2,750,000.00 x 8 % = 220,000.00 / 2750 = 80.00; + 120.00 of JAM.
        {"06/1994: / 2750", &vinculo, "06", "1994", 2750000.00, 200.00},
        // 220,000.00 / 2750 = 80.00; JAM 0.5: + 40.00.
        {"08/1993: / 2750 only", &vinculo, "08", "1993", 2750000.00, 120.00},
        // 220,000,000.00 / 1000 / 2750 = 80.00; a factor of 0 adds nothing.
        {"07/1993: / 1000 and / 2750", &vinculo, "07", "1993", 2750000000.00, 80.00},
        // 220,000.00 / 1000 = 220.00 / 2750 = 0.08; JAM 1.0: 0.16.
        {"01/1989: / 1000 and / 2750", &vinculo, "01", "1989", 2750000.00, 0.16},
        // One more / 1000: 0.22 / 2750 = 0.00008 -> 0.00.
        {"12/1988: / 1000 twice and / 2750", &vinculo, "12", "1988", 2750000.00, 0.00},
        // 220,000,000.00 / 1000 / 1000 = 220.00 / 2750 = 0.08; + 0.08.
        {"03/1986: / 1000 twice and / 2750", &vinculo, "03", "1986", 2750000000.00, 0.16},
        // One more / 1000: 0.22 / 2750 -> 0.00.
        {"02/1986: / 1000 three times and / 2750", &vinculo, "02", "1986", 2750000000.00, 0.00},
        // 2.75e12 x 8 % = 2.2e11 / 1000 / 1000 / 1000 = 220.00 / 2750 = 0.08; JAM 2.0: + 0.16.
        {"05/1980: three times / 1000 and / 2750", &vinculo, "05", "1980", 2750000000000.00, 0.24},
        // Rate by month: 05/1999 still 8 % (88.00 with JAM 0.1), 08/1999 the made-up 5 % (55.00), 01/2000 8 %.
        {"rate before a change", &vinculo, "05", "1999", 1000.00, 88.00},
        {"rate after a change", &vinculo, "08", "1999", 1000.00, 55.00},
        {"rate after the next change", &vinculo, "01", "2000", 1000.00, 88.00},
        // Category 7: 2 %.
        {"category 7", &categoria7, "07", "2005", 1000.00, 20.00},
        // A category without rates owes nothing.
        {"category without rate", &categoria9, "07", "2005", 1000.00, 0.00},
    };
    TComplementoSaldo c;
    for (const Caso& caso : casos) {
        Mes(c, *caso.v, 1, QString::fromLatin1(caso.mes), QString::fromLatin1(caso.ano), caso.remuneracao);
        ASSERT_TRUE(c.Incluir()) << caso.nome << ": " << c.CodigoMensagem.toStdString();
        EXPECT_EQ(Centavos(c.Deposito), Centavos(caso.deposito)) << caso.nome;
        const std::string gravado = Consultar(
            QStringLiteral("SELECT VR_DEPOSITO FROM SFGTBG07_COMPLEMENTO_SALDO WHERE %1 AND NU_COMPLEMENTO = 1 AND "
                           "AA_COMPETENCIA = %2 AND MM_COMPETENCIA = %3")
                .arg(caso.v->Onde(), QString::fromLatin1(caso.ano), QString::fromLatin1(caso.mes)));
        EXPECT_EQ(gravado, QString::number(caso.deposito, 'f', 2).toStdString()) << caso.nome;
    }
}

TEST_F(Complementos_, DepositThatCannotBeComputedIsNotStored) {
    TComplementoSaldo c;
    // 03/2005 is due by the edital but has no JAM row: the deposit would lack its JAM.
    Mes(c, vinculo, 1, "03", "2005", 1000.00);
    EXPECT_FALSE(c.Incluir());
    EXPECT_EQ(c.CodigoMensagem, "0372");
    auto inconsistencias =
        Db().Consultar("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = 372 AND NU_ARQUIVO = 3");
    EXPECT_EQ(inconsistencias->Campo(0).Inteiro(), 1);
    // Not a month.
    Mes(c, vinculo, 1, "13", "2005", 1000.00);
    EXPECT_FALSE(c.Incluir());
    EXPECT_EQ(c.CodigoMensagem, "0372");
    EXPECT_EQ(Meses(vinculo), 0);
    // Without an index table there is no JAM to apply.
    DataEdital = DataNula;
    Mes(c, vinculo, 1, "03", "2005", 1000.00);
    EXPECT_TRUE(c.Incluir()) << c.CodigoMensagem.toStdString();
    EXPECT_EQ(Centavos(c.Deposito), 8000);
}

TEST_F(Complementos_, Rules) {
    TComplementoSaldo c;
    c.Chave = ChaveDe(vinculo);
    EXPECT_TRUE(c.PodeIncluirComplemento());
    TVinculoTeste dissidio = vinculo;
    dissidio.pis = 12345678902LL;
    dissidio.dissidio = "2005-08-01";
    dissidio.valorDissidio = 100;
    TVinculoTeste i3 = vinculo;
    i3.pis = 12345678903LL;
    i3.movimento = "I3";
    InserirVinculo(Db(), dissidio);
    InserirVinculo(Db(), i3);
    for (const TVinculoTeste* v : {&dissidio, &i3}) {
        c.Chave = ChaveDe(*v);
        EXPECT_FALSE(c.PodeIncluirComplemento());
        EXPECT_EQ(c.CodigoMensagem, "0489");
    }

    // Option 01/03/1975, termination 20/07/2005.
    struct Caso {
        const char* mes;
        const char* ano;
        bool vazio;
        const char* codigo;
    } const competencias[] = {
        {"00", "0000", true, ""},       {"0", "0", true, ""},          {"00", "0000", false, "0034"},
        {"00", "2005", true, "0034"},   {"13", "2005", false, "0034"}, {"AB", "2005", false, "0034"},
        {"06", "98", false, "0034"},    {"06", "20O5", false, "0034"}, {"06", "0198", false, "0102"},
        {"12", "1966", false, "0102"},  {"02", "1975", false, "0395"}, {"03", "1975", false, ""},
        {"07", "2005", false, ""},      {"08", "2005", false, "0411"}, {"01", "1967", false, "0395"},
    };
    c.Chave = ChaveDe(vinculo);
    for (const Caso& k : competencias) {
        c.MesCompetencia = QString::fromLatin1(k.mes);
        c.AnoCompetencia = QString::fromLatin1(k.ano);
        EXPECT_EQ(c.ValidarCompetencia(k.vazio), *k.codigo == 0) << k.mes << "/" << k.ano;
        EXPECT_EQ(c.CodigoMensagem, QString::fromLatin1(k.codigo)) << k.mes << "/" << k.ano;
    }

    struct Par {
        const char* mes;
        const char* ano;
        double remuneracao;
        const char* codigo;
    } const pares[] = {{"00", "0000", 10.0, "0355"}, {"06", "2005", 0.0, "0356"}, {"00", "2005", 0.0, "0356"},
                       {"00", "0000", 0.0, ""},      {"06", "2005", 10.0, ""}};
    for (const Par& p : pares) {
        c.MesCompetencia = QString::fromLatin1(p.mes);
        c.AnoCompetencia = QString::fromLatin1(p.ano);
        c.Remuneracao = p.remuneracao;
        EXPECT_EQ(c.ValidarRemuneracaoCompetencia(), *p.codigo == 0) << p.mes << "/" << p.ano;
        EXPECT_EQ(c.CodigoMensagem, QString::fromLatin1(p.codigo)) << p.mes << "/" << p.ano;
    }

    // The screen's checks, in order; a month stored in group 1 is free in group 2.
    Mes(c, vinculo, 1, "07", "2005", 500.00);
    ASSERT_TRUE(c.Incluir());
    struct Nova {
        int grupo;
        const char* mes;
        const char* ano;
        double remuneracao;
        const char* codigo;
    } const novas[] = {
        {1, "", "", 0, "0278"},          {1, "07", "", 0, "0279"},       {1, "07", "2005", 0, "0274"},
        {1, "08", "2005", 10, "0411"},   {1, "07", "2005", 10, "0292"},  {2, "07", "2005", 10, ""},
    };
    for (const Nova& n : novas) {
        EXPECT_EQ(c.ValidarNovaCompetencia(n.grupo, QString::fromLatin1(n.mes), QString::fromLatin1(n.ano), n.remuneracao),
                  *n.codigo == 0)
            << n.grupo << " " << n.mes << "/" << n.ano;
        EXPECT_EQ(c.CodigoMensagem, QString::fromLatin1(n.codigo)) << n.grupo << " " << n.mes << "/" << n.ano;
    }
}

TEST_F(Complementos_, SumWrittenIntoTerminationData) {
    TComplementoSaldo c;
    Mes(c, vinculo, 1, "07", "2005", 1000.00);  // 80.00
    ASSERT_TRUE(c.Incluir());
    Mes(c, vinculo, 2, "07", "2005", 500.00);  // 40.00
    ASSERT_TRUE(c.Incluir());
    ASSERT_TRUE(c.SomarComplementos());
    EXPECT_EQ(SomaGravada(vinculo), "120.00");

    ASSERT_TRUE(c.CarregarPorVinculo(ChaveDe(vinculo)));
    EXPECT_EQ(c.Quantidade(), 2);
    EXPECT_EQ(c.NumeroComplemento, "1");
    EXPECT_EQ(c.MesCompetencia, "07");
    EXPECT_EQ(c.AnoCompetencia, "2005");
    EXPECT_EQ(c.GruposComplemento(ChaveDe(vinculo)), (QList<int>{1, 2}));

    // Deleting one month of group 2 with the recalculation.
    Mes(c, vinculo, 2, "07", "2005", 0);
    ASSERT_TRUE(c.Excluir(false, true));
    EXPECT_EQ(SomaGravada(vinculo), "80.00");
    // The last one leaves no sum at all.
    ASSERT_TRUE(c.Excluir(true, true));
    EXPECT_EQ(Meses(vinculo), 0);
    EXPECT_EQ(SomaGravada(vinculo), "NULL");
}

TEST_F(Complementos_, SumsOfASelectionLeaveNoStaleValue) {
    TComplementoSaldo c;
    Mes(c, vinculo, 1, "07", "2005", 1000.00);  // 80.00
    ASSERT_TRUE(c.Incluir());
    // Category 9 owes nothing: a sum of 0 is written as NULL.
    Mes(c, categoria9, 1, "07", "2005", 1000.00);
    ASSERT_TRUE(c.Incluir());
    // Category 7 had complements that were deleted without recomputing its sum.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_CMPLO_SALDO = 123.45 WHERE ") +
                  categoria7.Onde());
    // Another employer's link is outside the selection.
    TVinculoTeste outra = vinculo;
    outra.inscricao = 11444777000161LL;
    outra.complemento = 9.99;
    InserirVinculo(Db(), outra);

    ASSERT_TRUE(c.SomarComplementosSelecao(1, 11222333000181LL));
    EXPECT_EQ(SomaGravada(vinculo), "80.00");
    EXPECT_EQ(SomaGravada(categoria9), "NULL");
    EXPECT_EQ(SomaGravada(categoria7), "NULL");
    EXPECT_EQ(SomaGravada(outra), "9.99");
    ASSERT_TRUE(c.SomarComplementosSelecao());
    EXPECT_EQ(SomaGravada(outra), "NULL");
}

TEST_F(Complementos_, RecalculationFollowsTheIndices) {
    Jam("2005-05-01", 0.003);
    TVinculoTeste fechado = vinculo;
    fechado.pis = 12345678904LL;
    fechado.estado = 2;
    InserirVinculo(Db(), fechado);
    TComplementoSaldo c;
    Mes(c, vinculo, 1, "05", "2005", 1000.00);  // 80.24
    ASSERT_TRUE(c.Incluir());
    Mes(c, vinculo, 1, "06", "2005", 1000.00);  // 80.00, not due yet
    ASSERT_TRUE(c.Incluir());
    Mes(c, fechado, 1, "05", "2005", 1000.00);
    ASSERT_TRUE(c.Incluir());

    // A new edital: both months are now due, with new factors.
    IndiceSimplificado(Db(), "2005-07-01", "2005-05-01", 0.01, 1, 1);
    IndiceSimplificado(Db(), "2005-07-01", "2005-06-01", 0.02, 1, 1);
    DataEdital = Dt("2005-07-01");
    ASSERT_TRUE(c.RecalcularComplementos()) << c.CodigoMensagem.toStdString();
    const QString sql = QStringLiteral("SELECT VR_DEPOSITO FROM SFGTBG07_COMPLEMENTO_SALDO WHERE %1 AND MM_COMPETENCIA = %2");
    EXPECT_EQ(Consultar(sql.arg(vinculo.Onde()).arg(5)), "80.80");
    EXPECT_EQ(Consultar(sql.arg(vinculo.Onde()).arg(6)), "81.60");
    // A closed link keeps what it was closed with.
    EXPECT_EQ(Consultar(sql.arg(fechado.Onde()).arg(5)), "80.24");

    // An edital without the JAM of 05/2005: the recalculation stops on that month and writes nothing for it.
    IndiceSimplificado(Db(), "2005-08-01", "2005-06-01", 0.03, 1, 1);
    DataEdital = Dt("2005-08-01");
    EXPECT_FALSE(c.RecalcularComplementos());
    EXPECT_EQ(c.CodigoMensagem, "0372");
    EXPECT_EQ(c.MesCompetencia, "05");
    EXPECT_EQ(Consultar(sql.arg(vinculo.Onde()).arg(5)), "80.80");
}

TEST_F(Complementos_, SummaryOfTheFrame) {
    Jam("2005-05-01", 0.003);
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_SALDO_RESCISORIO = 1000.00, "
                                 "VR_JAM_SALDO_RESCISORIO = 10.50, VR_DEPOSITO_RESCISAO = 80.00, VR_JAM_RESCISAO = 0.24, "
                                 "VR_DEPOSITO_AVISO_PREVIO = 40.00 WHERE ") +
                  vinculo.Onde());
    TComplementoSaldo c;
    Mes(c, vinculo, 1, "05", "2005", 1000.00);  // 80.24
    ASSERT_TRUE(c.Incluir());
    Mes(c, vinculo, 3, "07", "2005", 1000.00);  // 80.00
    ASSERT_TRUE(c.Incluir());
    ASSERT_TRUE(c.SomarComplementos());

    TResumoComplemento r;
    ASSERT_TRUE(c.CarregarResumo(ChaveDe(vinculo), &r));
    EXPECT_EQ(r.Empresa, "11.222.333/0001-81 - EMPRESA TESTE");
    EXPECT_EQ(r.Trabalhador, "123.45678.91-9 - TRABALHADOR");
    ASSERT_EQ(r.Linhas.size(), 2u);
    EXPECT_EQ(r.Linhas[1].Grupo, 3);
    EXPECT_EQ(r.SaldoBaseJam, 101050);
    EXPECT_EQ(r.TotalGrupo[0], 8024);
    EXPECT_EQ(r.TotalGrupo[1], 0);
    EXPECT_EQ(r.TotalGrupo[2], 8000);
    EXPECT_FALSE(r.TemTotalKdvl);
    EXPECT_EQ(r.TotalSaldoBase, 101050 + 16024);

    // Closed: the deposits and JAM of the three monthly parcels join the total.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2 WHERE ") + vinculo.Onde());
    ASSERT_TRUE(c.CarregarResumo(ChaveDe(vinculo), &r));
    EXPECT_TRUE(r.TemTotalKdvl);
    EXPECT_EQ(r.TotalKdvl, 12024);
    EXPECT_EQ(r.TotalSaldoBase, 101050 + 16024 + 12024);

    // A positive dissídio value replaces the balance.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DISSIDIO = 500.00 WHERE ") + vinculo.Onde());
    ASSERT_TRUE(c.CarregarResumo(ChaveDe(vinculo), &r));
    EXPECT_EQ(r.SaldoBaseJam, 50000);
}
