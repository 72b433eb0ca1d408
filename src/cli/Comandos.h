#pragma once
// Commands of kdvl-cli. Each file of this folder registers its commands with a
// static TRegistroComando.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kdvl::cli {

struct TComandoCli {
    QString nome;
    QString uso;        // arguments, for the help text
    QString descricao;
    bool precisaBanco;  // connect to the program folder's database first
    std::function<int(const QStringList& args)> executar;
    bool precisaGui = false;  // draws pages (fonts): runs under a GUI application, offscreen without a display
};

void RegistrarComando(TComandoCli comando);

struct TRegistroComando {
    explicit TRegistroComando(TComandoCli comando) { RegistrarComando(std::move(comando)); }
};

// UTF-8 output.
void Escrever(const QString& texto);      // stdout, with a line end
void EscreverErro(const QString& texto);  // stderr, with a line end
bool SaidaErroEhTerminal();

// Exit statuses. A signal ends a command with 128 + its number (130 Ctrl-C, 143 SIGTERM).
inline constexpr int kSaidaRecusada = 1;    // refused or failed; nothing written
inline constexpr int kSaidaUso = 2;         // wrong arguments
inline constexpr int kSaidaPastaEmUso = 3;  // another copy of the program holds the folder

// Thrown by a command for a usage error (exit 2).
struct EUso {
    QString mensagem;
};

// ---- Message texts and refusals ----

// "0144 - texto": a code and its text from the register's catalogue.
QString TextoCodigo(const QString& codigo, const QStringList& valores = {});
// The same from the catalogue compiled into the program, for the commands that
// run without a database; the code alone when the catalogue lacks it.
QString TextoCodigoEmbutido(const QString& codigo, const QStringList& valores = {});
// The code of a failure that came without one: the unexpected failure.
QString CodigoOuFalha(const QString& codigo);

// Where and how a refusal is written. Scripts read these lines, so each command keeps its shape.
enum class TFormaRecusa {
    CodigoTexto,  // standard error: "0144 - texto"
    Texto,        // standard error: "texto", the message alone
    Embutido,     // standard error: "0144 - texto" from the compiled catalogue (no database)
    Item,         // standard output: "ITEM<TAB>0144 - texto", one line of a list
};

struct TRecusa {
    TFormaRecusa forma = TFormaRecusa::CodigoTexto;
    QString item{};  // TFormaRecusa::Item: what was refused
    QString codigo{};
    QStringList valores{};
    QString texto{};          // when given, written instead of the code's text
    QString contexto{};       // "contexto: …"
    QString detalhe{};        // "… (detalhe)"
    QString detalheAbaixo{};  // a second line "Detalhe: …"
};

// The one printer of the commands' refusals; returns kSaidaRecusada.
int EscreverRecusa(const TRecusa& recusa);

// ---- Keys ----

// An establishment given as TIPO:INSCRICAO: type 1 (CNPJ) or 2 (CEI), a
// positive number of up to 14 digits.
struct TChaveEstabelecimento {
    int tipo = 0;
    qint64 inscricao = 0;
};
std::optional<TChaveEstabelecimento> LerTipoInscricao(const QString& texto);
// The same, or the usage error "Estabelecimento inválido: TEXTO (TIPO:INSCRICAO)".
TChaveEstabelecimento ExigirTipoInscricao(const QString& texto);

}  // namespace kdvl::cli
