#include "Datas.h"

#include <cmath>

namespace kdvl {

double DataHoraDeQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return DataNula;
    const double dia = DataDeQDate(dt.date());
    const double fracao = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return dia + fracao;
}

QDateTime QDateTimeDeDataHora(double valor) {
    if (valor == DataNula || valor == DataNaoConvertida) return {};
    const double dia = std::floor(valor);
    const qint64 ms = std::llround((valor - dia) * 86400000.0);
    return QDateTime(QDate::fromJulianDay(static_cast<qint64>(dia) + kDiaJulianoBase), QTime(0, 0)).addMSecs(ms);
}

}  // namespace kdvl
