#include "ui/Foco.h"

#include <QWidget>

namespace kdvl {

void AvancarFoco(QWidget* atual) {
    if (!atual) return;
    QWidget* janela = atual->window();
    // An editable combo's line edit hands its focus to the combo: start from the combo.
    while (atual->focusProxy()) atual = atual->focusProxy();
    for (QWidget* w = atual->nextInFocusChain(); w && w != atual; w = w->nextInFocusChain()) {
        if (w->window() != janela || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (w->isAncestorOf(atual)) continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

}  // namespace kdvl
