// Business days on the shipped calendar, the seven-day window, due dates and the
// shared calendar of the calculation engines.
#include "BancoTeste.h"
#include "core/Datas.h"
#include "core/DiaUtil.h"
#include "core/Negocio.h"
#include "core/Utilitarios.h"

#include <chrono>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// T compares dates as text so failures print readable dates. DataNula gets its own label.
double D(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }
QString T(double data) { return data == DataNula ? QStringLiteral("DataNula") : DataParaTexto(data); }

class DiaUtilTeste : public TBancoTeste {
protected:
    // Deletes calendar rows in an inclusive date range, so a test can open gaps. A TDiaUtil built
    // afterwards sees them.
    void Apagar(const char* de, const char* ate) {
        Db().Executar(QStringLiteral("DELETE FROM SFGTBT15_DIA_UTIL WHERE DT_UTIL BETWEEN '%1' AND '%2'")
                          .arg(QString::fromLatin1(de), QString::fromLatin1(ate)));
    }
};

// A day is a business day when its date is in the table; the time of day is ignored. Anterior and
// Posterior return the date itself when it is a business day, and otherwise the nearest one in
// that direction. DataNula, DataNaoConvertida and dates before the calendar give DataNula.
TEST_F(DiaUtilTeste, ShippedCalendarAcrossHolidays) {
    TDiaUtil dias;
    struct Caso {
        const char* nome;
        double data;
        bool util;
        double anterior;
        double posterior;
    } casos[] = {
        {"Friday before Carnival", D(2025, 2, 28), true, D(2025, 2, 28), D(2025, 2, 28)},
        {"Saturday", D(2025, 3, 1), false, D(2025, 2, 28), D(2025, 3, 5)},
        {"Carnival Monday", D(2025, 3, 3), false, D(2025, 2, 28), D(2025, 3, 5)},
        {"Carnival Tuesday", D(2025, 3, 4), false, D(2025, 2, 28), D(2025, 3, 5)},
        {"Good Friday", D(2025, 4, 18), false, D(2025, 4, 17), D(2025, 4, 22)},  // 21/04 Tiradentes
        {"Christmas to New Year", D(2025, 12, 25), false, D(2025, 12, 24), D(2025, 12, 26)},
        {"New Year", D(2026, 1, 1), false, D(2025, 12, 31), D(2026, 1, 2)},
        {"leap day", D(2024, 2, 29), true, D(2024, 2, 29), D(2024, 2, 29)},
        {"with a time of day", D(2025, 3, 1) + 0.75, false, D(2025, 2, 28), D(2025, 3, 5)},
        {"no date", DataNula, false, DataNula, DataNula},
        {"not a date", DataNaoConvertida, false, DataNula, DataNula},
        {"before the calendar", D(1900, 1, 10), false, DataNula, DataNula},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(dias.EhDiaUtil(c.data), c.util) << c.nome;
        EXPECT_EQ(T(dias.DiaUtilAnterior(c.data)), T(c.anterior)) << c.nome;
        EXPECT_EQ(T(dias.DiaUtilPosterior(c.data)), T(c.posterior)) << c.nome;
    }
    // Trace: Monday 03/03/2025 falls between 28/02 and 05/03, so false picks the earlier date and
    // true the later.
    EXPECT_EQ(dias.AjustarDiaUtil(false, D(2025, 3, 3)), D(2025, 2, 28));
    EXPECT_EQ(dias.AjustarDiaUtil(true, D(2025, 3, 3)), D(2025, 3, 5));
    EXPECT_EQ(dias.AjustarDiaUtil(true, D(1900, 1, 10)), D(1900, 1, 10)) << "nothing found: the date itself";
}

// The due date is the 7th of the following month, moved back to the previous business day when the
// 7th is not one. Trace: from August 2025 the due date is 05/09, and from February 2027 it is
// 05/03. DataNula stays DataNula.
TEST_F(DiaUtilTeste, DueDates) {
    TDiaUtil dias;
    struct Caso {
        const char* nome;
        double data;
        double vencimento;
    } casos[] = {
        {"May 2005: 7 June is a Tuesday", D(2005, 5, 31), D(2005, 6, 7)},
        {"first of the month", D(2005, 5, 1), D(2005, 6, 7)},
        {"7 September holiday on a Sunday", D(2025, 8, 15), D(2025, 9, 5)},
        {"7 September holiday on a Thursday", D(2023, 8, 1), D(2023, 9, 6)},
        {"December to January", D(2025, 12, 31), D(2026, 1, 7)},
        {"leap February", D(2024, 2, 29), D(2024, 3, 7)},
        {"31 January", D(2025, 1, 31), D(2025, 2, 7)},
        {"7 March on a Sunday", D(2027, 2, 20), D(2027, 3, 5)},
        {"no date", DataNula, DataNula},
    };
    for (const auto& c : casos) EXPECT_EQ(T(dias.DataVencimento(c.data)), T(c.vencimento)) << c.nome;
}

// Each search looks at most seven days away. With 04–08/02/2030 removed, 04/02 reaches 11/02 on
// the seventh day ahead. From Saturday 02/02 the next business day, 11/02, is nine days ahead, so
// the result is DataNula. TDiaUtil is built after the deletes.
TEST_F(DiaUtilTeste, SevenDayWindow) {
    Apagar("2030-02-04", "2030-02-08");  // a whole working week
    Apagar("2030-12-31", "2031-01-31");
    TDiaUtil dias;
    struct Caso {
        const char* nome;
        double data;
        double anterior;
        double posterior;
    } casos[] = {
        {"found on the 7th day ahead", D(2030, 2, 4), D(2030, 2, 1), D(2030, 2, 11)},
        {"found on the 7th day back", D(2030, 2, 8), D(2030, 2, 1), D(2030, 2, 11)},
        {"Saturday before the gap", D(2030, 2, 2), D(2030, 2, 1), DataNula},
        {"Sunday after the gap", D(2030, 2, 10), DataNula, D(2030, 2, 11)},
        {"inside a month without days", D(2031, 1, 15), DataNula, DataNula},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(T(dias.DiaUtilAnterior(c.data)), T(c.anterior)) << c.nome;
        EXPECT_EQ(T(dias.DiaUtilPosterior(c.data)), T(c.posterior)) << c.nome;
    }
    // When no business day lies within the window, AjustarDiaUtil returns the date unchanged.
    EXPECT_EQ(dias.AjustarDiaUtil(true, D(2030, 2, 2)), D(2030, 2, 2));
    EXPECT_EQ(dias.AjustarDiaUtil(false, D(2031, 1, 15)), D(2031, 1, 15));
    // 7 January 2031 and the seven days before it (back to 31/12/2030) are gone: the 7th itself.
    EXPECT_EQ(T(dias.DataVencimento(D(2030, 12, 10))), T(D(2031, 1, 7)));
}

// Constructed with false, the calendar does not load the table. EhDiaUtil then queries the
// database, while Anterior and Posterior throw EFalha. When loaded from an empty table, nothing is
// a business day and DataVencimento falls back to the 7th itself.
TEST_F(DiaUtilTeste, EmptyTableAndNotLoaded) {
    {
        TDiaUtil semCarga(false);
        EXPECT_TRUE(semCarga.EhDiaUtil(D(2025, 2, 28))) << "one query when not loaded";
        EXPECT_FALSE(semCarga.EhDiaUtil(D(2025, 3, 3)));
        try {
            semCarga.DiaUtilAnterior(D(2025, 3, 3));
            ADD_FAILURE() << "no exception";
        } catch (const EFalha& e) {
            EXPECT_EQ(e.Mensagem(), QStringLiteral("DataSet não inicializado"));
        }
        EXPECT_THROW(semCarga.DiaUtilPosterior(D(2025, 3, 3)), EFalha);
    }
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT15_DIA_UTIL"));
    TDiaUtil vazio;
    EXPECT_FALSE(vazio.EhDiaUtil(D(2025, 2, 28)));
    EXPECT_EQ(vazio.DiaUtilPosterior(D(2025, 2, 28)), DataNula);
    EXPECT_EQ(vazio.DataVencimento(D(2025, 5, 10)), D(2025, 6, 7));
}

TEST_F(DiaUtilTeste, SharedCalendarLivesWhileAnEngineHoldsIt) {
    ASSERT_EQ(DiaUtil(), nullptr);
    EXPECT_FALSE(Utilitarios.EhDiaUtil(D(2025, 3, 3)));
    EXPECT_TRUE(Utilitarios.EhDiaUtil(D(2025, 2, 28)));

    auto externo = ReservarDiaUtil();
    ASSERT_EQ(DiaUtil(), externo.get());
    Apagar("2025-02-28", "2025-02-28");
    auto interno = ReservarDiaUtil();  // a nested engine shares the snapshot
    EXPECT_EQ(interno.get(), externo.get());
    EXPECT_TRUE(Utilitarios.EhDiaUtil(D(2025, 2, 28))) << "snapshot of the first reservation";
    externo.reset();
    ASSERT_EQ(DiaUtil(), interno.get()) << "still held by the inner engine";
    EXPECT_TRUE(DiaUtil()->EhDiaUtil(D(2025, 2, 28)));
    interno.reset();
    EXPECT_EQ(DiaUtil(), nullptr);

    auto seguinte = ReservarDiaUtil();  // the next engine sees the table as it is now
    EXPECT_FALSE(seguinte->EhDiaUtil(D(2025, 2, 28)));
    EXPECT_FALSE(Utilitarios.EhDiaUtil(D(2025, 2, 28)));
}

// 400000 lookups: each step adds 37 days, wrapped into 12000 days from 01/01/2000, alternating the
// adjust direction. Finishing within three seconds requires answers from the loaded calendar, not
// from the database.
TEST_F(DiaUtilTeste, FourDueDatesPerLinkForAHundredThousandLinks) {
    auto dias = ReservarDiaUtil();
    const auto inicio = std::chrono::steady_clock::now();
    double soma = 0;
    for (int i = 0; i < 400000; ++i) {
        const double data = D(2000, 1, 1) + (i * 37) % 12000;
        soma += dias->DataVencimento(data) + dias->AjustarDiaUtil(i % 2 == 0, data);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_GT(soma, 0);
    EXPECT_LT(ms, 3000) << "the lookups must not query or scan";
}

}  // namespace
