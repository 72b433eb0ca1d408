#pragma once
// TfrmSplash: "Carregando Dados ..." while the main window reads the register.
// It lives for the load: built (and painted) before it, released after it,
// also when the load throws; meanwhile the cursor is the hourglass.
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace kdvl {

// The program's picture (splash, wizard, about box), `lado` pixels square.
QPixmap ImagemPrograma(int lado);

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    // Shown at once in the middle of the screen.
    TfrmSplash();
    ~TfrmSplash() override;
    TfrmSplash(const TfrmSplash&) = delete;
    TfrmSplash& operator=(const TfrmSplash&) = delete;

    QLabel* imgPrograma;
    QLabel* lblMensagem;  // "Inicializando sistema ..."
};

}  // namespace kdvl
