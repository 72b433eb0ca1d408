#pragma once
// Dates are day counts from 30/12/1899 with the time as a fraction. Conversions
// to and from the calendar live here, in one place.
#include "core/Falha.h"

#include <QDate>
#include <QString>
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
    if (!(dias > -1.0e8 && dias < 1.0e8)) return {};  // NaN, infinities, no calendar day
    return QDate::fromJulianDay(static_cast<qint64>(dias) + kDiaJulianoBase);  // whole days, as the program stores them
}
double DataHoraDeQDateTime(const QDateTime& dt);
QDateTime QDateTimeDeDataHora(double valor);

inline double DataDeFirebird(int isc) { return static_cast<double>(isc - kDiasFirebirdBase); }
inline int FirebirdDeData(double dias) { return static_cast<int>(static_cast<qint64>(dias) + kDiasFirebirdBase); }

// The empty date as screens and reports write it.
inline const QString kTextoDataVazia = QStringLiteral("00/00/0000");

// 0 usable (DataNula too), 1 not a date (DataNaoConvertida, beyond 31/12/9999),
// 2 earlier than 02/01/1900.
int SituacaoData(double data);

// Formats with the classic date tokens, case-insensitive: d dd m mm yy yyyy h hh
// n nn s ss z zzz ("mm" right after an hour token means minutes); text in quotes
// and any other character are copied. Never depends on the machine's locale.
QString FormatarDataHora(const QString& formato, double data);

// "dd/mm/yyyy"; DataNula gives 00/00/0000; an empty text when SituacaoData is not 0.
QString DataParaTexto(double data);
// The date in `formato` when positive; otherwise "" (vazioSeNulo) or eight zeros.
QString FormatarDataOuZeros(const QString& formato, bool vazioSeNulo, double data);
// The digits of the text (reordered from yyyymmdd when anoPrimeiro and there are
// eight) written as a number with the pattern 00/00/0000: "1122005" gives 01/12/2005.
QString FormatarData(const QString& texto, bool anoPrimeiro);
// A date, DataNula (no digits or all zeros) or DataNaoConvertida (not a calendar date).
double ConverterData(const QString& texto, bool anoPrimeiro);
// Validating conversion of a file or screen date: returns the text to show and,
// when it is not a date, fills `falha` with "0212" and the text (cleared otherwise).
QString ValidarTextoData(const QString& texto, bool anoPrimeiro, TFalha* falha = nullptr);
// The check behind a screen's date field: "" when it may be accepted, else
// codigoInvalido (digits that are not a whole date) or codigoVazio (no digits).
QString CodigoCampoData(const QString& texto, const QString& codigoInvalido, const QString& codigoVazio);

// (year of a - year of b) * 12 + month of a - month of b.
int MesesEntre(double a, double b);
// From the 10th of the date's month to the 9th of the next month, both included.
bool DentroPeriodoIndices(double referencia, double data);
// "10/01/2005 à 09/02/2005" (curto) or "(entre 10/01/2005 e 09/02/2005)"; "" without a date.
QString PeriodoIndices(double referencia, bool curto);

}  // namespace kdvl
