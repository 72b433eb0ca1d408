#include "ui/Edicao.h"

#include <QKeyEvent>

namespace kdvl {

QString CompletarZerosEsquerda(const QString& texto, int tamanho) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n == 0) return texto;
    return texto.trimmed().rightJustified(tamanho, u'0');
}

bool& ModoSobrescrever() {
    static bool sobrescrever = false;
    return sobrescrever;
}

void TEdicao::keyPressEvent(QKeyEvent* evento) {
    const int tecla = evento->key();
    if (tecla == Qt::Key_Insert && evento->modifiers() == Qt::NoModifier) {
        ModoSobrescrever() = !ModoSobrescrever();
        return;
    }
    // Overwrite: select the character at the caret so that the key replaces it.
    if (ModoSobrescrever() && tecla != Qt::Key_Backspace && tecla != Qt::Key_Left && tecla != Qt::Key_Right &&
        tecla != Qt::Key_Delete && !evento->text().isEmpty() && evento->text()[0].isPrint() && !hasSelectedText() &&
        cursorPosition() < text().size())
        setSelection(cursorPosition(), 1);
    QLineEdit::keyPressEvent(evento);
}

void TEdicao::focusOutEvent(QFocusEvent* evento) {
    if (CompletarZerosDireita && maxLength() < 32767) {
        const QString completo = CompletarZerosEsquerda(text(), maxLength());
        if (completo != text()) setText(completo);
    }
    QLineEdit::focusOutEvent(evento);
}

void TMaskEdicao::keyPressEvent(QKeyEvent* evento) {
    QLineEdit::keyPressEvent(evento);
    if (evento->key() != Qt::Key_Delete || inputMask().isEmpty()) return;
    // The blanks left by Delete close up; the character at the caret is selected.
    const int p = cursorPosition();
    QLineEdit vazio;
    vazio.setInputMask(inputMask());
    const QString molde = vazio.displayText();  // literals where the mask has them, blanks elsewhere
    const QString atual = displayText();
    const QString mascara = inputMask();  // "mask;blank"
    const QChar branco = mascara.contains(u';') && !mascara.endsWith(u';') ? mascara.back() : QChar(u' ');
    QString entrada;
    for (int i = 0; i < atual.size() && i < molde.size(); ++i)
        if (molde[i] == branco && atual[i] != branco && atual[i] != u' ') entrada += atual[i];
    setText(entrada);
    setCursorPosition(p);
    if (p < displayText().size()) setSelection(p, 1);
}

void TMaskEdicao::mouseReleaseEvent(QMouseEvent* evento) {
    QLineEdit::mouseReleaseEvent(evento);
    if (!hasSelectedText()) setCursorPosition(0);
}

}  // namespace kdvl
