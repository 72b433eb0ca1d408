#include "ui/ComboBoxPesqRef.h"

#include "ui/FloatEdit.h"
#include "ui/Foco.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace kdvl {

TComboBoxPesqRef::TComboBoxPesqRef(QWidget* parent) : QComboBox(parent) {
    setInsertPolicy(QComboBox::NoInsert);  // Enter never adds the typed text as an item
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int) { escolhido_ = true; });
    connect(this, &QComboBox::currentTextChanged, this, [this] { AtualizarDicas(); });
}

bool TComboBoxPesqRef::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == view() && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) enter_ = true;
    }
    return QComboBox::eventFilter(objeto, evento);
}

void TComboBoxPesqRef::DefinirMaxLength(int n) {
    maxLength_ = n;
    if (lineEdit()) lineEdit()->setMaxLength(n > 0 ? n : 32767);
}

void TComboBoxPesqRef::AtualizarDicas() {
    // The closed field: its whole text when it does not fit.
    const int largura = width() - 19;
    setToolTip(fontMetrics().horizontalAdvance(currentText()) > largura ? currentText() : QString());
}

void TComboBoxPesqRef::showPopup() {
    escolhido_ = false;
    // Items wider than the list get their whole text as tooltip.
    QAbstractItemView* lista = view();
    const int largura = std::max(lista->viewport()->width(), width()) -
                        (lista->verticalScrollBar() && count() > maxVisibleItems() ? 19 : 0);
    for (int i = 0; i < count(); ++i) {
        const QString t = itemText(i);
        setItemData(i, lista->fontMetrics().horizontalAdvance(t) > largura ? QVariant(t) : QVariant(), Qt::ToolTipRole);
    }
    QComboBox::showPopup();
}

void TComboBoxPesqRef::hidePopup() {
    QComboBox::hidePopup();
    if (isEditable()) {
        if (escolhido_) lembrado_ = currentText();
        else if (!lembrado_.isEmpty()) setEditText(lembrado_);  // the list left without a choice
    }
    emit listaFechada();
    if (enter_) {
        enter_ = false;
        AvancarFoco(this);
    }
}

void TComboBoxPesqRef::keyPressEvent(QKeyEvent* evento) {
    const int tecla = evento->key();
    const Qt::KeyboardModifiers mod = evento->modifiers();
    if (!isEditable()) {
        const QString t = evento->text();
        const bool abre = !(mod & Qt::AltModifier) &&
                          ((!t.isEmpty() && (t[0].isLetterOrNumber() || t[0] == u'-' || t[0] == u' ')) ||
                           (tecla == Qt::Key_Backspace && !currentText().isEmpty()));
        QComboBox::keyPressEvent(evento);
        if (abre) showPopup();
        return;
    }
    if (maxLength_ > 0 && lineEdit()->maxLength() != maxLength_) lineEdit()->setMaxLength(maxLength_);
    // A code counts as typed only when the user typed it: no inline completion.
    if (completer()) setCompleter(nullptr);
    if (tecla != Qt::Key_Backspace && maxLength_ <= 0)
        throw FalhaControle("Opção AvancaFoco requer definir MaxLength da combo");
    const bool seta = tecla == Qt::Key_Up || tecla == Qt::Key_Down;
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    QComboBox::keyPressEvent(evento);
    const QString texto = currentText();
    if (texto.size() >= maxLength_ && findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
        lembrado_ = texto;
        if (!seta && !enter) AvancarFoco(this);
    }
    if (enter) AvancarFoco(this);
}

void TComboBoxPesqRef::focusOutEvent(QFocusEvent* evento) {
    if (isEditable()) {
        // The chosen item is the one whose text is the typed one (none otherwise).
        const QString texto = currentText();
        const int i = findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i != currentIndex()) {
            setCurrentIndex(i);
            if (i < 0) setEditText(texto);
        }
    }
    QComboBox::focusOutEvent(evento);
}

void TComboBoxPesqRef::resizeEvent(QResizeEvent* evento) {
    QComboBox::resizeEvent(evento);
    AtualizarDicas();
}

}  // namespace kdvl
