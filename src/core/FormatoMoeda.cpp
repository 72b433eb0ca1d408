#include "core/FormatoMoeda.h"

#include <QRegularExpression>

namespace kdvl {

QString FormatarCentesimos(qint64 centesimos, int casas, bool simbolo) {
    const bool negativo = centesimos < 0;
    // Work on the magnitude; qint64's lowest value never reaches a money field.
    quint64 v = static_cast<quint64>(negativo ? -centesimos : centesimos);
    QString fracao;
    if (casas >= 2) {
        fracao = QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0')) + QString(casas - 2, u'0');
        v /= 100;
    } else {
        const quint64 divisor = casas == 1 ? 10 : 100;
        v = (v + divisor / 2) / divisor;  // half away from zero
        if (casas == 1) {
            fracao = QString::number(v % 10);
            v /= 10;
        }
    }
    QString inteiro = QString::number(v);
    for (int i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, u'.');
    QString texto = fracao.isEmpty() ? inteiro : inteiro + u',' + fracao;
    if (negativo && (v != 0 || fracao.contains(QRegularExpression(QStringLiteral("[1-9]")))))
        texto.prepend(u'-');
    return simbolo ? QStringLiteral("R$ ") + texto : texto;
}

}  // namespace kdvl
