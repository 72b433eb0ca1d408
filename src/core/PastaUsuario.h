#pragma once
// Where the program folder lies when neither KDVL_HOME nor --home names one.
#include <QString>

namespace kdvl {

// True when the executable in `pastaExecutavel` is an installed one: under /usr
// or /opt, or in a folder this user cannot write. Nothing is written there.
bool ExecutavelInstalado(const QString& pastaExecutavel);

// The user's own program folder: KDVL in the user's data folder
// (XDG_DATA_HOME, normally ~/.local/share).
QString PastaProgramaUsuario();

// The program folder for an executable in `pastaExecutavel`: that folder in a
// build tree, the user's own folder when installed.
QString PastaProgramaPadrao(const QString& pastaExecutavel);

}  // namespace kdvl
