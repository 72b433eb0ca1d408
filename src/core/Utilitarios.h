#pragma once
// TEMPORARY stand-in until the utilities land.
#include <QtGlobal>
namespace kdvl {
class TUtilitarios {
public:
    bool ValidarCNPJ(qint64 numero) const;
    bool ValidarCEI(qint64 numero) const;
};
TUtilitarios& Utilitarios();
}  // namespace kdvl
