#include "core/DigitacaoValor.h"

#include "core/FormatoMoeda.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kdvl {

namespace {

int QuantidadeDigitos(qint64 v) {
    int n = 0;
    for (; v > 0; v /= 10) ++n;
    return n;
}

QString Substituir(const QString& texto, const TSelecaoTexto& s, const QString& novo, int& cursor) {
    QString r = texto;
    if (s.inicio >= 0 && s.tamanho > 0) {
        r.replace(s.inicio, s.tamanho, novo);
        cursor = s.inicio + static_cast<int>(novo.size());
    } else {
        const int p = std::clamp(s.cursor, 0, static_cast<int>(texto.size()));
        r.insert(p, novo);
        cursor = p + static_cast<int>(novo.size());
    }
    return r;
}

}  // namespace

// ---- Typing rules ----

TDigitacaoValor::TDigitacaoValor() { cursor_ = static_cast<int>(Texto().size()); }

void TDigitacaoValor::DefinirMin(double v) {
    if (v > max_) throw FalhaControle("Valor mínimo não pode ser maior do que Valor máximo!");
    min_ = v;
}

void TDigitacaoValor::DefinirMax(double v) {
    if (v < min_) throw FalhaControle("Valor máximo não pode ser menor do que Valor mínimo!");
    max_ = v;
}

qint64 TDigitacaoValor::CentesimosMin() const { return std::llround(min_ * 100.0); }

void TDigitacaoValor::DefinirValor(double valor) {
    if (valor < min_) return;
    v_ = std::llround(valor * 100.0);
    cursor_ = static_cast<int>(Texto().size());
}

QString TDigitacaoValor::Texto() const {
    return FormatarCentesimos(v_, std::clamp(Digits, 0, 18), Formato == fValor);
}

bool TDigitacaoValor::Completo() const { return static_cast<double>(v_) > max_ / 10.0; }

bool TDigitacaoValor::Aplicar(const QString& novoTexto, int cursor) {
    const int doFim = static_cast<int>(novoTexto.size()) - cursor;
    QString digitos;
    for (QChar c : novoTexto)
        if (c.isDigit()) digitos += c;
    while (digitos.startsWith(u'0')) digitos.remove(0, 1);
    if (digitos.size() > 18) return false;
    qint64 novo = digitos.isEmpty() ? 0 : digitos.toLongLong();
    if (novo <= 0) novo = CentesimosMin();
    if (static_cast<double>(novo) > max_) return false;
    const QString antes = Texto();
    v_ = novo;
    const int tamanho = static_cast<int>(Texto().size());
    cursor_ = std::clamp(tamanho - doFim, 0, tamanho);
    return Texto() != antes;
}

bool TDigitacaoValor::Digitar(QChar c, const TSelecaoTexto& s) {
    if (!c.isDigit()) return false;
    const QString texto = Texto();
    const bool noFim = !(s.inicio >= 0 && s.tamanho > 0) && s.cursor >= texto.size();
    if (!noFim) {
        int cursor = 0;
        const QString novo = Substituir(texto, s, QString(c), cursor);
        return Aplicar(novo, cursor);
    }
    // The cash register: the digit enters V from the right.
    const int limiteDigitos = static_cast<int>(QString::number(max_, 'g', 15).size());
    if (QuantidadeDigitos(v_) >= limiteDigitos) return false;
    if (v_ > (std::numeric_limits<qint64>::max() - 9) / 10) return false;
    const qint64 novo = v_ * 10 + c.digitValue();
    if (static_cast<double>(novo) > max_) return false;
    v_ = novo;
    cursor_ = static_cast<int>(Texto().size());
    return true;
}

bool TDigitacaoValor::Retroceder(const TSelecaoTexto& s) {
    if (v_ <= CentesimosMin()) return false;
    QString texto = Texto();
    if (s.inicio >= 0 && s.tamanho > 0) {
        texto.remove(s.inicio, s.tamanho);
        return Aplicar(texto, s.inicio);
    }
    if (s.cursor <= 0) return false;
    const int p = std::min(s.cursor, static_cast<int>(texto.size()));
    texto.remove(p - 1, 1);
    return Aplicar(texto, p - 1);
}

bool TDigitacaoValor::Apagar(const TSelecaoTexto& s) {
    QString texto = Texto();
    if (s.inicio >= 0 && s.tamanho > 0) {
        texto.remove(s.inicio, s.tamanho);
        return Aplicar(texto, s.inicio);
    }
    if (s.cursor >= texto.size()) return false;
    texto.remove(s.cursor, 1);
    return Aplicar(texto, s.cursor);
}

bool TDigitacaoValor::Colar(const QString& texto, const TSelecaoTexto& s) {
    int cursor = 0;
    const QString novo = Substituir(Texto(), s, texto, cursor);
    return Aplicar(novo, cursor);
}

bool TDigitacaoValor::Reler(const QString& novoTexto, int cursor) { return Aplicar(novoTexto, cursor); }

}  // namespace kdvl
