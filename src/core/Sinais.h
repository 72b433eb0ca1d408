#pragma once
// Ctrl-C (SIGINT) and SIGTERM. The embedded database engine installs handlers
// of its own when it loads; so the signals are blocked in every thread from the
// start and taken on one thread of ours, which cancels the running operation the
// way its "Cancelar" does, or tells the program to close.
#include <QString>
#include <functional>

namespace kdvl {

class TProgresso;

// Blocks SIGINT and SIGTERM in the calling thread. Call it first thing in
// main(), before any thread exists: every thread started later (the engine's
// too) inherits the mask.
void BloquearSinaisTermino();

// Starts the thread that takes the blocked signals; `aoReceber` runs on it once
// per signal. (The program starts no child process; one started with exec would
// inherit the mask.)
void EsperarSinais(std::function<void(int sinal)> aoReceber);

// The first signal taken (0 when none) and how many were taken.
int SinalRecebido();
int QuantidadeSinais();
// Exit status of a process ended by the signal: 130 for SIGINT, 143 for SIGTERM.
int CodigoSaidaSinal(int sinal);
// "SIGINT (Ctrl-C)", "SIGTERM".
QString NomeSinal(int sinal);

// Registers a long operation's progress while it runs: a signal cancels it
// (rollback, nothing written). A signal already taken cancels it at once.
class TCancelamentoPorSinal {
public:
    explicit TCancelamentoPorSinal(TProgresso& progresso);
    ~TCancelamentoPorSinal();
    TCancelamentoPorSinal(const TCancelamentoPorSinal&) = delete;
    TCancelamentoPorSinal& operator=(const TCancelamentoPorSinal&) = delete;

private:
    TProgresso* anterior_;
};

// Cancels the registered operation; false when none is running.
bool CancelarOperacaoAtiva();

// For tests: forgets the signals taken.
void EsquecerSinais();

}  // namespace kdvl
