// tree: the register tree as the main window builds it.
#include "cli/Comandos.h"

#include "register/Arvore.h"

#include <functional>

namespace kdvl::cli {
namespace {

// One node per line, depth-first in the order the tree was built: level, icon
// index and text, separated by tabs.
int Tree(const QStringList& args) {
    if (!args.isEmpty()) throw EUso{QStringLiteral("O comando tree não recebe argumentos.")};
    if (!Arvore.Montar()) {
        EscreverErro(QStringLiteral("Não foi possível montar a árvore: não existe responsável cadastrado ou a consulta falhou."));
        return 1;
    }
    std::function<void(const TNoArvore*)> escrever = [&](const TNoArvore* no) {
        QString texto = no->Texto;
        texto.replace(u'\t', u' ');
        Escrever(QStringLiteral("%1\t%2\t%3").arg(no->Nivel()).arg(no->Icone).arg(texto));
        for (int i = 0; i < no->QuantidadeFilhos(); ++i) escrever(no->Filho(i));
    };
    for (int i = 0; i < Arvore.QuantidadeRaizes(); ++i) escrever(Arvore.Raiz(i));
    return 0;
}

const TRegistroComando kTree{{QStringLiteral("tree"), QString(),
                              QStringLiteral("Mostra a árvore do cadastro: nível, ícone e texto de cada nó, separados por TAB."),
                              true, Tree}};

}  // namespace
}  // namespace kdvl::cli
