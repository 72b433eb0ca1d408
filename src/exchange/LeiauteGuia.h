#pragma once
// The guia file: 500-character records shared by the termination collection
// file the program writes and the processed-guias file the bank returns. Each
// record type is declared once; the generator fills the fields by name and the
// readers cut them by name.
#include "exchange/Registro.h"

namespace kdvl {

inline constexpr int kTamanhoRegistroGuia = 500;
inline constexpr int kEntradasComplementoGuia = 21;  // year, month and pay per record 44..46
inline constexpr int kValoresGuia = 20;              // amounts of a record 42

// 00: header, the responsible party, payment date and file identifier.
const Registro& LeiauteGuiaCabecalho();
// 10: establishment and its guia (barcode; bank fields in the return).
const Registro& LeiauteGuiaEmpresa();
// 40: worker, one per employment link.
const Registro& LeiauteGuiaTrabalhador();
// 42: the 20 amounts of the worker (group "Valor", in the order of
// kColunasValoresGuia of GuiaTrabalhador.h).
const Registro& LeiauteGuiaValores();
// 44, 45, 46: pay complements 1, 2, 3 (one layout; the record type tells them apart).
const Registro& LeiauteGuiaComplemento();
// 80: establishment totals.
const Registro& LeiauteGuiaTotalEmpresa();
// 90: file totals.
const Registro& LeiauteGuiaTrailer();

// The layout of a record type ("00", "10", "40", "42", "44", "45", "46", "80",
// "90"); nullptr for any other.
const Registro* LeiauteGuia(const QString& tipoRegistro);

// The sequence field every record ends with.
inline const QString kCampoSequencia = QStringLiteral("Sequencia");

}  // namespace kdvl
