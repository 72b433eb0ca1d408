#pragma once
// The bank's reasons for refusing a resend request, as message numbers of the
// catalogue.
#include <QString>

namespace kdvl {

// The message number of the two-digit reason (1..16); 0 for a reason the table
// does not hold (the catalogue has no message 0).
int CodigosRejeicao(int motivo);

}  // namespace kdvl
