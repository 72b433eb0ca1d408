#pragma once
// The payroll file "KDVL.re": 360-character records, each declared once. The
// import reads with these declarations and the test-file generator writes with
// them, so the two can never disagree on a position.
#include "exchange/Registro.h"

namespace kdvl {

inline constexpr int kTamanhoRegistroFolha = 360;
inline constexpr int kCompetenciasComplemento = 14;  // pairs of month and pay per record 43..45

// 00: header, the responsible party and the payment date.
const Registro& LeiauteFolhaCabecalho();
// 10: establishment.
const Registro& LeiauteFolhaEmpresa();
// 40: worker, one per employment link.
const Registro& LeiauteFolhaTrabalhador();
// 43, 44, 45: pay complements 1, 2, 3 of the preceding worker (one layout; the
// record type field tells them apart).
const Registro& LeiauteFolhaComplemento();
// 90: trailer.
const Registro& LeiauteFolhaTrailer();

// The layout of a record type ("00", "10", "40", "43", "44", "45", "90"); nullptr
// for any other.
const Registro* LeiauteFolha(const QString& tipoRegistro);

}  // namespace kdvl
