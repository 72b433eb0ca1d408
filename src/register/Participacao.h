#pragma once
// Participation of links in the open collection without a screen: the register
// as the movement sees it (establishments and their links, in the tree's
// order), the questions before marking, the participation rules, and marking
// and unmarking with their state writes. The register tree and kdvl-cli call
// the same code; the tree follows the writes as an observer of the states.
#include "core/Negocio.h"
#include "register/ChaveVinculo.h"
#include "register/EstadoMovimento.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

namespace kdvl {

class TRescisao;
class TResponsavel;
class TVinculo;

// Scope of a marking, a simulation or a withdrawal: every link, one
// establishment, or one link.
enum class TEscopoMovimento { Todos, Empresa, Vinculo };

// Outcome of a marking or unmarking command.
enum class TResultadoMarcacao {
    Feito,               // done (for an establishment or for all: every link passed)
    NadaFeito,           // not forced: nothing was touched
    ItemNaoModificavel,  // a closed or collected node: refused, kItemNaoModificavel
    Falhou,              // one node: CodigoMensagem holds the code to show with the prefix "FE";
                         // an establishment or all: some links failed, see the closing inconsistencies
};

// The text of the refusal of marking or unmarking a closed or collected node.
inline const QString kItemNaoModificavel = QStringLiteral("O item selecionado não pode ser modificado.");

// Origins of a participation check.
inline const QString kOrigemParticipar = QStringLiteral("PARTICIPAR");
inline const QString kOrigemParticiparEmpresa = QStringLiteral("PARTICIPAR_EMPRESA");
inline const QString kOrigemParticiparResponsavel = QStringLiteral("PARTICIPAR_RESP");
inline const QString kOrigemSimulacao = QStringLiteral("SIMULACAO");
inline const QString kOrigemFechamento = QStringLiteral("FECHAMENTO");

// The register's one query of establishments, links, workers and accounts (a
// link comes once per account row), in the order the tree shows them.
QString ConsultaCadastro();

struct TVinculoCadastro {
    TChaveVinculo Chave;
    int Estado = 0;
    qint16 SituacaoConta = -1;  // account situation at the bank; -1 when unknown
    bool AlteracaoPendente = false;  // a name change of the bank waits for an answer
};

struct TEmpresaCadastro {
    int Tipo = 0;
    qint64 Inscricao = 0;
    qint16 SituacaoConta = -1;
    int Primeiro = 0, Fim = 0;  // its links: Vinculos[Primeiro, Fim)
};

// The establishments and their links; kept in step with the state writes while
// it lives (it observes them).
class TCadastroMovimento : public TObservadorEstado {
public:
    TCadastroMovimento();
    ~TCadastroMovimento() override;
    TCadastroMovimento(const TCadastroMovimento&) = delete;
    TCadastroMovimento& operator=(const TCadastroMovimento&) = delete;

    // Reads the register. False when it has no responsible party or the query
    // failed (logged).
    bool Ler();
    // Whether the register has its responsible party (what Ler and the tree
    // need), without reading the links; false on a database failure (logged).
    static bool HaResponsavel();
    // Only the links with a pending change (what the rules need of the register
    // when the links come from elsewhere). False on a database failure (logged).
    bool LerAlteracoesPendentes();
    bool ExisteAlteracaoPendente(const TChaveVinculo& chave) const { return pendentes_.contains(chave); }
    // Built by the caller (the tree, from its items): links grouped by establishment.
    void Adicionar(const TEmpresaCadastro& empresa, const std::vector<TVinculoCadastro>& vinculos);

    std::vector<TEmpresaCadastro> Empresas;
    std::vector<TVinculoCadastro> Vinculos;

    int LocalizarEmpresa(int tipo, qint64 inscricao) const;  // -1 when absent
    int LocalizarVinculo(const TChaveVinculo& chave) const;  // -1 when absent
    int EmpresaDoVinculo(int vinculo) const;
    // 1 some participating, 2 all closed or collected, 0 otherwise.
    int Situacao(int empresa) const;
    int ContarPorEstado(const QList<int>& estados) const;

    void EstadosAlterados(const std::vector<TMudancaEstado>& mudancas) override;

private:
    void Indexar();
    QHash<qint64, int> empresas_;
    QHash<TChaveVinculo, int> vinculos_;
    QSet<TChaveVinculo> pendentes_;
};

class TParticipacao : public TNegocio {
public:
    explicit TParticipacao(TCadastroMovimento& cadastro);
    ~TParticipacao() override;

    // What must hold before marking, before any question: the item is not
    // closed nor collected (ItemNaoModificavel), and a collection is open
    // (Falhou, 0062). Feito: marking may go on; for all or an establishment
    // (limpar) the closing inconsistencies of an earlier marking are cleared
    // first, so that the new ones stand alone.
    TResultadoMarcacao Preparar(bool fechado, bool limpar);
    // A warning code to ask ("FE" + code, Sim/Não) before marking, or "".
    QString VerificarSituacao(TEscopoMovimento escopo, int indice);
    // The participation rules for a loaded link. Modo 1 stops at the first
    // failure (CodigoMensagem is what the screen shows); modo 2 runs them all and
    // records every failure as a closing inconsistency (the last code stays).
    // rescisao: the link's termination data when the caller read them already
    // (owned by the link, the closing check reads a whole establishment's in one
    // query); nullptr reads them by the link's key.
    bool ValidarParticipacao(int modo, TVinculo* vinculo, const QString& origem, TResponsavel* responsavel,
                             TRescisao* rescisao = nullptr);
    TResultadoMarcacao ParticiparVinculo(int vinculo, bool forcar);
    TResultadoMarcacao ParticiparEmpresa(int empresa, bool forcar);
    // One transaction: every state write commits together.
    TResultadoMarcacao ParticiparTudo(bool forcar);
    TResultadoMarcacao DesmarcarVinculo(int vinculo);
    TResultadoMarcacao DesmarcarEmpresa(int empresa, const QList<int>& estados);
    // Every link whose state is in the set. One transaction.
    bool DesmarcarTudo(const QList<int>& estados);
    // The withdrawal of one link: whatever its state, it goes back to 0.
    bool RetirarVinculo(int vinculo);
    // Puts a link in state 2 (closing).
    bool FecharVinculo(int vinculo);
    // Records a failure of `codigo` as a closing inconsistency (the checks of
    // the simulation that are not participation rules, such as 449).
    void RegistrarFalhaFechamento(const QString& codigo, TVinculo* vinculo, TResponsavel* responsavel);

    // The state writes (one statement each; false and 0144 on a failure).
    bool GravarEstadoVinculo(const TChaveVinculo& chave, TEstadoMovimento estado);
    bool GravarEstadoEmpresa(int tipo, qint64 inscricao, TEstadoMovimento estado, const QList<int>& estados);

protected:
    void DefinirConsulta() override {}

private:
    TIbxUtils& Db();
    void RegistrarFalha(int modo, TVinculo* vinculo, TResponsavel* responsavel);
    bool ParticiparItem(int vinculo, const QString& origem, TResponsavel* responsavel);
    bool DesmarcarItemVinculo(int vinculo);
    bool DesmarcarItemEmpresa(int empresa, const QList<int>& estados);

    TCadastroMovimento& cadastro_;
};

}  // namespace kdvl
