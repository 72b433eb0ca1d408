#pragma once
// The main window's menus, pop-up menus and tool bar are built in
// MenusPrincipal.cpp; the window keeps the commands they trigger.

class QAction;

namespace kdvl {

// A command this version does not have yet: shown, disabled, and kept so by
// the rules that enable the others.
void Indisponivel(QAction* a);
bool EhIndisponivel(const QAction* a);

}  // namespace kdvl
