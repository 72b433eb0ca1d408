#include "ui/ExibidorMensagem.h"

#include "ui/DialogoMensagem.h"

namespace kdvl {

TExibidorMensagem ExibidorMensagemDialogo() {
    return [](const QString& codigo, int tipo, BotoesMensagem botoes, const QStringList& valores, int botaoPadrao) {
        return ExibirMensagem(codigo, tipo, botoes, valores, botaoPadrao);
    };
}

}  // namespace kdvl
