#pragma once
// SIGINT and SIGTERM in the desktop program: the running file operation is
// cancelled at once (as its "Cancelar" does), the open dialogs are closed, then
// the main window closes as "Sair" does (rollback, disconnect, TEMP emptied);
// the folder's lock goes when IniciarSistema returns.
class QWidget;

namespace kdvl {

// Starts the signal thread (the signals must have been blocked in main()). A
// process that has not ended some seconds after the signal, or that gets a
// second one, ends at once: the engine undoes at the next start what was open.
void InstalarEncerramentoPorSinal();

// The window the closing ends with; nullptr while there is none.
void DefinirJanelaEncerravel(QWidget* janela);

// GUI thread: starts the closing for `sinal` (later calls are ignored). It goes
// step by step on a timer: dialogs first, then the main window.
void EncerrarPorSinal(int sinal);

// The signal being obeyed, 0 when none.
int SinalEncerramento();

// For tests: forgets a closing that ended.
void ReiniciarEncerramento();

}  // namespace kdvl
