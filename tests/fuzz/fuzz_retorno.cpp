// Fuzz target: the structure and key passes of the processed-guias import, and
// the guia record reader behind them, over any bytes. No database:
// inconsistencies are only counted (the field passes read reference tables).
#include "exchange/ArqRetornoGuia.h"
#include "exchange/Arquivo.h"

#include "../support/LeitorSemBanco.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using TRetornoSemBanco = TLeitorSemBanco<kdvl::TArqRetornoGuia>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    TRetornoSemBanco retorno;
    retorno.Linhas = kdvl::DividirLinhas(bytes);
    retorno.Reiniciar();
    const bool aviso = !retorno.Linhas.isEmpty() && kdvl::TArqRetornoGuia::EhAvisoRejeicao(retorno.Linhas.first());
    if (!aviso) {
        const bool estrutura = retorno.ValidarEstrutura();
        // A structure that passed starts with a header, a guia and a worker and ends with the trailer.
        const QStringList& l = retorno.Linhas;
        if (estrutura && (retorno.Recusadas != 0 || l.size() < 4 || !l.first().startsWith(QStringLiteral("00")) ||
                          !l[1].startsWith(QStringLiteral("10")) || !l.last().startsWith(QStringLiteral("90"))))
            __builtin_trap();
        if (!estrutura && retorno.Recusadas == 0 && !retorno.Cancelado()) __builtin_trap();
        if (estrutura) {
            const int antes = retorno.Recusadas;
            if (retorno.ValidarChaves() != (retorno.Recusadas == antes)) __builtin_trap();
        }
    }
    // The record reader cuts every line of any length.
    for (int i = 0; i < retorno.Linhas.size(); ++i) {
        if (!retorno.LerRegistro(retorno.Linhas[i], i)) continue;
        retorno.Acumular();
        switch (retorno.TipoRegistroAtual) {
            case 0: retorno.CarregarResponsavel(); break;
            case 10: retorno.CarregarGuiaEmpresa(); break;
            case 40: retorno.CarregarGuiaTrabalhador(); break;
            case 42: retorno.CarregarValores(); break;
            default: break;
        }
    }
    return 0;
}
