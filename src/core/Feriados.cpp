#include "core/Feriados.h"

namespace kdvl {

namespace {

// Rules that do not cover the whole calendar 1967-2040:
// - 12 October (Nossa Senhora Aparecida): national holiday by Lei 6.802 of 30/06/1980.
constexpr int kPrimeiroAnoAparecida = 1980;
// - 20 November (Zumbi e Consciência Negra): national holiday by Lei 14.759 of 21/12/2023.
constexpr int kPrimeiroAnoConscienciaNegra = 2024;
// - Holy Thursday: no bank business until 1999; Resolução CMN 2.516/1998 made it a
//   business day from 2000 on.
constexpr int kUltimoAnoQuintaFeiraSanta = 1999;
// Whole range: 1 Jan, 1 May, 7 Sep, 15 Nov, 25 Dec (Lei 662/1949), 21 Apr (Lei 1.266/1950),
// Good Friday (religious holiday, Lei 9.093/1995 and before it Lei 605/1949), and Carnival
// Monday and Tuesday, Corpus Christi and 2 Nov, which the CMN rules on bank business days
// (Resolução 2.516/1998, later 2.932/2002 and 4.880/2020) exclude; 2 Nov is also a
// national holiday under Lei 10.607/2002.

bool EhFeriadoFixo(const QDate& d) {
    const int dia = d.day();
    switch (d.month()) {
        case 1: return dia == 1;
        case 4: return dia == 21;
        case 5: return dia == 1;
        case 9: return dia == 7;
        case 10: return dia == 12 && d.year() >= kPrimeiroAnoAparecida;
        case 11: return dia == 2 || dia == 15 || (dia == 20 && d.year() >= kPrimeiroAnoConscienciaNegra);
        case 12: return dia == 25;
        default: return false;
    }
}

// Holidays placed by Easter: offsets in days from Easter Sunday.
bool EhFeriadoMovel(const QDate& d, const QDate& pascoa) {
    const qint64 deslocamento = pascoa.daysTo(d);
    switch (deslocamento) {
        case -48:  // Carnival Monday
        case -47:  // Carnival Tuesday
        case -2:   // Good Friday
        case 60:   // Corpus Christi
            return true;
        case -3:   // Holy Thursday
            return d.year() <= kUltimoAnoQuintaFeiraSanta;
        default:
            return false;
    }
}

bool EhFimDeSemana(const QDate& d) {
    return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday;
}

}  // namespace

QDate Pascoa(int ano) {
    if (ano < 1583) return {};
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    return QDate(ano, n / 31, n % 31 + 1);
}

bool EhFeriadoBancarioNacional(const QDate& d) {
    if (!d.isValid()) return false;
    return EhFeriadoFixo(d) || EhFeriadoMovel(d, Pascoa(d.year()));
}

bool EhDiaUtilBancario(const QDate& d) {
    return d.isValid() && !EhFimDeSemana(d) && !EhFeriadoBancarioNacional(d);
}

std::vector<QDate> GerarDiasUteis(int anoInicial, int anoFinal) {
    std::vector<QDate> dias;
    if (anoInicial > anoFinal) return dias;
    const QDate fim(anoFinal, 12, 31);
    for (QDate d(anoInicial, 1, 1); d <= fim; d = d.addDays(1)) {
        if (EhDiaUtilBancario(d)) dias.push_back(d);
    }
    return dias;
}

}  // namespace kdvl
