#pragma once
// The bank's identification-key occurrence file: 500-character records, dates
// as yyyymmdd, every record ending with a five-digit sequence number. One
// declaration per record type, read by TArqChaveIdentificacao.
#include "exchange/Registro.h"

namespace kdvl {

inline constexpr int kTamanhoRegistroOcorrencia = 500;

// 00: the responsible party, the file identification and the bank's verdict.
const Registro& LeiauteOcorrenciaCabecalho();
// 10: an establishment, its code at the bank and the identifier of its guia.
const Registro& LeiauteOcorrenciaEmpresa();
// 40: a worker, the movement and, when accepted, the identification key.
const Registro& LeiauteOcorrenciaTrabalhador();

// The layout of "00", "10" or "40"; nullptr for any other type.
const Registro* LeiauteOcorrencia(const QString& tipoRegistro);

}  // namespace kdvl
