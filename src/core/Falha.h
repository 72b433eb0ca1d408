#pragma once
// A failure as a message code with what it concerns, returned as a value, and the
// one exception that carries it when the failure is unexpected.
#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

namespace kdvl {

// The message code of every database failure (a statement refused, a lost connection).
inline const QString kCodigoErroBanco = QStringLiteral("0144");

// A message code and its context: the field, the line of a file (0: none) and the
// value that failed, as they apply.
struct TFalha {
    QString Codigo;
    QString Campo;
    int Linha = 0;
    QString Valor;

    bool Houve() const { return !Codigo.isEmpty(); }
    friend bool operator==(const TFalha&, const TFalha&) = default;
};

// Where an exception was raised. The log names it as it always has ("Tipo de Erro:").
enum class TOrigemFalha { Negocio, BancoDados, Controle, Registro, Gravacao };

// The unexpected failure: a technical message for the log, and the failure (its code
// may be empty: the layer that catches it then gives 0144).
class EFalha : public std::runtime_error {
public:
    explicit EFalha(const QString& mensagem, TOrigemFalha origem = TOrigemFalha::Negocio)
        : std::runtime_error(mensagem.toStdString()), origem_(origem) {}
    EFalha(TFalha falha, const QString& mensagem, TOrigemFalha origem = TOrigemFalha::Negocio)
        : std::runtime_error(mensagem.toStdString()), falha_(std::move(falha)), origem_(origem) {}

    QString Mensagem() const { return QString::fromStdString(what()); }
    const TFalha& Falha() const { return falha_; }
    TOrigemFalha Origem() const { return origem_; }

private:
    TFalha falha_;
    TOrigemFalha origem_;
};

// A failure of the database layer (the engine's message).
inline EFalha FalhaBanco(const QString& mensagem) {
    return EFalha(TFalha{kCodigoErroBanco, {}, 0, {}}, mensagem, TOrigemFalha::BancoDados);
}

// The log's name of an origin ("EBancoDados", ...).
QString NomeOrigemFalha(TOrigemFalha origem);

// The one translation of a caught exception into a message code: logs the technical
// cause and returns the failure's own code, or 0144 when it carries none.
QString CodigoDaFalha(const std::exception& e);

}  // namespace kdvl
