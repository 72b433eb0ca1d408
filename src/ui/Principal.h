#pragma once
// Main window of the program.
#include <QMainWindow>

namespace kdvl {

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);

    // "&Sair": empties TEMP, rolls back and disconnects, then closes. A failure
    // while disconnecting keeps the window open.
    bool Sair();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    bool saindo_ = false;
};

}  // namespace kdvl
