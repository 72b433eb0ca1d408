#include "Utilitarios.h"
#include <QString>
namespace kdvl {
TUtilitarios& Utilitarios() { static TUtilitarios u; return u; }
bool TUtilitarios::ValidarCNPJ(qint64 numero) const {
    const QString s = QString::number(numero).rightJustified(14, u'0');
    if (s.size() != 14 || numero == 0) return false;
    auto dv = [&](int n) { static const int p[] = {6,5,4,3,2,9,8,7,6,5,4,3,2}; int soma = 0;
        for (int i = 0; i < n; ++i) soma += s[i].digitValue() * p[13 - n + i]; int r = soma % 11; return r < 2 ? 0 : 11 - r; };
    return dv(12) == s[12].digitValue() && dv(13) == s[13].digitValue();
}
bool TUtilitarios::ValidarCEI(qint64 numero) const {
    const QString s = QString::number(numero).rightJustified(12, u'0');
    if (s.size() != 12 || numero == 0) return false;
    static const int p[] = {7,4,1,8,5,2,1,6,3,7,4}; int soma = 0;
    for (int i = 0; i < 11; ++i) soma += s[i].digitValue() * p[i];
    int d = (10 - ((soma % 10) + soma / 10) % 10) % 10;
    return d == s[11].digitValue();
}
}  // namespace kdvl
