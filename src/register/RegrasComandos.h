#pragma once
// Which commands of the main window are offered and enabled, as a pure function
// of the tab, the selected node (level and icon) and the tree's counts. The
// window fills the context, applies the answer to its menus, pop-ups and tool
// bar, and only then leaves out what is not available in this build.

namespace kdvl {

enum class TAba { Cadastro = 0, Movimento = 1 };

// The pop-up menu of the tree for a selection.
enum class TMenuArvore {
    Nenhum,
    CadastroRaiz,         // Novo→Empresa, Alterar, Excluir, Localizar
    CadastroEmpresa,      // Novo→Trabalhador, Alterar, Excluir, Localizar
    CadastroTrabalhador,  // Novo (disabled), Alterar, Excluir, Imprimir Guia Processada, Localizar
    Marcacao,             // Marcar (one or all), Desmarcar (all), Retirar Fechamento, Simulação, Localizar
    Desmarcacao,          // Desmarcar (one or all), Retirar Fechamento, Simulação, Localizar
};

struct TContextoComandos {
    TAba aba = TAba::Cadastro;
    int nivel = -1;  // -1: nothing selected
    int icone = -1;
    // Of the selected node's establishment (level 1 and below).
    int trabalhadoresEmpresa = 0;  // worker items of the establishment
    int fechadosEmpresa = 0;       // its worker items in state 2 or 3
    // Of the whole tree (worker items).
    int registrados = 0;     // state 0
    int participantes = 0;   // state 1
    int fechados = 0;        // state 2 or 3
};

struct TEstadoComando {
    bool visivel = true;
    bool habilitado = false;
    bool operator==(const TEstadoComando&) const = default;
};

struct TEstadoComandos {
    TMenuArvore menu = TMenuArvore::Nenhum;
    // "&Arquivo" (and the same items of the Cadastro pop-ups).
    TEstadoComando novo;             // the "Novo" sub-menu itself
    TEstadoComando novoEmpresa;
    TEstadoComando novoTrabalhador;
    TEstadoComando alterar;
    TEstadoComando excluir;
    TEstadoComando imprimirGuia;     // "Imprimir Guia Processada"
    TEstadoComando localizar;
    // Movement pop-ups.
    TEstadoComando marcar;           // one node
    TEstadoComando marcarTodos;
    TEstadoComando desmarcar;        // one node
    TEstadoComando desmarcarTodos;
    TEstadoComando retirarFechamento;
    TEstadoComando simulacao;
    // The movement items of "&Editar"; for the root they run the all-nodes handlers.
    TEstadoComando editarMarcar;
    TEstadoComando editarDesmarcar;
    TEstadoComando editarRetirar;
    bool editarTodos = false;
    // Tool buttons that depend on the selection (the others stay enabled).
    TEstadoComando barraNovo;
    TEstadoComando barraAlterar;
    TEstadoComando barraExcluir;
    // "&Relatórios" and its tool button: offered on both tabs, whatever is selected.
    TEstadoComando relatorios{true, true};
};

TEstadoComandos RegrasComandos(const TContextoComandos& contexto);

}  // namespace kdvl
