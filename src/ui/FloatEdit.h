#pragma once
// TFloatEdit: the money field, typed from the right like a cash register.
// The value is a whole number of hundredths V; the text is V/100 written with
// `Digits` decimals. Typing 1, 2, 3 at the end shows 0,01, 0,12, 1,23.
#include "core/DigitacaoValor.h"

#include <QLineEdit>
#include <QString>

namespace kdvl {

// ---- The field ----

class TFloatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFloatEdit(QWidget* parent = nullptr);

    double Valor() const { return modelo_.Valor(); }
    void DefinirValor(double valor);
    double Min() const { return modelo_.Min(); }
    double Max() const { return modelo_.Max(); }
    void DefinirMin(double v) { modelo_.DefinirMin(v); }
    void DefinirMax(double v) { modelo_.DefinirMax(v); }
    int Digits() const { return modelo_.Digits; }
    void DefinirDigits(int d);
    TFormatoValor FormatoValor() const { return modelo_.Formato; }
    void DefinirFormatoValor(TFormatoValor f);
    bool AutoSelect = true;

signals:
    void valorAlterado(double valor);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    TSelecaoTexto Selecao() const;
    void Mostrar(bool mudou);

    TDigitacaoValor modelo_;
};

}  // namespace kdvl
