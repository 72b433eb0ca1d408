#include "ui/EncerramentoSinal.h"

#include "core/Sinais.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kdvl {
namespace {

constexpr auto kPrazoEncerramento = std::chrono::seconds(10);

QPointer<QWidget> janelaEncerravel;
int sinalEncerramento = 0;
QPointer<QTimer> relogioEncerramento;

void PassoEncerramento() {
    // A modal dialog runs a loop of its own: it goes first. The progress window
    // ignores this and closes itself once its operation has undone its work.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
        return;
    }
    if (!janelaEncerravel) return;  // not shown yet: a later step closes it
    if (janelaEncerravel->isVisible() && !janelaEncerravel->close()) return;  // "Sair" failed: try again
    if (relogioEncerramento) relogioEncerramento->stop();
    // Only a running loop is ended: an exit asked outside one would end every
    // later loop of the thread at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(CodigoSaidaSinal(sinalEncerramento));
}

}  // namespace

void InstalarEncerramentoPorSinal() {
    EsperarSinais([](int sinal) {
        if (QuantidadeSinais() > 1) std::_Exit(CodigoSaidaSinal(SinalRecebido()));
        CancelarOperacaoAtiva();
        QMetaObject::invokeMethod(qApp, [sinal] { EncerrarPorSinal(sinal); }, Qt::QueuedConnection);
        std::thread([] {
            std::this_thread::sleep_for(kPrazoEncerramento);
            std::_Exit(CodigoSaidaSinal(SinalRecebido()));
        }).detach();
    });
}

void DefinirJanelaEncerravel(QWidget* janela) { janelaEncerravel = janela; }

void EncerrarPorSinal(int sinal) {
    if (sinalEncerramento != 0) return;
    sinalEncerramento = sinal;
    CancelarOperacaoAtiva();
    auto* relogio = new QTimer(qApp);
    relogio->setInterval(50);
    QObject::connect(relogio, &QTimer::timeout, relogio, &PassoEncerramento);
    relogioEncerramento = relogio;
    relogio->start();
    PassoEncerramento();
}

int SinalEncerramento() { return sinalEncerramento; }

void ReiniciarEncerramento() {
    if (relogioEncerramento) {
        relogioEncerramento->stop();
        relogioEncerramento->deleteLater();
    }
    relogioEncerramento = nullptr;
    sinalEncerramento = 0;
}

}  // namespace kdvl
