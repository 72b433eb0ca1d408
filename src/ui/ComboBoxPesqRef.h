#pragma once
// TComboBoxPesqRef: the drop-down list of the register screens (code " - "
// description). Editable, it hands the focus on once the typed code is
// complete and matches an item; as a list, typing opens it. Item texts wider
// than the control show whole in a tooltip.
#include <QComboBox>

namespace kdvl {

class TComboBoxPesqRef : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxPesqRef(QWidget* parent = nullptr);

    // Length of a complete code; editable combos need it.
    int MaxLength() const { return maxLength_; }
    void DefinirMaxLength(int n);

    void showPopup() override;
    void hidePopup() override;

signals:
    void listaFechada();  // close-up of the list

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AtualizarDicas();

    int maxLength_ = 0;
    QString lembrado_;  // the last typed text that matched an item whole
    bool escolhido_ = false;
    bool enter_ = false;
};

}  // namespace kdvl
