#pragma once
// "Ajuda" (F1): the user guide shipped with the program, in the browser.
#include "ui/ExibidorMensagem.h"

#include <QString>

namespace kdvl {

// The guide beside the executable (a build tree) or in ../share/kdvl (an
// installed program); empty when neither exists.
QString CaminhoGuiaUsuario(const QString& pastaExecutavel);

// Opens the guide of the executable in `pastaExecutavel` (empty: this program's)
// through AbrirEnderecoExterno. A missing guide or a browser that cannot be
// started is told through `exibir` (FE0760, with the path). True when opened.
bool AbrirAjuda(const TExibidorMensagem& exibir = ExibidorMensagemDialogo(), const QString& pastaExecutavel = QString());

}  // namespace kdvl
