#pragma once
// The register tree: the responsible party at the root, its establishments, each
// establishment's links and their pending register changes, with one item per
// node holding the keys of the node's row. GUI-free: the screens show it through
// an adapter that observes it (src/ui/ArvoreTela.h).
//
// Lookups by employer key (type + registration) and by link key are hashed, so
// they stay constant-time on registers of a hundred thousand links.
#include "core/Datas.h"
#include "core/Negocio.h"
#include "register/Participacao.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kdvl {

class TResponsavel;
class TVinculo;

// Image indexes of the tree's icons.
enum IconeArvore : int {
    icoRaiz = 0,
    icoEmpresa = 1,                  // situation 0
    icoTrabalhador = 3,              // state 0
    icoEmpresaParticipante = 9,      // situation 1
    icoTrabalhadorParticipante = 11, // state 1
    icoAlteracaoPendente = 16,
    icoTrabalhadorFechado = 23,      // state 2
    icoEmpresaFechada = 24,          // situation 2
    icoTrabalhadorRecolhido = 25,    // state 3
};

int IconeTrabalhador(int estado);  // 0→3, 1→11, 2→23, 3→25
int IconeEmpresa(int situacao);    // 0→1, 1→9, 2→24
// Closed or collected: such nodes are neither marked nor unmarked.
inline bool IconeFechado(int icone) {
    return icone == icoTrabalhadorFechado || icone == icoEmpresaFechada || icone == icoTrabalhadorRecolhido;
}

// One node: a text, an icon and the children, in the order they were added.
class TNoArvore {
public:
    QString Texto;
    int Icone = 0;

    TNoArvore* Pai() const { return pai_; }
    int Nivel() const;
    int QuantidadeFilhos() const { return static_cast<int>(filhos_.size()); }
    TNoArvore* Filho(int i) const { return filhos_[static_cast<size_t>(i)].get(); }
    int Posicao() const { return posicao_; }  // among the parent's children (or the roots)

private:
    friend class TArvore;
    TNoArvore* pai_ = nullptr;
    std::vector<std::unique_ptr<TNoArvore>> filhos_;
    int posicao_ = 0;
    int item_ = -1;  // index in TArvore::Itens, kept by the tree
};

// Node kinds of the items.
inline const QString kNoResponsavel = QStringLiteral("R");
inline const QString kNoAmbos = QStringLiteral("A");  // responsible and establishment
inline const QString kNoEmpresa = QStringLiteral("E");
inline const QString kNoTrabalhador = QStringLiteral("F");
inline const QString kNoAlteracao = QStringLiteral("C");  // pending register change

// The item of one node: the keys of its row.
struct TRecArvore {
    qint16 TipoInscricao = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;  // 0 for the root and the establishments
    qint16 Categoria = 0;
    double DataAdmissao = DataNula;
    quint16 Estado = 0;  // workers: movement state; establishments: situation; else 0
    TNoArvore* No = nullptr;
    qint16 SituacaoConta = -1;  // account situation at the bank; -1 when unknown
    QString TipoNo;
    bool ValidacaoPendente = false;

    bool EhEmpresa() const { return Pis == 0 && (TipoNo == kNoEmpresa || TipoNo == kNoAmbos); }
    bool EhTrabalhador() const { return TipoNo == kNoTrabalhador; }
    bool EhDeTrabalhador() const { return Pis != 0 && (TipoNo == kNoTrabalhador || TipoNo == kNoAlteracao); }
    bool MesmoEmpregador(const TRecArvore& o) const { return TipoInscricao == o.TipoInscricao && Inscricao == o.Inscricao; }
    bool MesmoVinculo(const TRecArvore& o) const {
        return MesmoEmpregador(o) && Pis == o.Pis && Categoria == o.Categoria && DataAdmissao == o.DataAdmissao;
    }
    TChaveVinculo Chave() const { return {TipoInscricao, Inscricao, Pis, Categoria, DataAdmissao}; }
};

// What a view of the tree must learn. Structural changes come in pairs so that
// a Qt model can announce them before they happen. Montar and Limpar announce
// one reset instead of each node. Calls come from the thread that changes the
// tree (the worker thread of the long file operations rebuilds it).
class TObservadorArvore {
public:
    virtual ~TObservadorArvore() = default;
    virtual void AntesReiniciar() {}
    virtual void DepoisReiniciar() {}
    virtual void AntesInserir(TNoArvore* pai, int posicao) {}
    virtual void DepoisInserir(TNoArvore* no) {}
    virtual void AntesRemover(TNoArvore* no) {}
    virtual void DepoisRemover() {}
    virtual void NoAlterado(TNoArvore* no) {}  // text or icon
    // RecarregarArvore finished; with sucesso the view selects the first node.
    virtual void ArvoreRecarregada(bool sucesso) {}
};

// Progress of Montar: called once per row of the query and once at the end with
// atual == total.
using TProgressoArvore = std::function<void(int atual, int total)>;

// The tree follows every state write as an observer of the states
// (register/EstadoMovimento.h); no workflow needs it built.
class TArvore : public TNegocio, public TObservadorEstado {
public:
    TArvore();
    ~TArvore() override;

    // How many times any tree was built (Montar) in this process: the
    // commands that must run without the tree are tested against it.
    static int Montagens();

    // ---- Items and the selected item.
    const std::vector<TRecArvore>& Itens() const { return itens_; }
    int Quantidade() const { return static_cast<int>(itens_.size()); }
    int Indice = -1;  // index of the selected item
    // The selected item's fields, copied out by every successful lookup.
    qint16 TipoInscricao = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;
    qint16 Categoria = 0;
    double DataAdmissao = DataNula;
    quint16 Estado = 0;
    TNoArvore* No = nullptr;
    qint16 SituacaoConta = -1;
    QString TipoNo;
    bool ValidacaoPendente = false;

    // The nodes at the top (normally one: the responsible party).
    int QuantidadeRaizes() const { return static_cast<int>(raizes_.size()); }
    TNoArvore* Raiz(int i = 0) const;
    // The item of a node (nullptr for an unknown node).
    const TRecArvore* ItemDoNo(const TNoArvore* no);
    int IndiceDoNo(const TNoArvore* no);

    void AdicionarObservador(TObservadorArvore* observador);
    void RemoverObservador(TObservadorArvore* observador);

    // ---- Building and refresh.
    // Rebuilds the nodes and the items from the register's one query. False when
    // the register has no responsible party or the query failed (the error is
    // logged; the tree is left as far as it got).
    bool Montar(const TProgressoArvore& progresso = {});
    // Empties nodes and items.
    void Limpar();
    // Reloads the payment date of the open collection, rebuilds the tree and tells
    // the views (ArvoreRecarregada) so that they select the first node.
    bool RecarregarArvore(const TProgressoArvore& progresso = {});
    // Sorts every node's children by text once (the items keep their order).
    void Reordenar();

    // ---- Selection and lookups: each copies the found item into the selected
    // fields and sets Indice; false (selection unchanged) when nothing matches.
    bool SelecionarNo(const TNoArvore* no);
    // Both raise EFalha "Árvore vazia." without items; IrParaProximo raises at the end.
    void IrParaPrimeiro();
    void IrParaProximo();
    // The establishment item of the employer (CNPJ and CEI of the same number are
    // different employers).
    bool LocalizarEmpresa(int tipo, qint64 inscricao);
    bool LocalizarPrimeiroTrabalhador(int tipo, qint64 inscricao);
    // tipoNo "F" (the link's node) or "C" (its first pending change).
    bool LocalizarVinculo(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao,
                          const QString& tipoNo = kNoTrabalhador);
    // "F" and "C" items directly following an establishment's item.
    int QuantidadeTrabalhadores(const TNoArvore* noEmpresa);
    // "F" and "C" items whose Estado is in the set; with primeiro, 0 or 1.
    int ContarPorEstado(const QList<int>& estados, bool primeiro = false) const;
    int ContarPorEstadoNaEmpresa(const TNoArvore* no, const QList<int>& estados);
    // Items of any kind whose Estado is 1.
    int ContarParticipantes() const;
    // Names of the selected item's employer and worker, upper-cased and trimmed.
    QString RazaoSocialAtual();
    QString NomeTrabalhadorAtual();
    // Situation of an establishment from its links' states in the database:
    // 1 some participating, 0 some registered or none, 2 all closed or collected.
    int SituacaoEmpresa(int tipo, qint64 inscricao);

    // ---- Keeping the tree in step with the register screens.
    // No parent: a root. The root and "E" (or "A"): an establishment. An
    // establishment and "F": a worker, whose item is inserted after the last
    // item of its establishment; every node of the same PIS takes the worker's
    // name. Returns the new node, or nullptr for a combination that fits no level.
    TNoArvore* AdicionarNo(const TRecArvore& item, const QString& tipoNo, int icone, TNoArvore* pai,
                           const QString& nomeEmpresa, const QString& nomeTrabalhador);
    // Kind "A": the twin node of the same employer too; "A" or "E" on a level-1
    // node: its worker items take the establishment's current key (given in
    // tipo/inscricao when above 0); "F": every worker node of the same PIS.
    void RenomearNo(const QString& texto, const QString& tipo, TNoArvore* no, int novoTipoInscricao = 0,
                    qint64 novaInscricao = 0);
    // Changes the kind of the root's item after the responsible row changed
    // state ('A' when it became an establishment too, 'R' when it stopped being one).
    void AlterarTipoRaiz(const QString& tipoNo, int tipo, qint64 inscricao);
    // The link's item takes a movement state already written to the database
    // (its icon and its establishment's situation follow). False when the
    // link has no item.
    bool DefinirEstadoVinculo(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao, int estado);
    // An establishment with its workers, or one node; a worker's establishment
    // then gets its situation again.
    void RemoverNo(TNoArvore* no);
    // Situation and icon of the establishment of `no` (an establishment or one of
    // its workers) from its worker items.
    void AtualizarSituacaoEmpresa(TNoArvore* no);

    // Items of the links whose state changed take the new state; their
    // establishments get their situation again.
    void EstadosAlterados(const std::vector<TMudancaEstado>& mudancas) override;

    // ---- State writes (single statements; false and 0144 on a failure).
    bool GravarEstadoVinculo(const TRecArvore& item, int estado);
    bool GravarEstadoEmpresa(int tipo, qint64 inscricao, int estadoNovo, const QList<int>& estados);

    // The register as the participation sees it: the establishments and links of the items.
    void PreencherCadastro(TCadastroMovimento& cadastro);

    // ---- Participation (GUI-free: the screen asks the questions and shows the codes;
    // the rules and writes are TParticipacao's).
    // What must hold before marking `no` (the root: every link), before any
    // question: the node is not closed nor collected (ItemNaoModificavel), and a
    // collection is open (Falhou, CodigoMensagem 0062). Feito: marking may go
    // on; for the root or an establishment the closing inconsistencies of an
    // earlier marking are cleared first, so that the new ones stand alone.
    TResultadoMarcacao PrepararParticipacao(TNoArvore* no);
    // A warning code to ask ("FE" + code, Sim/Não) before marking, or "":
    // modo 0 every link, 1 the establishment `no`, 2 the link `no`.
    QString VerificarSituacao(TNoArvore* no, int modo);
    // The participation rules for a loaded link. Modo 1 stops at the first
    // failure (CodigoMensagem is what the screen shows); modo 2 runs them all and
    // records every failure as a closing inconsistency (the last code stays).
    bool ValidarParticipacao(int modo, TVinculo* vinculo, const QString& origem, TResponsavel* responsavel);
    TResultadoMarcacao ParticiparVinculo(TNoArvore* no, bool forcar);
    TResultadoMarcacao ParticiparEmpresa(TNoArvore* no, bool forcar);
    // One transaction: every state write commits together.
    TResultadoMarcacao ParticiparTudo(bool forcar);
    TResultadoMarcacao DesmarcarVinculo(TNoArvore* no);
    TResultadoMarcacao DesmarcarEmpresa(TNoArvore* no, const QList<int>& estados);
    // Every item whose Estado is in the set. One transaction.
    bool DesmarcarTudo(const QList<int>& estados);
    // Puts a link in state 2 (closing).
    bool FecharVinculo(TNoArvore* no);
    // The withdrawal of one link: whatever its state, it goes back to 0 and its
    // establishment gets its situation again.
    bool RetirarVinculo(TNoArvore* no);
    // Records a failure of `codigo` for the link as a closing inconsistency (the
    // checks of the simulation that are not participation rules, such as 449).
    void RegistrarFalhaFechamento(const QString& codigo, TVinculo* vinculo, TResponsavel* responsavel);
    // Deletes the opening of the collection: no collection is open any more.
    bool ZerarAbertura();

    // ---- Register changes reported by the bank (pending-change nodes, "C").
    // The user's answer to the pending name change of a link (`no` is one of its
    // "C" nodes; the node's text is the name the bank holds). adotarNomeBanco:
    // the name must pass the worker-name rule (else false with its code), the
    // register takes it and every node of the worker is renamed. Otherwise the
    // change is confirmed and kept for the register-change listing. Either way
    // the link's pending-change nodes leave the tree. One transaction (the
    // caller's when there is one); false with 0144 on a database failure, the
    // tree unchanged. `trabalhador`, when given, receives the link's node.
    bool ConfirmarAlteracaoPendente(TNoArvore* no, bool adotarNomeBanco, TNoArvore** trabalhador = nullptr);

protected:
    void DefinirConsulta() override {}

private:
    static qint64 ChaveEmpregador(int tipo, qint64 inscricao);

    TIbxUtils& Db();
    void Selecionar(int indice);
    void Indexar();
    void IndexarItem(int indice);
    void EsvaziarItens();
    void AnexarItem(const TRecArvore& item);
    TNoArvore* CriarNo(TNoArvore* pai, const QString& texto, int icone, bool avisar);
    void AvisarAlterado(TNoArvore* no);
    // Index of the establishment item of a node (itself or its parent), or -1.
    int IndiceEmpresaDoNo(const TNoArvore* no);
    // Items of an establishment's workers: [primeiro, fim).
    std::pair<int, int> FaixaTrabalhadores(int indiceEmpresa);
    int SituacaoPelosItens(int indiceEmpresa) const;
    void DefinirSituacaoEmpresa(int indiceEmpresa, int situacao);
    void DefinirEstadoItem(int indice, int estado, int icone);
    void RenomearTrabalhadores(qint64 pis, const QString& texto);

    // Participation helpers (ArvoreParticipacao.cpp): the node's index in a
    // filled register (-1 when it is not a link, or not an establishment).
    int VinculoNoCadastro(const TCadastroMovimento& cadastro, int indice) const;
    int EmpresaNoCadastro(const TCadastroMovimento& cadastro, int indice) const;

    std::vector<std::unique_ptr<TNoArvore>> raizes_;
    std::vector<TRecArvore> itens_;
    QList<TObservadorArvore*> observadores_;
    bool indexado_ = true;
    QHash<qint64, int> empresas_;            // employer → its establishment item
    QHash<qint64, int> primeiroTrabalhador_; // employer → its first "F"/"C" item
    QHash<TChaveVinculo, int> vinculos_;    // link → its "F" item
    QHash<TChaveVinculo, int> alteracoes_;  // link → its first "C" item
};

// The program's register tree.
extern TArvore Arvore;

}  // namespace kdvl
