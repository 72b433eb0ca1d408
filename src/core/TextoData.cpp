#include "core/TextoData.h"

#include "core/Datas.h"

#include <cmath>

namespace kdvl {

namespace {

bool EhDataDeCalendario(double data) {
    if (data == DataNula || data == DataNaoConvertida || !std::isfinite(data) || std::floor(data) == 0) return false;
    const QDate d = QDateDeData(std::floor(data));
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

bool SoZeros(const QString& s) {
    for (QChar c : s)
        if (c != u'0') return false;
    return true;
}

}  // namespace

double LerTextoData(const QString& texto, bool hojePadrao, const QDate& hoje) {
    const double padrao = hojePadrao ? DataDeQDate(hoje) : DataNula;
    QString dia = texto.mid(0, 2), mes = texto.mid(3, 2), ano = texto.mid(6, 4);
    dia.remove(u' ');
    mes.remove(u' ');
    ano.remove(u' ');
    const QString digitos = dia + mes + ano;
    if (digitos.isEmpty()) return padrao;
    // 00/00/0000 is how the field writes DataNula: it reads back as empty.
    if (digitos.size() == 8 && SoZeros(digitos)) return padrao;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate data(ano.toInt(&ok3), mes.toInt(&ok2), dia.toInt(&ok1));
    if (ok1 && ok2 && ok3 && ano.toInt() >= 1000 && digitos.size() > 7 && data.isValid()) return DataDeQDate(data);
    return DataNaoConvertida;
}

QString TextoDeData(double data, bool hojePadrao, const QDate& hoje) {
    if (!EhDataDeCalendario(data)) data = hojePadrao ? DataDeQDate(hoje) : DataNula;
    if (data == DataNula) return QStringLiteral("00/00/0000");
    return QDateDeData(std::floor(data)).toString(QStringLiteral("dd/MM/yyyy"));
}

double PassoData(double lida, int dias, const QDate& hoje) {
    const double base = EhDataDeCalendario(lida) ? std::floor(lida) : DataDeQDate(hoje);
    return base + dias;
}

bool DataDigitadaCompleta(const QString& texto) {
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit()) digitos += c;
    if (digitos.size() != 8 || SoZeros(digitos)) return false;
    return QDate(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.mid(0, 2).toInt()).isValid();
}

}  // namespace kdvl
