#pragma once
// Money written the Brazilian way, whatever the machine's locale: 1.234,56.
#include <QString>

namespace kdvl {

// centesimos / 100 with `casas` decimals (rounded half away from zero when
// casas < 2), thousands grouped by ".", decimals after ",". With `simbolo`
// the currency symbol comes first: "R$ 1.234,56".
QString FormatarCentesimos(qint64 centesimos, int casas = 2, bool simbolo = false);

}  // namespace kdvl
