// Fuzz target: the reader of the bank's rejection notice over any bytes, and
// the digitable-line split of the resend window. No database: inconsistencies
// are only counted, and the reasons are looked up instead of recorded.
#include "exchange/Arquivo.h"
#include "exchange/CodigosRejeicao.h"
#include "exchange/ReenvioRejeitado.h"
#include "exchange/SolicitacaoReenvio.h"

#include "../support/LeitorSemBanco.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using TAvisoSemBanco = TLeitorSemBanco<kdvl::TArqReeenvioRejeitado>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    TAvisoSemBanco aviso;
    aviso.Linhas = kdvl::DividirLinhas(bytes);
    aviso.Reiniciar();
    const bool valido = aviso.ValidarEstrutura() && aviso.ValidarChaves() && aviso.ValidarRegistros();
    // A notice that passed has a sound structure and an identifier.
    if (valido && (aviso.Recusadas != 0 || aviso.IdentificadorArquivo.isEmpty() || aviso.Linhas.size() < 3))
        __builtin_trap();
    for (const QString& linha : aviso.Linhas) {
        const int motivo = kdvl::TArqReeenvioRejeitado::Motivo(linha);
        if (motivo < 0 || motivo > 99) __builtin_trap();
        (void)kdvl::CodigosRejeicao(motivo);
        const QStringList caixas = kdvl::DividirLinhaDigitavel(linha);
        if (caixas.size() != 8) __builtin_trap();
    }
    return 0;
}
