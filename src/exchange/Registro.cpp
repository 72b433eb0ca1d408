/*
 * Implements the fixed-width record declarations, the reader and the writer, which share one
 * declaration. The Registro constructor expands each declared group into one concrete field per
 * repetition, and maps each name to its first expanded entry and its count. Localizar adds the
 * repetition index to that first entry. TLeitorRegistro cuts a copy of the line padded or cut to
 * the record length and converts fields by name, checking digits and overflow. TEscritorRegistro
 * starts from a blank line filled with every field's fixed content, then writes fields by name,
 * throwing a record failure whenever a value's kind or width does not fit.
 */
#include "exchange/Registro.h"

#include "core/Datas.h"
#include "core/Utilitarios.h"

#include <cmath>
#include <limits>

namespace kdvl {
namespace {

// Digits read as an unsigned number; false when not all digits or too large.
bool LerDigitos(const QString& texto, qint64 limite, qint64& valor) {
    // Text that the utility does not accept as a filled number is rejected before any digit is
    // read.
    if (!Utilitarios.EhNumeroPreenchido(texto)) return false;
    qint64 v = 0;
    for (QChar c : texto) {
        const int d = c.unicode() - u'0';
        // Overflow test without overflowing: v*10+d <= limite exactly when v <= (limite-d)/10.
        // With limite 2147483647 and v 214748364, d 7 passes (2147483640/10 = 214748364) and gives
        // the maximum, while d 8 fails (2147483639/10 = 214748363).
        if (v > (limite - d) / 10) return false;
        v = v * 10 + d;
    }
    // `valor` is written only on success, so a failed read leaves the caller's variable untouched.
    valor = v;
    return true;
}

// Used only in error messages; a value outside the switch gives an empty name.
QString NomeTipo(Campo::Formato tipo) {
    switch (tipo) {
        case Campo::Numerico: return QStringLiteral("numérico");
        case Campo::Alfa: return QStringLiteral("alfanumérico");
        case Campo::Data: return QStringLiteral("data");
        case Campo::DataAMD: return QStringLiteral("data (aaaammdd)");
        case Campo::Moeda: return QStringLiteral("valor");
    }
    return {};
}

QString Descricao(const Registro& r, const Campo& c) {
    // Gives text such as "campo Competencia (posição 96, 6 posições) do registro 90", with the
    // position of the concrete repetition.
    return QStringLiteral("campo %1 (posição %2, %3 posições) do registro %4").arg(c.Nome).arg(c.Posicao).arg(c.Tamanho).arg(r.Codigo());
}

}  // namespace

bool SoCaractere(const QString& texto, QChar caractere) {
    for (QChar c : texto)
        if (c != caractere) return false;
    return true;
}

// ---- Registro -------------------------------------------------------------

Registro::Registro(QString codigo, int tamanho, std::initializer_list<Campo> campos)
    : codigo_(std::move(codigo)), tamanho_(tamanho) {
    if (tamanho_ <= 0) throw FalhaRegistro(QStringLiteral("Registro %1 sem tamanho").arg(codigo_));
    for (const Campo& c : campos) {
        if (c.Nome.isEmpty()) throw FalhaRegistro(QStringLiteral("Campo sem nome no registro %1").arg(codigo_));
        // Names must be unique because the index maps each name to a single group.
        if (indice_.contains(c.Nome))
            throw FalhaRegistro(QStringLiteral("Campo %1 declarado duas vezes no registro %2").arg(c.Nome, codigo_));
        // A group needs Passo at least Tamanho so that its repetitions do not overlap; Passo is
        // not checked for single fields.
        if (c.Repeticoes < 1 || (c.Repeticoes > 1 && c.Passo < c.Tamanho))
            throw FalhaRegistro(QStringLiteral("Grupo %1 do registro %2 com repetição inválida").arg(c.Nome, codigo_));
        // The group's entry records where its first expansion will sit in campos_, so repetition k
        // is found at primeiro + k.
        indice_.insert(c.Nome, {static_cast<int>(campos_.size()), c.Repeticoes});
        for (int k = 0; k < c.Repeticoes; ++k) {
            Campo e = c;
            // For the group at 54 with Passo 21, repetition 2 starts at 96 and repetition 13 at
            // 327, ending at 332, which must still fit the record.
            e.Posicao = c.Posicao + k * c.Passo;
            // Expanded entries become plain single fields, so Campos() lists concrete positions
            // only.
            e.Repeticoes = 1;
            e.Passo = 0;
            if (e.Tamanho <= 0 || e.Posicao < 1 || e.Posicao + e.Tamanho - 1 > tamanho_)
                throw FalhaRegistro(QStringLiteral("O %1 não cabe no registro de %2 posições").arg(Descricao(*this, e)).arg(tamanho_));
            if (e.Fixo.size() > e.Tamanho)
                throw FalhaRegistro(QStringLiteral("Conteúdo fixo maior que o %1").arg(Descricao(*this, e)));
            // Fixed content of a non-text field must be digits, because the writer's constructor
            // passes it to GravarDigitos; this makes sure every writer of a valid record can be
            // built.
            if (e.Tipo != Campo::Alfa && !e.Fixo.isEmpty() && !Utilitarios.EhNumeroPreenchido(e.Fixo))
                throw FalhaRegistro(QStringLiteral("Conteúdo fixo não numérico no %1").arg(Descricao(*this, e)));
            campos_.push_back(std::move(e));
        }
    }
}

int Registro::Repeticoes(const QString& nome) const {
    const auto it = indice_.constFind(nome);
    // Returns 0 for an unknown name instead of throwing as Localizar does, so callers can probe
    // for a field.
    return it == indice_.cend() ? 0 : it->quantidade;
}

const Campo& Registro::Localizar(const QString& nome, int indice) const {
    const auto it = indice_.constFind(nome);
    if (it == indice_.cend())
        throw FalhaRegistro(QStringLiteral("Campo %1 não existe no registro %2").arg(nome, codigo_));
    if (indice < 0 || indice >= it->quantidade)
        throw FalhaRegistro(QStringLiteral("Campo %1 do registro %2 não tem a repetição %3").arg(nome, codigo_).arg(indice));
    return campos_[static_cast<size_t>(it->primeiro + indice)];
}

// ---- TLeitorRegistro ------------------------------------------------------

TLeitorRegistro::TLeitorRegistro(const Registro& registro, const QString& linha)
    : registro_(registro), linha_(linha.left(registro.Tamanho())), tamanhoLinha_(static_cast<int>(linha.size())) {
    // The padded copy makes every declared field readable in full; tamanhoLinha_ keeps the
    // original length for Curta and Excedente.
    if (linha_.size() < registro_.Tamanho()) linha_ = linha_.leftJustified(registro_.Tamanho(), u' ');
}

QString TLeitorRegistro::Texto(const QString& nome, int indice) const {
    const Campo& c = registro_.Localizar(nome, indice);
    return linha_.mid(c.Posicao - 1, c.Tamanho);
}

QString TLeitorRegistro::TextoAparado(const QString& nome, int indice) const {
    QString t = Texto(nome, indice);
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == u' ') --n;
    t.truncate(n);
    return t;
}

TCampoLido<int> TLeitorRegistro::LerInteiro(const QString& nome, int indice) const {
    const QString t = Texto(nome, indice);
    qint64 v = 0;
    // The bound is the int maximum, so a 10-digit field above 2147483647 fails with "0011" like a
    // non-digit field.
    if (!LerDigitos(t, std::numeric_limits<int>::max(), v)) return {0, QStringLiteral("0011"), t};
    return {static_cast<int>(v)};
}

TCampoLido<qint64> TLeitorRegistro::LerInteiro64(const QString& nome, int indice) const {
    const QString t = Texto(nome, indice);
    qint64 v = 0;
    if (!LerDigitos(t, std::numeric_limits<qint64>::max(), v)) return {0, QStringLiteral("0011"), t};
    return {v};
}

TCampoLido<double> TLeitorRegistro::LerData(const QString& nome, int indice) const {
    const Campo& c = registro_.Localizar(nome, indice);
    const QString t = linha_.mid(c.Posicao - 1, c.Tamanho);
    // An empty date (all blanks or all zeros) is DataNula and is not an error.
    if (SoCaractere(t, u' ') || SoCaractere(t, u'0')) return {DataNula};
    QDate d;
    // A field that is not eight digits leaves d invalid and so falls to "0212".
    if (t.size() == 8 && Utilitarios.EhNumeroPreenchido(t)) {
        // In ddmmyyyy, "31022024" builds the date 31 February 2024, which is invalid and gives
        // DataNaoConvertida with "0212".
        d = c.Tipo == Campo::DataAMD ? QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt())
                                     : QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    }
    if (!d.isValid()) return {DataNaoConvertida, QStringLiteral("0212"), t};
    return {DataDeQDate(d)};
}

// ---- TEscritorRegistro ----------------------------------------------------

TEscritorRegistro::TEscritorRegistro(const Registro& registro)
    : registro_(registro), linha_(registro.Tamanho(), u' ') {
    // Every declared field is initialised: a numeric field with no fixed content gets zeros,
    // because GravarDigitos turns an empty text into all zeros. Gaps between fields stay blanks.
    for (const Campo& c : registro_.Campos()) {
        if (c.Tipo == Campo::Alfa) Gravar(c, c.Fixo);
        else GravarDigitos(c, c.Fixo);
    }
}

void TEscritorRegistro::Gravar(const Campo& campo, const QString& texto) {
    // The replacement is always exactly the field's width, so the line never changes length.
    linha_.replace(campo.Posicao - 1, campo.Tamanho, texto.left(campo.Tamanho).leftJustified(campo.Tamanho, u' '));
}

void TEscritorRegistro::GravarDigitos(const Campo& campo, const QString& digitos) {
    // Surrounding blanks are ignored, and a blank value becomes all zeros.
    QString t = digitos.trimmed();
    if (!t.isEmpty() && !Utilitarios.EhNumeroPreenchido(t))
        throw FalhaRegistro(QStringLiteral("'%1' não é numérico: %2").arg(digitos, Descricao(registro_, campo)));
    // Leading zeros beyond the width do not change the number.
    while (t.size() > campo.Tamanho && t.startsWith(u'0')) t.remove(0, 1);
    // A value of "000123" in a width of 4 is written as "0123", but "12345" throws because
    // significant digits are never cut.
    if (t.size() > campo.Tamanho)
        throw FalhaRegistro(QStringLiteral("%1 não cabe no %2").arg(t, Descricao(registro_, campo)));
    linha_.replace(campo.Posicao - 1, campo.Tamanho, t.rightJustified(campo.Tamanho, u'0'));
}

TEscritorRegistro& TEscritorRegistro::Texto(const QString& nome, const QString& valor, int indice) {
    const Campo& c = registro_.Localizar(nome, indice);
    // Text goes to a text field as is; any other kind must receive digits.
    if (c.Tipo == Campo::Alfa) Gravar(c, valor);
    else GravarDigitos(c, valor);
    return *this;
}

TEscritorRegistro& TEscritorRegistro::Numero(const QString& nome, qint64 valor, int indice) {
    const Campo& c = registro_.Localizar(nome, indice);
    // A money field accepts the raw digits here, which are read as cents.
    if (c.Tipo != Campo::Numerico && c.Tipo != Campo::Moeda)
        throw FalhaRegistro(QStringLiteral("Número escrito no %1, que é do tipo %2").arg(Descricao(registro_, c), NomeTipo(c.Tipo)));
    if (valor < 0) throw FalhaRegistro(QStringLiteral("%1 negativo não cabe no %2").arg(valor).arg(Descricao(registro_, c)));
    GravarDigitos(c, QString::number(valor));
    return *this;
}

TEscritorRegistro& TEscritorRegistro::Centavos(const QString& nome, qint64 centavos, int indice) {
    const Campo& c = registro_.Localizar(nome, indice);
    if (c.Tipo != Campo::Moeda)
        throw FalhaRegistro(QStringLiteral("Valor escrito no %1, que é do tipo %2").arg(Descricao(registro_, c), NomeTipo(c.Tipo)));
    if (centavos < 0) throw FalhaRegistro(QStringLiteral("Valor negativo não cabe no %1").arg(Descricao(registro_, c)));
    GravarDigitos(c, QString::number(centavos));
    return *this;
}

TEscritorRegistro& TEscritorRegistro::Valor(const QString& nome, double valor, int indice) {
    // The bound keeps valor*100 well inside the qint64 range before rounding; for example, 12.34
    // becomes 1234 cents.
    if (!std::isfinite(valor) || std::fabs(valor) > 9.0e15)
        throw FalhaRegistro(QStringLiteral("Valor inválido para o campo %1 do registro %2").arg(nome, registro_.Codigo()));
    return Centavos(nome, std::llround(valor * 100.0), indice);
}

TEscritorRegistro& TEscritorRegistro::Data(const QString& nome, double data, int indice) {
    const Campo& c = registro_.Localizar(nome, indice);
    if (c.Tipo != Campo::Data && c.Tipo != Campo::DataAMD)
        throw FalhaRegistro(QStringLiteral("Data escrita no %1, que é do tipo %2").arg(Descricao(registro_, c), NomeTipo(c.Tipo)));
    // DataNula, or any value below it, writes zeros, which matches how LerData reads an empty
    // date.
    if (data <= DataNula) {
        GravarDigitos(c, QString());
        return *this;
    }
    // The fractional part of the day count is dropped before the conversion.
    const QDate d = QDateDeData(std::floor(data));
    // DataNaoConvertida, the marker of a failed read, is refused. The year range keeps the
    // formatted year at four digits.
    if (data == DataNaoConvertida || !d.isValid() || d.year() < 1 || d.year() > 9999)
        throw FalhaRegistro(QStringLiteral("Data inválida para o %1").arg(Descricao(registro_, c)));
    const QString texto = d.toString(c.Tipo == Campo::DataAMD ? QStringLiteral("yyyyMMdd") : QStringLiteral("ddMMyyyy"));
    // The formatted date always has eight characters, so a date field declared with any other
    // width throws here.
    if (texto.size() != c.Tamanho)
        throw FalhaRegistro(QStringLiteral("Data não cabe no %1").arg(Descricao(registro_, c)));
    linha_.replace(c.Posicao - 1, c.Tamanho, texto);
    return *this;
}

}  // namespace kdvl
