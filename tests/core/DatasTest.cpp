// Date situation, formats, conversions of file and screen texts, periods of the
// index table and date literals.
#include "BancoTeste.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/Mensagens.h"
#include "core/Negocio.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"

#include <QDateTime>

#include <cmath>
#include <limits>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// D turns a calendar date into the day number used throughout. Day 0 is 30/12/1899, and a fraction
// adds a time of day. Q builds a QString from UTF-8 text.
double D(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
QString Q(const char* s) { return QString::fromUtf8(s); }

// The expected codes group the inputs. 0 covers DataNula and real dates after 01/01/1900. 1 covers
// DataNaoConvertida, NaN and anything past 31/12/9999. 2 covers any day up to and including
// 01/01/1900, at any hour, and negative days.
TEST(Datas, Situacao) {
    struct Caso {
        const char* nome;
        double data;
        int esperado;
    } casos[] = {
        {"DataNula is usable", DataNula, 0},
        {"DataNaoConvertida", DataNaoConvertida, 1},
        {"30/12/1899 (day 0)", 0, 2},
        {"01/01/1900", D(1900, 1, 1), 2},
        {"01/01/1900 at night", D(1900, 1, 1) + 0.9, 2},
        {"02/01/1900", D(1900, 1, 2), 0},
        {"1850", D(1850, 6, 1), 2},
        {"negative day", -5, 2},
        {"28/02/2005 with time", D(2005, 2, 28) + 0.5, 0},
        {"31/12/9999", D(9999, 12, 31), 0},
        {"beyond 9999", D(9999, 12, 31) + 1, 1},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : casos) EXPECT_EQ(SituacaoData(c.data), c.esperado) << c.nome;
}

// FormatarDataHora tokens are case-insensitive. "mm" means minutes right after "hh" and month
// otherwise, "nn" is minutes, "zzz" is milliseconds, and quoted text is copied.
// FormatarDataOuZeros prints zeros the length of the format for DataNula or day 0, or an empty
// string when its flag is true.
TEST(Datas, Formats) {
    // Trace: 8 February 2005 plus (14·3600 + 5·60 + 9) seconds and 7 ms, each divided by 86400, so
    // the time formats can show 14:05:09.007.
    const double momento = D(2005, 2, 8) + (14 * 3600 + 5 * 60 + 9) / 86400.0 + 0.007 / 86400.0;
    struct Caso {
        const char* nome;
        QString obtido;
        const char* esperado;
    } casos[] = {
        {"DataParaTexto", DataParaTexto(momento), "08/02/2005"},
        {"DataParaTexto DataNula", DataParaTexto(DataNula), "00/00/0000"},
        {"DataParaTexto DataNaoConvertida", DataParaTexto(DataNaoConvertida), ""},
        {"DataParaTexto before 1900", DataParaTexto(1), ""},
        {"time stamp", FormatarDataHora(Q("dd/mm/yyyy hh:nn"), momento), "08/02/2005 14:05"},
        {"mm after hh is the minute", FormatarDataHora(Q("hh:mm:ss.zzz"), momento), "14:05:09.007"},
        {"file name stamp", FormatarDataHora(Q("YYYYMMDDHHMMSS"), momento), "20050208140509"},
        {"upper case", FormatarDataHora(Q("DD/MM/YYYY"), momento), "08/02/2005"},
        {"short tokens", FormatarDataHora(Q("d/m/yy"), momento), "8/2/05"},
        {"quoted text", FormatarDataHora(Q("'dia' dd"), momento), "dia 08"},
        {"year first", FormatarDataOuZeros(Q("yyyymmdd"), false, momento), "20050208"},
        {"zeros for no date", FormatarDataOuZeros(Q("ddmmyyyy"), false, DataNula), "00000000"},
        {"empty for no date", FormatarDataOuZeros(Q("ddmmyyyy"), true, DataNula), ""},
        {"zeros for day 0", FormatarDataOuZeros(Q("ddmmyyyy"), false, 0), "00000000"},
        {"FormatarData seven digits", FormatarData(Q("1122005"), false), "01/12/2005"},
        {"FormatarData year first", FormatarData(Q("20051201"), true), "01/12/2005"},
        {"FormatarData year first needs eight", FormatarData(Q("2005121"), true), "02/00/5121"},
        {"FormatarData slashes", FormatarData(Q("01/12/2005"), false), "01/12/2005"},
        {"FormatarData empty", FormatarData(Q(""), false), "00/00/0000"},
        {"FormatarData nine digits", FormatarData(Q("123456789"), false), "123/45/6789"},
    };
    // The FormatarData cases show how undelimited digits are laid out. Fewer than eight are
    // left-padded with zeros, and the last four become the year, the two before them the month,
    // and the rest the day. Trace: "2005121" with the year-first flag becomes "02005121", shown as
    // 02/00/5121, because year-first only applies to exactly eight digits. Nine digits give
    // "123/45/6789".
    for (const auto& c : casos) EXPECT_EQ(c.obtido, Q(c.esperado)) << c.nome;
}

// Blank, all-zero or non-numeric text gives DataNula, while an impossible calendar date gives
// DataNaoConvertida. Leap years follow the Gregorian rule, so 29/02/1900 fails and 29/02/2000
// passes. Year 0 is rejected and year 1 accepted. Slashes are allowed, seven digits are padded,
// and nine digits fail.
TEST(Datas, ConverterData) {
    struct Caso {
        const char* texto;
        bool anoPrimeiro;
        double esperado;
    } casos[] = {
        {"00000000", false, DataNula},
        {"", false, DataNula},
        {"abc", false, DataNula},
        {"31022005", false, DataNaoConvertida},
        {"20050228", true, D(2005, 2, 28)},
        {"28022005", false, D(2005, 2, 28)},
        {"29022004", false, D(2004, 2, 29)},
        {"29022005", false, DataNaoConvertida},
        {"29021900", false, DataNaoConvertida},
        {"29022000", false, D(2000, 2, 29)},
        {"31042005", false, DataNaoConvertida},
        {"31122005", false, D(2005, 12, 31)},
        {"01012006", false, D(2006, 1, 1)},
        {"20051301", true, DataNaoConvertida},
        {"20240229", true, D(2024, 2, 29)},
        {"00000000", true, DataNula},
        {"1122005", false, D(2005, 12, 1)},
        {"01/12/2005", false, D(2005, 12, 1)},
        {"01010000", false, DataNaoConvertida},
        {"01010001", false, D(1, 1, 1)},
        {"123456789", false, DataNaoConvertida},
    };
    for (const auto& c : casos) EXPECT_EQ(ConverterData(Q(c.texto), c.anoPrimeiro), c.esperado) << c.texto;
}

// ValidarTextoData returns the text to display and always rewrites the failure record. On error it
// sets code "0212" with the input as Valor and shows 00/00/0000. Otherwise both fields are
// cleared. Text shorter than eight characters, blank or all zeros is shown as 00/00/0000 with no
// code. Age is not checked.
TEST(Datas, ValidarTextoDataSetsTheRegister) {
    struct Caso {
        const char* texto;
        bool anoPrimeiro;
        const char* mostrado;
        const char* codigo;
    } casos[] = {
        {"", false, "00/00/0000", ""},
        {"        ", false, "00/00/0000", ""},
        {"1122005", false, "00/00/0000", ""},  // fewer than eight characters
        {"00000000", false, "00/00/0000", ""},
        {"28022005", false, "28/02/2005", ""},
        {"29022004", false, "29/02/2004", ""},
        {"31022005", false, "00/00/0000", "0212"},
        {"12a45678", false, "00/00/0000", "0212"},
        {"00002005", false, "00/00/0000", "0212"},
        {"20050228", true, "28/02/2005", ""},
        {"00000000", true, "00/00/0000", ""},
        {"20050230", true, "00/00/0000", "0212"},  // not a calendar date: reported too
        {"2005A228", true, "00/00/0000", "0212"},
        {"01011890", false, "01/01/1890", ""},  // a date; its age is the caller's rule
    };
    for (const auto& c : casos) {
        // The record starts with non-empty placeholders, so the checks prove the function
        // overwrites Codigo and Valor in every case.
        TFalha falha{QStringLiteral("x"), {}, 0, QStringLiteral("x")};
        EXPECT_EQ(ValidarTextoData(Q(c.texto), c.anoPrimeiro, &falha), Q(c.mostrado)) << c.texto;
        EXPECT_EQ(falha.Codigo, Q(c.codigo)) << c.texto;
        EXPECT_EQ(falha.Valor, *c.codigo ? Q(c.texto) : QString()) << c.texto;
    }
}

// CodigoCampoData returns "" for a valid masked date and its second argument for an invalid or
// partly typed one. For a fully blank mask it returns its third argument, which may itself be "".
// "00/00/0000" counts as filled and gives "".
TEST(Datas, DateFieldOfAScreen) {
    struct Caso {
        const char* texto;
        const char* codigoVazio;
        const char* esperado;
    } casos[] = {
        {"28/02/2005", "0329", ""},
        {"31/02/2005", "0329", "0055"},
        {"  /  /    ", "0329", "0329"},
        {"  /  /    ", "", ""},
        {"12/0 /    ", "", "0055"},  // typed in part: not a date
        {"00/00/0000", "0329", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoCampoData(Q(c.texto), QStringLiteral("0055"), Q(c.codigoVazio)), Q(c.esperado)) << c.texto;
}

TEST(Datas, MonthsAndIndexPeriod) {
    // Only year and month count, with the sign following argument order. Trace: March 2005 minus
    // December 2004 is (2005·12+3) − (2004·12+12) = 3. 01/03 against 28/02 is 1, while 31/01
    // against 01/01 is 0.
    EXPECT_EQ(MesesEntre(D(2005, 3, 15), D(2004, 12, 31)), 3);
    EXPECT_EQ(MesesEntre(D(2004, 12, 31), D(2005, 3, 15)), -3);
    EXPECT_EQ(MesesEntre(D(2005, 1, 31), D(2005, 1, 1)), 0);
    EXPECT_EQ(MesesEntre(D(2005, 3, 1), D(2005, 2, 28)), 1);

    // The period runs from the 10th of the date's month to the 9th of the next, whatever the day.
    // Trace: 01/12/2005 gives 10/12/2005 to 09/01/2006. The flag picks the "à" form or the
    // parenthesised "entre … e" form, and DataNula gives an empty string.
    EXPECT_EQ(PeriodoIndices(D(2005, 1, 20), true), Q("10/01/2005 à 09/02/2005"));
    EXPECT_EQ(PeriodoIndices(D(2005, 12, 1), false), Q("(entre 10/12/2005 e 09/01/2006)"));
    EXPECT_EQ(PeriodoIndices(DataNula, true), QString());

    struct Caso {
        double data;
        bool dentro;
    } casos[] = {
        {D(2005, 1, 9), false}, {D(2005, 1, 10), true}, {D(2005, 2, 9), true},
        {D(2005, 2, 9) + 0.9, true}, {D(2005, 2, 10), false}, {DataNula, false},
    };
    // Both ends are inclusive, and any hour of the 9th still counts. A DataNula date or a DataNula
    // reference gives false.
    for (const auto& c : casos) EXPECT_EQ(DentroPeriodoIndices(D(2005, 1, 15), c.data), c.dentro) << c.data;
    EXPECT_FALSE(DentroPeriodoIndices(DataNula, D(2005, 1, 15)));
}

TEST(Datas, DateLiterals) {
    // By default the time of day is dropped. Passing false yields a timestamp literal.
    // DataNaoConvertida, NaN, infinity, anything after 31/12/9999 and a day number before
    // 01/01/0001 throw EFalha instead of producing SQL.
    EXPECT_EQ(DataSQL(DataNula), Q("NULL"));
    EXPECT_EQ(DataSQL(D(2005, 2, 28) + (14 * 3600 + 5 * 60 + 9) / 86400.0), Q("'2005-02-28'"));
    EXPECT_EQ(DataSQL(D(2024, 2, 29), false), Q("'2024-02-29 00:00:00'"));
    EXPECT_EQ(DataSQL(D(1, 1, 1)), Q("'0001-01-01'"));
    for (double invalida : {DataNaoConvertida, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), D(9999, 12, 31) + 1, -695000.0})
        EXPECT_THROW(DataSQL(invalida), EFalha) << invalida;
}

class DatasBanco : public TBancoTeste {};

TEST_F(DatasBanco, IndexValidityAndServerDate) {
    // PeriodoVigenciaIndices takes its period from the global DataEdital. Trace: 03/01/2005 gives
    // 10/01/2005 to 09/02/2005.
    DataEdital = D(2005, 1, 3);
    EXPECT_EQ(Utilitarios.PeriodoVigenciaIndices(true), Q("10/01/2005 à 09/02/2005"));
    EXPECT_EQ(Utilitarios.PeriodoVigenciaIndices(false), Q("(entre 10/01/2005 e 09/02/2005)"));

    // DentroVigenciaIndices reads SFGTBT18 instead of DataEdital. After the insert, the window
    // follows the December 2005 DT_RECOLHIMENTO_PRORATA month, running from 10/12/2005 to
    // 09/01/2006, even though DataEdital is still in January.
    EXPECT_FALSE(Utilitarios.DentroVigenciaIndices(D(2005, 1, 20))) << "empty index table";
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA) "
                                 "VALUES ('2005-01-01', '2005-12-20')"));
    EXPECT_TRUE(Utilitarios.DentroVigenciaIndices(D(2005, 12, 10)));
    EXPECT_TRUE(Utilitarios.DentroVigenciaIndices(D(2006, 1, 9)));
    EXPECT_FALSE(Utilitarios.DentroVigenciaIndices(D(2006, 1, 10)));
    EXPECT_FALSE(Utilitarios.DentroVigenciaIndices(D(2005, 12, 9)));

    const double agora = DataHoraDeQDateTime(QDateTime::currentDateTime());
    const double servidor = Utilitarios.DataServidor(true);
    EXPECT_NEAR(servidor, agora, 2.0 / 1440);  // two minutes
    // Passing false returns only the whole day of the true result.
    EXPECT_EQ(Utilitarios.DataServidor(false), std::floor(Utilitarios.DataServidor(true)));
}

}  // namespace
