#include "core/ConjuntoDados.h"

#include "core/Datas.h"
#include "core/Negocio.h"

#include <cmath>

namespace kdvl {
namespace {

qint64 Potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Decimal text with ',' as separator and no trailing zeros, as the program's
// locale shows numbers.
QString TextoEscalado(qint64 v, int escala) {
    if (escala >= 0) return QString::number(v);
    const qint64 p = Potencia10(-escala);
    const bool negativo = v < 0;
    const quint64 a = negativo ? static_cast<quint64>(-(v + 1)) + 1 : static_cast<quint64>(v);
    QString inteira = QString::number(a / p);
    QString frac = QString::number(a % p).rightJustified(-escala, u'0');
    while (frac.endsWith(u'0')) frac.chop(1);
    QString s = negativo ? QStringLiteral("-") + inteira : inteira;
    if (!frac.isEmpty()) s += u',' + frac;
    return s;
}

QString TextoReal(double v) {
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

}  // namespace

QString TCampo::Texto() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
        case TValor::Nulo: return {};
        case TValor::Texto: return v.texto;
        case TValor::Inteiro: return TextoEscalado(v.inteiro, v.escala);
        case TValor::Real: return TextoReal(v.real);
        case TValor::Data: return QDateDeData(static_cast<double>(v.inteiro)).toString(QStringLiteral("dd/MM/yyyy"));
        case TValor::DataHora: {
            const QDateTime dt = QDateTimeDeDataHora(v.real);
            if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
            return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
    }
    return {};
}

qint64 TCampo::Inteiro64() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
        case TValor::Nulo: return 0;
        case TValor::Inteiro: return v.escala >= 0 ? v.inteiro : v.inteiro / Potencia10(-v.escala);
        case TValor::Real:
        case TValor::DataHora: return static_cast<qint64>(v.real);
        case TValor::Data: return v.inteiro;
        case TValor::Texto: {
            bool ok = false;
            const qint64 r = v.texto.trimmed().toLongLong(&ok);
            if (!ok) throw EFalha(QStringLiteral("'%1' não é um valor inteiro válido (campo %2)").arg(v.texto, nome_));
            return r;
        }
    }
    return 0;
}

double TCampo::Real() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
        case TValor::Nulo: return 0;
        case TValor::Inteiro:
            return v.escala >= 0 ? static_cast<double>(v.inteiro)
                                 : static_cast<double>(v.inteiro) / static_cast<double>(Potencia10(-v.escala));
        case TValor::Real:
        case TValor::DataHora: return v.real;
        case TValor::Data: return static_cast<double>(v.inteiro);
        case TValor::Texto: {
            bool ok = false;
            QString t = v.texto.trimmed();
            t.replace(u',', u'.');
            const double r = t.toDouble(&ok);
            if (!ok) throw EFalha(QStringLiteral("'%1' não é um valor numérico válido (campo %2)").arg(v.texto, nome_));
            return r;
        }
    }
    return 0;
}

double TCampo::Data() const {
    const TValor& v = *valor_;
    switch (v.tipo) {
        case TValor::Nulo: return 0;
        case TValor::Data: return static_cast<double>(v.inteiro);
        case TValor::DataHora: return v.real;
        case TValor::Texto: {
            const QDate d = QDate::fromString(v.texto.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) return DataDeQDate(d);
            const QDate d2 = QDate::fromString(v.texto.trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
            if (d2.isValid()) return DataDeQDate(d2);
            throw EFalha(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(v.texto, nome_));
        }
        default: return Real();
    }
}

qint64 TCampo::Centavos() const {
    const TValor& v = *valor_;
    if (v.tipo == TValor::Inteiro) {
        if (v.escala == -2) return v.inteiro;
        if (v.escala > -2) return v.inteiro * Potencia10(2 + v.escala);
        return v.inteiro / Potencia10(-2 - v.escala);
    }
    return std::llround(Real() * 100.0);
}

TConjuntoDados::TConjuntoDados(QStringList colunas) : colunas_(std::move(colunas)) {
    for (int i = 0; i < colunas_.size(); ++i) {
        const QString n = colunas_[i].toUpper();
        if (!indice_.contains(n)) indice_.insert(n, i);  // first of duplicate names wins
    }
}

void TConjuntoDados::AdicionarLinha(std::vector<TValor> linha) {
    linhas_.push_back(std::move(linha));
    if (linhas_.size() == 1) {
        atual_ = 0;
        fim_ = false;
    }
}

void TConjuntoDados::Primeiro() {
    atual_ = 0;
    fim_ = linhas_.empty();
}

void TConjuntoDados::Proximo() {
    if (linhas_.empty()) {
        fim_ = true;
        return;
    }
    if (atual_ + 1 < static_cast<int>(linhas_.size())) {
        ++atual_;
        fim_ = false;
    } else {
        fim_ = true;
    }
}

void TConjuntoDados::IrParaMarcador(int marcador) {
    if (marcador < 0 || marcador >= static_cast<int>(linhas_.size())) throw EFalha(QStringLiteral("Marcador inválido"));
    atual_ = marcador;
    fim_ = false;
}

bool TConjuntoDados::Localizar(const QString& coluna, const QString& valor) {
    const int c = IndiceCampo(coluna);
    for (int i = 0; i < static_cast<int>(linhas_.size()); ++i) {
        if (TCampo(&linhas_[i][c], coluna).Texto() == valor) {
            atual_ = i;
            fim_ = false;
            return true;
        }
    }
    if (!linhas_.empty()) atual_ = static_cast<int>(linhas_.size()) - 1;
    fim_ = true;
    return false;
}

void TConjuntoDados::Esvaziar() {
    linhas_.clear();
    atual_ = 0;
    fim_ = true;
}

int TConjuntoDados::IndiceCampo(const QString& nome) const {
    const auto it = indice_.constFind(nome.toUpper());
    if (it == indice_.cend()) throw EFalha(QStringLiteral("Campo %1 não encontrado").arg(nome));
    return *it;
}

TCampo TConjuntoDados::Campo(const QString& nome) const { return Campo(IndiceCampo(nome)); }

TCampo TConjuntoDados::Campo(int indice) const {
    static const TValor nulo;
    if (linhas_.empty()) return TCampo(&nulo, colunas_.value(indice));
    return TCampo(&linhas_[atual_][indice], colunas_.value(indice));
}

}  // namespace kdvl
