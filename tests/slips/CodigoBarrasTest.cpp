// Guia barcode, identifier and digitable line.
#include <gtest/gtest.h>

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "core/Utilitarios.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>

using namespace kdvl;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
QDateTime Momento(const char* texto) { return QDateTime::fromString(Q(texto), Q("dd/MM/yyyy HH:mm:ss")); }

// A clock that stands still until the emitter waits, then moves by the wait.
struct TRelogioFalso {
    QDateTime agora;
    int esperas = 0;
    TEmissorIdentificadorGuia Emissor() {
        return TEmissorIdentificadorGuia([this] { return agora; },
                                         [this](int ms) {
                                             ++esperas;
                                             agora = agora.addMSecs(ms);
                                         });
    }
};

}  // namespace

// Barcodes and lines checked digit by digit against hand computations.
TEST(CodigoBarras, BarcodeAndLineTable) {
    struct Caso {
        const char* nome;
        qint64 centavos;
        double data;
        const char* momento;
        qint64 inscricao;
        const char* identificador;
        const char* barras;
        const char* linha;
    } casos[] = {
        {"worked example: 1234.56 on 10/03/2009 at 10:20:30", 123456, Dia(2009, 3, 10), "10/03/2009 10:20:30",
         123456000199, "06993723001234562", "85800000012345602392009031006993723001234562",
         "858000000127345602392003903100699377230012345622"},
        {"largest total, last second of a leap year, widest inscription", 99999999999, Dia(2040, 12, 31),
         "31/12/2040 23:59:59", 99999999999999, "36608639999999992", "85839999999999902392040123136608639999999992",
         "858399999992999902392049012313660860399999999921"},
        {"zero total, midnight of 1 January, inscription zero", 0, Dia(2000, 1, 1), "01/01/2000 00:00:00", 0,
         "00100000000000002", "85870000000000002392000010100100000000000002",
         "858700000006000002392003001010010007000000000027"},
        {"one real, 29 February, day 366 of the moment's year", 100, Dia(2024, 2, 29), "31/12/2024 12:00:00",
         12345678901234, "36644320023456782", "85800000000010002392024022936644320023456782",
         "858000000003010002392027402293664430200234567824"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TRelogioFalso relogio{Momento(c.momento)};
        auto emissor = relogio.Emissor();
        QString codigo = Q("x");
        EXPECT_EQ(MontarIdentificadorGuia(Momento(c.momento), c.inscricao), Q(c.identificador));
        const QString barras = emissor.GerarCodigoBarras(c.data, c.centavos, c.inscricao, &codigo);
        EXPECT_EQ(barras, Q(c.barras));
        EXPECT_TRUE(codigo.isEmpty());
        const QString linha = GerarLinhaDigitavel(barras);
        EXPECT_EQ(linha, Q(c.linha));
        EXPECT_TRUE(ConferirLinhaDigitavel(linha));
        EXPECT_EQ(CodigoBarrasDaLinha(linha), barras);
        EXPECT_EQ(DigitosDaLinha(barras), QString(linha[11]) + linha[23] + linha[35] + linha[47]);
    }
}

TEST(CodigoBarras, LineOperationsTable) {
    const QString nove44(44, u'9');
    struct Caso {
        const char* nome;
        QString obtido;
        QString esperado;
    } casos[] = {
        {"eleven 9s have check digit 7", DigitoModulo11(Q("99999999999")), Q("7")},
        {"eleven 0s have check digit 0", DigitoModulo11(Q("00000000000")), Q("0")},
        {"placeholder of 44 nines", GerarLinhaDigitavel(nove44), Q("999999999997").repeated(4)},
        {"digits of the placeholder", DigitosDaLinha(nove44), Q("7777")},
        {"a letter gives no line", GerarLinhaDigitavel(Q("8580000001234560239200903100699372300123456A")), QString()},
        {"a blank gives no line", GerarLinhaDigitavel(Q("8580000001234560239200903100699372300123456 ")), QString()},
        {"43 digits give no line", GerarLinhaDigitavel(nove44.left(43)), QString()},
        {"45 digits give no line", GerarLinhaDigitavel(nove44 + u'9'), QString()},
        {"empty barcode, empty line", GerarLinhaDigitavel(QString()), QString()},
        {"line of the placeholder back to the barcode", CodigoBarrasDaLinha(Q("999999999997").repeated(4)), nove44},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

TEST(CodigoBarras, ConferirLinhaDigitavelTable) {
    struct Caso {
        const char* nome;
        const char* linha;
        bool valida;
    } casos[] = {
        {"worked line as printed, with blanks", "858000000127 345602392003 903100699377 230012345622", true},
        {"worked line with dots and dashes", "85800000012-7.34560239200-3 90310069937-7.23001234562-2", true},
        {"last check digit changed", "858000000127345602392003903100699377230012345623", false},
        {"a block digit changed", "858000000127345602392003903100699377230012345612", false},
        {"47 digits", "85800000012734560239200390310069937723001234562", false},
        {"49 digits", "8580000001273456023920039031006993772300123456220", false},
        {"four placeholder blocks", "999999999997999999999997999999999997999999999997", true},
        {"empty", "", false},
        {"letters only", "abcdefghijklmnopqrstuvwxyz", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ConferirLinhaDigitavel(Q(c.linha)), c.valida) << c.nome;
    EXPECT_TRUE(ConferirLinhaDigitavel(Q("858000000127345602392003903100699377230012345622")));
}

// Every line made from a barcode passes the check and gives the barcode back.
TEST(CodigoBarras, RandomBarcodesRoundTrip) {
    QRandomGenerator gerador(20090310);
    for (int i = 0; i < 2000; ++i) {
        QString barras;
        for (int j = 0; j < 44; ++j) barras += QChar(u'0' + gerador.bounded(10));
        const QString linha = GerarLinhaDigitavel(barras);
        ASSERT_EQ(linha.size(), 48);
        ASSERT_TRUE(ConferirLinhaDigitavel(linha)) << linha.toStdString();
        ASSERT_EQ(CodigoBarrasDaLinha(linha), barras);
        // Any other check digit in any block is caught.
        const int pos = static_cast<int>(gerador.bounded(4)) * 12 + 11;
        QString alterada = linha;
        alterada[pos] = QChar(u'0' + (alterada[pos].unicode() - u'0' + 1 + static_cast<int>(gerador.bounded(9))) % 10);
        ASSERT_FALSE(ConferirLinhaDigitavel(alterada)) << alterada.toStdString();
    }
}

// A total that 11 digits of cents cannot carry used to give a 45-character code
// (or an empty line): it is refused now, with a code, and issues no identifier.
TEST(CodigoBarras, RefusesTotalsAndDatesItCannotWrite) {
    struct Caso {
        const char* nome;
        double total;
        double data;
        qint64 inscricao;
        const char* codigo;
    } casos[] = {
        {"1,000,000,000.00", 1000000000.00, Dia(2009, 3, 10), 123456000199, "0530"},
        {"999,999,999.995 rounds to 1,000,000,000.00", 999999999.995, Dia(2009, 3, 10), 123456000199, "0530"},
        {"negative cent", -0.01, Dia(2009, 3, 10), 123456000199, "0530"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), Dia(2009, 3, 10), 123456000199, "0530"},
        {"infinite", std::numeric_limits<double>::infinity(), Dia(2009, 3, 10), 123456000199, "0530"},
        {"no date", 10.0, DataNula, 123456000199, "0531"},
        {"not a date", 10.0, DataNaoConvertida, 123456000199, "0531"},
        {"inscription of 15 digits", 10.0, Dia(2009, 3, 10), 100000000000000, "0532"},
        {"negative inscription", 10.0, Dia(2009, 3, 10), -1, "0532"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QString codigo;
        EXPECT_TRUE(GerarCodigoBarras(c.data, c.total, c.inscricao, &codigo).isEmpty());
        EXPECT_EQ(codigo, Q(c.codigo));
    }
    // The largest total that fits is accepted.
    QString codigo;
    EXPECT_EQ(GerarCodigoBarras(Dia(2009, 3, 10), 999999999.99, 1123456000199, &codigo).mid(4, 11),
              Q("99999999999"));
    EXPECT_TRUE(codigo.isEmpty());
    // Totals are taken to the nearest cent, not truncated.
    EXPECT_EQ(GerarCodigoBarras(Dia(2009, 3, 10), 1234.555, 2123456000199).mid(4, 11), Q("00000123456"));
    EXPECT_EQ(GerarCodigoBarras(Dia(2009, 3, 10), 0.29, 3123456000199).mid(4, 11), Q("00000000029"));

    TRelogioFalso relogio{Momento("10/03/2009 10:20:30")};
    auto emissor = relogio.Emissor();
    EXPECT_TRUE(emissor.GerarCodigoBarras(Dia(2009, 3, 10), kMaiorTotalCodigoBarras + 1, 123456000199).isEmpty());
    // The refused total spent no identifier: the next one is issued without a wait.
    EXPECT_EQ(emissor.Gerar(123456000199), Q("06993723001234562"));
    EXPECT_EQ(relogio.esperas, 0);
}

// The identifier used to be made after a one-second sleep every time. It only
// waits now when the new identifier would repeat one of this run.
TEST(CodigoBarras, IdentifiersUniqueWithoutNeedlessWaits) {
    TRelogioFalso relogio{Momento("10/03/2009 10:20:30").addMSecs(250)};
    auto emissor = relogio.Emissor();
    const QString primeiro = emissor.Gerar(123456000199);
    EXPECT_EQ(primeiro, Q("06993723001234562"));
    // Another establishment in the same second: different digits 2 to 8, no wait.
    EXPECT_EQ(emissor.Gerar(98765432000100), Q("06993723087654322"));
    // Digits 2 to 8 equal although the inscriptions differ: a wait.
    const QString mesmoTrecho = emissor.Gerar(123456000100);
    EXPECT_EQ(relogio.esperas, 1);
    EXPECT_EQ(mesmoTrecho, Q("06993723101234562"));
    // The same establishment again in that second: a wait to the next second.
    const QString segundo = emissor.Gerar(123456000199);
    EXPECT_EQ(relogio.esperas, 2);
    EXPECT_EQ(segundo, Q("06993723201234562"));
    EXPECT_EQ(relogio.agora.time().second(), 32);

    // A real clock: two barcodes of the same establishment in one run differ.
    QString a = GerarCodigoBarras(Dia(2009, 3, 10), 1.0, 11222333000181);
    QString b = GerarCodigoBarras(Dia(2009, 3, 10), 1.0, 11222333000181);
    EXPECT_EQ(a.size(), 44);
    EXPECT_NE(a.mid(27, 17), b.mid(27, 17));
}

// The digitable-line check as the utilities' table had it.
TEST(CodigoBarras, LinhaDigitavelDaTabelaDeUtilitarios) {
    struct Caso {
        const char* nome;
        bool obtido;
        bool esperado;
    };
    const Caso casos[] = {
        {"Line of the worked barcode", ConferirLinhaDigitavel(Q("858000000127 345602392003 903100699377 230012345622")), true},
        {"Line with one digit changed", ConferirLinhaDigitavel(Q("858000000127345602392003903100699377230012345623")), false},
        {"Line of 44 nines", ConferirLinhaDigitavel(Q("999999999997999999999997999999999997999999999997")), true},
        {"Line too short", ConferirLinhaDigitavel(Q("85800000012734560239200390310069937723001234562")), false},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}
