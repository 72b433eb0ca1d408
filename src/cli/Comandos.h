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
};

void RegistrarComando(TComandoCli comando);

struct TRegistroComando {
    explicit TRegistroComando(TComandoCli comando) { RegistrarComando(std::move(comando)); }
};

// UTF-8 output.
void Escrever(const QString& texto);      // stdout, with a line end
void EscreverErro(const QString& texto);  // stderr, with a line end
bool SaidaErroEhTerminal();

// Thrown by a command for a usage error (exit 2).
struct EUso {
    QString mensagem;
};

}  // namespace kdvl::cli
