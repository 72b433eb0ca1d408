#pragma once
// National banking holidays and the business-day calendar (SFGTBT15_DIA_UTIL).
#include <QDate>
#include <vector>

namespace kdvl {

// Easter Sunday of the year (anonymous Gregorian algorithm); invalid before 1583.
QDate Pascoa(int ano);

// True when no bank business is done nationwide on that day for a holiday,
// each rule counted only from (or until) the year it applied.
bool EhFeriadoBancarioNacional(const QDate& d);

// Neither Saturday, Sunday nor a national banking holiday.
bool EhDiaUtilBancario(const QDate& d);

// Every business day from 1 January of anoInicial to 31 December of anoFinal, ascending.
std::vector<QDate> GerarDiasUteis(int anoInicial, int anoFinal);

}  // namespace kdvl
