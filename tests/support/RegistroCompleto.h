#pragma once
// A register with a row in every table the backup copies, and a snapshot of
// those tables to compare registers exactly.
#include "core/DBUtils.h"

#include <QString>
#include <QStringList>
#include <map>

namespace kdvl::teste {

// Every row of every backed-up table, each row as one exact text, sorted (the
// export keeps no order).
using TInstantaneo = std::map<QString, QStringList>;
TInstantaneo InstantaneoRegistro(TIbxUtils& db);

// The demonstration register (its payroll written under `pasta`), plus a row or
// two in every table it leaves empty, with the values that are easy to get
// wrong: quotes, line breaks, blanks, 14 digits, negative cents, nine
// decimals, fractions of a second. Empty on success, else why it failed.
QString PreencherRegistroCompleto(TIbxUtils& db, const QString& pasta);

}  // namespace kdvl::teste
