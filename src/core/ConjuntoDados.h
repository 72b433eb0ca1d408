#pragma once
// Detached in-memory result set: every row of a query, fetched before the query
// returns. Cursor semantics follow the program's needs: Proximo on the last row
// sets the end of data and keeps that row current.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kdvl {

struct TValor {
    enum Tipo : std::uint8_t { Nulo, Inteiro, Real, Texto, Data, DataHora };
    Tipo tipo = Nulo;
    std::int8_t escala = 0;  // Inteiro: value = inteiro * 10^escala (escala <= 0)
    qint64 inteiro = 0;      // Inteiro and Data (day count)
    double real = 0;         // Real and DataHora
    QString texto;

    static TValor DeInteiro(qint64 v, int escala = 0) { TValor x; x.tipo = Inteiro; x.inteiro = v; x.escala = static_cast<std::int8_t>(escala); return x; }
    static TValor DeReal(double v) { TValor x; x.tipo = Real; x.real = v; return x; }
    static TValor DeTexto(QString v) { TValor x; x.tipo = Texto; x.texto = std::move(v); return x; }
    static TValor DeData(qint64 dias) { TValor x; x.tipo = Data; x.inteiro = dias; return x; }
    static TValor DeDataHora(double v) { TValor x; x.tipo = DataHora; x.real = v; return x; }
};

// Read-only view of one column of the current row, with the conversions the
// entities use. NULL reads as "" / 0 / date 0.
class TCampo {
public:
    TCampo(const TValor* valor, QString nome) : valor_(valor), nome_(std::move(nome)) {}
    bool Nulo() const { return valor_->tipo == TValor::Nulo; }
    QString Texto() const;
    int Inteiro() const { return static_cast<int>(Inteiro64()); }
    qint64 Inteiro64() const;
    double Real() const;
    double Data() const;  // day count; a NULL date reads as 0
    // Exact value in hundredths (money columns), without going through a double.
    qint64 Centavos() const;
    const TValor& Valor() const { return *valor_; }

private:
    const TValor* valor_;
    QString nome_;
};

class TConjuntoDados {
public:
    TConjuntoDados() = default;
    explicit TConjuntoDados(QStringList colunas);

    // Building (used by the database layer).
    void AdicionarLinha(std::vector<TValor> linha);

    // Cursor.
    void Primeiro();
    void Proximo();
    bool Fim() const { return fim_; }
    int Quantidade() const { return static_cast<int>(linhas_.size()); }
    int Posicao() const { return atual_; }
    bool Vazio() const { return linhas_.empty(); }
    // Bookmarks are row positions.
    int Marcador() const { return atual_; }
    void IrParaMarcador(int marcador);
    // From the first row, the first row whose column read as text equals the value.
    bool Localizar(const QString& coluna, const QString& valor);
    void Esvaziar();

    // Columns.
    const QStringList& Colunas() const { return colunas_; }
    bool ExisteCampo(const QString& nome) const { return indice_.contains(nome.toUpper()); }
    int IndiceCampo(const QString& nome) const;  // throws EFalha for an unknown column
    TCampo Campo(const QString& nome) const;
    TCampo Campo(int indice) const;
    const TValor& Valor(int linha, int coluna) const { return linhas_[linha][coluna]; }

private:
    QStringList colunas_;
    QHash<QString, int> indice_;
    std::vector<std::vector<TValor>> linhas_;
    int atual_ = 0;
    bool fim_ = true;
};

}  // namespace kdvl
