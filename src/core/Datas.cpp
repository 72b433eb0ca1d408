/*
 * Converts between day-count doubles (whole part the day, fraction the time of day) and Qt dates,
 * formats them with letter tokens, and turns typed date text into validated "dd/mm/yyyy" text or a
 * day count. Parse errors are reported through an optional TFalha with code "0212". The marker
 * values DataNula and DataNaoConvertida pass through every function as "no date" and "bad date".
 * It also counts calendar months between dates and builds a period running from day 10 of a month
 * to day 9 of the next.
 */
#include "core/Datas.h"


#include <cmath>

namespace kdvl {

// Noon adds 0.5: 43,200,000 ms divided by 86,400,000.
double DataHoraDeQDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return DataNula;
    const double dia = DataDeQDate(dt.date());
    const double fracao = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return dia + fracao;
}

// The fraction is rounded to whole milliseconds, so 0.25 becomes 21,600,000 ms, 06:00. Markers and
// values outside ±1e8 days give an invalid QDateTime.
QDateTime QDateTimeDeDataHora(double valor) {
    if (valor == DataNula || valor == DataNaoConvertida) return {};
    if (!(valor > -1.0e8 && valor < 1.0e8)) return {};
    const double dia = std::floor(valor);
    const qint64 ms = std::llround((valor - dia) * 86400000.0);
    return QDateTime(QDate::fromJulianDay(static_cast<qint64>(dia) + kDiaJulianoBase), QTime(0, 0)).addMSecs(ms);
}

}  // namespace kdvl

namespace kdvl {
namespace {

constexpr double kUltimoDiaRepresentavel = 2958465.0;  // 31/12/9999
constexpr qint64 kDoisDeJaneiro1900 = 3;

// Only ASCII digits are kept, so "12/03/2024" becomes "12032024".
QString Digitos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

bool SoDigitosNaoVazio(const QString& texto) {
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Optional sign and digits only, within 64 bits.
bool LerInteiro(const QString& texto, qint64* valor) {
    bool ok = false;
    const qint64 v = texto.toLongLong(&ok, 10);
    if (!ok) return false;
    // toLongLong alone would let some non-digit text through; the loop rejects it, and the empty
    // check rejects a lone sign.
    const QStringView corpo = texto.startsWith(u'-') || texto.startsWith(u'+') ? QStringView(texto).mid(1) : QStringView(texto);
    for (QChar c : corpo)
        if (c < u'0' || c > u'9') return false;
    if (corpo.isEmpty()) return false;
    *valor = v;
    return true;
}

// "dd/mm/yyyy" with digits in every position and a real calendar day.
QDate LerDiaMesAno(const QString& texto) {
    if (texto.size() != 10 || texto[2] != u'/' || texto[5] != u'/') return {};
    const QString d = texto.left(2), m = texto.mid(3, 2), a = texto.mid(6, 4);
    if (!SoDigitosNaoVazio(d) || !SoDigitosNaoVazio(m) || !SoDigitosNaoVazio(a)) return {};
    // QDate yields an invalid date for a day such as 31/02, which callers test with isValid.
    return QDate(a.toInt(), m.toInt(), d.toInt());
}

QString DoisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

void RegistrarErroData(const QString& texto, TFalha* falha) {
    // Does nothing when no TFalha is given; the raw text is kept for the message.
    if (falha) *falha = TFalha{QStringLiteral("0212"), {}, 0, texto};
}

}  // namespace

// 0 is usable (DataNula included), 1 is the unconverted marker, NaN or a day past the last one,
// and 2 is a day truncated below kDoisDeJaneiro1900.
int SituacaoData(double data) {
    if (data == DataNaoConvertida) return 1;
    if (data == DataNula) return 0;
    if (std::isnan(data) || std::trunc(data) > kUltimoDiaRepresentavel) return 1;
    if (std::trunc(data) < kDoisDeJaneiro1900) return 2;
    return 0;
}

QString FormatarDataHora(const QString& formato, double data) {
    // Date and time of day apart: no time zone may shift the calendar day.
    double dia = std::floor(data);
    // Non-finite input is given no time. A fraction like 0.9999999999 rounds to 86,400,000 ms, so
    // it carries into the next day.
    qint64 ms = std::isfinite(data) ? std::llround((data - dia) * 86400000.0) : 0;
    if (ms >= 86400000) {
        dia += 1;
        ms -= 86400000;
    }
    const QDate d = QDateDeData(dia);
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    QString r;
    bool aposHora = false;  // "m" right after an hour token is the minute
    const qsizetype n = formato.size();
    // Runs of a letter are matched without regard to case, and each token takes at most its own
    // width. So "yyy" for 2024 prints "24" twice, and a literal such as ':' leaves aposHora set.
    // "hh:mm" therefore prints minutes, and "dd/mm/yyyy" on 5 March 2024 gives "05/03/2024".
    for (qsizetype i = 0; i < n;) {
        const QChar c = formato[i];
        // An unclosed quote copies the rest of the format literally.
        if (c == u'\'' || c == u'"') {
            const qsizetype fim = formato.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? n : fim;
            r += formato.mid(i + 1, ate - i - 1);
            i = ate + 1;
            continue;
        }
        const QChar l = c.toLower();
        qsizetype run = 1;
        while (i + run < n && formato[i + run].toLower() == l) ++run;
        auto consumir = [&](qsizetype k) { i += k; };
        switch (l.unicode()) {
            case u'y':
                if (run >= 4) { r += QString::number(d.year()).rightJustified(4, u'0'); consumir(4); }
                else { r += DoisDigitos(d.year() % 100); consumir(run >= 2 ? 2 : 1); }
                aposHora = false;
                break;
            case u'd':
                r += run >= 2 ? DoisDigitos(d.day()) : QString::number(d.day());
                consumir(run >= 2 ? 2 : 1);
                aposHora = false;
                break;
            case u'm': {
                const int v = aposHora ? t.minute() : d.month();
                r += run >= 2 ? DoisDigitos(v) : QString::number(v);
                consumir(run >= 2 ? 2 : 1);
                aposHora = false;
                break;
            }
            case u'h':
                r += run >= 2 ? DoisDigitos(t.hour()) : QString::number(t.hour());
                consumir(run >= 2 ? 2 : 1);
                aposHora = true;
                break;
            case u'n':
                r += run >= 2 ? DoisDigitos(t.minute()) : QString::number(t.minute());
                consumir(run >= 2 ? 2 : 1);
                aposHora = false;
                break;
            case u's':
                r += run >= 2 ? DoisDigitos(t.second()) : QString::number(t.second());
                consumir(run >= 2 ? 2 : 1);
                aposHora = false;
                break;
            case u'z':
                r += run >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
                consumir(run >= 3 ? 3 : 1);
                aposHora = false;
                break;
            default:
                r += c;
                consumir(1);
        }
    }
    return r;
}

QString DataParaTexto(double data) {
    if (data == DataNula) return kTextoDataVazia;
    // Out-of-range days give an empty text, not the empty-date text.
    if (SituacaoData(data) != 0) return {};
    return FormatarDataHora(QStringLiteral("dd/mm/yyyy"), data);
}

QString FormatarDataOuZeros(const QString& formato, bool vazioSeNulo, double data) {
    // Days of situation 2 are still formatted; zero, negative or situation 1 give "00000000", or
    // an empty text when vazioSeNulo is set.
    if (data > 0 && SituacaoData(data) != 1) return FormatarDataHora(formato, data);
    return vazioSeNulo ? QString() : QStringLiteral("00000000");
}

QString FormatarData(const QString& texto, bool anoPrimeiro) {
    QString d = Digitos(texto);
    // Year first reorders "20240305" into "05032024" before zero handling.
    if (anoPrimeiro && d.size() == 8) d = d.mid(6, 2) + d.mid(4, 2) + d.left(4);
    // Written as a number: leading zeros dropped, then at least eight digits.
    qsizetype zeros = 0;
    while (zeros < d.size() && d[zeros] == u'0') ++zeros;
    d = d.mid(zeros).rightJustified(8, u'0');
    const qsizetype n = d.size();
    // "05032024" gives "05/03/2024"; more than eight digits lengthen the day part, which
    // ConverterData then rejects by size.
    return d.left(n - 6) + u'/' + d.mid(n - 6, 2) + u'/' + d.right(4);
}

double ConverterData(const QString& texto, bool anoPrimeiro) {
    // The positions refer to the raw text, taken before digits are extracted.
    const QString t = anoPrimeiro ? Digitos(texto.mid(6, 2) + texto.mid(4, 2) + texto.left(4)) : texto;
    const QString f = FormatarData(t, false);
    if (f.size() != 10) return DataNaoConvertida;  // more than eight digits
    if (f == kTextoDataVazia) return DataNula;
    const QDate d = LerDiaMesAno(f);
    return d.isValid() ? DataDeQDate(d) : DataNaoConvertida;
}

QString ValidarTextoData(const QString& texto, bool anoPrimeiro, TFalha* falha) {
    if (falha) *falha = TFalha{};
    const QString t = texto.trimmed();
    // The raw length is checked, not the trimmed one. Short or blank input is treated as no date
    // and raises no error.
    if (t.isEmpty() || texto.size() < 8) return kTextoDataVazia;
    qint64 n = 0;
    if (!LerInteiro(t, &n)) {
        RegistrarErroData(texto, falha);
        return kTextoDataVazia;
    }
    if (n == 0) return kTextoDataVazia;
    if (!anoPrimeiro) {
        // Only exactly eight trimmed characters are masked, so a signed number like "+1234567"
        // passes LerInteiro but fails here. "31022024" fails the calendar check and is reported.
        const QString mascarado = t.size() == 8 ? t.left(2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4, 4) : QString();
        if (LerDiaMesAno(mascarado).isValid()) return mascarado;
        RegistrarErroData(texto, falha);
        return kTextoDataVazia;
    }
    // Year first: a number that is not a calendar date is an error too (the bank's
    // dates must not pass as a meaningless date).
    const double d = ConverterData(t, true);
    if (d == DataNula || d == DataNaoConvertida) {
        RegistrarErroData(texto, falha);
        return kTextoDataVazia;
    }
    // Returns "dd/mm/yyyy"; a day of situation 2 yields an empty text with no error set.
    return DataParaTexto(d);
}

// Returns an empty code when the date is valid. "12/03" has four digits and gives codigoInvalido.
QString CodigoCampoData(const QString& texto, const QString& codigoInvalido, const QString& codigoVazio) {
    const QString d = Digitos(texto);
    if (d.isEmpty()) return codigoVazio;
    // A date typed only in part is not accepted as valid.
    if (d.size() < 8) return codigoInvalido;
    TFalha falha;
    ValidarTextoData(d, false, &falha);
    return falha.Houve() ? codigoInvalido : QString();
}

// Only year and month count: 31 January to 1 February is 1 month (a the later date).
int MesesEntre(double a, double b) {
    const QDate da = QDateDeData(a), db = QDateDeData(b);
    if (!da.isValid() || !db.isValid()) return 0;
    return (da.year() - db.year()) * 12 + da.month() - db.month();
}

namespace {

bool LimitesPeriodo(double referencia, QDate* inicio, QDate* fim) {
    // The reference must be positive and not of situation 1.
    if (!(referencia > 0) || SituacaoData(referencia) == 1) return false;
    const QDate r = QDateDeData(referencia);
    if (!r.isValid()) return false;
    *inicio = QDate(r.year(), r.month(), 10);
    // Stepping from day 1 avoids month-end overflow, and a December reference rolls into January
    // of the next year.
    const QDate seguinte = QDate(r.year(), r.month(), 1).addMonths(1);
    *fim = QDate(seguinte.year(), seguinte.month(), 9);
    return true;
}

}  // namespace

bool DentroPeriodoIndices(double referencia, double data) {
    QDate inicio, fim;
    if (!LimitesPeriodo(referencia, &inicio, &fim)) return false;
    // The time of day is dropped before the date is compared.
    const QDate d = QDateDeData(std::floor(data));
    return d.isValid() && inicio <= d && d <= fim;
}

QString PeriodoIndices(double referencia, bool curto) {
    QDate inicio, fim;
    if (!LimitesPeriodo(referencia, &inicio, &fim)) return {};
    const QString d1 = FormatarDataHora(QStringLiteral("DD/MM/YYYY"), DataDeQDate(inicio));
    const QString d2 = FormatarDataHora(QStringLiteral("DD/MM/YYYY"), DataDeQDate(fim));
    // A March 2024 reference gives "10/03/2024 à 09/04/2024" short, or "(entre 10/03/2024 e
    // 09/04/2024)".
    return curto ? d1 + QStringLiteral(" à ") + d2 : QStringLiteral("(entre ") + d1 + QStringLiteral(" e ") + d2 + u')';
}

}  // namespace kdvl
