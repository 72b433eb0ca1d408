#pragma once
// A date field's text and its day count, both ways (no widget needed).
#include <QDate>
#include <QString>

namespace kdvl {

// The date of a field's displayed text (day, month and year at characters
// 1-2, 4-5 and 7-10, blanks ignored). No digits, or an all-zero date (the
// way DataNula is shown), give the default: today with `hojePadrao`, else
// DataNula. A complete calendar date gives its day count; anything else
// (incomplete, impossible, year below 1000) gives DataNaoConvertida.
double LerTextoData(const QString& texto, bool hojePadrao, const QDate& hoje);

// The text shown for a date: "dd/mm/yyyy". A value that is not a calendar
// date, or is day 0, is replaced by the default first; DataNula shows as
// 00/00/0000.
QString TextoDeData(double data, bool hojePadrao, const QDate& hoje);

// The keypad "+" / "-" step: `dias` added to the date read, or to today when
// the field holds no usable date.
double PassoData(double lida, int dias, const QDate& hoje);

// Whether the digits of a typed text make a complete date ddmmyyyy that is a
// calendar date (00/00/0000 is not): the date field is then full.
bool DataDigitadaCompleta(const QString& texto);

}  // namespace kdvl
