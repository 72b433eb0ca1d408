#pragma once
// TfrmPrincipal: the program's working window. On the left the register tree
// under the tabs "&Cadastro" and "&Movimento"; on the right the register frame
// of the selected node; above, the menus and the tool bar.
#include "ui/DialogosPrincipal.h"
#include "ui/FramePadrao.h"
#include "core/Mensagens.h"
#include "register/RegrasComandos.h"
#include "register/Localizacao.h"
#include "calculation/Movimento.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeView;

namespace kdvl {

class TArvoreTela;
class TNoArvore;
class TfrmSelecaoEmpresa;
class TfrmAbreMovimento;
class TfrmDadosComplementares;
class TMovimento;
class TfrmEmpresas;
class TfrmFuncionarios;
class TfrmResponsavel;

// Answers of MostrarMensagem.
inline constexpr int kRespostaSimJanela = 6;
inline constexpr int kRespostaNaoJanela = 7;

// The status line of an empty register: how to start.
inline const QString kTextoInicioVazio = QStringLiteral(
    "Cadastro vazio. Para começar: cadastre o responsável ao lado e clique em Salvar; ou clique em Cancelar e "
    "importe uma folha em Arquivo > Importar Folha; ou experimente uma pasta de demonstração: kdvl-cli demo PASTA.");
// A register that exists but could not be read.
inline const QString kTextoFalhaLeituraCadastro =
    QStringLiteral("Não foi possível ler o cadastro do banco de dados (detalhes em LogErro.log).");
// The least width of the register tree beside a wide frame.
inline constexpr int kLarguraMinimaArvore = 220;

class TfrmPrincipal : public QMainWindow, public TJanelaCadastro {
    Q_OBJECT
public:
    // The dialogs the window opens; the real ones when none are given.
    explicit TfrmPrincipal(QWidget* parent = nullptr, std::unique_ptr<IDialogosPrincipal> dialogos = nullptr);
    ~TfrmPrincipal() override;

    // "&Sair": empties TEMP, rolls back and disconnects, then closes. A failure
    // while disconnecting keeps the window open.
    bool Sair();

    // Whether the tree was built when the window was created (false: the
    // register has no responsible party, or the query failed).
    bool ArvoreMontada() const { return arvoreMontada_; }
    // Nobody registered yet: the window opened on the responsible-party frame
    // in insert mode, with kTextoInicioVazio on the status line.
    bool RegistroVazio() const { return registroVazio_; }

    // Read by other screens.
    QString VersaoTexto;
    int ResponsavelTipo = 0;
    QString ResponsavelInscricao;  // 14 digits for a CNPJ, 12 for a CEI
    QString ResponsavelNome;

    TAba AbaAtual() const;
    void MudarAba(TAba aba);
    TNoArvore* NoSelecionado() const;
    void SelecionarNo(const TNoArvore* no);
    // What the rules offer for the current selection (before leaving out what
    // this build does not have).
    TEstadoComandos EstadoComandos() const;
    TArvoreTela* ArvoreTela() const { return arvoreTela_; }

    // TJanelaCadastro.
    void HabilitarNavegacao(bool habilitar) override;
    void ReexibirSelecao() override;

    // Commands.
    void NovaEmpresa();            // insert mode in the establishment frame
    // Insert mode in the worker frame for the selected node's establishment
    // (or the one given).
    void NovoTrabalhador(int tipo = 0, qint64 inscricao = 0);
    void Alterar();                // edit mode in the frame of the selected node
    void Excluir();                // delete through the frame of the selected node
    void MarcarParticipacao();     // the selected establishment or link
    void MarcarTodos();            // every link
    void DesmarcarParticipacao();  // the selected establishment or link
    void DesmarcarTodos();
    // "&Relatórios": the listing `nome` (the inconsistency logs by kind) in
    // the preview, or its "no rows" answer.
    void ImprimirRelatorio(const QString& nome, int tipo = 0);
    // The establishment selection (when there is an establishment), which opens the worker listing.
    void ImprimirTrabalhadores();
    // The collection movement: the simulation of the selected node (root: all),
    // the closing, and the withdrawal of the selected node's participation or closing.
    void Simulacao();
    void Fechamento();
    void RetirarFechamento();
    // "&Importar Folha": the file dialog, the import in the progress window,
    // then the tree view shows the rebuilt tree.
    void ImportarFolha();
    // "&Localizar": the search dialog, then the node of the record it returned
    // is selected and opened.
    void Localizar();
    // "Imprimir Guia Processada" on a worker node.
    void ImprimirGuia();
    // "Guias Processadas na NORVA": the bank's return through the progress window.
    void ImportarRetornoGuia();
    // Ferramentas > Carga > Valor para Fins Rescisórios, and Exibir > Saldo Rescisório.
    void CarregarSaldo();
    void ConsultarSaldo();
    // "&Índices do FGTS": the archive chosen, imported in its window, "TI" +
    // the result shown; the dates and the tree follow the tables either way.
    void ImportarIndices();
    // "Instituição Consig&natária ": the download in its window, then its
    // message (0078 on success), the cause on the status line.
    void AtualizarInstituicoesConsignatarias();
    // "Ocorrência Chave Identificação": the bank's occurrence file through the progress window.
    void ImportarOcorrenciaChave();
    // "Oco&rrência Chave Identificação": the consultation; RE0087 when nothing was loaded.
    void ConsultarOcorrenciaChave();
    // The balance request screen; SS0088 when the register has no establishment.
    void AbrirSolicitacaoSaldo();
    // "Por &Guias": the kind filter of the guia consultation.
    void ConsultarGuias();
    // "Solicitação de Reenvio de Guias &Processadas na NORVA".
    void SolicitarReenvio();
    // "Arquivos &Gerados para Envio à NORVA": the list, shown when it has rows.
    void AbrirArquivosGerados();
    // "Por &Protocolo": the receipt chosen by the user is verified and its
    // protocol recorded; a refusal shows "FE" + its code.
    void RegistrarProtocolo();

    // "&Fazer Backup" and "&Restaurar Backup": their windows; after a restore
    // the tree, the opening and the commands show the restored register.
    void FazerBackup();
    void RestaurarBackup();

    IDialogosPrincipal& Dialogos() const { return *dialogos_; }

    QTabBar* tcCadastro;
    QTreeView* tvCadastro;
    QWidget* pnlFrames;
    QToolBar* tbPrincipal;
    // Frames beside the tree, at most one visible.
    TfrmResponsavel* frmResponsavel1;
    TfrmEmpresas* frmEmpresas1;
    TfrmFuncionarios* frmFuncionarios1;
    TfrmDadosComplementares* frmDadosComplementares1;
    TfrmAbreMovimento* frmAbreMovimento1;

    // Menus and their items.
    QMenu* mnuArquivo;
    QMenu* mnuNovo;
    QMenu* mnuEditar;
    QMenu* mnuExibir;
    QMenu* mnuRelatorios;
    QMenu* mnuFerramentas;
    QMenu* mnuAjuda;
    QAction* actNovoEmpresa;
    QAction* actNovoTrabalhador;
    QAction* actAlterar;
    QAction* actExcluir;
    QAction* actImportarFolha;
    QAction* actSair;
    QAction* actEditarMarcar;
    QAction* actEditarDesmarcar;
    QAction* actEditarRetirar;
    QAction* actLocalizar;
    QAction* actAjuda;
    // Pop-up menus of the tree and their own items.
    QMenu* popCadastroRaiz;
    QMenu* popCadastroEmpresa;
    QMenu* popCadastroTrabalhador;
    QMenu* popMarcacao;
    QMenu* popDesmarcacao;
    QAction* actPopNovo;  // "Novo" of a worker: always disabled
    QAction* actImprimirGuia;
    QAction* actMarcar;
    QAction* actMarcarTodos;
    QAction* actDesmarcar;
    QAction* actDesmarcarTodos;
    QAction* actRetirarFechamento;
    QAction* actSimulacao;
    // Tool buttons.
    QToolButton* btnNovo;
    QToolButton* btnRelatorios;
    QAction* tbAlterar;
    QAction* tbExcluir;

    // The pop-up menu the rules choose for the selection (nullptr for none).
    QMenu* MenuArvore() const;

protected:
    void closeEvent(QCloseEvent* evento) override;
    // The first time: the silent consignee-institution download, in the background.
    void showEvent(QShowEvent* evento) override;

private:
    bool instConsigIniciada_ = false;

    // "Excluir" on the movement tab: the selected balance complement of a worker that is not closed.
    bool ExcluiComplemento() const;
    // After a rebuild of the tree: the view expands and selects its first node.
    void MostrarArvoreRecarregada();
    // The menus, the pop-up menus and the tool bar (MenusPrincipal.cpp).
    void CriarMenus();
    void CriarBarra();
    void CriarPopups();

    void LigarFrames();
    void AoSelecionar(TNoArvore* no);
    void ExibirEmpresa(const TNoArvore* no, bool somenteLeitura);
    void ExibirComplementos(const TNoArvore* no);
    void ExibirTrabalhador(const TNoArvore* no);
    // A pending register change selected on tab Cadastro: the user keeps the
    // registered name or adopts the bank's. Returns the worker node to show.
    TNoArvore* TratarAlteracaoPendente(TNoArvore* no);
    // What the frames tell the tree.
    void EmpresaIncluida(int tipo, qint64 inscricao, const QString& nome, const QString& estado);
    void EmpresaAlterada(int tipo, qint64 inscricao, const QString& nome, const QString& estado);
    void EmpresaExcluida(int tipo, qint64 inscricao);
    void ResponsavelAlterado(int tipo, qint64 inscricao, const QString& nome, const QString& estado);
    void TrabalhadorIncluido(const TChaveVinculo& chave, const QString& nome);
    void TrabalhadorAlterado(const TChaveVinculo& chave, const QString& nome);
    void TrabalhadorExcluido(const TChaveVinculo& chave);
    void AoMudarAba();
    void MostrarFrame(QWidget* frame);
    void CarregarResponsavel();
    // An empty register: the responsible-party frame, blank; typing starts at once when `editar`.
    void IniciarCadastroResponsavel(bool editar);
    void RestaurarGeometria();
    void SalvarGeometria();
    void AtualizarComandos();
    void AbrirMenuArvore(TNoArvore* no, const QPoint& posicao);
    void EditarMarcar();
    void EditarDesmarcar();
    // Commands that open another window run with the window disabled and the
    // hourglass cursor, and always give everything back (TJanelaOcupada).
    void HabilitarJanela(bool habilitar);
    class TJanelaOcupada;
    // A payroll or processed-guias import in the progress window; the tree follows a success.
    void ExecutarImportacao(int operacao, const QString& arquivo, const QString& titulo, const QStringList& etapas);
    // The movement scope of the selected node: all, its establishment or its link (into `alvo`).
    TEscopoMovimento EscopoSelecionado(TChaveVinculo& alvo);
    // The marking of an establishment or of all left links out.
    void RelatarFalhasMarcacao();
    // A report command: the window disabled meanwhile, failures to the handler.
    void ComandoRelatorio(const std::function<void()>& acao);
    bool ItemModificavel(const TNoArvore* no);
    // The preconditions of marking, with their message; false when refused.
    bool PodeParticipar(TNoArvore* no);

    std::unique_ptr<IDialogosPrincipal> dialogos_;
    TArvoreTela* arvoreTela_ = nullptr;
    QSplitter* divisor_ = nullptr;
    bool arvoreMontada_ = false;
    bool registroVazio_ = false;
    bool saindo_ = false;
    bool tratandoAlteracao_ = false;  // selection changes of the tree are its own meanwhile
};

}  // namespace kdvl
