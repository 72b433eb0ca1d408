#include "Principal.h"

#include "Configuracao.h"
#include "Sistema.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace kdvl {

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(kTituloAplicacao);
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    QAction* sair = arquivo->addAction(QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("actSair"));
    connect(sair, &QAction::triggered, this, [this] { close(); });
    resize(1000, 700);
}

bool TfrmPrincipal::Sair() {
    EsvaziarTemp();
    try {
        DesconectarBanco();
    } catch (...) {
        return false;  // the window stays open, without a message
    }
    return true;
}

void TfrmPrincipal::closeEvent(QCloseEvent* evento) {
    if (!saindo_ && !Sair()) {
        evento->ignore();
        return;
    }
    saindo_ = true;
    evento->accept();
}

}  // namespace kdvl
