/*
 * Decides, from a command context, which tree pop-up to show and whether each main-window command
 * is visible and enabled. On the Cadastro tab, the selected level alone picks the pop-up and the
 * register commands, and every movement command is hidden. On the movement tab, the register
 * commands are off, and the marking commands depend on the level, the icon and the tree's counts.
 * The "&Editar" items are derived last from the pop-up states already set, so they must stay after
 * them.
 */
#include "register/RegrasComandos.h"

#include "register/Arvore.h"

namespace kdvl {

namespace {

// The arguments are enabled first, then visible, the reverse of TEstadoComando's fields. So
// Ligado(false) greys an item out, while Ligado(false, false) hides it.
TEstadoComando Ligado(bool habilitado, bool visivel = true) { return TEstadoComando{visivel, habilitado}; }

// A participant icon, on either an establishment or a worker node, selects the Desmarcacao pop-up
// and makes single unmarking available.
bool Participante(int icone) { return icone == icoEmpresaParticipante || icone == icoTrabalhadorParticipante; }

}  // namespace

TEstadoComandos RegrasComandos(const TContextoComandos& c) {
    TEstadoComandos e;
    const bool cadastro = c.aba == TAba::Cadastro;
    const bool selecionado = c.nivel >= 0;
    const bool fechado = IconeFechado(c.icone);
    // True only for the root. It makes the "&Editar" items follow the all-nodes states instead of
    // the single-node ones.
    e.editarTodos = c.nivel == 0;

    if (cadastro) {
        switch (c.nivel) {
            case 0: e.menu = TMenuArvore::CadastroRaiz; break;
            case 1: e.menu = TMenuArvore::CadastroEmpresa; break;
            case 2:
            case 3: e.menu = TMenuArvore::CadastroTrabalhador; break;
            default: e.menu = TMenuArvore::Nenhum; break;
        }
        // Root offers a new establishment and level 1 a new worker. Levels 2 and 3 keep "Novo"
        // visible but disabled.
        e.novoEmpresa = Ligado(c.nivel == 0);
        e.novoTrabalhador = Ligado(c.nivel == 1);
        e.novo = Ligado(c.nivel == 0 || c.nivel == 1);
        e.alterar = Ligado(selecionado && !fechado);
        e.excluir = Ligado(c.nivel > 0);
        // Visible at levels 2 and 3, enabled only for a collected worker. For example, level 2
        // with icoTrabalhador is visible and disabled, while level 1 is hidden.
        e.imprimirGuia = Ligado(c.nivel >= 2 && c.icone == icoTrabalhadorRecolhido, c.nivel >= 2);
        e.localizar = Ligado(true);
        for (TEstadoComando* m : {&e.marcar, &e.marcarTodos, &e.desmarcar, &e.desmarcarTodos, &e.retirarFechamento,
                            &e.simulacao, &e.editarMarcar, &e.editarDesmarcar, &e.editarRetirar})
            *m = Ligado(false, false);
        e.barraNovo = e.novo;
        e.barraAlterar = e.alterar;
        e.barraExcluir = e.excluir;
        return e;
    }

    // Movement: registering commands are off; the tool bar keeps only the
    // commands that do not depend on the selection.
    e.novo = e.novoEmpresa = e.novoTrabalhador = e.alterar = e.excluir = Ligado(false);
    e.imprimirGuia = Ligado(false, false);
    e.barraNovo = e.barraAlterar = e.barraExcluir = Ligado(false);
    // Disabled only at level 3. With nothing selected (level -1), searching stays enabled.
    e.localizar = Ligado(c.nivel != 3);

    if (!selecionado) {
        e.menu = TMenuArvore::Nenhum;
        e.marcar = e.desmarcar = e.marcarTodos = e.desmarcarTodos = Ligado(false, false);
        e.retirarFechamento = e.simulacao = Ligado(false);
    } else if (c.nivel == 0) {
        e.menu = TMenuArvore::Marcacao;
        e.marcar = Ligado(false, false);
        e.desmarcar = Ligado(false, false);
        e.retirarFechamento = Ligado(c.fechados > 0);
        e.simulacao = Ligado(c.participantes > 0);
        e.marcarTodos = Ligado(c.registrados > 0);
        e.desmarcarTodos = Ligado(e.simulacao.habilitado, e.simulacao.habilitado);
    } else {
        const bool desmarcacao = Participante(c.icone);
        e.menu = desmarcacao ? TMenuArvore::Desmarcacao : TMenuArvore::Marcacao;
        e.marcarTodos = e.desmarcarTodos = Ligado(false, false);
        bool podeMarcar = true;
        bool retirar = false;
        if (c.nivel == 1) {
            // An establishment offers withdrawal when any of its worker items is closed, and
            // marking only when it has worker items.
            retirar = c.fechadosEmpresa > 0;
            podeMarcar = c.trabalhadoresEmpresa > 0;
        } else if (c.nivel == 2) {
            retirar = c.icone != icoTrabalhador;
        } else {
            podeMarcar = false;  // a pending register change is not a link
        }
        // A closed node overrides the level rules: it can never be marked and can always be
        // withdrawn.
        if (fechado) {
            podeMarcar = false;
            retirar = true;
        }
        // Exactly one of "Marcar" and "Desmarcar" is visible, chosen by the participant icon.
        e.marcar = Ligado(podeMarcar, !desmarcacao);
        e.desmarcar = Ligado(!fechado && c.nivel != 3, desmarcacao);
        e.retirarFechamento = Ligado(retirar);
        e.simulacao = Ligado(c.nivel == 1 || c.nivel == 2);
    }

    // "&Editar": marking is offered exactly when withdrawing is not.
    e.editarRetirar = e.retirarFechamento;
    const bool marcavel = e.editarTodos ? e.marcarTodos.habilitado : e.marcar.habilitado;
    // For example, at the root with registrados = 3 and fechados = 0, "Marcar" is enabled. With
    // fechados = 1, withdrawal is enabled instead and "Marcar" is disabled.
    e.editarMarcar = Ligado(selecionado && marcavel && !e.retirarFechamento.habilitado);
    e.editarDesmarcar = Ligado(e.editarTodos ? e.desmarcarTodos.habilitado
                                             : (selecionado && Participante(c.icone) && c.nivel != 3));
    return e;
}

}  // namespace kdvl
