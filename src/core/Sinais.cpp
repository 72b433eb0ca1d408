#include "core/Sinais.h"

#include "core/Progresso.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace kdvl {
namespace {

std::atomic<int> primeiroSinal{0};
std::atomic<int> quantidadeSinais{0};
std::mutex travaOperacao;
TProgresso* operacaoAtiva = nullptr;

sigset_t SinaisTermino() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}

}  // namespace

void BloquearSinaisTermino() {
    const sigset_t s = SinaisTermino();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void EsperarSinais(std::function<void(int)> aoReceber) {
    std::thread([aoReceber = std::move(aoReceber)] {
        const sigset_t s = SinaisTermino();
        for (;;) {
            int sinal = 0;
            if (sigwait(&s, &sinal) != 0) continue;
            int esperado = 0;
            primeiroSinal.compare_exchange_strong(esperado, sinal);
            quantidadeSinais.fetch_add(1);
            if (aoReceber) aoReceber(sinal);
        }
    }).detach();
}

int SinalRecebido() { return primeiroSinal.load(); }
int QuantidadeSinais() { return quantidadeSinais.load(); }

int CodigoSaidaSinal(int sinal) { return 128 + sinal; }

QString NomeSinal(int sinal) {
    switch (sinal) {
        case SIGINT: return QStringLiteral("SIGINT (Ctrl-C)");
        case SIGTERM: return QStringLiteral("SIGTERM");
        default: return QStringLiteral("sinal %1").arg(sinal);
    }
}

TCancelamentoPorSinal::TCancelamentoPorSinal(TProgresso& progresso) {
    std::lock_guard<std::mutex> l(travaOperacao);
    anterior_ = operacaoAtiva;
    operacaoAtiva = &progresso;
    if (SinalRecebido() != 0) progresso.Cancelar();
}

TCancelamentoPorSinal::~TCancelamentoPorSinal() {
    std::lock_guard<std::mutex> l(travaOperacao);
    operacaoAtiva = anterior_;
}

bool CancelarOperacaoAtiva() {
    std::lock_guard<std::mutex> l(travaOperacao);
    if (!operacaoAtiva) return false;
    operacaoAtiva->Cancelar();
    return true;
}

void EsquecerSinais() {
    primeiroSinal = 0;
    quantidadeSinais = 0;
}

}  // namespace kdvl
