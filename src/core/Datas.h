#pragma once
// Dates are day counts from 30/12/1899 with the time as a fraction. Conversions
// to and from the calendar live here, in one place.
#include <QDate>
#include <QDateTime>

namespace kdvl {

inline constexpr double DataNula = -700000.0;           // no date
inline constexpr double DataNaoConvertida = -600000.0;  // text that is not a date

// Julian day of 30/12/1899, day 0 of the program's dates.
inline constexpr qint64 kDiaJulianoBase = 2415019;
// Firebird counts days from 17/11/1858 (modified Julian day 0).
inline constexpr qint64 kDiasFirebirdBase = 15018;

inline double DataDeQDate(const QDate& d) {
    return d.isValid() ? static_cast<double>(d.toJulianDay() - kDiaJulianoBase) : DataNula;
}
inline QDate QDateDeData(double dias) {
    if (dias == DataNula || dias == DataNaoConvertida) return {};
    return QDate::fromJulianDay(static_cast<qint64>(dias) + kDiaJulianoBase);  // whole days, as the program stores them
}
double DataHoraDeQDateTime(const QDateTime& dt);
QDateTime QDateTimeDeDataHora(double valor);

inline double DataDeFirebird(int isc) { return static_cast<double>(isc - kDiasFirebirdBase); }
inline int FirebirdDeData(double dias) { return static_cast<int>(static_cast<qint64>(dias) + kDiasFirebirdBase); }

}  // namespace kdvl
