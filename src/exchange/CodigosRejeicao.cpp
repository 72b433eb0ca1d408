#include "exchange/CodigosRejeicao.h"

#include <iterator>

namespace kdvl {

int CodigosRejeicao(int motivo) {
    // Reasons 01..09 and 11..16 have consecutive messages; reason 10 has one of its own.
    static constexpr int kMensagens[] = {456, 457, 458, 459, 460, 461, 462, 463, 464, 296, 465, 466, 467, 468, 469, 470};
    if (motivo < 1 || motivo > static_cast<int>(std::size(kMensagens))) return 0;
    return kMensagens[motivo - 1];
}

}  // namespace kdvl
