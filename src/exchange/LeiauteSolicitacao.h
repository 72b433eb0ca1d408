#pragma once
// The two requests the program sends the bank and the bank's refusal of a
// resend: the balance request (67-character lines), the resend request of
// processed guias (90-character lines) and the rejection notice (500-character
// lines that repeat the resend request and add a reason per guia). Each record
// type is declared once; writers fill the fields by name, the reader cuts them
// by name.
#include "exchange/Registro.h"

namespace kdvl {

inline constexpr int kTamanhoSolicitacaoSaldo = 67;
inline constexpr int kTamanhoSolicitacaoReenvio = 90;
inline constexpr int kTamanhoReenvioRejeitado = 500;

// Balance request. Every line ends with its sequence ("Sequencia").
const Registro& LeiauteSaldoCabecalho();     // "0": responsible party and file identifier
const Registro& LeiauteSaldoEmpresa();       // "1": one per establishment
const Registro& LeiauteSaldoTrabalhador();   // "2": one per employment link
const Registro& LeiauteSaldoTrailer();       // "9": number of establishment lines
// The header's identifier is made from its first 31 characters.
inline constexpr int kBaseIdentificadorSaldo = 31;

// Resend request. Every line ends with its sequence ("Sequencia").
const Registro& LeiauteReenvioCabecalho();  // "0": responsible party and file identifier
const Registro& LeiauteReenvioGuia();       // "1": one per requested guia
const Registro& LeiauteReenvioTrailer();    // "9": number of guias
// The header's identifier is made from its first 54 characters.
inline constexpr int kBaseIdentificadorReenvio = 54;

// Rejection notice: only the fields that are read.
const Registro& LeiauteRejeitadoCabecalho();  // "0"
const Registro& LeiauteRejeitadoGuia();       // "1", with the reason ("Motivo")
const Registro& LeiauteRejeitadoTrailer();    // "9"

inline const QString kCampoSequenciaSolicitacao = QStringLiteral("Sequencia");

}  // namespace kdvl
