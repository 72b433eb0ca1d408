/*
 * Checks the bank calendar. Pascoa computes Easter for a year, EhFeriadoBancarioNacional and
 * EhDiaUtilBancario classify one date, and GerarDiasUteis lists the business days of a range of
 * whole years. Easter is checked against known dates, against the Sunday between 22 March and 25
 * April for every year from 1583 to 4099, and for an invalid result in 1582. The list tests
 * compare GerarDiasUteis with a day-by-day walk over EhDiaUtilBancario, so the two must agree from
 * 1967 to 2040.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include "core/Feriados.h"

using kdvl::EhDiaUtilBancario;
using kdvl::EhFeriadoBancarioNacional;
using kdvl::GerarDiasUteis;
using kdvl::Pascoa;

namespace {

// ISO text of a date for failure messages; an invalid QDate gives an empty string.
QString Texto(const QDate& d) { return d.toString(Qt::ISODate); }

// 2285 gives the earliest date, 22 March, again, well outside the centuries of the other cases.
TEST(Pascoa, DatasConhecidas) {
    struct Caso {
        int ano;
        QDate esperada;
    };
    const Caso casos[] = {
        {1818, QDate(1818, 3, 22)},  // earliest possible date
        {1967, QDate(1967, 3, 26)},
        {1981, QDate(1981, 4, 19)},
        {1999, QDate(1999, 4, 4)},
        {2000, QDate(2000, 4, 23)},
        {2008, QDate(2008, 3, 23)},
        {2011, QDate(2011, 4, 24)},
        {2019, QDate(2019, 4, 21)},
        {2024, QDate(2024, 3, 31)},
        {2025, QDate(2025, 4, 20)},
        {2038, QDate(2038, 4, 25)},  // latest possible date
        {2040, QDate(2040, 4, 1)},
        {2285, QDate(2285, 3, 22)},
    };
    for (const auto& c : casos) {
        // Pascoa is called again inside the message so that a mismatch shows the computed date
        // next to the year.
        EXPECT_EQ(Pascoa(c.ano), c.esperada) << c.ano << ": " << Texto(Pascoa(c.ano)).toStdString();
    }
}

TEST(Pascoa, SempreDomingoEntre22DeMarcoE25DeAbril) {
    // ASSERT_TRUE ends the whole test at the first invalid year, so the weekday and range checks
    // never run on an invalid date.
    for (int ano = 1583; ano <= 4099; ++ano) {
        const QDate p = Pascoa(ano);
        ASSERT_TRUE(p.isValid()) << ano;
        EXPECT_EQ(p.dayOfWeek(), Qt::Sunday) << ano;
        EXPECT_GE(p, QDate(ano, 3, 22)) << ano;
        EXPECT_LE(p, QDate(ano, 4, 25)) << ano;
    }
}

// Only 1582 is checked here; with the loop above starting at 1583, this pins the year where valid
// results begin.
TEST(Pascoa, AnoAntesDoCalendarioGregorianoNaoTemData) {
    EXPECT_FALSE(Pascoa(1582).isValid());
}

// One expected case: the date, whether it is a national bank holiday, and the label printed on
// failure.
struct CasoDia {
    QDate data;
    bool feriado;
    const char* motivo;
};

// Every case falls on a weekday, so the holiday rule alone decides whether it is a business day.
const CasoDia kCasosDias[] = {
    // Carnival, Ash Wednesday, Holy Thursday, Good Friday, Corpus Christi.
    {QDate(2024, 2, 12), true, "segunda de Carnaval 2024"},
    {QDate(2024, 2, 13), true, "terça de Carnaval 2024"},
    {QDate(2024, 2, 14), false, "quarta-feira de Cinzas 2024"},
    {QDate(2024, 3, 28), false, "quinta-feira santa 2024"},
    {QDate(2024, 3, 29), true, "sexta-feira da Paixão 2024"},
    {QDate(2024, 5, 30), true, "Corpus Christi 2024"},
    {QDate(2024, 5, 31), false, "dia seguinte a Corpus Christi 2024"},
    {QDate(2025, 3, 3), true, "segunda de Carnaval 2025"},
    {QDate(2025, 3, 4), true, "terça de Carnaval 2025"},
    {QDate(2025, 4, 18), true, "sexta-feira da Paixão 2025"},
    {QDate(2025, 6, 19), true, "Corpus Christi 2025"},
    {QDate(2019, 3, 4), true, "segunda de Carnaval 2019"},
    {QDate(2019, 3, 5), true, "terça de Carnaval 2019"},
    {QDate(2019, 4, 19), true, "sexta-feira da Paixão 2019"},
    {QDate(2019, 6, 20), true, "Corpus Christi 2019"},
    {QDate(2000, 3, 6), true, "segunda de Carnaval 2000"},
    {QDate(2000, 3, 7), true, "terça de Carnaval 2000"},
    {QDate(2000, 4, 21), true, "sexta-feira da Paixão e Tiradentes 2000"},
    {QDate(2038, 3, 8), true, "segunda de Carnaval 2038 (Páscoa mais tardia)"},
    {QDate(2038, 3, 9), true, "terça de Carnaval 2038"},
    {QDate(2038, 6, 24), true, "Corpus Christi 2038"},
    {QDate(1967, 2, 6), true, "segunda de Carnaval 1967"},
    // Holy Thursday had no bank business until 1999.
    {QDate(1999, 4, 1), true, "quinta-feira santa 1999"},
    {QDate(1999, 4, 2), true, "sexta-feira da Paixão 1999"},
    {QDate(2000, 4, 20), false, "quinta-feira santa 2000"},
    {QDate(1967, 3, 23), true, "quinta-feira santa 1967"},
    // Fixed holidays.
    {QDate(2024, 1, 1), true, "Confraternização Universal 2024"},
    {QDate(2023, 4, 21), true, "Tiradentes 2023"},
    {QDate(2023, 5, 1), true, "Dia do Trabalho 2023"},
    {QDate(2023, 9, 7), true, "Independência 2023"},
    {QDate(2023, 10, 12), true, "Nossa Senhora Aparecida 2023"},
    {QDate(2023, 11, 2), true, "Finados 2023"},
    {QDate(2023, 11, 15), true, "Proclamação da República 2023"},
    {QDate(2023, 12, 25), true, "Natal 2023"},
    {QDate(1968, 11, 15), true, "Proclamação da República 1968"},
    // 12 October only from 1980, 20 November only from 2024.
    {QDate(1979, 10, 12), false, "12 de outubro antes de ser feriado nacional"},
    {QDate(1981, 10, 12), true, "Nossa Senhora Aparecida 1981"},
    {QDate(2023, 11, 20), false, "20 de novembro de 2023"},
    {QDate(2024, 11, 20), true, "Consciência Negra 2024"},
    {QDate(2040, 11, 20), true, "Consciência Negra 2040"},
    // Ordinary days.
    {QDate(2024, 7, 10), false, "quarta-feira comum"},
    {QDate(2025, 12, 24), false, "véspera de Natal"},
    {QDate(2025, 12, 31), false, "último dia do ano"},
};

TEST(FeriadosBancarios, DiasDaSemanaConhecidos) {
    for (const auto& c : kCasosDias) {
        // Qt numbers Monday as 1 and Saturday as 6, so this requires Monday to Friday; on a
        // weekend the business-day check would pass for a holiday without testing the holiday
        // rule.
        ASSERT_LT(c.data.dayOfWeek(), Qt::Saturday) << c.motivo << " cai em fim de semana: o caso não testa nada";
        EXPECT_EQ(EhFeriadoBancarioNacional(c.data), c.feriado) << c.motivo;
        EXPECT_EQ(EhDiaUtilBancario(c.data), !c.feriado) << c.motivo;
    }
}

TEST(FeriadosBancarios, FeriadoNoFimDeSemanaNaoPassaParaSegunda) {
    // 1 January 2022 was a Saturday and Christmas 2022 a Sunday.
    ASSERT_EQ(QDate(2022, 1, 1).dayOfWeek(), Qt::Saturday);
    ASSERT_EQ(QDate(2022, 12, 25).dayOfWeek(), Qt::Sunday);
    // The holiday is still reported on its own date, but the Monday after it (3 January and 26
    // December 2022) remains a business day.
    EXPECT_TRUE(EhFeriadoBancarioNacional(QDate(2022, 1, 1)));
    EXPECT_FALSE(EhDiaUtilBancario(QDate(2022, 1, 1)));
    EXPECT_TRUE(EhDiaUtilBancario(QDate(2022, 1, 3)));
    EXPECT_FALSE(EhDiaUtilBancario(QDate(2022, 12, 25)));
    EXPECT_TRUE(EhDiaUtilBancario(QDate(2022, 12, 26)));
}

TEST(FeriadosBancarios, FimDeSemanaNaoEhDiaUtil) {
    EXPECT_FALSE(EhDiaUtilBancario(QDate(2024, 7, 13)));  // Saturday
    EXPECT_FALSE(EhDiaUtilBancario(QDate(2024, 7, 14)));  // Sunday
    // A plain Saturday is not a holiday: the weekend and the holiday are decided separately.
    EXPECT_FALSE(EhFeriadoBancarioNacional(QDate(2024, 7, 13)));
}

TEST(FeriadosBancarios, DataInvalidaNaoEhFeriadoNemDiaUtil) {
    // A default QDate is invalid and both predicates answer false, so here a business day is not
    // the negation of a holiday.
    EXPECT_FALSE(EhFeriadoBancarioNacional(QDate()));
    EXPECT_FALSE(EhDiaUtilBancario(QDate()));
}

TEST(GerarDiasUteis, QuantidadePorAno) {
    // Counted by hand: weekdays of the year minus the holidays that fall on weekdays.
    struct Caso {
        int ano;
        std::size_t dias;
    };
    const Caso casos[] = {
        {1999, 250},  // 261 weekdays, 11 holidays (Holy Thursday included)
        {2023, 249},  // 260 weekdays, 11 holidays (20 November not yet a holiday)
        {2024, 253},  // 262 weekdays, 9 holidays (20 November included)
    };
    for (const auto& c : casos) {
        // GerarDiasUteis(a, a) covers the whole of year a.
        EXPECT_EQ(GerarDiasUteis(c.ano, c.ano).size(), c.dias) << c.ano;
    }
}

TEST(GerarDiasUteis, CalendarioCompletoCrescenteESemLacunas) {
    const std::vector<QDate> dias = GerarDiasUteis(1967, 2040);
    ASSERT_FALSE(dias.empty());
    // Both ends are pinned: the list starts at the first business day of 1967 and ends on 31
    // December 2040, a Monday.
    EXPECT_EQ(dias.front(), QDate(1967, 1, 2));  // 1 January 1967 was a Sunday
    EXPECT_EQ(dias.back(), QDate(2040, 12, 31));

    // Exactly the business days of the period, each once, in ascending order.
    std::size_t i = 0;
    // Walks every calendar day and matches each business day to the next element of the list, so a
    // missing, extra, repeated or misordered date fails at its position.
    for (QDate d(1967, 1, 1); d <= QDate(2040, 12, 31); d = d.addDays(1)) {
        if (!EhDiaUtilBancario(d)) continue;
        // Guards the index before dias[i], so a list that runs short stops the test instead of
        // reading past its end.
        ASSERT_LT(i, dias.size()) << Texto(d).toStdString();
        ASSERT_EQ(dias[i], d) << "posição " << i;
        ++i;
    }
    // Nothing may remain after the walk, which rules out extra dates at the tail.
    EXPECT_EQ(i, dias.size());

    // The yearly counts add up and stay in a plausible band.
    std::size_t soma = 0;
    // Per-year calls must add up to the single call over the whole range, so splitting a range by
    // year neither loses nor adds a day.
    for (int ano = 1967; ano <= 2040; ++ano) {
        const std::size_t n = GerarDiasUteis(ano, ano).size();
        EXPECT_GE(n, 245u) << ano;
        EXPECT_LE(n, 256u) << ano;
        soma += n;
    }
    EXPECT_EQ(soma, dias.size());
}

TEST(GerarDiasUteis, IntervaloInvertidoFicaVazio) {
    // A start year after the end year yields an empty list, not an error or a reversed range.
    EXPECT_TRUE(GerarDiasUteis(2025, 2024).empty());
}

}  // namespace
