#pragma once
// Moving the focus on, as the Tab key would.
class QWidget;

namespace kdvl {

// Gives the focus to the control after `atual` in its window's tab order
// (visible, enabled, reachable by Tab). Nothing happens when there is none.
void AvancarFoco(QWidget* atual);

}  // namespace kdvl
