#pragma once
// Progress and cancellation of a long operation, seen from the logic. The
// progress window implements it on top of queued signals (the operation runs on
// a worker thread and never touches a widget); the command line draws a bar on
// the terminal; tests count and cancel on demand.
#include <atomic>

namespace kdvl {

class TProgresso {
public:
    virtual ~TProgresso() = default;

    // Steps 1..4 start, 5..8 finish the four phases: 1/5 structure of the file,
    // 2/6 field validation, 3/7 writing to the database, 4/8 the register tree.
    virtual void MarcarEtapa(int etapa) { (void)etapa; }
    virtual void DefinirMaximo(int maximo) { (void)maximo; }
    // One step forward; with `ampliar` the maximum first grows by one.
    virtual void AvancarProgresso(bool ampliar = false) { (void)ampliar; }

    // Polled once per record by the running operation, which then stops and
    // undoes what it wrote. Any thread may ask for it.
    bool Cancelado() const { return cancelado_.load(std::memory_order_relaxed); }
    void Cancelar() { cancelado_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelado_{false};
};

}  // namespace kdvl
