#pragma once
// The worker record of the payroll and of the processed-guias file carries the
// same fields under the same names; both readers cut it here.
#include "register/RegrasCadastro.h"

#include <QString>

namespace kdvl {

class TLeitorRegistro;

// The worker's values cut from one record. Zero-filled optional fields count as
// not given; the stored alimony is the value for 'V' and the percentage for 'P'.
// campoSaldo names the field of the informed termination balance.
TValoresVinculo LerValoresVinculo(const TLeitorRegistro& l, const QString& fpasEmpresa, const QString& campoSaldo);

}  // namespace kdvl
