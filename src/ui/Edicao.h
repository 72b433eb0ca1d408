#pragma once
// TEdicao and TMaskEdicao: plain and masked edits with the small keyboard
// rules of the register screens.
#include <QLineEdit>
#include <QString>

namespace kdvl {

// A text that reads as a non-zero integer, written with leading zeros up to
// `tamanho` characters; any other text as it is (12 becomes 0012 for 4).
QString CompletarZerosEsquerda(const QString& texto, int tamanho);

// Overwrite mode of the edits, toggled by the Insert key (the keyboard's
// insert state, shared by every field).
bool& ModoSobrescrever();

class TEdicao : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdicao(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // On leaving, a non-zero number is zero-filled on the left to the maximum
    // length (CTPS, series, bank, branch, account). The name is the
    // property's historical one.
    bool CompletarZerosDireita = false;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
};

class TMaskEdicao : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdicao(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
};

}  // namespace kdvl
