// The termination calculation on a real database. The index rows are made up by
// the tests; every expected value is worked out by hand in the comments.
#include "BancoTeste.h"
#include "calculation/Calculo.h"
#include "core/DBUtils.h"
#include "core/DiaUtil.h"
#include "calculation/EntradaCalculo.h"
#include "RegistroCalculo.h"

#include <cmath>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

QString Valor(double v) {
    const qint64 c = std::llround(v * 100.0);
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(std::llabs(c) / 100)
        .arg(std::llabs(c) % 100, 2, 10, QLatin1Char('0'));
}

// Paid on the 1st of the termination month: every parcel on time, no index needed.
double PrimeiroDoMes(double d) {
    const QDate q = QDateDeData(d);
    return DataDeQDate(QDate(q.year(), q.month(), 1));
}

QString Data(double d) { return d > 0 ? QDateDeData(d).toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("--"); }

// "due deposit jam fine contribution fine-on-contribution fine-base computed"
// The message code of a calculation failure numbered `n` ("" for none).
QString Codigo(int n) { return n == 0 ? QString() : QString::number(n).rightJustified(4, u'0'); }

QString Resumo(const TParcelaCalculo& p) {
    return QStringList{Data(p.DataDevida), Valor(p.Deposito),          Valor(p.Jam),       Valor(p.Multa),
                       Valor(p.Contribuicao), Valor(p.MultaContribuicao), Valor(p.BaseMulta), p.Calculada ? "S" : "N"}
        .join(u' ');
}

class Calculo_ : public TBancoTeste {
protected:
    TEntradaCalculo Entrada(const TVinculoTeste& v) {
        TChaveVinculo chave;
        EXPECT_TRUE(TChaveVinculo::LerTexto(v.Chave(), &chave)) << v.Chave().toStdString();
        TEntradaCalculo e;
        EXPECT_TRUE(CarregarEntradaCalculo(chave, &e)) << v.Chave().toStdString();
        return e;
    }
    bool Calcular(TCalculo& c, const TVinculoTeste& v) { return c.CalcularParcelas(Entrada(v)); }

    int Inconsistencias372() {
        auto ds = Db().Consultar(QStringLiteral(
            "SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = 372 AND NU_ARQUIVO = 3"));
        ds->Primeiro();
        return ds->Campo(0).Inteiro();
    }

    // Index rows of the late cases.
    void IndicesDosCasos() {
        TIbxUtils& db = Db();
        // Payment 10/06/2005: edital 01/06/2005.
        IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
        IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
        IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
        IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
        IndiceGuia(db, "2005-06-01", "2005-03-02", "2005-06-10", 0.0870, 0.5300);
        IndiceGuia(db, "2005-06-01", "2005-03-23", "2005-06-10", 0.0500, 0.5200);
        // Payment 11/12/2017: edital 01/12/2017.
        IndiceProRata(db, "2017-12-01", "2017-12-11", 0.0900, 0.0850, 0.0820);
        IndiceSimplificado(db, "2017-12-01", "2017-10-01", 0.002, 1.0100, 1.0300);
        IndiceGuia(db, "2017-12-01", "2017-11-13", "2017-12-11", 0.0860, 0.5200);
        IndiceGuia(db, "2017-12-01", "2017-11-21", "2017-12-11", 0.0860, 0.5200);
        // Payment 09/07/2018: edital 01/06/2018 (none for the edital of July).
        IndiceProRata(db, "2018-06-01", "2018-07-09", 0.0900, 0.0850, 0.0820);
        IndiceSimplificado(db, "2018-06-01", "2018-04-01", 0.002, 1.0050, 1.0100);
        IndiceGuia(db, "2018-06-01", "2018-06-04", "2018-07-09", 0.0860, 0.5100);
    }
};

}  // namespace

TEST_F(Calculo_, WorkedValues) {
    IndicesDosCasos();
    struct Caso {
        const char* nome;
        const char* pagamento;
        TVinculoTeste v;
        const char* p406;
        const char* p407;
        const char* p408;
        const char* p400;
        const char* total;
        int codigo;
    };
    const Caso casos[] = {
        // R 15/03/2005, notice 1: 406 due on the 7th of R's month (Mon 07/03); the others on the
        // business day after R (16/03). Paid 07/03: all on time. Contribution applies (2005, FPAS 515).
        // 406/407: 1000.99 x 0.08 = 80.0792 -> 80.07; 1000.99 x 0.085 = 85.08415 -> 85.08; 85.08 - 80.07 = 5.01.
        // 400: B = 10000.00 + 80.07 + 80.07 = 10160.14; x 0.4 = 4064.056 -> 4064.05; x 0.5 = 5080.07 - 4064.05 = 1016.02.
        {"on time with contribution", "2005-03-07",
         {.movimentacao = "2005-03-15", .anterior = 1000.99, .rescisao = 1000.99, .saldo = 10000.00},
         "07/03/2005 80.07 0.00 0.00 5.01 0.00 80.07 S", "16/03/2005 80.07 0.00 0.00 5.01 0.00 80.07 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "16/03/2005 4064.05 0.00 0.00 1016.02 0.00 10160.14 S", "5250.23", 0},
        // Zero pays: no due date for 406-408; the fine on 10000.00: 4000.00 and 5000.00 - 4000.00.
        {"fine with contribution, zero pays", "2005-03-07", {.movimentacao = "2005-03-15", .saldo = 10000.00},
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S",
         "16/03/2005 4000.00 0.00 0.00 1000.00 0.00 10000.00 S", "5000.00", 0},
        // Paid 10/06/2005 (edital 01/06/2005), everything late.
        // 407: due 16/03 before the month's due date 07/04 -> guia index 0.085; JAM of 03/2005 (01/04 >= 01/03) 0.003.
        //   X = 1000 x 0.085 x 1.0625 = 90.3125 -> 90.31; dep 80.00; contr 5.00; jam 80 x 0.003 = 0.24;
        //   U = 90.31 - 85.24 = 5.07; fine on contr (5.07 + 0.24) / 17 = 0.3123 -> 0.31; fine 5.07 - 0.31 = 4.76.
        // 406: due 07/03 on the month's due date 07/03 -> pro rata: 4 months late -> 0.0868 x class 1 (paid on
        //   the 10th) 1.0125 = 0.087885; JAM of 02/2005 0.004. X = 1000 x 0.087885 x 1.0625 = 93.3778 -> 93.37;
        //   jam 0.32; U = 93.37 - 85.32 = 8.05; (8.05 + 0.32) / 17 = 0.4923 -> 0.49; fine 7.56.
        // 400: B = 10000 + 80.32 + 80.24 = 10160.56; guia fine index 0.52: X = 5283.4912 -> 5283.49;
        //   dep 4064.224 -> 4064.22; contr 1016.056 -> 1016.05; jam 4064.22 x 0.003 = 12.19266 -> 12.19;
        //   U = 5283.49 - 5092.46 = 191.03; (191.03 + 12.19) / 5 = 40.644 -> 40.64; fine 191.03 - 40.64 = 150.39.
        {"late with contribution", "2005-06-10",
         {.movimentacao = "2005-03-15", .anterior = 1000.00, .rescisao = 1000.00, .saldo = 10000.00},
         "07/03/2005 80.00 0.32 7.56 5.00 0.49 80.32 S", "16/03/2005 80.00 0.24 4.76 5.00 0.31 80.24 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "16/03/2005 4064.22 12.19 150.39 1016.05 40.64 10160.56 S", "5467.17", 0},
        // SIMPLES 2: no contribution on the monthly parcels; I2: fine of 20 % with multiplier 0.4.
        // 406: X = 1000 x 0.087885 = 87.885 -> 87.88; fine 87.88 - 80.32 = 7.56. 407: X = 85.00; fine 4.76.
        // 400: X = 10160.56 x 0.52 x 0.4 = 2113.39648 -> 2113.39; dep 2032.112 -> 2032.11;
        //   jam 2032.11 x 0.003 = 6.09633 -> 6.09; fine 2113.39 - 2038.20 = 75.19.
        {"late without contribution", "2005-06-10",
         {.movimento = "I2", .movimentacao = "2005-03-15", .anterior = 1000.00, .rescisao = 1000.00, .saldo = 10000.00,
          .simples = 2},
         "07/03/2005 80.00 0.32 7.56 0.00 0.00 80.32 S", "16/03/2005 80.00 0.24 4.76 0.00 0.00 80.24 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "16/03/2005 2032.11 6.09 75.19 0.00 0.00 10160.56 S", "2286.27", 0},
        // R 01/03/2005: 407 due 02/03, in its own pay month up to the 10th: indices of 02/2005.
        // Guia index 0.087 (due 02/03 before 07/04); JAM of 02/2005 0.004 (01/04 >= 01/02).
        // X = 1000 x 0.087 x 1.0625 = 92.4375 -> 92.43; jam 0.32; U = 92.43 - 85.32 = 7.11;
        // (7.11 + 0.32) / 17 = 0.4370 -> 0.43; fine 6.68. I3: no termination fine.
        {"due by the 10th of its pay month", "2005-06-10",
         {.movimento = "I3", .movimentacao = "2005-03-01", .rescisao = 1000.00},
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "02/03/2005 80.00 0.32 6.68 5.00 0.43 80.32 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "92.43", 0},
        // 407 due 23/03 with a guia index of 0.05: X = 53.12; U = 53.12 - 85.24 = -32.12;
        // (-32.12 + 0.24) / 17 = -1.8753 -> -1.87; fine -30.25: negative, 475. 408 and 400 are not computed.
        {"negative values", "2005-06-10", {.movimentacao = "2005-03-22", .rescisao = 1000.00},
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "23/03/2005 80.00 0.24 -30.25 5.00 -1.87 80.24 N",
         "23/03/2005 0.00 0.00 0.00 0.00 0.00 0.00 N", "23/03/2005 0.00 0.00 0.00 0.00 0.00 0.00 N", "53.12", 475},
        // I5 paid late: no fine when terminated before 11/11/2017 ...
        {"I5 late, terminated 10/11/2017", "2017-12-11", {.movimento = "I5", .movimentacao = "2017-11-10", .saldo = 10000.00},
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "0.00", 0},
        // ... 20 % from then on: due R + 10 = 21/11; X = 10000 x 0.52 x 0.4 = 2080.00; dep 2000.00;
        // no JAM (01/10/2017 is before 01/11/2017); fine 80.00.
        {"I5 late, terminated 11/11/2017", "2017-12-11", {.movimento = "I5", .movimentacao = "2017-11-11", .saldo = 10000.00},
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S",
         "21/11/2017 2000.00 0.00 80.00 0.00 0.00 10000.00 S", "2080.00", 0},
        // Paid on the 9th: the edital of the month before (01/06/2018). R 25/05/2018, no contribution (2018).
        // 406: due 07/05 = month's due date -> pro rata 2 months 0.09 x class 2 (paid on the 9th) 1.01 = 0.0909;
        //   X = 90.90; JAM of 04/2018 (01/04 >= 01/04) 0.002: jam 0.16; fine 90.90 - 80.16 = 10.74.
        // 407: due R + 10 = 04/06, guia index 0.086: X = 86.00; no JAM (01/04 < 01/05); fine 6.00.
        {"paid on the 9th", "2018-07-09",
         {.movimento = "I3", .movimentacao = "2018-05-25", .anterior = 1000.00, .rescisao = 1000.00},
         "07/05/2018 80.00 0.16 10.74 0.00 0.00 80.16 S", "04/06/2018 80.00 0.00 6.00 0.00 0.00 80.00 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "176.90", 0},
        // Paid on the 10th: the edital of July, which has no rows: 406 fails with 372.
        {"paid on the 10th", "2018-07-10",
         {.movimento = "I3", .movimentacao = "2018-05-25", .anterior = 1000.00, .rescisao = 1000.00},
         "07/05/2018 0.00 0.00 0.00 0.00 0.00 0.00 N", "04/06/2018 0.00 0.00 0.00 0.00 0.00 0.00 N",
         "04/06/2018 0.00 0.00 0.00 0.00 0.00 0.00 N", "04/06/2018 0.00 0.00 0.00 0.00 0.00 0.00 N", "0.00", 372},
        // Category 4: pay month 01/2003 at 2 % (20.00, 25.00 - 20.00), 02/2003 at 8 %.
        // R 14/02/2003: 406 due 07/02, the others Mon 17/02 (15/02 is a Saturday). 400: B = 100.00.
        {"category 4 at the 2003 boundary", "2003-02-07",
         {.categoria = 4, .movimentacao = "2003-02-14", .anterior = 1000.00, .rescisao = 1000.00},
         "07/02/2003 20.00 0.00 0.00 5.00 0.00 20.00 S", "17/02/2003 80.00 0.00 0.00 5.00 0.00 80.00 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "17/02/2003 40.00 0.00 0.00 10.00 0.00 100.00 S", "160.00", 0},
        // Category 7: always 2 %. 400: B = 40.00: 16.00 and 20.00 - 16.00.
        {"category 7", "2003-02-07",
         {.categoria = 7, .movimentacao = "2003-02-14", .anterior = 1000.00, .rescisao = 1000.00},
         "07/02/2003 20.00 0.00 0.00 5.00 0.00 20.00 S", "17/02/2003 20.00 0.00 0.00 5.00 0.00 20.00 S",
         "-- 0.00 0.00 0.00 0.00 0.00 0.00 S", "17/02/2003 16.00 0.00 0.00 4.00 0.00 40.00 S", "70.00", 0},
        // Dissídio 10/02/2003 after R 20/01/2003: all due on the 7th of March (Fri 07/03/2003); pay months from
        // the dissídio: 406 01/2003 (2 % for category 4), 407 and 408 02/2003 (8 %). The fine's base is the
        // dissídio value, not the balance: B = 5000.00 + 20 + 80 + 80 = 5180.00: 2072.00 and 2590.00 - 2072.00.
        {"dissidio after the termination", "2003-02-07",
         {.categoria = 4, .movimentacao = "2003-01-20", .dissidio = "2003-02-10", .valorDissidio = 5000.00,
          .anterior = 1000.00, .rescisao = 1000.00, .avisoPrevio = 1000.00, .saldo = 9999.99},
         "07/03/2003 20.00 0.00 0.00 5.00 0.00 20.00 S", "07/03/2003 80.00 0.00 0.00 5.00 0.00 80.00 S",
         "07/03/2003 80.00 0.00 0.00 5.00 0.00 80.00 S", "07/03/2003 2072.00 0.00 0.00 518.00 0.00 5180.00 S",
         "2785.00", 0},
    };
    qint64 pis = 10000000001LL;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVinculoTeste v = c.v;
        v.pis = pis++;
        InserirVinculo(Db(), v);
        Abertura(Db(), c.pagamento);
        TCalculo calculo;
        const bool ok = Calcular(calculo, v);
        EXPECT_EQ(ok, c.codigo == 0);
        EXPECT_EQ(calculo.Calculado(), ok);
        EXPECT_EQ(calculo.CodigoErro, Codigo(c.codigo));
        EXPECT_EQ(Resumo(calculo.ParcelaAnterior), QString::fromUtf8(c.p406));
        EXPECT_EQ(Resumo(calculo.ParcelaRescisao), QString::fromUtf8(c.p407));
        EXPECT_EQ(Resumo(calculo.ParcelaAvisoPrevio), QString::fromUtf8(c.p408));
        EXPECT_EQ(Resumo(calculo.ParcelaMultaRescisoria), QString::fromUtf8(c.p400));
        EXPECT_EQ(Valor(calculo.TotalCalculado()), QString::fromUtf8(c.total));
    }
}

TEST_F(Calculo_, DueDates) {
    struct Caso {
        const char* movimentacao;
        int aviso;
        const char* dissidio;
        const char* devidas;  // 406 407 408 400
    } casos[] = {
        // From 11/11/2017: R + 10 days with no business-day adjustment; 407 on the 7th when that falls later in
        // the next month (notice 1). 29/03/2018 + 10 = Sun 08/04; 407 on Sat 07/04.
        {"2018-03-29", 1, nullptr, "07/03/2018 07/04/2018 08/04/2018 08/04/2018"},
        {"2018-03-29", 0, nullptr, "07/03/2018 07/04/2018 08/04/2018 08/04/2018"},
        // Notice 2 and 3: 407 and 408 on the 7th, 400 on R + 10.
        {"2018-03-29", 2, nullptr, "07/03/2018 07/04/2018 07/04/2018 08/04/2018"},
        {"2018-03-29", 3, nullptr, "07/03/2018 07/04/2018 07/04/2018 08/04/2018"},
        // Before 11/11/2017 (notice 1): the business day after R (Sat 11/11 -> Mon 13/11).
        {"2017-11-10", 1, nullptr, "07/11/2017 13/11/2017 13/11/2017 13/11/2017"},
        {"2017-11-11", 1, nullptr, "07/11/2017 21/11/2017 21/11/2017 21/11/2017"},
        {"2017-11-24", 1, nullptr, "07/11/2017 04/12/2017 04/12/2017 04/12/2017"},
        {"2017-11-28", 1, nullptr, "07/11/2017 07/12/2017 08/12/2017 08/12/2017"},
        // R before the 7th: 406 on the business day after R unless that is past the 7th (Mon 09/11/2015), then
        // on the business day on or before R + 1 (Sat 07/11 -> Fri 06/11).
        {"2015-11-06", 1, nullptr, "06/11/2015 09/11/2015 09/11/2015 09/11/2015"},
        {"2017-11-03", 1, nullptr, "06/11/2017 06/11/2017 06/11/2017 06/11/2017"},
        // Notice 2 before 11/11/2017: R + 10 moved back to a business day; 407/408 on the 7th (moved back) when
        // R + 10 is past the 7th of the next month. 406 on Sat 07/10 -> Fri 06/10.
        {"2017-10-27", 2, nullptr, "06/10/2017 06/11/2017 06/11/2017 06/11/2017"},
        {"2017-10-30", 2, nullptr, "06/10/2017 07/11/2017 07/11/2017 09/11/2017"},
        // R + 10 on the holiday of 15/11 -> Tue 14/11, in R's own month.
        {"2017-11-05", 2, nullptr, "07/11/2017 14/11/2017 14/11/2017 14/11/2017"},
        // Dissídio after R: the 7th of the month after the dissídio, moved back (07/09 is a holiday).
        {"2017-07-31", 1, "2017-08-20", "06/09/2017 06/09/2017 06/09/2017 06/09/2017"},
        // A dissídio on R itself is not after it: the usual dates (Tue 01/08 is the business day after R).
        {"2017-07-31", 1, "2017-07-31", "07/07/2017 01/08/2017 01/08/2017 01/08/2017"},
    };
    qint64 pis = 10000000001LL;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.movimentacao) + " aviso " + std::to_string(c.aviso));
        TVinculoTeste v;
        v.pis = pis++;
        v.movimentacao = c.movimentacao;
        v.aviso = c.aviso;
        v.dissidio = c.dissidio;
        v.valorDissidio = c.dissidio ? 100.00 : 0;
        v.anterior = v.rescisao = v.avisoPrevio = 100.00;
        v.saldo = 1000.00;
        InserirVinculo(Db(), v);
        TEntradaCalculo e = Entrada(v);
        e.DataPagamento = PrimeiroDoMes(e.DataMovimentacao);
        TCalculo calculo;
        EXPECT_TRUE(calculo.CalcularParcelas(e));
        EXPECT_EQ(QStringList({Data(calculo.ParcelaAnterior.DataDevida), Data(calculo.ParcelaRescisao.DataDevida),
                               Data(calculo.ParcelaAvisoPrevio.DataDevida), Data(calculo.ParcelaMultaRescisoria.DataDevida)})
                      .join(u' '),
                  QString::fromLatin1(c.devidas));
    }
}

TEST_F(Calculo_, ContributionFlags) {
    struct Caso {
        int fpas;
        int tipo;
        int simples;
        int categoria;
        const char* movimento;
        const char* movimentacao;
        const char* incide;  // 406 407 408 400
    } casos[] = {
        {515, 1, 1, 1, "I1", "2005-03-15", "SSSS"},
        {868, 1, 1, 1, "I1", "2005-03-15", "NNNN"},  // FPAS 868
        {515, 1, 1, 6, "I1", "2005-03-15", "NNNN"},  // domestic worker
        {515, 1, 5, 1, "I1", "2005-03-15", "NNNN"},
        {515, 1, 6, 1, "I1", "2005-03-15", "NNNN"},
        {604, 2, 1, 1, "I1", "2005-03-15", "NNNS"},  // FPAS 604, CEI with SIMPLES 1 or 2
        {604, 2, 2, 1, "I1", "2005-03-15", "NNNS"},
        {604, 2, 3, 1, "I1", "2005-03-15", "SSSS"},
        {604, 1, 1, 1, "I1", "2005-03-15", "SSSS"},  // FPAS 604, CNPJ with SIMPLES other than 1 and 3
        {604, 1, 3, 1, "I1", "2005-03-15", "SSSS"},
        {604, 1, 2, 1, "I1", "2005-03-15", "NNNS"},
        {604, 1, 4, 1, "I1", "2005-03-15", "NNNS"},
        {515, 1, 2, 1, "I1", "2005-03-15", "NNNS"},  // any other FPAS with SIMPLES 2
        {515, 1, 4, 1, "I1", "2005-03-15", "SSSS"},
        {515, 1, 1, 1, "I2", "2005-03-15", "SSSN"},  // only I1 carries it on the fine
        {515, 1, 1, 1, "L", "2005-03-15", "SSSN"},
        {515, 1, 1, 1, "I5", "2005-03-15", "NNNN"},
        {515, 1, 1, 1, "i6", "2005-03-15", "NNNN"},  // compared upper-cased
        {515, 1, 1, 1, "I1", "2002-01-15", "NSSS"},  // 406 of 12/2001
        {515, 1, 1, 1, "I1", "2001-12-31", "NNNN"},  // the fine only from 01/01/2002
        {515, 1, 1, 1, "I1", "2007-01-15", "SNNS"},  // monthly parcels until 12/2006
    };
    qint64 pis = 10000000001LL;
    qint64 inscricao = 11000000000001LL;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.fpas) + "/" + std::to_string(c.tipo) + "/" + std::to_string(c.simples) + " " +
                     c.movimento + " " + c.movimentacao);
        TVinculoTeste v;
        v.pis = pis++;
        v.inscricao = inscricao++;
        v.tipo = c.tipo;
        v.fpas = c.fpas;
        v.simples = c.simples;
        v.categoria = c.categoria;
        v.movimento = c.movimento;
        v.movimentacao = c.movimentacao;
        v.anterior = v.rescisao = v.avisoPrevio = 100.00;
        v.saldo = 1000.00;
        InserirVinculo(Db(), v);
        TEntradaCalculo e = Entrada(v);
        e.DataPagamento = PrimeiroDoMes(e.DataMovimentacao);
        TCalculo calculo;
        EXPECT_TRUE(calculo.CalcularParcelas(e));
        const QString incide = QString(QLatin1Char(calculo.ParcelaAnterior.IncideContribuicao)) +
                               QLatin1Char(calculo.ParcelaRescisao.IncideContribuicao) +
                               QLatin1Char(calculo.ParcelaAvisoPrevio.IncideContribuicao) +
                               QLatin1Char(calculo.ParcelaMultaRescisoria.IncideContribuicao);
        EXPECT_EQ(incide, QString::fromLatin1(c.incide));
        // The contribution is there exactly when the flag says so (406: 100 x 0.085 - 100 x 0.08 = 0.50).
        EXPECT_EQ(Valor(calculo.ParcelaAnterior.Contribuicao), c.incide[0] == 'S' ? "0.50" : "0.00");
    }
}

TEST_F(Calculo_, FineRateByMovementCode) {
    // FPAS 868: no contribution. On time, base 10000.00: 40 % for I1, I4 and L; 20 % for I2, I5 and I6; none
    // for I3 (nor any other code): no values, no fine base, no due date.
    const struct {
        const char* movimento;
        const char* p400;
    } casos[] = {
        {"I1", "16/03/2005 4000.00 0.00 0.00 0.00 0.00 10000.00 S"}, {"I2", "16/03/2005 2000.00 0.00 0.00 0.00 0.00 10000.00 S"},
        {"I3", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S"},                {"I4", "16/03/2005 4000.00 0.00 0.00 0.00 0.00 10000.00 S"},
        {"L", "16/03/2005 4000.00 0.00 0.00 0.00 0.00 10000.00 S"},  {"I5", "16/03/2005 2000.00 0.00 0.00 0.00 0.00 10000.00 S"},
        {"I6", "16/03/2005 2000.00 0.00 0.00 0.00 0.00 10000.00 S"}, {"J", "-- 0.00 0.00 0.00 0.00 0.00 0.00 S"},
    };
    qint64 pis = 10000000001LL;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.movimento);
        TVinculoTeste v;
        v.pis = pis++;
        v.fpas = 868;
        v.movimento = c.movimento;
        v.saldo = 10000.00;
        InserirVinculo(Db(), v);
        Abertura(Db(), "2005-03-07");
        TCalculo calculo;
        EXPECT_TRUE(Calcular(calculo, v));
        EXPECT_EQ(Resumo(calculo.ParcelaMultaRescisoria), QString::fromLatin1(c.p400));
    }
}

TEST_F(Calculo_, BalanceJam) {
    // Paid 07/03/2005: edital 01/02/2005. The bank's balance was last credited on 20/12/2004, before the edital's
    // month: JAM of the month before the credit (11/2004), 0.0125: 10000.00 x 0.0125 = 125.00. An account in
    // situation 3, listed first, does not count (its row would be 12/2002, which has no index).
    IndiceSimplificado(Db(), "2005-02-01", "2004-11-01", 0.0125, 1.0, 1.0);
    Abertura(Db(), "2005-03-07");
    TVinculoTeste v;
    v.anterior = v.rescisao = 1000.99;
    v.saldo = 10000.00;
    v.origem = "C";
    v.complemento = 74.93;
    InserirVinculo(Db(), v);
    InserirConta(Db(), v, 555, 3, "2003-01-01");
    InserirConta(Db(), v, 777, 0, "2004-12-20");
    TCalculo calculo;
    ASSERT_TRUE(Calcular(calculo, v));
    EXPECT_EQ(Valor(calculo.JamSaldo), "125.00");
    EXPECT_EQ(Valor(calculo.ParcelaMultaRescisoria.JamSaldo), "125.00");
    // B = 10000.00 + 125.00 + 74.93 + 80.07 + 80.07 = 10360.07; x 0.4 = 4144.028 -> 4144.02;
    // x 0.5 = 5180.035 -> 5180.03 - 4144.02 = 1036.01.
    EXPECT_EQ(Resumo(calculo.ParcelaMultaRescisoria), "16/03/2005 4144.02 0.00 0.00 1036.01 0.00 10360.07 S");
    EXPECT_EQ(Valor(calculo.ParcelaMultaRescisoria.Base), "10199.93");
    EXPECT_EQ(Inconsistencias372(), 0);

    // Informed by the employer: no JAM; the complement is still added (10000.00 + 74.93 + 160.14 = 10235.07).
    TVinculoTeste e = v;
    e.pis += 1;
    e.origem = "E";
    InserirVinculo(Db(), e);
    InserirConta(Db(), e, 778, 0, "2004-12-20");
    ASSERT_TRUE(Calcular(calculo, e));
    EXPECT_EQ(Valor(calculo.JamSaldo), "0.00");
    EXPECT_EQ(Valor(calculo.ParcelaMultaRescisoria.BaseMulta), "10235.07");

    // Credited in the edital's own month: no JAM either.
    TVinculoTeste m = v;
    m.pis += 2;
    InserirVinculo(Db(), m);
    InserirConta(Db(), m, 779, 0, "2005-02-15");
    ASSERT_TRUE(Calcular(calculo, m));
    EXPECT_EQ(Valor(calculo.JamSaldo), "0.00");
    EXPECT_EQ(Valor(calculo.ParcelaMultaRescisoria.BaseMulta), "10235.07");
}

TEST_F(Calculo_, FailedBalanceJamFailsTheCalculation) {
    // Credited 10/06/2004: the JAM row of 05/2004 is missing. The balance must not lose its value (a factor of
    // -1 would cancel it): the calculation fails with 372 and records the inconsistency.
    Abertura(Db(), "2005-03-07");
    TVinculoTeste v;
    v.anterior = v.rescisao = 1000.99;
    v.saldo = 10000.00;
    v.origem = "C";
    InserirVinculo(Db(), v);
    InserirConta(Db(), v, 777, 0, "2004-06-10");
    TCalculo calculo;
    EXPECT_FALSE(Calcular(calculo, v));
    EXPECT_EQ(calculo.CodigoErro, Codigo(372));
    EXPECT_FALSE(calculo.Calculado());
    EXPECT_EQ(Valor(calculo.JamSaldo), "0.00");
    for (const TParcelaCalculo* p : {&calculo.ParcelaAnterior, &calculo.ParcelaRescisao, &calculo.ParcelaAvisoPrevio,
                                     &calculo.ParcelaMultaRescisoria})
        EXPECT_FALSE(p->Calculada);
    EXPECT_EQ(Valor(calculo.TotalCalculado()), "0.00");
    EXPECT_EQ(calculo.CalcularGravar(nullptr), -1);
    EXPECT_EQ(Inconsistencias372(), 1);
}

TEST_F(Calculo_, FailedParcelLeavesNothingOfThePreviousLink) {
    IndicesDosCasos();
    Abertura(Db(), "2005-06-10");
    TVinculoTeste bom;
    bom.anterior = bom.rescisao = 1000.00;
    bom.saldo = 10000.00;
    InserirVinculo(Db(), bom);
    TVinculoTeste ruim;  // 407 comes out negative (the "negative values" case)
    ruim.pis = bom.pis + 1;
    ruim.movimentacao = "2005-03-22";
    ruim.rescisao = 1000.00;
    InserirVinculo(Db(), ruim);

    TCalculo calculo;
    ASSERT_TRUE(Calcular(calculo, bom));
    EXPECT_EQ(Valor(calculo.TotalCalculado()), "5467.17");
    EXPECT_FALSE(Calcular(calculo, ruim));
    EXPECT_EQ(calculo.CodigoErro, Codigo(475));
    EXPECT_FALSE(calculo.Calculado());
    // The fine of the first link must not stay in the parcels the second did not reach.
    EXPECT_EQ(Resumo(calculo.ParcelaMultaRescisoria), "23/03/2005 0.00 0.00 0.00 0.00 0.00 0.00 N");
    EXPECT_EQ(Resumo(calculo.ParcelaAvisoPrevio), "23/03/2005 0.00 0.00 0.00 0.00 0.00 0.00 N");
    EXPECT_EQ(Valor(calculo.TotalCalculado()), "53.12");
    // A total that is not negative does not mean success: the boolean does.
    EXPECT_EQ(calculo.CalcularGravar(nullptr), -1);
    EXPECT_FALSE(calculo.Calculado());
    const TEntradaCalculo e = Entrada(ruim);
    EXPECT_EQ(calculo.CalcularGravar(&e), -1);
    auto ds = Db().Consultar(QStringLiteral("SELECT VR_DEPOSITO_RESCISAO, DT_DEVIDA_RESCISAO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                             ruim.Onde());
    ds->Primeiro();
    EXPECT_TRUE(ds->Campo(0).Nulo());
    EXPECT_TRUE(ds->Campo(1).Nulo());
}

TEST_F(Calculo_, MissingJamRowSurvivesTheClosingRollback) {
    // Paid 12/06/2006 (edital 01/06/2006). R 02/03/2006: 406 due Fri 03/03, before the month's due date 07/03:
    // guia index 0.09; the JAM row of 02/2006 is missing: the parcel fails (no code) and 372 is recorded.
    IndiceGuia(Db(), "2006-06-01", "2006-03-03", "2006-06-12", 0.09, 0.5);
    Abertura(Db(), "2006-06-12");
    TVinculoTeste v;
    v.movimentacao = "2006-03-02";
    v.anterior = v.rescisao = 1000.00;
    InserirVinculo(Db(), v);

    // Through the closing's own statement object.
    Db().IniciarTransacao();
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3"));
    {
        TComando comando(Db());
        TCalculo calculo;
        calculo.ComandoSQL = &comando;
        EXPECT_FALSE(Calcular(calculo, v));
        EXPECT_EQ(calculo.CodigoErro, Codigo(0));
        EXPECT_FALSE(calculo.ParcelaAnterior.Calculada);
        EXPECT_FALSE(calculo.ParcelaRescisao.Calculada);
    }
    Db().Desfazer();
    EXPECT_EQ(Inconsistencias372(), 1);

    // With a statement object whose transaction the closing commits at its end.
    Db().IniciarTransacao();
    {
        TComando comando(Db());
        comando.IniciarTransacao();
        TCalculo calculo;
        calculo.ComandoSQL = &comando;
        EXPECT_FALSE(Calcular(calculo, v));
        Db().Desfazer();
        comando.Confirmar();
    }
    EXPECT_EQ(Inconsistencias372(), 2);

    // Without one, the engine still writes apart from the caller's transaction.
    Db().IniciarTransacao();
    {
        TCalculo calculo;
        EXPECT_FALSE(Calcular(calculo, v));
    }
    Db().Desfazer();
    EXPECT_EQ(Inconsistencias372(), 3);
}

TEST_F(Calculo_, NoOpenCollection) {
    TVinculoTeste v;
    v.anterior = v.rescisao = 1000.00;
    v.saldo = 1000.00;
    InserirVinculo(Db(), v);
    for (const char* pagamento : {static_cast<const char*>(nullptr), "2005-03-07"}) {
        Abertura(Db(), pagamento);
        if (pagamento) Db().Executar(QStringLiteral("UPDATE SFGTBG01_ABERTURA_RECOLHIMENTO SET DT_PAGAMENTO = NULL"));
        TCalculo calculo;
        EXPECT_EQ(calculo.LerDataPagamento(), DataNula);
        EXPECT_FALSE(Calcular(calculo, v));
        EXPECT_EQ(calculo.CodigoErro, Codigo(62));
        EXPECT_EQ(Resumo(calculo.ParcelaRescisao), "-- 0.00 0.00 0.00 0.00 0.00 0.00 N");
        const TEntradaCalculo e = Entrada(v);
        EXPECT_EQ(calculo.CalcularGravar(&e), -1);
    }
}

TEST_F(Calculo_, StoresTheParcelsByTheFullKey) {
    IndicesDosCasos();
    Abertura(Db(), "2005-06-10");
    TVinculoTeste v;  // the "late with contribution" case
    v.anterior = v.rescisao = 1000.00;
    v.saldo = 10000.00;
    InserirVinculo(Db(), v);
    TVinculoTeste outra = v;  // same worker, employer and admission; another (two-digit) category
    outra.categoria = 11;
    InserirVinculo(Db(), outra);

    const QString colunas = QStringLiteral(
        "SELECT VR_JAM_SALDO_RESCISORIO, DT_DEVIDA_ANTERIOR_RESCISAO, VR_DEPOSITO_ANTERIOR_RESCISAO, VR_JAM_ANTERIOR_RESCISAO, "
        "VR_MULTA_ANTERIOR_RESCISAO, VR_CNTRO_ANTERIOR_RESCISAO, VR_MULTA_CNTRO_ANTERIOR_RSCSO, DT_DEVIDA_RESCISAO, "
        "VR_DEPOSITO_RESCISAO, VR_JAM_RESCISAO, VR_MULTA_RESCISAO, VR_CNTRO_RESCISAO, VR_MULTA_CNTRO_RESCISAO, "
        "DT_DEVIDA_AVISO_PREVIO, VR_DEPOSITO_AVISO_PREVIO, VR_JAM_AVISO_PREVIO, VR_MULTA_AVISO_PREVIO, VR_CNTRO_AVISO_PREVIO, "
        "VR_MULTA_CNTRO_AVISO_PREVIO, DT_DEVIDA_MULTA_RESCISORIA, VR_DEPOSITO_MULTA_RESCISORIA, VR_JAM_MULTA_RESCISORIA, "
        "VR_MULTA_MULTA_RESCISORIA, VR_CNTRO_MULTA_RESCISORIA, VR_MULTA_CNTRO_MULTA_RESCISORIA "
        "FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ");
    auto linha = [&](const TVinculoTeste& x) {
        auto ds = Db().Consultar(colunas + x.Onde());
        ds->Primeiro();
        QStringList r;
        for (int i = 0; i < ds->Colunas().size(); ++i) {
            const TCampo c = ds->Campo(i);
            r << (c.Nulo() ? QStringLiteral("NULL") : ds->Colunas()[i].startsWith(QStringLiteral("DT_")) ? Data(c.Data()) : Valor(c.Real()));
        }
        return r.join(u' ');
    };
    const QString vazia = QStringList(25, QStringLiteral("NULL")).join(u' ');

    // In the caller's transaction: a rollback takes it back.
    TCalculo calculo;
    const TEntradaCalculo e = Entrada(v);
    Db().IniciarTransacao();
    EXPECT_EQ(Valor(calculo.CalcularGravar(&e)), "5467.17");
    Db().Desfazer();
    EXPECT_EQ(linha(v), vazia);

    EXPECT_EQ(Valor(calculo.CalcularGravar(&e)), "5467.17");
    EXPECT_TRUE(calculo.Calculado());
    EXPECT_EQ(linha(v), QStringLiteral("0.00 "
                                       "07/03/2005 80.00 0.32 7.56 5.00 0.49 "
                                       "16/03/2005 80.00 0.24 4.76 5.00 0.31 "
                                       "NULL 0.00 0.00 0.00 0.00 0.00 "
                                       "16/03/2005 4064.22 12.19 150.39 1016.05 40.64"));
    EXPECT_EQ(linha(outra), vazia);
}

TEST_F(Calculo_, IndexTablesAreReadOncePerRun) {
    IndicesDosCasos();
    Abertura(Db(), "2005-06-10");
    TVinculoTeste a;
    a.anterior = a.rescisao = 1000.00;
    a.saldo = 10000.00;
    InserirVinculo(Db(), a);
    TVinculoTeste b;
    b.pis = a.pis + 1;
    b.movimento = "I3";
    b.movimentacao = "2005-03-01";
    b.rescisao = 1000.00;
    InserirVinculo(Db(), b);

    const auto cache = ReservarCacheIndices();
    TCalculo externo;
    ASSERT_TRUE(Calcular(externo, a));
    const int consultas = cache->Consultas();
    EXPECT_EQ(consultas, 3);  // SFGTBT16, 17 and 18 of one edital
    {
        TCalculo interno;  // a nested engine shares the run's tables
        ASSERT_TRUE(Calcular(interno, b));
        ASSERT_TRUE(Calcular(interno, a));
        EXPECT_EQ(Valor(interno.TotalCalculado()), "5467.17");
    }
    ASSERT_TRUE(Calcular(externo, b));
    EXPECT_EQ(Valor(externo.TotalCalculado()), "92.43");
    EXPECT_EQ(cache->Consultas(), consultas);
}

TEST_F(Calculo_, JamAndProRataFactorColumns) {
    TIbxUtils& db = Db();
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBT17_INDICE_SIMPLIFICADO (DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO, IN_JAM_OPCAO_67, "
        "IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, IN_JAM_OPCAO_MAIOR_0971, "
        "IN_SIMPLIFICADO_1_OPCAO_67, IN_SIMPLIFICADO_2_OPCAO_67, IN_SIMPLIFICADO_1_OPCAO_68, IN_SIMPLIFICADO_2_OPCAO_68, "
        "IN_SIMPLIFICADO_1_OPCAO_69, IN_SIMPLIFICADO_2_OPCAO_69, IN_SIMPLIFICADO_1_OPCAO_70, IN_SIMPLIFICADO_2_OPCAO_70, "
        "IN_SMPLO_1_OPCAO_ATE_0971, IN_SMPLO_2_OPCAO_ATE_0971, IN_SMPLO_1_OPCAO_MAIOR_0971, IN_SMPLO_2_OPCAO_MAIOR_0971) "
        "VALUES ('2005-06-01', '2005-01-01', 0.0167, 0.0168, 0.0169, 0.0170, 0.0171, 0.0172, "
        "1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.07, 1.08, 1.09, 1.10, 1.11, 1.12)"));
    for (const char* pagamento : {"2005-06-03", "2005-06-08", "2005-06-10"}) IndiceProRata(db, "2005-06-01", pagamento, 0.2, 0.1, 0.05);
    IndiceProRata(db, "2005-06-01", "2005-06-13", 0.123456789, 0.1, 0.05);
    const double E = Dt("2005-06-01");
    const double M = Dt("2005-01-01");

    TCalculo calculo;
    const struct {
        int categoria;
        const char* opcao;
        double fator;
    } jam[] = {
        {1, "1967-03-01", 0.0167}, {1, "1968-12-31", 0.0168}, {1, "1969-06-01", 0.0169}, {1, "1970-06-01", 0.0170},
        {1, "1971-09-22", 0.0171}, {1, "1971-09-23", 0.0172}, {1, "2000-01-03", 0.0172}, {1, "1966-12-31", -1},
        {2, "1967-03-01", 0.0172}, {2, "1966-12-31", 0.0172},  // category 2: always the column after 09/1971
    };
    for (const auto& c : jam) {
        SCOPED_TRACE(std::to_string(c.categoria) + " " + c.opcao);
        EXPECT_DOUBLE_EQ(calculo.FatorJam(c.categoria, M, Dt(c.opcao), E), c.fator);
    }
    EXPECT_EQ(Inconsistencias372(), 0);  // an option before 1967 records nothing
    EXPECT_EQ(calculo.FatorJam(1, Dt("2004-12-01"), Dt("2000-01-03"), E), -1);
    EXPECT_EQ(Inconsistencias372(), 1);

    const struct {
        const char* nome;
        const char* competenciaIndice;
        const char* pagamento;
        const char* competencia;
        const char* opcao;
        double fator;
    } proRata[] = {
        // 5 months late: IN_ATRASO_2_MESES 0.2 times the simplified factor of the class and option.
        {"class 1 from the 10th, 1967", "2005-01-01", "2005-06-10", "2005-01-01", "1967-05-01", 0.202},   // 1.01 x 0.2
        {"class 2 on the 8th, 1968", "2005-01-01", "2005-06-08", "2005-01-01", "1968-05-01", 0.208},      // 1.04 x 0.2
        {"class 1 on the 3rd, 1969", "2005-01-01", "2005-06-03", "2005-01-01", "1969-05-01", 0.21},       // 1.05 x 0.2
        {"class 2 on the 3rd before 09/1989", "2005-01-01", "2005-06-03", "1989-08-01", "1970-05-01", 0.216},  // 1.08
        {"before 23/09/1971", "2005-01-01", "2005-06-10", "2005-01-01", "1971-09-22", 0.218},            // 1.09 x 0.2
        {"from 23/09/1971, class 2", "2005-01-01", "2005-06-08", "2005-01-01", "1971-09-23", 0.224},     // 1.12 x 0.2
        {"option before 1967", "2005-01-01", "2005-06-10", "2005-01-01", "1966-05-01", 0.2},
        {"1 month late", "2005-01-01", "2005-06-10", "2005-05-01", "2000-01-03", 0.1},
        {"in the month", "2005-01-01", "2005-06-10", "2005-06-01", "2000-01-03", 0.05},
        {"month after the edital", "2005-01-01", "2005-06-10", "2005-07-01", "2000-01-03", 0},
        {"no simplified row", "2004-12-01", "2005-06-10", "2005-01-01", "2000-01-03", 0},
        {"no pro-rata row", "2005-01-01", "2005-06-09", "2005-01-01", "2000-01-03", 0},
        // 1.11 x 0.123456789 = 0.13703703579 -> 9 decimals 0.137037035.
        {"truncated to 9 decimals", "2005-01-01", "2005-06-13", "2005-01-01", "2000-01-03", 0.137037035},
    };
    for (const auto& c : proRata) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(calculo.FatorProRata(Dt(c.competenciaIndice), Dt(c.pagamento), Dt(c.competencia), Dt(c.opcao), E),
                         c.fator);
    }
}

TEST_F(Calculo_, EditionDateOfThePayment) {
    const struct {
        const char* pagamento;
        const char* edital;
    } casos[] = {{"2018-07-09", "2018-06-01"}, {"2018-07-10", "2018-07-01"}, {"2018-01-05", "2017-12-01"}, {"2018-12-31", "2018-12-01"}};
    for (const auto& c : casos) EXPECT_EQ(TCalculo::DataEditalDe(Dt(c.pagamento)), Dt(c.edital)) << c.pagamento;
}

TEST_F(Calculo_, LoadsManyLinksAtOnce) {
    Abertura(Db(), "2005-03-07");
    TVinculoTeste a;
    a.anterior = a.rescisao = 1000.99;
    a.saldo = 10000.00;
    a.origem = "C";
    InserirVinculo(Db(), a);
    InserirConta(Db(), a, 777, 0, "2005-02-20");
    TVinculoTeste b = a;
    b.pis += 1;
    b.estado = 0;
    InserirVinculo(Db(), b);
    TVinculoTeste c = a;
    c.pis += 2;
    c.categoria = 7;
    InserirVinculo(Db(), c);

    const std::vector<TEntradaCalculo> lidas = CarregarEntradasCalculo(QStringLiteral("VINC.IC_ESTADO_MOVIMENTO = 1"));
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].Chave.Pis, a.pis);
    EXPECT_EQ(lidas[1].Chave.Pis, c.pis);
    for (const TEntradaCalculo& e : lidas) {
        const TEntradaCalculo uma = Entrada(e.Chave.Pis == a.pis ? a : c);
        EXPECT_EQ(e.DataPagamento, Dt("2005-03-07"));
        EXPECT_EQ(e.DataPagamento, uma.DataPagamento);
        EXPECT_EQ(e.DataCreditoJuros, uma.DataCreditoJuros);
        EXPECT_EQ(e.SaldoRescisorio, uma.SaldoRescisorio);
        EXPECT_EQ(e.Fpas, 515);
        EXPECT_EQ(e.OrigemSaldo, QStringLiteral("C"));
    }
    EXPECT_EQ(lidas[0].DataCreditoJuros, Dt("2005-02-20"));
    EXPECT_EQ(lidas[1].DataCreditoJuros, 0);  // no account
}

TEST_F(Calculo_, CalendarLivesWhileAnyEngineExists) {
    ASSERT_EQ(DiaUtil(), nullptr);
    {
        TCalculo externo;
        TDiaUtil* dias = DiaUtil();
        ASSERT_NE(dias, nullptr);
        {
            TCalculo interno;  // the complement recalculation nests engines
            EXPECT_EQ(DiaUtil(), dias);
        }
        EXPECT_EQ(DiaUtil(), dias);
        EXPECT_TRUE(dias->EhDiaUtil(Dt("2018-03-29")));
    }
    EXPECT_EQ(DiaUtil(), nullptr);
}

TEST_F(Calculo_, RateInForceFromTheRunsTables) {
    // A made-up category: 2 % from 01/2000, 8 % from 02/2003, with their minimum pay and balance.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT14_ALIQUOTA_CALCULO_DPSTO (NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, "
                                 "MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO) "
                                 "VALUES (99, 2000, 1, 2.0, 50.00, 70.00)"));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT14_ALIQUOTA_CALCULO_DPSTO (NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, "
                                 "MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, VR_SALDO_RESCISORIO_MINIMO) "
                                 "VALUES (99, 2003, 2, 8.0, 100.00, 200.00)"));
    TCacheIndices cache;
    const struct {
        const char* data;
        bool remuneracao;
        double valor;
        double aliquota;
    } casos[] = {
        {"2003-01-31", true, 50.00, 2.0}, {"2003-02-01", true, 100.00, 8.0}, {"2003-02-01", false, 200.00, 8.0},
        {"2000-01-01", false, 70.00, 2.0}, {"1999-12-31", true, 0, 0},
    };
    for (const auto& c : casos) {
        const TAliquotaTabela a = cache.AliquotaVigente(99, Dt(c.data), c.remuneracao);
        EXPECT_EQ(a.Valor, c.valor) << c.data;
        EXPECT_EQ(a.Aliquota, c.aliquota) << c.data;
    }
    EXPECT_EQ(cache.AliquotaVigente(98, Dt("2005-01-01"), true).Aliquota, 0);
    EXPECT_EQ(cache.Consultas(), 1);
}
