/*
 * Implements the shared helper object `Utilitarios`: text tests and rewrites, parsing and
 * formatting of numbers written with "," for decimals, check-digit validation, database-backed
 * date and list helpers, and file and folder helpers. The private helpers in the anonymous
 * namespace do the work for the public methods, so every method trims, parses digits and rounds by
 * the same rules. Trimming uses `Aparado`, integer reading uses `LerDigitos`, and rounding to 15
 * significant digits uses `Quinze`. Database methods call `BancoDados->Consultar` and read fields
 * through `Campo` or `TCampo`, and no error is caught here. The class has no fields, so call order
 * never matters.
 */
#include "core/Utilitarios.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/DiaUtil.h"
#include "core/Mensagens.h"
#include "core/Negocio.h"
#include "core/Sistema.h"
#include "core/Win1252.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kdvl {

// The one global instance the header declares `extern`, and all of its methods are const.
TUtilitarios Utilitarios;

namespace {

// Only ASCII '0'..'9' count, so other Unicode digits are rejected everywhere this is used.
bool EhDigito(QChar c) { return c >= u'0' && c <= u'9'; }
// Only ASCII letters count, so accented letters fail `EhAlfabetico`.
bool EhLetraAZ(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Trims control characters and spaces at both ends.
QString Aparado(const QString& texto) {
    // Every character at or below U+0020 counts as blank, so tabs, line breaks and other control
    // codes go too. An all-blank text gives "".
    qsizetype i = 0, f = texto.size();
    while (i < f && texto[i] <= u' ') ++i;
    while (f > i && texto[f - 1] <= u' ') --f;
    return texto.mid(i, f - i);
}

// Unsigned decimal digits, no sign, within 64 bits.
bool LerDigitos(QStringView t, qint64* valor) {
    // An empty view is not a number, so "" never reads as 0 through this helper.
    if (t.isEmpty()) return false;
    quint64 v = 0;
    for (QChar c : t) {
        if (!EhDigito(c)) return false;
        const unsigned d = c.unicode() - u'0';
        // Checks before multiplying that v * 10 + d stays within INT64_MAX. "9223372036854775807"
        // passes, but for "…808" the last step has v = 922337203685477580 > (max - 8) / 10 =
        // 922337203685477579, so it fails.
        if (v > (static_cast<quint64>(std::numeric_limits<qint64>::max()) - d) / 10) return false;
        v = v * 10 + d;
    }
    *valor = static_cast<qint64>(v);
    return true;
}

// Leading blanks allowed, then an optional sign and digits.
bool LerInteiroDef(const QString& texto, qint64* valor) {
    // Only spaces are skipped, not tabs. Trailing blanks reach `LerDigitos` and make the read
    // fail.
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ') ++i;
    bool negativo = false;
    // A lone sign leaves an empty rest, which `LerDigitos` rejects. Since v never exceeds
    // INT64_MAX, negating it cannot overflow.
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
    qint64 v = 0;
    if (!LerDigitos(QStringView(texto).mid(i), &v)) return false;
    *valor = negativo ? -v : v;
    return true;
}

// A number written with "," for decimals (no thousands separator): [sign] digits
// [, digits] [E [sign] digits], blanks around it allowed.
bool LerNumeroVirgula(const QString& texto, double* valor) {
    // Rewrites the text into an ASCII buffer in C syntax because `std::from_chars` ignores the
    // locale. Example: " -1234,5E2 " becomes "-1234.5e2", which reads as -123450.
    const QString t = Aparado(texto);
    QByteArray b;
    b.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    // A leading '+' is dropped rather than copied, because `from_chars` does not accept a '+'
    // before the mantissa.
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-') b += '-';
        ++i;
    }
    int digitos = 0;
    while (i < n && EhDigito(t[i])) { b += char(t[i++].unicode()); ++digitos; }
    if (i < n && t[i] == u',') {
        b += '.';
        ++i;
        while (i < n && EhDigito(t[i])) { b += char(t[i++].unicode()); ++digitos; }
    }
    // Needs at least one digit before or after the comma, so ",5" and "5," pass this check and a
    // lone "," does not.
    if (digitos == 0) return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        b += 'e';
        ++i;
        // The exponent sign is copied as is, since `from_chars` takes '+' or '-' after the 'e'.
        if (i < n && (t[i] == u'+' || t[i] == u'-')) b += char(t[i++].unicode());
        int exp = 0;
        while (i < n && EhDigito(t[i])) { b += char(t[i++].unicode()); ++exp; }
        if (exp == 0) return false;
    }
    // Any leftover character, such as a second comma or a dot, rejects the whole text.
    if (i != n) return false;
    double v = 0;
    const auto r = std::from_chars(b.constData(), b.constData() + b.size(), v);
    // Values too large for a double come back as an error or infinity, and both are refused.
    if (r.ec != std::errc() || r.ptr != b.constData() + b.size() || !std::isfinite(v)) return false;
    *valor = v;
    return true;
}

// The value rounded to 15 significant digits, as the shortest decimal text of it shows.
double Quinze(double v) {
    char buf[64];
    // Fifteen significant digits in general form, so 1.15 * 100 (114.99999999999999) prints as
    // "115" and reads back as 115.
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    double r = v;
    // r starts as v, so the value comes back unchanged if parsing did not succeed.
    std::from_chars(buf, w.ptr, r);
    return r;
}

// The digits of |valor| in cents (at least three), rounded half away from zero
// at 15 significant digits, and its sign.
QString DigitosCentavos(double valor, bool* negativo) {
    // Works in cents. Example: 1234.5 becomes 123450. For 0.005, the product is brought to 0.5 by
    // `Quinze` and then rounded to 1, giving "001".
    double c = valor * 100.0;
    // NaN and infinities are formatted as zero, "000".
    if (!std::isfinite(c)) c = 0;
    c = std::round(Quinze(c));
    *negativo = c < 0;
    c = std::fabs(c);
    // Large enough for the fixed form of the largest double, which has 309 integer digits.
    char buf[400];
    const auto w = std::to_chars(buf, buf + sizeof buf, c, std::chars_format::fixed, 0);
    // At least three digits, so there is always one integer digit before the two cents: 5 cents
    // gives "005", shown as "0,05".
    return QString::fromLatin1(buf, w.ptr - buf).rightJustified(3, u'0');
}

// Weighted sum of the first `quantos` characters as digits. Callers guarantee the length and that
// they are digits.
int Peso(const QString& digitos, const int* pesos, int quantos) {
    int soma = 0;
    for (int i = 0; i < quantos; ++i) soma += (digitos[i].unicode() - u'0') * pesos[i];
    return soma;
}

// The check digit of CNPJ, CPF and PIS: 0 for remainders 0 and 1, else 11 - r.
int DigitoResto11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool TodosDigitos(const QString& t, qsizetype tamanho) {
    if (t.size() != tamanho) return false;
    for (QChar c : t)
        if (!EhDigito(c)) return false;
    return true;
}

// Only the code and the text are set, and the other fields are default. Nothing is written when
// `falha` is null.
void RegistrarErroNumero(const QString& texto, TFalha* falha) {
    if (falha) *falha = TFalha{QStringLiteral("0011"), {}, 0, texto};
}

}  // namespace

// Example: "123" sums 3·2 + 2·3 + 1·4 = 16. Then 16 % 11 = 5, so the digit is "6". After weight 9
// the next digit weighs 2 again.
QString DigitoModulo11(const QString& digitos) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos[i];
        if (c < u'0' || c > u'9') continue;
        soma += (c.unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

// ---- Text tests ----

bool TUtilitarios::EhNumerico(const QString& texto) const {
    // `all_of` over an empty range is true, which is why "" counts as numeric.
    return std::all_of(texto.begin(), texto.end(), EhDigito);
}

bool TUtilitarios::EhAlfabetico(const QString& texto) const {
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c == u' ' || EhLetraAZ(c); });
}

// The length must match exactly, so "00" is not `SoZeros` for size 3.
bool TUtilitarios::SoZeros(const QString& texto, int tamanho) const {
    return texto.size() == tamanho && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c == u'0'; });
}

bool TUtilitarios::SoNoves(const QString& texto, int tamanho) const {
    return texto.size() == tamanho && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c == u'9'; });
}

bool TUtilitarios::SemEspacosDuplos(const QString& texto) const { return !texto.contains(QStringLiteral("  ")); }

// Example with n = 3: "AAB" has a longest run of 2 and passes. "aAa" becomes "AAA" after case
// folding and fails.
bool TUtilitarios::SemRepeticao(const QString& texto, int n) const {
    const QString t = Maiusculas(Aparado(texto));
    if (t.isEmpty()) return true;
    // With n of 1 or less, any non-empty text already holds a run that long.
    if (n <= 1) return false;
    int seguidos = 1;
    for (qsizetype i = 1; i < t.size(); ++i) {
        seguidos = t[i] == t[i - 1] ? seguidos + 1 : 1;
        if (seguidos >= n) return false;
    }
    return true;
}

bool TUtilitarios::CaracteresIguais(const QString& texto) const {
    // For "" the lambda never runs, so `front()` is not reached and the result is true.
    return std::all_of(texto.begin(), texto.end(), [&](QChar c) { return c == texto.front(); });
}

bool TUtilitarios::TextoVazio(const QString& texto) const { return Aparado(texto).isEmpty(); }

bool TUtilitarios::NomeValido(const QString& texto) const {
    // A leading space is rejected before trimming, while trailing spaces are trimmed away. After
    // upper-casing only space, digits and A-Z are allowed.
    if (texto.isEmpty() || texto.front() == u' ') return false;
    const QString t = Maiusculas(Aparado(texto));
    for (QChar c : t)
        if (c != u' ' && !EhDigito(c) && !(c >= u'A' && c <= u'Z')) return false;
    return SemRepeticao(t, 3) && SemEspacosDuplos(t);
}

// Each non-space character after a space checks the length from the latest space to the end of the
// text. "Ana B Silva" passes, "J Silva" fails on its first word, "Ana S" fails, and "Ana " has no
// second word.
bool TUtilitarios::NomeComSobrenome(const QString& texto) const {
    qsizetype ultimoEspaco = -1;
    bool temSobrenome = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u' ') {
            if (ultimoEspaco < 0 && i < 2) return false;  // first word shorter than two characters
            ultimoEspaco = i;
        } else if (ultimoEspaco >= 0) {
            if (texto.size() - ultimoEspaco - 1 < 2) return false;  // the rest after the last space
            temSobrenome = true;
        }
    }
    return temSobrenome;
}

bool TUtilitarios::ContemAposInicio(const QString& trecho, const QString& texto) const {
    // The search starts at index 1, so a match only at position 0 does not count.
    return !trecho.isEmpty() && texto.indexOf(trecho, 1) >= 0;
}

// ---- Text transformations ----

QString TUtilitarios::SoDigitos(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (EhDigito(c)) r += c;
    return r;
}

// Removes every dot, which is how thousands separators are dropped before parsing.
QString TUtilitarios::SemPontos(const QString& texto) const {
    QString r = texto;
    r.remove(u'.');
    return r;
}

QChar TUtilitarios::PrimeiroCaractere(const QString& texto) const { return texto.isEmpty() ? QChar(u' ') : texto.front(); }

QString TUtilitarios::CompletarEspacos(const QString& texto, int tamanho, bool aEsquerda) const {
    return Completar(texto, u' ', tamanho, aEsquerda);
}

QString TUtilitarios::Completar(const QString& texto, QChar caractere, int tamanho, bool aEsquerda) const {
    // Longer text is cut to its left part on either side. A negative size gives "".
    const qsizetype t = std::max(tamanho, 0);
    if (texto.size() >= t) return texto.left(t);
    return aEsquerda ? texto.rightJustified(t, caractere) : texto.leftJustified(t, caractere);
}

QString TUtilitarios::ZerosAEsquerda(const QString& texto, int tamanho) const {
    // Unlike `Completar`, longer text is kept whole.
    return texto.rightJustified(std::max(tamanho, 0), u'0');
}

QString TUtilitarios::SubstituirLista(const QString& texto, const QString& termo, const QStringList& lista, bool todas) const {
    QString r = texto;
    // With `todas`, every occurrence of each item is replaced by `termo`. Otherwise each
    // occurrence of `termo` in turn takes the next item: "? e ?" with {"a","b"} gives "a e b".
    if (todas) {
        for (const QString& item : lista)
            if (!item.isEmpty()) r.replace(item, termo);
        return r;
    }
    // An empty `termo` would match at every position, so the text is returned as is.
    if (termo.isEmpty()) return r;
    for (const QString& item : lista) {
        const qsizetype p = r.indexOf(termo);
        if (p < 0) break;
        r.replace(p, termo.size(), item);
    }
    return r;
}

qint64 TUtilitarios::SomaBytes(const QString& texto) const {
    qint64 soma = 0;
    // The bytes are cast to unsigned, so codes above 127 add 128..255 rather than negative values.
    for (char b : CodificarWin1252(texto)) soma += static_cast<unsigned char>(b);
    return soma;
}

QString TUtilitarios::Maiusculas(const QString& texto) const {
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// ---- Numbers ----

QString TUtilitarios::FormatarValor(double valor) const {
    bool negativo = false;
    const QString d = DigitosCentavos(valor, &negativo);
    // The grouping puts a dot where the count of remaining digits is a multiple of three: "1234"
    // becomes "1.234", and 1234.5 gives "1.234,50".
    const QString inteira = d.left(d.size() - 2);
    QString agrupada;
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += u'.';
        agrupada += inteira[i];
    }
    return (negativo ? QStringLiteral("-") : QString()) + agrupada + u',' + d.right(2);
}

QString TUtilitarios::ValorComPonto(double valor) const {
    bool negativo = false;
    const QString d = DigitosCentavos(valor, &negativo);
    return (negativo ? QStringLiteral("-") : QString()) + d.left(d.size() - 2) + u'.' + d.right(2);
}

QString TUtilitarios::Formatar12Digitos(qint64 numero) const {
    // Negating in unsigned arithmetic covers INT64_MIN. The sign goes before the padding: -5 gives
    // "-000000000005".
    const quint64 a = numero < 0 ? 0 - static_cast<quint64>(numero) : static_cast<quint64>(numero);
    return (numero < 0 ? QStringLiteral("-") : QString()) + QString::number(a).rightJustified(12, u'0');
}

QString TUtilitarios::FormatarCNPJ(const QString& texto) const {
    // Non-digits are dropped and the rest padded to 14. With more than 14 digits the mask reads
    // only the first 14.
    const QString d = SoDigitos(Aparado(texto)).rightJustified(14, u'0');
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

QString TUtilitarios::FormatarPIS(const QString& texto) const {
    // A blank text gives "" instead of a mask of zeros.
    if (Aparado(texto).isEmpty()) return {};
    // Padded to the eleven digits the mask reads (a short number used to lose its last digits).
    const QString d = SoDigitos(texto).rightJustified(11, u'0');
    return d.left(3) + u'.' + d.mid(3, 5) + u'.' + d.mid(8, 2) + u'-' + d.mid(10, 1);
}

QString TUtilitarios::AplicarMascara(const QString& texto, const QString& tipo) const {
    QString mascara;
    if (tipo.compare(QStringLiteral("CNPJ"), Qt::CaseInsensitive) == 0) mascara = QStringLiteral("00.000.000/0000-00");
    else if (tipo.compare(QStringLiteral("PIS"), Qt::CaseInsensitive) == 0) mascara = QStringLiteral("000.00000.00-0");
    else return texto;
    QString r;
    qsizetype j = 0;
    // For each input character, a separator at mask position j is written first and j skips both
    // the separator and the digit slot the character fills. CNPJ "12345678000195" gives
    // "12.345.678/0001-95". The input is not checked for digits.
    for (QChar c : texto) {
        if (j < mascara.size() && mascara[j] != u'0') {
            r += mascara[j];
            j += 2;
        } else {
            ++j;
        }
        r += c;  // beyond the mask the rest is kept as it is
    }
    return r;
}

double TUtilitarios::TextoParaNumero(const QString& texto) const {
    double v = 0;
    // Dots are removed before parsing, so "1.234,5" gives 1234.5 and "1.5" gives 15. A text that
    // cannot be read gives 0, the same as "0".
    return LerNumeroVirgula(SemPontos(texto), &v) ? v : 0;
}

qint64 TUtilitarios::TextoParaInteiro(const QString& texto, TFalha* falha) const {
    // Cleared up front so a reused `TFalha` does not keep an earlier error.
    if (falha) *falha = TFalha{};
    // An empty text gives 0 and no error.
    if (texto.isEmpty()) return 0;
    qint64 v = 0;
    // `EhNumerico` rejects signs and blanks. A digit string above INT64_MAX fails `LerDigitos` and
    // is reported like any other bad text.
    if (EhNumerico(texto) && LerDigitos(texto, &v)) return v;
    RegistrarErroNumero(texto, falha);
    return 0;
}

double TUtilitarios::TextoParaValor(const QString& texto, TFalha* falha) const {
    if (falha) *falha = TFalha{};
    // Only all-digit texts reach `TextoParaNumero`, so no comma is ever read here. "" passes the
    // test but parses to 0 without an error.
    if (EhNumerico(texto)) return TextoParaNumero(texto);
    RegistrarErroNumero(texto, falha);
    return 0;
}

double TUtilitarios::ValorImplicito(const QString& texto) const {
    double inteira = 0, decimais = 0;
    // A piece that cannot be read counts as 0, so only that part of the value is lost.
    if (!LerNumeroVirgula(texto.left(10), &inteira)) inteira = 0;
    if (!LerNumeroVirgula(texto.mid(10, 5), &decimais)) decimais = 0;
    // One division: 123000 + 456.78 would not always give the double nearest 123456.78.
    return (inteira * 100000.0 + decimais) / 100.0;
}

int TUtilitarios::InteiroDef(const QString& texto) const {
    qint64 v = 0;
    // A value outside the int range gives 0 rather than wrapping.
    if (!LerInteiroDef(texto, &v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

qint64 TUtilitarios::Inteiro64Def(const QString& texto) const {
    qint64 v = 0;
    return LerInteiroDef(texto, &v) ? v : 0;
}

QString TUtilitarios::TextoSePositivo(const QString& texto) const {
    qint64 v = 0;
    // Returns the original text, with any leading blanks or '+' it had.
    return LerInteiroDef(texto, &v) && v > 0 ? texto : QString();
}

QString TUtilitarios::Inteiro64OuTexto(const QString& padrao, qint64 numero) const {
    // Zero and negative numbers give the default text.
    return numero > 0 ? QString::number(numero) : padrao;
}

double TUtilitarios::Truncar(int casas, double valor) const {
    // Example with 2 decimals: 1.159 becomes 115.9, is truncated to 115 and gives 1.15. -1.159
    // gives -1.15, toward zero. An infinite product returns the value untouched.
    const double fator = std::pow(10.0, casas);
    const double produto = valor * fator;
    if (!std::isfinite(produto)) return valor;
    // Cutting the 15-digit text before its decimal point is truncating the rounded value.
    return std::trunc(Quinze(produto)) / fator + 0.0;
}

// ---- Check digits ----

bool TUtilitarios::ValidarCNPJ(qint64 numero) const {
    // Padding to 14 digits makes a small number validate as if it had leading zeros.
    if (numero <= 0 || numero > 99999999999999LL) return false;
    const QString d = QString::number(numero).rightJustified(14, u'0');
    static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return DigitoResto11(Peso(d, p1, 12)) == d[12].unicode() - u'0' && DigitoResto11(Peso(d, p2, 13)) == d[13].unicode() - u'0';
}

bool TUtilitarios::ValidarCEI(qint64 numero) const {
    // Checks the 12-digit range the padding below expects.
    if (numero <= 0 || numero > 999999999999LL) return false;
    const QString d = QString::number(numero).rightJustified(12, u'0');
    static const int p[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
    const int s = Peso(d, p, 11);
    // Only the tens and units of the sum count.
    const int soma = s < 10 ? s : (s / 10) % 10 + s % 10;
    const int dv = 10 - soma % 10;
    return (dv == 10 ? 0 : dv) == d[11].unicode() - u'0';
}

bool TUtilitarios::ValidarDigitosCPF(const QString& texto) const {
    // Exactly eleven ASCII digits are needed, so a masked text like "123.456.789-09" fails.
    if (!TodosDigitos(texto, 11)) return false;
    static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return DigitoResto11(Peso(texto, p1, 9)) == texto[9].unicode() - u'0' &&
           DigitoResto11(Peso(texto, p2, 10)) == texto[10].unicode() - u'0';
}

bool TUtilitarios::ValidarDigitoPIS(const QString& texto) const {
    // Same shape as the CPF check: eleven plain digits, one check digit at the end.
    if (!TodosDigitos(texto, 11)) return false;
    static const int p[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return DigitoResto11(Peso(texto, p, 10)) == texto[10].unicode() - u'0';
}

bool TUtilitarios::ValidarCEP(const QString& texto) const {
    // Eight or more digits. The listed generic codes are rejected, as is a text of one repeated
    // digit, and the first five digits must make at least 1000.
    if (texto.size() < 8 || !EhNumerico(texto)) return false;
    for (const char* generico : {"20000000", "30000000", "70000000", "80000000"})
        if (texto == QLatin1String(generico)) return false;
    if (CaracteresIguais(texto)) return false;
    return texto.left(5).toInt() >= 1000;
}

// ---- Dates that need the database ----

QString TUtilitarios::PeriodoVigenciaIndices(bool curto) const { return PeriodoIndices(DataEdital, curto); }

bool TUtilitarios::DentroVigenciaIndices(double data) const {
    // The query has no filter. When it returns no rows the method answers false before reading any
    // field.
    const auto ds = BancoDados->Consultar(QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA FROM SFGTBT18_INDICE_PRORATA "));
    if (ds->Quantidade() == 0) return false;
    return DentroPeriodoIndices(ds->Campo(QStringLiteral("DT_RECOLHIMENTO_PRORATA")).Data(), data);
}

double TUtilitarios::DataServidor(bool comHora) const {
    // The timestamp comes from the database server, not the local clock. Without `comHora`,
    // `floor` keeps only the whole-day part.
    const auto ds = BancoDados->Consultar(QStringLiteral("Select current_timestamp AS DATA from rdb$database"));
    const double agora = ds->Campo(QStringLiteral("DATA")).Data();
    return comHora ? agora : std::floor(agora);
}

bool TUtilitarios::EhDiaUtil(double data) const {
    // Uses the shared calendar when `DiaUtil()` returns one, and otherwise a temporary `TDiaUtil`
    // built for this one question.
    if (TDiaUtil* calendario = DiaUtil()) return calendario->EhDiaUtil(data);
    TDiaUtil consulta(false);
    return consulta.EhDiaUtil(data);
}

// ---- Lists and search ----

std::vector<TItemLista> TUtilitarios::ItensLista(const QString& sql, bool manterEspacos, bool comItemGeral,
                                                 bool incluirVazio, int tamanhoZeros) const {
    // Query errors reach the caller.
    const auto ds = BancoDados->Consultar(sql);
    // With a single column every item keeps `numero` 0 and `temNumero` false.
    const bool comNumero = ds->Colunas().size() > 1;
    std::vector<TItemLista> itens;
    itens.reserve(static_cast<size_t>(ds->Quantidade()));
    for (int i = 0; i < ds->Quantidade(); ++i) {
        TItemLista item;
        item.texto = TCampo(&ds->Valor(i, 0), ds->Colunas().at(0)).Texto();
        if (!manterEspacos) item.texto = Aparado(item.texto);
        // Padding follows trimming, and longer values stay whole.
        if (tamanhoZeros > 0) item.texto = ZerosAEsquerda(item.texto, tamanhoZeros);
        if (comNumero) {
            item.numero = TCampo(&ds->Valor(i, 1), ds->Colunas().at(1)).Inteiro();
            item.temNumero = true;
        }
        itens.push_back(std::move(item));
    }
    // Alphabetical as a Brazilian reader expects it, whatever the machine's locale.
    QCollator colacao{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    colacao.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps the query order among texts that compare equal ignoring case.
    std::stable_sort(itens.begin(), itens.end(),
                     [&](const TItemLista& a, const TItemLista& b) { return colacao.compare(a.texto, b.texto) < 0; });
    if (incluirVazio && !itens.empty()) itens.insert(itens.begin(), TItemLista{});
    if (comItemGeral && itens.size() >= 2) itens.insert(itens.begin(), TItemLista{QStringLiteral("Todos")});
    return itens;
}

bool TUtilitarios::LocalizarNaColecao(TConjuntoDados& resultado, bool parcial, const QString& chave) const {
    // The key splits at its first '-', so "NOME-ANA-MARIA" searches for "ANA-MARIA".
    const qsizetype traco = chave.indexOf(u'-');
    // The kind is read from the key alone: a searched name may contain any word.
    const QString tipo = traco < 0 ? chave : chave.left(traco);
    QString valor = traco < 0 ? QString() : chave.mid(traco + 1);
    QString coluna;
    bool exato = true;
    // The kinds are tested in this order with `contains`, so a kind holding both "RAZAO" and
    // "NOME" is taken as RAZAO.
    if (tipo.contains(QStringLiteral("INSCRICAO"))) {
        coluna = QStringLiteral("NU_INSCRICAO");
        // Numeric values are normalised: "00123" searches "123", and text that cannot be read
        // searches "0".
        valor = QString::number(Inteiro64Def(valor));
    } else if (tipo.contains(QStringLiteral("RAZAO"))) {
        coluna = QStringLiteral("NO_RAZAO_SOCIAL");
        exato = !parcial;
    } else if (tipo.contains(QStringLiteral("NOME"))) {
        coluna = QStringLiteral("NO_EMPREGADO");
        exato = !parcial;
    } else if (tipo.contains(QStringLiteral("PIS/PASEP"))) {
        coluna = QStringLiteral("NU_PIS");
        valor = QString::number(Inteiro64Def(valor));
    } else {
        throw EFalha(QStringLiteral("Campo não localizado na Coleção."));
    }
    // Both sides are folded only for a-z, so accented letters must match in case.
    const QString procurado = Maiusculas(valor);
    const int c = resultado.IndiceCampo(coluna);
    for (int i = 0; i < resultado.Quantidade(); ++i) {
        const QString texto = Maiusculas(TCampo(&resultado.Valor(i, c), coluna).Texto());
        // An exact search needs the whole field equal, and a partial one accepts the value
        // anywhere in it.
        if (exato ? texto == procurado : texto.contains(procurado)) {
            resultado.IrParaMarcador(i);
            return true;
        }
    }
    return false;  // the cursor was never moved
}

// ---- Files and folders ----

QStringList TUtilitarios::LerPastasRegistro(const QString& subchave, const QStringList& nomes) const {
    const QString programa = PastaPrograma();
    // Backslashes become slashes and outer slashes go, so "\Ambiente\" and "Ambiente" name the
    // same section.
    auto normalizar = [](QString s) {
        s.replace(u'\\', u'/');
        while (s.startsWith(u'/')) s.remove(0, 1);
        while (s.endsWith(u'/')) s.chop(1);
        return s.trimmed();
    };
    const QString secao = normalizar(subchave);
    // Keys are stored upper-cased for lookup, and a later line with the same name overwrites an
    // earlier one.
    QHash<QString, QString> valores;  // names are case-insensitive, as they always were
    bool secaoExiste = false;
    QFile f(CaminhoPrograma(QStringLiteral("pastas.ini")));
    if (f.open(QIODevice::ReadOnly)) {
        QString atual;
        // Each line is trimmed, which also drops the '\r' of CRLF files.
        for (const QByteArray& bruta : f.readAll().split('\n')) {
            const QString linha = QString::fromUtf8(bruta).trimmed();
            if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) continue;
            // A header switches the current section. A section that appears twice has its lines
            // merged.
            if (linha.startsWith(u'[') && linha.endsWith(u']')) {
                atual = normalizar(linha.mid(1, linha.size() - 2));
                if (atual.compare(secao, Qt::CaseInsensitive) == 0) secaoExiste = true;
                continue;
            }
            if (atual.compare(secao, Qt::CaseInsensitive) != 0) continue;
            const qsizetype igual = linha.indexOf(u'=');
            // Lines without '=' or with nothing before it are skipped.
            if (igual <= 0) continue;
            valores.insert(linha.left(igual).trimmed().toUpper(), linha.mid(igual + 1).trimmed());
        }
    }
    QStringList pastas;
    for (const QString& nome : nomes) {
        // When the section exists but lacks the name, the empty value falls back to the program
        // folder below.
        QString pasta = secaoExiste ? valores.value(nome.trimmed().toUpper()) : programa;
        // A relative folder is resolved against the program folder.
        if (!pasta.isEmpty() && QDir::isRelativePath(pasta)) pasta = QDir(programa).filePath(pasta);
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) pasta = programa;
        pastas << pasta;
    }
    return pastas;
}

void TUtilitarios::ApagarArquivosPasta(const QString& pasta) const {
    const QDir d(pasta);
    if (!d.exists()) return;
    // Only files directly in the folder are removed, hidden and system ones included. Subfolders
    // stay, and a failed removal is ignored.
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(f.absoluteFilePath());
}

qint32 TUtilitarios::NumeroControleIndices(const QDateTime& modificacao) const {
    // dd mm yy and hh nn of the modification time, digit by digit.
    const QString d = modificacao.toString(QStringLiteral("ddMMyy"));
    const QString h = modificacao.toString(QStringLiteral("HHmm"));
    // `dig` is 1-based, and the digit 0 gives exponent 0.
    auto dig = [](const QString& s, int i) { return static_cast<qint64>(s[i - 1].unicode() - u'0'); };
    auto pot = [](qint64 base, qint64 exp) {
        qint64 r = 1;
        while (exp-- > 0) r *= base;
        return r;
    };
    // Example: digits 5, 2 and 3 give a = 2^5 · 3^2 · 5^3 = 36000. At most 2^9 · 3^9 · 5^9 is
    // about 2·10^13, which fits in 64 bits.
    const qint64 a = pot(2, dig(d, 2)) * pot(3, dig(d, 5)) * pot(5, dig(d, 6));
    const qint64 c = dig(d, 4) * (dig(d, 1) * dig(d, 3)) + a;
    const qint64 e = pot(2, dig(h, 3)) * pot(3, dig(h, 2)) * pot(5, dig(h, 3));
    const qint64 f = dig(h, 4) + e;
    // Only the low 32 bits count, as a signed number.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(c + f) & 0xFFFFFFFFu));
}

bool TUtilitarios::ConferirArquivoIndices(const QString& arquivoDados, const QString& arquivoControle) const {
    const QFileInfo dados(arquivoDados);
    // Both paths must be regular files.
    if (!dados.isFile() || !QFileInfo(arquivoControle).isFile()) return false;
    QFile controle(arquivoControle);
    if (!controle.open(QIODevice::ReadOnly)) return false;
    const QString primeira = QString::fromLatin1(controle.readLine()).trimmed();
    qint64 lido = -1;
    // A first line that is not an optional sign followed by digits becomes -1.
    if (!LerInteiroDef(primeira, &lido)) lido = -1;
    // The 32-bit control number is widened for the comparison, so the file must hold its signed
    // value.
    return lido == NumeroControleIndices(dados.lastModified());
}

QString TUtilitarios::VersaoSistema(bool comData) const {
    const auto ds = BancoDados->Consultar(QStringLiteral(
        "SELECT CO_VERSAO_SISTEMA, DT_VERSAO_SISTEMA FROM SFGTBT22_PARAMETRO_SISTEMA ORDER BY DT_VERSAO_SISTEMA DESC"));
    if (ds->Quantidade() == 0) return {};
    QString texto = Aparado(ds->Campo(QStringLiteral("CO_VERSAO_SISTEMA")).Texto()) + u' ';
    const double data = ds->Campo(QStringLiteral("DT_VERSAO_SISTEMA")).Data();
    // The date is added only when it is positive and `SituacaoData` returns 0 for it.
    if (comData && data > 0 && SituacaoData(data) == 0) texto += QStringLiteral(" - ") + DataParaTexto(data);
    return texto;
}

int TUtilitarios::FiltrarTeclaNumerica(int tecla) const {
    // 8 and 9 are the ASCII codes of backspace and tab.
    return tecla == 8 || tecla == 9 || (tecla >= '0' && tecla <= '9') ? tecla : 0;
}

}  // namespace kdvl
