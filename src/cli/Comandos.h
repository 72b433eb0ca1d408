#pragma once
// Commands of kdvl-cli. Each file of this folder registers its commands with a
// static TRegistroComando.
#include <QString>
#include <QStringList>
#include <functional>

namespace kdvl::cli {

struct TComandoCli {
    QString nome;
    QString uso;        // arguments, for the help text
    QString descricao;
    bool precisaBanco;  // connect to the program folder's database first
    std::function<int(const QStringList& args)> executar;
    bool precisaGui = false;  // paints (reports): runs under a QGuiApplication, offscreen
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

}  // namespace kdvl::cli
