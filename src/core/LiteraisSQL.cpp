/*
 * Turns values into literal texts for SQL statements built as strings. AspasSQL doubles the
 * apostrophes, and the other text helpers call it. The number, money and date helpers write a dot
 * as the decimal separator whatever the locale. Several of them write Null for zero or blank, so a
 * zero cannot be stored through them.
 */
#include "core/LiteraisSQL.h"

#include "core/Datas.h"
#include "core/Negocio.h"

#include <charconv>
#include <cmath>

namespace kdvl {

QString AspasSQL(const QString& texto) {
    QString t = texto;
    // "O'Brien" becomes 'O''Brien'.
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString TextoSQL(const QString& texto) {
    // Only the blank test trims; a text that is not blank is quoted with its spaces.
    if (texto.trimmed().isEmpty()) return QStringLiteral("Null");
    return AspasSQL(texto);
}

QString PadraoLikeSQL(const QString& texto) {
    QString t = texto;
    // The backslash is escaped first; otherwise the backslashes added for % and _ would be doubled
    // again. "50%_x" gives '%50\%\_x%' ESCAPE '\'.
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return AspasSQL(u'%' + t + u'%') + QStringLiteral(" ESCAPE '\\'");
}

QString NumeroOuNull(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QStringLiteral("Null");
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // "007" gives 7, dropping the leading zeros; "12a" is quoted as '12a'.
    return ok ? QString::number(n) : TextoSQL(t);
}

QString SimNaoSQL(bool flag) { return flag ? QStringLiteral("'S'") : QStringLiteral("'N'"); }

QString InteiroSQL(int numero) { return numero == 0 ? QStringLiteral("Null") : QString::number(numero); }

QString Inteiro64SQL(qint64 numero) { return numero == 0 ? QStringLiteral("Null") : QString::number(numero); }

QString NumeroSQL(double valor) {
    if (valor == 0) return QStringLiteral("Null");
    // 15 significant digits, as the program shows numbers: 0.1 + 0.2 is 0.3.
    QString t = QString::number(valor, 'g', 15);
    // The 'g' format switches to an exponent for very large or small values, which is rewritten in
    // plain decimals: 1e-07 becomes 0.0000001.
    if (t.contains(u'e')) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::stod(t.toStdString()), std::chars_format::fixed);
        t = QString::fromLatin1(buf, r.ptr - buf);
    }
    return t;
}

QString MoedaSQL(double valor) {
    // Rounded to the cent only to undo binary representation (2.675 is 2.67499...);
    // values reaching here were already truncated where the calculation says so.
    const double centavos = std::round(valor * 100.0);
    const qint64 c = static_cast<qint64>(centavos);
    // Working on the magnitude keeps the sign off both parts: -0.05 gives c = -5, a = 5 and so
    // "-0.05", where a signed c / 100 would give "0" and lose the sign.
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString CentavosSQL(qint64 centavos) {
    if (centavos == 0) return QStringLiteral("Null");
    const qint64 a = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.' +
           QString::number(a % 100).rightJustified(2, u'0');
}

QString DataSQL(double data, bool soData, bool comMilissegundos) {
    if (data <= DataNula) return QStringLiteral("NULL");
    // Neither a text that was not a date nor a value with no calendar day (NaN,
    // outside the years 1 to 9999) may become a literal.
    if (data == DataNaoConvertida || !(data >= -693593.0 && data < 2958466.0)) throw EFalha(QStringLiteral("Data inválida não pode ser gravada"));
    // The floor drops the time of day before the date is formatted.
    if (soData) return u'\'' + QDateDeData(std::floor(data)).toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    const QDateTime dt = QDateTimeDeDataHora(data);
    if (!dt.isValid()) throw EFalha(QStringLiteral("Data inválida não pode ser gravada"));
    return u'\'' + dt.toString(comMilissegundos ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'\'';
}

QString ListaInteiros(const QList<int>& valores) {
    QStringList partes;
    partes.reserve(valores.size());
    for (int v : valores) partes << QString::number(v);
    // An empty list gives an empty text.
    return partes.join(u',');
}

}  // namespace kdvl
