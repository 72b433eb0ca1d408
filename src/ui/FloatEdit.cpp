#include "ui/FloatEdit.h"

#include "ui/Foco.h"
#include "core/FormatoMoeda.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kdvl {

// ---- The field ----

TFloatEdit::TFloatEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mostrar(false);
    // Context-menu paste, cut and drops arrive as edited text.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& texto) {
        Mostrar(modelo_.Reler(texto, cursorPosition()));
    });
}

void TFloatEdit::DefinirValor(double valor) {
    modelo_.DefinirValor(valor);
    Mostrar(false);
}

void TFloatEdit::DefinirDigits(int d) {
    modelo_.Digits = std::clamp(d, 0, 18);
    Mostrar(false);
}

void TFloatEdit::DefinirFormatoValor(TFormatoValor f) {
    modelo_.Formato = f;
    Mostrar(false);
}

TSelecaoTexto TFloatEdit::Selecao() const {
    TSelecaoTexto s;
    s.cursor = cursorPosition();
    if (hasSelectedText()) {
        s.inicio = selectionStart();
        s.tamanho = static_cast<int>(selectedText().size());
    }
    return s;
}

void TFloatEdit::Mostrar(bool mudou) {
    setText(modelo_.Texto());
    setCursorPosition(modelo_.Cursor());
    if (!mudou) return;
    emit valorAlterado(modelo_.Valor());
    if (modelo_.Completo() && hasFocus()) AvancarFoco(this);
}

void TFloatEdit::keyPressEvent(QKeyEvent* evento) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const TSelecaoTexto s = Selecao();
    if (evento->matches(QKeySequence::Paste)) {
        Mostrar(modelo_.Colar(QGuiApplication::clipboard()->text(), s));
        return;
    }
    if (evento->matches(QKeySequence::Cut)) {
        if (s.tamanho > 0) {
            QGuiApplication::clipboard()->setText(selectedText());
            Mostrar(modelo_.Apagar(s));
        }
        return;
    }
    if (evento->matches(QKeySequence::Undo) || evento->matches(QKeySequence::Redo)) return;
    const Qt::KeyboardModifiers mod = evento->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (evento->key()) {
    case Qt::Key_Backspace:
        Mostrar(modelo_.Retroceder(s));
        return;
    case Qt::Key_Delete:
        Mostrar(modelo_.Apagar(s));
        return;
    default:
        break;
    }
    const QString texto = evento->text();
    if (!texto.isEmpty() && texto[0].isPrint() && !(mod & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (modelo_.Digitar(texto[0], s)) Mostrar(true);
        return;  // anything but a digit is discarded
    }
    QLineEdit::keyPressEvent(evento);
}

void TFloatEdit::focusInEvent(QFocusEvent* evento) {
    QLineEdit::focusInEvent(evento);
    const int fim = static_cast<int>(text().size());
    if (AutoSelect) setSelection(0, fim);  // selected, caret at the end
    else setCursorPosition(fim);
}

void TFloatEdit::mouseReleaseEvent(QMouseEvent* evento) {
    QLineEdit::mouseReleaseEvent(evento);
    if (!hasSelectedText()) setCursorPosition(static_cast<int>(text().size()));
}

}  // namespace kdvl
