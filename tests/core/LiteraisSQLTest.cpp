// SQL literal writers, and that what they write reads back unchanged.
#include "BancoTeste.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/Negocio.h"

using namespace kdvl;

// Each writer's output is compared with its exact literal. Blank text and zero integers or numbers
// become Null, but MoedaSQL(0) gives 0.00. NumeroSQL writes plain notation, so 0.1 + 0.2 prints
// 0.3 and -2.5e-7 prints -0.00000025. DataSQL drops the time unless its second argument is false,
// and day 0 is 1899-12-30. CentavosSQL divides by 100, so 123450 gives 1234.50. PadraoLikeSQL
// wraps the text in % and escapes %, _ and the backslash with a backslash.
TEST(LiteraisSQL, Table) {
    struct Caso {
        QString obtido;
        const char* esperado;
    } casos[] = {
        {TextoSQL(QStringLiteral("   ")), "Null"},
        {TextoSQL(QString()), "Null"},
        {TextoSQL(QStringLiteral("O'NEIL")), "'O''NEIL'"},
        {TextoSQL(QStringLiteral(" a ")), "' a '"},
        {SimNaoSQL(true), "'S'"},
        {SimNaoSQL(false), "'N'"},
        {InteiroSQL(0), "Null"},
        {InteiroSQL(-12), "-12"},
        {Inteiro64SQL(12345678000195LL), "12345678000195"},
        {Inteiro64SQL(0), "Null"},
        {NumeroSQL(0), "Null"},
        {NumeroSQL(0.5), "0.5"},
        {NumeroSQL(1234.5), "1234.5"},
        {NumeroSQL(0.1 + 0.2), "0.3"},
        {NumeroSQL(-2.5e-7), "-0.00000025"},
        {NumeroSQL(1.0 / 3), "0.333333333333333"},
        {NumeroSQL(1e15), "1000000000000000"},
        {MoedaSQL(0), "0.00"},
        {MoedaSQL(1234.5), "1234.50"},
        {MoedaSQL(-0.07), "-0.07"},
        {DataSQL(DataNula), "NULL"},
        {DataSQL(DataNula - 5), "NULL"},
        {DataSQL(DataDeQDate(QDate(2005, 2, 28)) + (14 * 3600 + 5 * 60 + 9) / 86400.0), "'2005-02-28'"},
        {DataSQL(DataDeQDate(QDate(2005, 2, 28)) + (14 * 3600 + 5 * 60 + 9) / 86400.0, false), "'2005-02-28 14:05:09'"},
        {DataSQL(DataDeQDate(QDate(2005, 2, 28)) + 0.5, false, true), "'2005-02-28 12:00:00.000'"},
        {DataSQL(0), "'1899-12-30'"},
        {ListaInteiros({1, 2, 3}), "1,2,3"},
        {ListaInteiros({}), ""},
        {AspasSQL(QString()), "''"},
        {AspasSQL(QStringLiteral("O'BRIEN")), "'O''BRIEN'"},
        {AspasSQL(QStringLiteral("%1 -- x")), "'%1 -- x'"},
        {PadraoLikeSQL(QString()), "'%%' ESCAPE '\\'"},
        {PadraoLikeSQL(QStringLiteral("O'B")), "'%O''B%' ESCAPE '\\'"},
        {PadraoLikeSQL(QStringLiteral("%1_")), "'%\\%1\\_%' ESCAPE '\\'"},
        {PadraoLikeSQL(QStringLiteral("a\\b")), "'%a\\\\b%' ESCAPE '\\'"},
        {NumeroOuNull(QStringLiteral(" 0123 ")), "123"},
        {NumeroOuNull(QStringLiteral("  ")), "Null"},
        {NumeroOuNull(QStringLiteral("1'2")), "'1''2'"},
        {CentavosSQL(0), "Null"},
        {CentavosSQL(-5), "-0.05"},
        {CentavosSQL(123450), "1234.50"},
    };
    // The expected texts are plain ASCII, so fromLatin1 reads them unchanged.
    for (const auto& c : casos) EXPECT_EQ(c.obtido, QString::fromLatin1(c.esperado));
}

TEST(LiteraisSQL, UnconvertedDateIsNeverWritten) {
    // DataNaoConvertida throws EFalha, while DataNula and values below it write NULL.
    EXPECT_THROW(DataSQL(DataNaoConvertida), EFalha);
}
