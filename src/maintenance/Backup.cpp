/*
 * Writes the register's tables as text files and reads them back. Each file holds one INSERT
 * statement per row, in Win-1252 with CRLF line ends, and VERSAO.txt marks the set as complete.
 * Export uses Estrutura to read each table's columns from the database catalog, runs one read-only
 * snapshot and builds the rows with LiteralValor; every file is written aside and placed only at
 * the end. Import empties the tables inside a savepoint and then loads each file through
 * ImportarArquivo: a TLeitorArquivoTabela thread parses the file with TLeitorLinha, LerLinhaTabela
 * and ConverterLiteral while the caller inserts its batches. After loading, the generators are
 * raised and the links may be checked again.
 */
#include "maintenance/Backup.h"

#include "core/DBUtils.h"
#include "core/Inconsistencia.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "core/Transacao.h"
#include "core/Progresso.h"
#include "core/Saida.h"
#include "core/Utilitarios.h"
#include "core/Win1252.h"
#include "register/Vinculo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace kdvl {

namespace {

// Message codes of this unit.
const QString kErroVersao = QStringLiteral("0571");
const QString kErroGravarTabela = QStringLiteral("0572");
const QString kBackupInvalido = QStringLiteral("0573");
const QString kLinhaForaDoFormato = QStringLiteral("0574");
const QString kOutraTabela = QStringLiteral("0575");
const QString kColunaDesconhecida = QStringLiteral("0576");
const QString kValorInvalido = QStringLiteral("0577");
const QString kColunasDiferentes = QStringLiteral("0578");
const QString kOutroIdentificador = QStringLiteral("0579");
const QString kErroLerArquivo = QStringLiteral("0580");
const QString kEstruturaAlterada = QStringLiteral("0479");
const QString kErroGravarLinhas = QStringLiteral("0583");
const QString kErroLerTabela = QStringLiteral("0584");
const QString kTabelaDesconhecida = QStringLiteral("0581");

// Longest line accepted: far above any row of the register (the widest has
// about 40 columns of at most 600 characters).
constexpr qint64 kMaiorLinha = 1 << 20;
// 86,400 seconds times 10,000 ten-thousandths each; date-time values keep the time of day as a
// fraction of this number.
constexpr qint64 kFracoesPorDia = 864000000;  // ten-thousandths of a second

// Export writes this file after every table, and import can demand it (ExigirVersao);
// VerificarVersao compares its first line with the running system.
const QString kArquivoVersao = QStringLiteral("VERSAO.txt");

// ---- Reading a line ---------------------------------------------------------

class TLeitorLinha {
public:
    // Keeps only a reference to the line, so the string must outlive the reader; i_ is the cursor,
    // and each method moves it only past what it accepted.
    explicit TLeitorLinha(const QString& s) : s_(s) {}

    // True when nothing but spaces and tabs remains; used to reject text after the statement.
    bool Fim() {
        Brancos();
        return i_ >= s_.size();
    }
    // Only space and tab count as blanks, because the caller already removed the CR and LF.
    void Brancos() {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t')) ++i_;
    }
    // A keyword, whole (not the start of a longer word).
    bool Palavra(QLatin1StringView palavra) {
        // Matches without regard to case and refuses a prefix: "INSERTX" does not match INSERT
        // because the next character could still be part of an identifier. The cursor stays put on
        // failure.
        Brancos();
        if (s_.size() - i_ < palavra.size()) return false;
        if (QStringView(s_).mid(i_, palavra.size()).compare(palavra, Qt::CaseInsensitive) != 0) return false;
        const qsizetype fim = i_ + palavra.size();
        if (fim < s_.size() && ParteIdentificador(s_[fim])) return false;
        i_ = fim;
        return true;
    }
    bool Sinal(QChar c) {
        Brancos();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // mid near the end gives a shorter view, so a lone "|" at the end of the line simply does not
    // match.
    bool Sinal2(QLatin1StringView par) {
        Brancos();
        if (QStringView(s_).mid(i_, 2) == par) {
            i_ += 2;
            return true;
        }
        return false;
    }
    // "NAME" (with "" for a quote inside) or a plain name, taken in capitals.
    bool Identificador(QString& nome) {
        // A quoted name keeps its case as written and may not be empty or hold control characters:
        // "a""b" gives a"b. A plain name must start with an ASCII letter and is upper-cased, so
        // tbl gives TBL, which matches the catalog's spelling.
        Brancos();
        nome.clear();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == u'"') {
            ++i_;
            for (;;) {
                if (i_ >= s_.size()) return false;
                const QChar c = s_[i_++];
                if (c.unicode() < 32) return false;
                if (c == u'"') {
                    if (i_ < s_.size() && s_[i_] == u'"') {
                        nome += u'"';
                        ++i_;
                    } else {
                        break;
                    }
                } else {
                    nome += c;
                }
            }
            return !nome.isEmpty();
        }
        if (!Letra(s_[i_])) return false;
        while (i_ < s_.size() && ParteIdentificador(s_[i_])) nome += s_[i_++].toUpper();
        return true;
    }
    bool Valor(TLiteral& v) {
        // The first character picks the kind: a quote or ASCII_CHAR starts text, a sign or digit
        // starts a number, and otherwise only the keyword NULL is accepted.
        Brancos();
        if (i_ >= s_.size()) return false;
        const QChar c = s_[i_];
        if (c == u'\'' || Adiante(QLatin1StringView("ASCII_CHAR"))) return Texto(v);
        // isDigit also accepts non-ASCII digits, but Digitos takes only 0 to 9, so such a value is
        // refused in Numero.
        if (c == u'-' || c == u'+' || c.isDigit()) return Numero(v);
        if (Palavra(QLatin1StringView("NULL"))) {
            v = TLiteral{};
            return true;
        }
        return false;
    }

private:
    static bool Letra(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    // "$" is part of a name, as in the catalog's RDB$ names.
    static bool ParteIdentificador(QChar c) { return Letra(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'; }
    // Looks ahead without moving the cursor, so Texto can then consume the keyword itself.
    bool Adiante(QLatin1StringView palavra) const {
        return QStringView(s_).mid(i_, palavra.size()).compare(palavra, Qt::CaseInsensitive) == 0;
    }
    // Appends the ASCII digits to saida and succeeds only if there was at least one.
    bool Digitos(QString& saida) {
        const qsizetype inicio = i_;
        while (i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9') saida += s_[i_++];
        return i_ > inicio;
    }
    // [+-]digits[.digits][E[+-]digits], ending where the value ends.
    bool Numero(TLiteral& v) {
        QString n;
        if (s_[i_] == u'-' || s_[i_] == u'+') n += s_[i_++];
        if (!Digitos(n)) return false;
        if (i_ < s_.size() && s_[i_] == u'.') {
            n += s_[i_++];
            if (!Digitos(n)) return false;
        }
        if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
            n += s_[i_++];
            if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_] == u'+')) n += s_[i_++];
            if (!Digitos(n)) return false;
        }
        if (i_ < s_.size() && ParteIdentificador(s_[i_])) return false;
        v.tipo = TLiteral::Numero;
        v.texto = n;
        return true;
    }
    // 'text' pieces ('' for a quote) and ASCII_CHAR(n) of a control character,
    // joined by ||.
    bool Texto(TLiteral& v) {
        // Example: 'a' || ASCII_CHAR(10) || 'b' gives a, a line feed and b. A tab may stay inside
        // quotes, and any other control character must come as ASCII_CHAR.
        v.tipo = TLiteral::Texto;
        v.texto.clear();
        do {
            Brancos();
            if (i_ < s_.size() && s_[i_] == u'\'') {
                ++i_;
                for (;;) {
                    if (i_ >= s_.size()) return false;  // unbalanced quote
                    const QChar c = s_[i_++];
                    if (c.unicode() < 32 && c != u'\t') return false;
                    if (c == u'\'') {
                        if (i_ < s_.size() && s_[i_] == u'\'') {
                            v.texto += u'\'';
                            ++i_;
                        } else {
                            break;
                        }
                    } else {
                        v.texto += c;
                    }
                }
            } else if (Palavra(QLatin1StringView("ASCII_CHAR"))) {
                QString n;
                if (!Sinal(u'(')) return false;
                Brancos();
                // One or two digits only, and below 32, so ASCII_CHAR never smuggles in a
                // printable character or a long number.
                if (!Digitos(n) || n.size() > 2) return false;
                const int codigo = n.toInt();
                if (codigo >= 32) return false;
                if (!Sinal(u')')) return false;
                v.texto += QChar(codigo);
            } else {
                return false;
            }
        } while (Sinal2(QLatin1StringView("||")));
        return true;
    }

    const QString& s_;
    qsizetype i_ = 0;
};

// ---- Values -----------------------------------------------------------------

QString DuasCasas(int n) { return QString::number(n).rightJustified(2, u'0'); }

// mm/dd/yyyy as the files write it; also yyyy-mm-dd and dd.mm.yyyy, the other
// forms the database takes in a statement (files made elsewhere may use them).
std::optional<qint64> LerDataMDA(QStringView t) {
    // The fixed length and the separator positions pick the form. For "12/31/1999" month is 12,
    // day 31 and year 1999.
    if (t.size() != 10) return std::nullopt;
    int dia = 0, mes = 0, ano = 0;
    std::array<qsizetype, 8> digitos{};
    if (t[2] == u'/' && t[5] == u'/') {
        digitos = {0, 1, 3, 4, 6, 7, 8, 9};
        mes = t.mid(0, 2).toInt(), dia = t.mid(3, 2).toInt(), ano = t.mid(6, 4).toInt();
    } else if (t[4] == u'-' && t[7] == u'-') {
        digitos = {0, 1, 2, 3, 5, 6, 8, 9};
        ano = t.mid(0, 4).toInt(), mes = t.mid(5, 2).toInt(), dia = t.mid(8, 2).toInt();
    } else if (t[2] == u'.' && t[5] == u'.') {
        digitos = {0, 1, 3, 4, 6, 7, 8, 9};
        dia = t.mid(0, 2).toInt(), mes = t.mid(3, 2).toInt(), ano = t.mid(6, 4).toInt();
    } else {
        return std::nullopt;
    }
    // The digit test comes after toInt; toInt's result is simply discarded when a position is not
    // an ASCII digit.
    for (qsizetype i : digitos)
        if (!t[i].isDigit() || t[i].unicode() > 127) return std::nullopt;
    const QDate d(ano, mes, dia);
    // QDate rejects impossible dates such as 02/30/2024 or month 13.
    if (!d.isValid()) return std::nullopt;
    return static_cast<qint64>(DataDeQDate(d));
}

// hh:mm:ss[.f...] (up to four decimals) as ten-thousandths of a second.
std::optional<qint64> LerHora(QStringView t) {
    // Example "13:05:07.25": 13, 5 and 7 give 47,107 seconds, which is 471,070,000
    // ten-thousandths. The fraction "25" is padded on the right to 2500, for 471,072,500 in all.
    if (t.size() < 8 || t[2] != u':' || t[5] != u':') return std::nullopt;
    for (qsizetype i : {0, 1, 3, 4, 6, 7})
        if (!t[i].isDigit() || t[i].unicode() > 127) return std::nullopt;
    const int h = t.mid(0, 2).toInt(), m = t.mid(3, 2).toInt(), s = t.mid(6, 2).toInt();
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    qint64 fracao = 0;
    if (t.size() > 8) {
        const QStringView f = t.mid(9);
        // A point with no digits, or more than four decimals, is refused instead of being rounded.
        if (t[8] != u'.' || f.isEmpty() || f.size() > 4) return std::nullopt;
        for (QChar c : f)
            if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
        fracao = f.toString().leftJustified(4, u'0').toLongLong();
    }
    return ((h * 60 + m) * 60 + s) * qint64(10000) + fracao;
}

// Splits a date-time value into whole days and ten-thousandths of a second.
void DividirDataHora(double valor, qint64& dias, qint64& fracoes) {
    // floor keeps the day correct for negative values. Rounding to the nearest ten-thousandth can
    // reach a whole day (0.99999999999 times 864,000,000 rounds to 864,000,000), so that case is
    // carried into the next day with fraction 0.
    const double inteiro = std::floor(valor);
    dias = static_cast<qint64>(inteiro);
    fracoes = std::llround((valor - inteiro) * static_cast<double>(kFracoesPorDia));
    if (fracoes >= kFracoesPorDia) {
        ++dias;
        fracoes -= kFracoesPorDia;
    }
}

QString TextoHora(qint64 fracoes) {
    // 471,072,500 gives 47,107 seconds, written as 13:05:07 followed by .2500, which LerHora reads
    // back to the same value.
    const qint64 segundos = fracoes / 10000;
    QString t = DuasCasas(static_cast<int>(segundos / 3600)) + u':' + DuasCasas(static_cast<int>(segundos / 60 % 60)) + u':' +
                DuasCasas(static_cast<int>(segundos % 60));
    // Fractions only when there are any: ordinary values keep the plain form.
    if (fracoes % 10000) t += u'.' + QString::number(fracoes % 10000).rightJustified(4, u'0');
    return t;
}

QString TextoDataMDA(qint64 dias) { return QDateDeData(static_cast<double>(dias)).toString(QStringLiteral("MM/dd/yyyy")); }

// A number literal as an exact integer at `casas` decimal places, or nullopt
// when it has more significant decimals or does not fit.
std::optional<qint64> LerNumeroExato(const QString& n, int casas) {
    // n comes from Numero, so it is not empty and is well formed. The sign, the digits with their
    // decimal count and the exponent are taken apart without going through a double.
    qsizetype i = 0;
    bool negativo = false;
    if (n[i] == u'-' || n[i] == u'+') negativo = n[i++] == u'-';
    QString digitos;
    int decimais = 0;
    bool ponto = false;
    int expoente = 0;
    for (; i < n.size(); ++i) {
        const QChar c = n[i];
        if (c == u'.') {
            ponto = true;
        } else if (c == u'e' || c == u'E') {
            bool ok = false;
            const QString e = n.mid(i + 1);
            // A bounded exponent keeps the shift small; the 19-digit test below then refuses large
            // values.
            if (e.size() > 6) return std::nullopt;
            expoente = e.toInt(&ok);
            if (!ok) return std::nullopt;
            break;
        } else {
            digitos += c;
            if (ponto) ++decimais;
        }
    }
    // value = digitos * 10^(expoente - decimais); wanted: value * 10^casas.
    int deslocamento = expoente - decimais + casas;
    while (deslocamento < 0) {
        if (digitos.isEmpty() || digitos.back() != u'0') {
            // Dropping a nonzero digit would change the value.
            bool zeros = true;
            for (QChar c : digitos) zeros = zeros && c == u'0';
            if (!zeros) return std::nullopt;
            digitos = QStringLiteral("0");
            deslocamento = 0;
            break;
        }
        digitos.chop(1);
        ++deslocamento;
    }
    while (digitos.size() > 1 && digitos.front() == u'0') digitos.remove(0, 1);
    if (digitos.isEmpty()) digitos = QStringLiteral("0");
    // Nineteen digits may still exceed qint64, so the value is built in 128 bits and range-checked
    // afterwards.
    if (digitos.size() + deslocamento > 19) return std::nullopt;
    __int128 v = 0;
    for (QChar c : digitos) v = v * 10 + (c.unicode() - u'0');
    for (int k = 0; k < deslocamento; ++k) v *= 10;
    if (negativo) v = -v;
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min()) return std::nullopt;
    return static_cast<qint64>(v);
}

// Trailing blanks do not count when text values are compared (as in SQL).
QString SemBrancosFinais(QString t) {
    while (!t.isEmpty() && t.back() == u' ') t.chop(1);
    return t;
}

}  // namespace

QString LerLinhaTabela(const QString& linha, TLinhaTabela& saida) {
    // Reset first, because the reader reuses one TLinhaTabela for every line and must not carry
    // over a previous line's columns.
    saida = TLinhaTabela{};
    TLeitorLinha l(linha);
    if (!l.Palavra(QLatin1StringView("INSERT")) || !l.Palavra(QLatin1StringView("INTO")) || !l.Identificador(saida.tabela))
        return kLinhaForaDoFormato;
    if (!l.Sinal(u'(')) return kLinhaForaDoFormato;
    do {
        QString coluna;
        if (!l.Identificador(coluna)) return kLinhaForaDoFormato;
        saida.colunas << coluna;
    } while (l.Sinal(u','));
    if (!l.Sinal(u')') || !l.Palavra(QLatin1StringView("VALUES")) || !l.Sinal(u'(')) return kLinhaForaDoFormato;
    do {
        TLiteral v;
        if (!l.Valor(v)) return kLinhaForaDoFormato;
        saida.valores.push_back(std::move(v));
    } while (l.Sinal(u','));
    if (!l.Sinal(u')')) return kLinhaForaDoFormato;
    // One statement: at most its ";" and blanks after it.
    l.Sinal(u';');
    if (!l.Fim()) return kLinhaForaDoFormato;
    // Each value pairs with the column at its position, so the counts must be equal.
    if (saida.valores.size() != static_cast<size_t>(saida.colunas.size())) return kLinhaForaDoFormato;
    return {};
}

std::optional<TValor> ConverterLiteral(const TLiteral& literal, const TColunaTabela& coluna) {
    // NULL is accepted for any column type before the type is looked at; the database decides
    // whether the column admits it.
    if (literal.tipo == TLiteral::Nulo) return TValor{};
    switch (coluna.tipo) {
        // escala is the number of decimals. For a column with two decimals, "12.5" becomes 1250
        // with scale -2, and "12.555" is refused instead of being rounded.
        case TTipoColunaTabela::Inteiro: {
            if (literal.tipo != TLiteral::Numero) return std::nullopt;
            const auto v = LerNumeroExato(literal.texto, coluna.escala);
            if (!v) return std::nullopt;
            return TValor::DeInteiro(*v, -coluna.escala);
        }
        case TTipoColunaTabela::Real: {
            if (literal.tipo != TLiteral::Numero) return std::nullopt;
            bool ok = false;
            const double d = literal.texto.toDouble(&ok);
            // A value that does not become a finite double is refused.
            if (!ok || !std::isfinite(d)) return std::nullopt;
            return TValor::DeReal(d);
        }
        case TTipoColunaTabela::Texto:
            // A NUL would end the text for many a reader of the register.
            if (literal.tipo != TLiteral::Texto || literal.texto.contains(QChar(0))) return std::nullopt;
            return TValor::DeTexto(literal.texto);
        case TTipoColunaTabela::Data: {
            if (literal.tipo != TLiteral::Texto) return std::nullopt;
            const auto d = LerDataMDA(literal.texto);
            if (!d) return std::nullopt;
            return TValor::DeData(*d);
        }
        case TTipoColunaTabela::Hora: {
            if (literal.tipo != TLiteral::Texto) return std::nullopt;
            const auto h = LerHora(literal.texto);
            if (!h) return std::nullopt;
            // A time alone is stored as a fraction of a day: 471,072,500 / 864,000,000 for
            // 13:05:07.25.
            return TValor::DeDataHora(static_cast<double>(*h) / static_cast<double>(kFracoesPorDia));
        }
        case TTipoColunaTabela::DataHora: {
            if (literal.tipo != TLiteral::Texto) return std::nullopt;
            const QStringView t(literal.texto);
            // The first ten characters are the date; if more follow, a single space and a time
            // must follow.
            const auto d = LerDataMDA(t.left(10));
            if (!d) return std::nullopt;
            qint64 h = 0;
            if (t.size() > 10) {
                if (t[10] != u' ') return std::nullopt;
                const auto hora = LerHora(t.mid(11));
                if (!hora) return std::nullopt;
                h = *hora;
            }
            return TValor::DeDataHora(static_cast<double>(*d) + static_cast<double>(h) / static_cast<double>(kFracoesPorDia));
        }
        // Omitted columns (blobs, arrays, computed) are never loaded from a file.
        case TTipoColunaTabela::Omitida: return std::nullopt;
    }
    return std::nullopt;
}

// The inverse of ConverterLiteral, chosen by the value's type; the column type matters only to
// tell a time column from a date-time one.
QString LiteralValor(const TValor& v, TTipoColunaTabela tipo) {
    switch (v.tipo) {
        case TValor::Nulo: return QStringLiteral("NULL");
        case TValor::Inteiro: {
            // A non-negative scale appends zeros: 5 at scale 2 gives "500".
            if (v.escala >= 0) {
                QString t = QString::number(v.inteiro);
                if (v.escala > 0) t += QString(v.escala, u'0');
                return t;
            }
            // Exact decimals, without the zeros at the end.
            const int casas = -v.escala;
            const bool negativo = v.inteiro < 0;
            QString d = QString::number(v.inteiro).remove(u'-').rightJustified(casas + 1, u'0');
            QString inteiro = d.left(d.size() - casas), fracao = d.right(casas);
            while (!fracao.isEmpty() && fracao.back() == u'0') fracao.chop(1);
            QString t = (negativo ? QStringLiteral("-") : QString()) + inteiro;
            if (!fracao.isEmpty()) t += u'.' + fracao;
            return t;
        }
        case TValor::Real: {
            if (!std::isfinite(v.real)) return QStringLiteral("NULL");
            // Seventeen significant digits let the double read back to the same value; non-finite
            // values are written as NULL above.
            return QString::number(v.real, 'g', 17);
        }
        case TValor::Texto: {
            // Quoted pieces, a quote doubled; each control character but the
            // tab as ASCII_CHAR(n), so the row stays on one line.
            QString t;
            QString pedaco;
            bool aberto = false;
            // Closes the open quoted piece, joining it to what came before with ||.
            auto fecharPedaco = [&] {
                if (!aberto) return;
                if (!t.isEmpty()) t += QStringLiteral(" || ");
                t += u'\'' + pedaco + u'\'';
                pedaco.clear();
                aberto = false;
            };
            // Example: "it's" followed by a line feed gives 'it''s' || ASCII_CHAR(10). Empty text
            // gives ''.
            for (const QChar c : v.texto) {
                if (c.unicode() < 32 && c != u'\t') {
                    fecharPedaco();
                    if (!t.isEmpty()) t += QStringLiteral(" || ");
                    t += QStringLiteral("ASCII_CHAR(%1)").arg(c.unicode());
                } else {
                    aberto = true;
                    if (c == u'\'') pedaco += u'\'';
                    pedaco += c;
                }
            }
            fecharPedaco();
            return t.isEmpty() ? QStringLiteral("''") : t;
        }
        case TValor::Data: return u'\'' + TextoDataMDA(v.inteiro) + u'\'';
        case TValor::DataHora: {
            qint64 dias = 0, fracoes = 0;
            DividirDataHora(v.real, dias, fracoes);
            // A time column writes only the time part: 36525.5 splits into day 36525 and fraction
            // 432,000,000, written as '12:00:00'.
            if (tipo == TTipoColunaTabela::Hora) return u'\'' + TextoHora(fracoes) + u'\'';
            return u'\'' + TextoDataMDA(dias) + u' ' + TextoHora(fracoes) + u'\'';
        }
    }
    return QStringLiteral("NULL");
}

// Always quoted and keeping case, with a quote doubled (a"b becomes "a""b"), which Identificador
// reads back exactly.
QString IdentificadorSQL(const QString& nome) { return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

namespace {

// "INSERT INTO "T" ("A", "B") VALUES (": the same for every row of a table.
QString InicioLinhaTabela(const QString& tabela, const std::vector<TColunaTabela>& colunas) {
    // Omitted columns are left out of the list here and also in AcrescentarValoresLinha, so names
    // and values stay paired.
    QString nomes;
    for (const TColunaTabela& c : colunas) {
        if (c.tipo == TTipoColunaTabela::Omitida) continue;
        if (!nomes.isEmpty()) nomes += QStringLiteral(", ");
        nomes += IdentificadorSQL(c.nome);
    }
    return QStringLiteral("INSERT INTO ") + IdentificadorSQL(tabela) + QStringLiteral(" (") + nomes + QStringLiteral(") VALUES (");
}

// The values of one row after its table's start.
void AcrescentarValoresLinha(QString& linha, const std::vector<TColunaTabela>& colunas, const std::vector<TValor>& valores) {
    bool primeiro = true;
    // colunas and valores are parallel; the loop stops at the shorter of the two.
    for (size_t i = 0; i < colunas.size() && i < valores.size(); ++i) {
        if (colunas[i].tipo == TTipoColunaTabela::Omitida) continue;
        if (!primeiro) linha += QStringLiteral(", ");
        primeiro = false;
        linha += LiteralValor(valores[i], colunas[i].tipo);
    }
    linha += QStringLiteral(");");
}

}  // namespace

QString MontarLinhaTabela(const QString& tabela, const std::vector<TColunaTabela>& colunas, const std::vector<TValor>& valores) {
    QString linha = InicioLinhaTabela(tabela, colunas);
    AcrescentarValoresLinha(linha, colunas, valores);
    return linha;
}

// ---- TBackup -----------------------------------------------------------------

const QStringList& TBackup::TabelasRegistro() {
    // Export writes the tables in this order. Import deletes from the last to the first and
    // inserts from the first to the last.
    static const QStringList tabelas = {
        QStringLiteral("SFGTBG02_EMPRESA"),
        QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO"),
        QStringLiteral("SFGTBG03_EMPREGADO"),
        QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"),
        QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO"),
        QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL"),
        QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO"),
        QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"),
        QStringLiteral("SFGTBG13_ARQUIVO"),
        QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"),
        QStringLiteral("SFGTBG09_GUIA_INDIVIDUAL"),
        QStringLiteral("SFGTBG15_ENVIO_EMPRESA"),
        QStringLiteral("SFGTBG16_ENVIO_EMPREGADO"),
        QStringLiteral("SFGTBG14_OCORRENCIA_GUIA"),
        QStringLiteral("SFGTBG18_INCONSISTENCIA_ARQUIVO"),
        QStringLiteral("SFGTBT15_DIA_UTIL"),
        QStringLiteral("SFGTBT16_INDICE_GUIA_RESCISORIA"),
        QStringLiteral("SFGTBT17_INDICE_SIMPLIFICADO"),
        QStringLiteral("SFGTBT18_INDICE_PRORATA"),
        QStringLiteral("SFGTBG22_EMPREGADO_CNSGTRA"),
        QStringLiteral("SFGTBG19_RESPONSAVEL_HMLGO"),
        QStringLiteral("SFGTBG20_EMPRESA_HMLGO"),
        QStringLiteral("SFGTBG21_EMPREGADO_HMLGO"),
    };
    return tabelas;
}

QString TBackup::CondicaoIdentificador(const QString& identificador) {
    return QStringLiteral("WHERE NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(identificador);
}

// The whole register with no condition, or a single table filtered by a WHERE condition such as
// CondicaoIdentificador's.
TBackup::TBackup() : Tabelas(TabelasRegistro()) {}

TBackup::TBackup(const QString& tabela, const QString& condicao) : Tabelas{tabela}, Condicao(condicao) {}

// Single quotes are removed from the table name to make the file name, and ".txt" is appended.
QString TBackup::NomeArquivo(const QString& tabela) { return QString(tabela).remove(u'\'') + QStringLiteral(".txt"); }

bool TBackup::Cancelado() const { return Progresso && Progresso->Cancelado(); }

// Always returns false, so callers can end with return Falhar(...).
bool TBackup::Falhar(const QString& codigo, const QStringList& valores, const QString& detalhe) {
    CodigoMensagem = codigo;
    ValoresMensagem = valores;
    Detalhe = detalhe;
    return false;
}

std::vector<TColunaTabela> TBackup::Estrutura(TIbxUtils& db, const QString& tabela) {
    // Columns come in their declared order. System relations are excluded, so a system table or a
    // missing table gives no columns, which export reports as a missing table.
    auto ds = db.Consultar(
        QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$DIMENSIONS, 0), "
                       "IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                       "WHERE RF.RDB$RELATION_NAME = ") +
        TextoSQL(tabela) + QStringLiteral(" AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$FIELD_POSITION"));
    std::vector<TColunaTabela> colunas;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TColunaTabela c;
        // Catalog names are blank-padded CHAR, so they are trimmed before being compared with the
        // file's names.
        c.nome = ds->Campo(0).Texto().trimmed();
        const int tipo = ds->Campo(1).Inteiro();
        const int escala = ds->Campo(2).Inteiro();
        // Array columns and computed columns are always omitted, whatever their type.
        const bool omitida = ds->Campo(3).Inteiro() != 0 || ds->Campo(4).Inteiro() != 0;
        switch (tipo) {
            case 7:    // SMALLINT
            case 8:    // INTEGER
            case 16:   // BIGINT and the wide NUMERIC
                c.tipo = TTipoColunaTabela::Inteiro;
                // The catalog's scale is negative for decimals (-2 for two places), and escala
                // keeps it as a positive count.
                c.escala = -escala;
                break;
            case 10:   // FLOAT
            case 11:   // D_FLOAT
            case 27:   // DOUBLE PRECISION
                c.tipo = TTipoColunaTabela::Real;
                break;
            case 14:   // CHAR
            case 37:   // VARCHAR
            case 40:   // CSTRING
                c.tipo = TTipoColunaTabela::Texto;
                break;
            case 12: c.tipo = TTipoColunaTabela::Data; break;
            case 13: c.tipo = TTipoColunaTabela::Hora; break;
            case 35: c.tipo = TTipoColunaTabela::DataHora; break;
            default: c.tipo = TTipoColunaTabela::Omitida; break;  // BLOB, BOOLEAN and others
        }
        if (omitida) c.tipo = TTipoColunaTabela::Omitida;
        colunas.push_back(c);
    }
    return colunas;
}

bool TBackup::ExportarTabelas(const QString& pasta) {
    // The message and the summary of a previous call are cleared first.
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Detalhe.clear();
    Resumo.clear();
    if (const TDestinoSaida p = ConferirPasta(pasta); !p.Ok()) return Falhar(p.Codigo, p.Valores);
    const QDir dir(pasta);
    TIbxUtils& db = *BancoDados;

    // Every file is written aside (QSaveFile) and put in place at the end, so
    // a failure leaves the folder as it was: never a backup without a table.
    QSaveFile versao(dir.filePath(kArquivoVersao));
    const QByteArray linhaVersao = CodificarWin1252(Utilitarios.VersaoSistema(true)) + "\r\n";
    if (!versao.open(QIODevice::WriteOnly) || versao.write(linhaVersao) != linhaVersao.size())
        return Falhar(kErroVersao, {}, versao.errorString());

    // Table files kept uncommitted until every table is read; destroying them without commit
    // discards them.
    std::vector<std::unique_ptr<QSaveFile>> arquivos;
    // Remembered so the catch below can name the table that failed.
    QString tabela;
    try {
        // One read-only snapshot for every table.
        TComando leitura(db);
        leitura.IniciarTransacaoLeitura();
        for (const QString& t : Tabelas) {
            tabela = t;
            const std::vector<TColunaTabela> colunas = Estrutura(db, t);
            QStringList lista;
            for (const TColunaTabela& c : colunas)
                if (c.tipo != TTipoColunaTabela::Omitida) lista << IdentificadorSQL(c.nome);
            if (lista.isEmpty()) return Falhar(kErroLerTabela, {t}, QStringLiteral("tabela inexistente"));
            std::vector<TColunaTabela> lidas;
            for (const TColunaTabela& c : colunas)
                if (c.tipo != TTipoColunaTabela::Omitida) lidas.push_back(c);

            auto arquivo = std::make_unique<QSaveFile>(dir.filePath(NomeArquivo(t)));
            if (!arquivo->open(QIODevice::WriteOnly)) return Falhar(kErroGravarTabela, {NomeArquivo(t)}, arquivo->errorString());
            QString sql = QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + IdentificadorSQL(t);
            if (!Condicao.trimmed().isEmpty()) sql += u' ' + Condicao;
            TCursor cursor(db, sql, &leitura);
            const QString inicio = InicioLinhaTabela(t, lidas);
            QString linha;
            QByteArray bloco;
            qint64 linhas = 0;
            // Writes the buffered block; a short write is a failure.
            auto gravar = [&] {
                if (arquivo->write(bloco) != bloco.size()) return false;
                bloco.clear();
                return true;
            };
            while (cursor.Proximo()) {
                // Cancelled: the files written aside go with their objects, nothing is placed.
                if ((linhas & 1023) == 0 && Cancelado()) return false;
                linha = inicio;
                AcrescentarValoresLinha(linha, lidas, cursor.Linha());
                bloco += CodificarWin1252(linha);
                bloco += "\r\n";
                ++linhas;
                // Rows are buffered and written in blocks of about 64 KiB.
                if (bloco.size() >= (1 << 16) && !gravar())
                    return Falhar(kErroGravarTabela, {NomeArquivo(t)}, arquivo->errorString());
            }
            if (!gravar()) return Falhar(kErroGravarTabela, {NomeArquivo(t)}, arquivo->errorString());
            Resumo.push_back({t, linhas});
            if (AoConcluirArquivo) {
                // Straight into the caller's scratch folder, and handed over at once.
                if (!arquivo->commit()) return Falhar(kErroGravarTabela, {NomeArquivo(t)}, arquivo->errorString());
                AoConcluirArquivo(arquivo->fileName());
            } else {
                arquivos.push_back(std::move(arquivo));
            }
        }
        leitura.Confirmar();
    } catch (const std::exception& e) {
        return Falhar(kErroLerTabela, {tabela}, QString::fromUtf8(e.what()));
    }

    // A cancel after the last table still places nothing.
    if (Cancelado()) return false;
    // In place: the tables, then the version file, which marks the set complete.
    std::vector<QString> colocados;
    // Removes the table files already committed in this pass when a later commit fails.
    auto desfazer = [&] {
        for (const QString& c : colocados) QFile::remove(c);
    };
    for (auto& a : arquivos) {
        if (!a->commit()) {
            const QString nome = QFileInfo(a->fileName()).fileName();
            const QString erro = a->errorString();
            desfazer();
            return Falhar(kErroGravarTabela, {nome}, erro);
        }
        colocados.push_back(a->fileName());
    }
    if (!versao.commit()) {
        desfazer();
        return Falhar(kErroVersao, {}, versao.errorString());
    }
    // The version file is handed over last, after every table.
    if (AoConcluirArquivo) AoConcluirArquivo(versao.fileName());
    return true;
}

bool TBackup::VerificarVersao(const QString& pasta) {
    // Marks that the version was looked at; ImportarTabelas checks the links again only after this
    // call.
    versaoVerificada_ = true;
    MesmaVersao = false;
    VersaoBackup.clear();
    QFile f(QDir(pasta).filePath(kArquivoVersao));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    // Only the first line, at most 4096 bytes, is read.
    const QByteArray linha = f.readLine(4096);
    const QString primeira = DecodificarWin1252(linha).trimmed();
    VersaoBackup = primeira.left(5);
    // Same version only when the first five characters are "3.3.9" and the whole line equals the
    // running system's line. A missing file leaves VersaoBackup empty.
    MesmaVersao = VersaoBackup == u"3.3.9" && primeira == Utilitarios.VersaoSistema(true).trimmed();
    return MesmaVersao;
}

void TBackup::LimparPasta(const QString& pasta) {
    const QDir dir(pasta);
    // Files that are not there are skipped, since QFile::remove only fails on them.
    for (const QString& t : Tabelas) QFile::remove(dir.filePath(NomeArquivo(t)));
    QFile::remove(dir.filePath(kArquivoVersao));
}

bool TBackup::ImportarTabelas(const QString& pasta) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Detalhe.clear();
    Resumo.clear();
    EstruturaAlterada = false;
    HouveInconsistencia = false;
    if (const TDestinoSaida p = ConferirPasta(pasta); !p.Ok()) return Falhar(p.Codigo, p.Valores);
    const QDir dir(pasta);
    // Only what the export writes: a file it would not write is no part of the
    // set (a misspelt table, a system table, a stray file) and is not ignored.
    QStringList conhecidos{kArquivoVersao};
    for (const QString& t : TabelasRegistro() + Tabelas) conhecidos << NomeArquivo(t);
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!conhecidos.contains(nome)) return Falhar(kTabelaDesconhecida, {nome}, QStringLiteral("arquivo desconhecido na pasta"));
    // A partial backup (some of this object's files missing) turns off the structure check in
    // ImportarArquivo.
    BackupParcial = false;
    bool algum = false;
    for (const QString& t : Tabelas) {
        if (QFileInfo(dir.filePath(NomeArquivo(t))).isFile()) algum = true;
        else BackupParcial = true;
    }
    // A folder without any of the files would only empty the tables.
    if (!algum) return Falhar(kBackupInvalido, {pasta});
    if (ExigirVersao && !QFileInfo(dir.filePath(kArquivoVersao)).isFile())
        return Falhar(kErroLerArquivo, {kArquivoVersao, QStringLiteral("0")},
                      QStringLiteral("a pasta não tem o arquivo de versão: não é uma exportação de tabelas"));

    TIbxUtils& db = *BancoDados;
    try {
        // Inside the caller's transaction the import undoes only its own work.
        TTransacao transacao(db, TTransacao::TModo::PontoSalvamento);
        // Deleted from the last table to the first, with the same condition as export, before
        // anything is inserted.
        for (qsizetype i = Tabelas.size() - 1; i >= 0; --i) {
            QString sql = QStringLiteral("DELETE FROM ") + IdentificadorSQL(Tabelas[i]);
            if (!Condicao.trimmed().isEmpty()) sql += u' ' + Condicao;
            db.Executar(sql);
        }
        bool ok = true;
        for (const QString& t : Tabelas) {
            const QString caminho = dir.filePath(NomeArquivo(t));
            // A missing file leaves its table emptied.
            if (!QFileInfo(caminho).isFile()) continue;
            if (Cancelado() || !ImportarArquivo(db, t, caminho)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            AjustarGeradores(db);
            // A whole register from another version: its links are checked again.
            if (versaoVerificada_ && !MesmaVersao && Condicao.trimmed().isEmpty() && Tabelas == TabelasRegistro())
                ok = RevalidarAposRestauracao();
        }
        // Cancelled to the last moment: undone like any failure.
        if (ok && Cancelado()) ok = false;
        if (ok) {
            transacao.Confirmar();
            return true;
        }
    } catch (const std::exception& e) {
        // A code set by an earlier Falhar is kept; only an exception with no code yet gets the
        // generic one.
        if (CodigoMensagem.isEmpty()) Falhar(kErroGravarLinhas, {QString(), QString()}, QString::fromUtf8(e.what()));
    }
    // The savepoint is left without Confirmar, and no summary is reported for work that was not
    // kept.
    Resumo.clear();
    return false;
}

// Loads one file into one table with no deletion and no savepoint of its own.
bool TBackup::ImportarLinhas(const QString& tabela, const QString& caminho) {
    CodigoMensagem.clear();
    ValoresMensagem.clear();
    Detalhe.clear();
    Resumo.clear();
    const bool parcial = BackupParcial;
    BackupParcial = true;  // no structure test: the file need not name every column
    bool ok = false;
    try {
        ok = ImportarArquivo(*BancoDados, tabela, caminho);
    } catch (const std::exception& e) {
        Falhar(kErroGravarLinhas, {QFileInfo(caminho).fileName(), QString()}, QString::fromUtf8(e.what()));
    }
    // Restored even when the load threw, because the exception is caught above.
    BackupParcial = parcial;
    return ok;
}

bool TBackup::RevalidarAposRestauracao() {
    TVinculo vinculo;
    if (RevalidarVinculos) {
        TInconsistencia inconsistencias;
        // Inconsistencies of this file type are cleared before the links are validated again.
        inconsistencias.TipoArquivo = 3;
        if (!inconsistencias.ExcluirPorArquivo()) return Falhar(kCodigoErroBanco);
        if (!vinculo.CarregarTodos()) return Falhar(kCodigoErroBanco);
        // The failures go to the log as closing inconsistencies.
        HouveInconsistencia = !vinculo.ValidarVinculos(true);
        // A failed validation is a failure only when the cause was the database; otherwise
        // HouveInconsistencia stays set and the import still succeeds.
        if (HouveInconsistencia && vinculo.CodigoMensagem == kCodigoErroBanco) return Falhar(kCodigoErroBanco);
        return true;
    }
    // Every link waits for validation; none stays in the collection.
    if (!vinculo.MarcarValidacao(true, true)) return Falhar(kCodigoErroBanco);
    return true;
}

// Numbers that generators hand out must not repeat those the files brought.
void TBackup::AjustarGeradores(TIbxUtils& db) {
    // GEN_ID(g, n) adds n to the generator. With n = max(0, largest value minus current value),
    // the generator rises to the table's largest value and never goes down. Example: current 10
    // and largest 25 gives a step of 15, ending at 25; current 30 gives a step of 0.
    const auto ajustar = [&](const QString& gerador, const QString& maximo) {
        db.Consultar(QStringLiteral("SELECT GEN_ID(%1, MAXVALUE(0, COALESCE((%2), 0) - GEN_ID(%1, 0))) FROM RDB$DATABASE")
                         .arg(gerador, maximo));
    };
    if (Tabelas.contains(QStringLiteral("SFGTBG18_INCONSISTENCIA_ARQUIVO")))
        ajustar(QStringLiteral("GEN_SFGTBG18_ARQUIVO_ID"), QStringLiteral("SELECT MAX(NU_INCONSISTENCIA) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"));
    if (Tabelas.contains(QStringLiteral("SFGTBG19_RESPONSAVEL_HMLGO")))
        ajustar(QStringLiteral("S_SFGTBG19_RESPONSAVEL_HMLGO"),
                QStringLiteral("SELECT MAX(CAST(NU_IDENTIFICADOR_ARQUIVO AS BIGINT)) FROM SFGTBG19_RESPONSAVEL_HMLGO "
                               "WHERE NU_IDENTIFICADOR_ARQUIVO SIMILAR TO '[0-9]{1,18}'"));
}

namespace {

// One table file read, checked and converted on a thread of its own while the
// caller inserts what was already converted: the reading and the database's
// work overlap. The reader decides every fault of the file itself; the
// inserting side only adds the database's refusals.
class TLeitorArquivoTabela {
public:
    // numero is the line number in the file, used in messages.
    struct TLinha {
        qint64 numero = 0;
        std::vector<TValor> valores;
    };
    struct TLote {
        std::vector<TLinha> linhas;
        bool fim = false;
        // A fault ends the file: its code, values and detail.
        QString codigo;
        QStringList valores;
        QString detalhe;
        bool estruturaAlterada = false;
    };

    // estrutura_ is kept by reference, so the caller's vector must outlive the reader;
    // ImportarArquivo declares it before the reader.
    TLeitorArquivoTabela(const QString& tabela, const QString& caminho, const std::vector<TColunaTabela>& estrutura,
                         bool verificarEstrutura, const QString& colunaExigida, const QString& valorExigido)
        : tabela_(tabela), caminho_(caminho), estrutura_(estrutura), verificarEstrutura_(verificarEstrutura),
          colunaExigida_(colunaExigida), valorExigido_(valorExigido) {}
    // Stops and joins the thread, so an early return by the caller never leaves it running.
    ~TLeitorArquivoTabela() { Parar(); }

    void Iniciar() { thread_ = std::thread([this] { Ler(); }); }
    // The flag wakes a reader waiting in Entregar for room, which then gives up, and the join
    // waits for it to end.
    void Parar() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        mudou_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // The next batch; blocks until there is one.
    TLote Proximo() {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return !fila_.empty(); });
        TLote l = std::move(fila_.front());
        fila_.pop_front();
        trava.unlock();
        mudou_.notify_all();
        return l;
    }
    // The columns of the file, fixed by its first line (valid once a batch with rows arrived).
    const QStringList& Colunas() const { return colunas_; }

private:
    // At most 8 batches of 512 rows are waiting, which bounds the converted rows held in memory.
    static constexpr size_t kLinhasPorLote = 512;
    static constexpr size_t kLotesAdiante = 8;

    QString tabela_, caminho_;
    const std::vector<TColunaTabela>& estrutura_;
    bool verificarEstrutura_;
    QString colunaExigida_, valorExigido_;
    QStringList colunas_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<TLote> fila_;
    bool parar_ = false;

    // False when the reader must stop (the caller gave up).
    bool Entregar(TLote&& lote) {
        std::unique_lock trava(mutex_);
        // Waits for room in the queue unless the caller has given up.
        mudou_.wait(trava, [&] { return parar_ || fila_.size() < kLotesAdiante; });
        if (parar_) return false;
        fila_.push_back(std::move(lote));
        trava.unlock();
        mudou_.notify_all();
        return true;
    }
    // Sets fim, so any fault ends the file; the outcome of Entregar does not matter, as the reader
    // stops either way.
    void Falha(TLote& lote, const QString& codigo, const QStringList& valores, const QString& detalhe = {}) {
        lote.fim = true;
        lote.codigo = codigo;
        lote.valores = valores;
        lote.detalhe = detalhe;
        Entregar(std::move(lote));
    }

    void Ler() {
        const QString nomeArquivo = QFileInfo(caminho_).fileName();
        TLote lote;
        QFile f(caminho_);
        // An open failure is reported as line "0".
        if (!f.open(QIODevice::ReadOnly)) return Falha(lote, kErroLerArquivo, {nomeArquivo, QStringLiteral("0")}, f.errorString());
        std::vector<const TColunaTabela*> colunasLinha;
        int indiceExigido = -1;
        bool primeira = true;
        qint64 numero = 0;
        TLinhaTabela lida;
        for (;;) {
            // Two bytes more than the limit leave room for the CR and LF. A line without '\n' that
            // is not the file's end is refused as too long, while a last line without a newline is
            // accepted.
            QByteArray bruta = f.readLine(kMaiorLinha + 2);
            // An empty read at the end of the file ends it; anywhere else it is a read error.
            if (bruta.isEmpty()) {
                if (f.atEnd()) break;
                return Falha(lote, kErroLerArquivo, {nomeArquivo, QString::number(numero + 1)}, f.errorString());
            }
            ++numero;
            const QString linhaNumero = QString::number(numero);
            if (bruta.endsWith('\n')) bruta.chop(1);
            else if (!f.atEnd()) return Falha(lote, kErroLerArquivo, {nomeArquivo, linhaNumero}, QStringLiteral("linha longa demais"));
            if (bruta.endsWith('\r')) bruta.chop(1);
            const QString texto = DecodificarWin1252(bruta);
            // Blank lines are skipped but still counted, so later line numbers match the file.
            if (texto.trimmed().isEmpty()) continue;

            const QString codigo = LerLinhaTabela(texto, lida);
            if (!codigo.isEmpty()) return Falha(lote, codigo, {nomeArquivo, linhaNumero});
            // The table name must match exactly: quoted names keep their case and plain names are
            // upper-cased.
            if (lida.tabela != tabela_) return Falha(lote, kOutraTabela, {nomeArquivo, linhaNumero}, lida.tabela);

            // Checked on the first line and whenever a line names other columns, so an unknown
            // column is reported before the mismatch with the first line.
            if (primeira || lida.colunas != colunas_) {
                // Each column one of the table's, named exactly, once.
                std::vector<const TColunaTabela*> achadas;
                for (const QString& nome : lida.colunas) {
                    const TColunaTabela* achada = nullptr;
                    for (const TColunaTabela& c : estrutura_)
                        if (c.nome == nome) achada = &c;
                    // A name must match a stored column exactly and appear only once in the line.
                    if (!achada || achada->tipo == TTipoColunaTabela::Omitida ||
                        achadas.end() != std::find(achadas.begin(), achadas.end(), achada))
                        return Falha(lote, kColunaDesconhecida, {nomeArquivo, linhaNumero}, nome);
                    achadas.push_back(achada);
                }
                // The first line fixes them for the whole file.
                if (!primeira) return Falha(lote, kColunasDiferentes, {nomeArquivo, linhaNumero});
                // A column that the table has and the file lacks: the database
                // changed since the export (checked only for a complete backup).
                if (verificarEstrutura_) {
                    for (const TColunaTabela& c : estrutura_) {
                        if (c.tipo != TTipoColunaTabela::Omitida && !lida.colunas.contains(c.nome)) {
                            lote.estruturaAlterada = true;
                            return Falha(lote, kEstruturaAlterada, {nomeArquivo, linhaNumero}, c.nome);
                        }
                    }
                }
                colunasLinha = achadas;
                // -1 when the required column is absent, which refuses every row at the check
                // after the loop.
                if (!colunaExigida_.isEmpty()) indiceExigido = static_cast<int>(lida.colunas.indexOf(colunaExigida_));
                colunas_ = lida.colunas;
                primeira = false;
            }

            TLinha linha;
            linha.numero = numero;
            linha.valores.reserve(lida.valores.size());
            for (size_t i = 0; i < lida.valores.size(); ++i) {
                // Index i pairs value and column, since LerLinhaTabela made the counts equal.
                auto valor = ConverterLiteral(lida.valores[i], *colunasLinha[i]);
                if (!valor) return Falha(lote, kValorInvalido, {nomeArquivo, linhaNumero}, colunasLinha[i]->nome);
                // The required column must hold text equal to the expected value, trailing spaces
                // aside; NULL is refused.
                if (static_cast<int>(i) == indiceExigido &&
                    (valor->tipo != TValor::Texto || SemBrancosFinais(valor->texto) != SemBrancosFinais(valorExigido_)))
                    return Falha(lote, kOutroIdentificador, {nomeArquivo, linhaNumero});
                linha.valores.push_back(std::move(*valor));
            }
            if (!colunaExigida_.isEmpty() && indiceExigido < 0) return Falha(lote, kOutroIdentificador, {nomeArquivo, linhaNumero});
            lote.linhas.push_back(std::move(linha));
            if (lote.linhas.size() >= kLinhasPorLote) {
                // Stops when the caller gave up.
                if (!Entregar(std::move(lote))) return;
                lote = TLote();
            }
        }
        // The last batch may be empty; it only carries fim.
        lote.fim = true;
        Entregar(std::move(lote));
    }
};

}  // namespace

bool TBackup::ImportarArquivo(TIbxUtils& db, const QString& tabela, const QString& caminho) {
    // Read before the reader is built, which keeps its reference valid for the reader's whole
    // life.
    const std::vector<TColunaTabela> estrutura = Estrutura(db, tabela);
    const QString nomeArquivo = QFileInfo(caminho).fileName();
    TLeitorArquivoTabela leitor(tabela, caminho, estrutura, !BackupParcial, ColunaExigida, ValorExigido);
    leitor.Iniciar();
    // Prepared once, when the first row arrives, from the columns the file named; an empty file
    // inserts nothing.
    std::unique_ptr<TComandoPreparado> insercao;
    qint64 linhas = 0;
    for (;;) {
        // Checked once per batch; a cancel returns without a code, and the reader's destructor
        // stops its thread.
        if (Cancelado()) return false;
        TLeitorArquivoTabela::TLote lote = leitor.Proximo();
        for (TLeitorArquivoTabela::TLinha& linha : lote.linhas) {
            if (!insercao) {
                QStringList nomes, marcas;
                for (const QString& nome : leitor.Colunas()) {
                    nomes << IdentificadorSQL(nome);
                    marcas << QStringLiteral("?");
                }
                insercao = std::make_unique<TComandoPreparado>(
                    db, QStringLiteral("INSERT INTO ") + IdentificadorSQL(tabela) + QStringLiteral(" (") + nomes.join(QStringLiteral(", ")) +
                            QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')');
            }
            // Parameters are set by position in the file's column order, the order the statement
            // lists them.
            for (size_t i = 0; i < linha.valores.size(); ++i) insercao->Valor(static_cast<int>(i), std::move(linha.valores[i]));
            try {
                insercao->Executar();
            } catch (const std::exception& e) {
                // The file's own line number is reported, blank lines included.
                return Falhar(kErroGravarLinhas, {nomeArquivo, QString::number(linha.numero)}, QString::fromUtf8(e.what()));
            }
            ++linhas;
        }
        // The rows before the faulty line were already inserted; the fault is reported after them.
        if (!lote.codigo.isEmpty()) {
            if (lote.estruturaAlterada) EstruturaAlterada = true;
            return Falhar(lote.codigo, lote.valores, lote.detalhe);
        }
        if (lote.fim) break;
    }
    // Recorded only when the whole file loaded.
    Resumo.push_back({tabela, linhas});
    return true;
}

}  // namespace kdvl
