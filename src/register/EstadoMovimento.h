#pragma once
// The movement state of a link (IC_ESTADO_MOVIMENTO) and its transitions. The
// state numbers reach SQL only through this module: the other statements use
// its fragments. Every transition that writes tells the observers which links
// went to which state, so a view (the register tree) follows without being
// needed by the workflows.
#include "core/Transacao.h"
#include "register/ChaveVinculo.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <vector>

namespace kdvl {

class TIbxUtils;

enum class TEstadoMovimento : int {
    Registrado = 0,    // in the register, not in the collection
    Participante = 1,  // marked for the open collection
    Fechado = 2,       // in a generated termination file
    Recolhido = 3,     // the bank processed its guia
};

inline int Numero(TEstadoMovimento e) { return static_cast<int>(e); }
// Closed or collected: neither marked nor unmarked, only the withdrawal of the
// closing reopens it.
inline bool EstadoFechado(int estado) {
    return estado == Numero(TEstadoMovimento::Fechado) || estado == Numero(TEstadoMovimento::Recolhido);
}

// ---- SQL fragments. `prefixo` is the table alias with its dot, or empty.
namespace SqlEstado {
QString Literal(TEstadoMovimento e);                                               // "1"
QString Lista(const QList<int>& estados);                                          // "2, 3"
QString Igual(TEstadoMovimento e, const QString& prefixo = {});                    // "P.IC_ESTADO_MOVIMENTO = 1"
QString Em(std::initializer_list<TEstadoMovimento> estados, const QString& prefixo = {});  // "... IN (2, 3)"
QString Em(const QList<int>& estados, const QString& prefixo = {});
// A NULL state counts as registered: "COALESCE(P.IC_ESTADO_MOVIMENTO, 0)".
QString ComNulo(const QString& prefixo = {});
// Neither closed nor collected (NULL included).
QString Aberto(const QString& prefixo = {});
// "IC_ESTADO_MOVIMENTO = 0" for the SET list of a row written again.
QString Atribuir(TEstadoMovimento e);
// The SET item that sends a participating link back to registered and leaves
// the others as they are.
QString AtribuirSemParticipacao();
}  // namespace SqlEstado

// The set of links a change reached: one link, the links of one employer, or
// every link; only those whose state was in De (every state when De is empty).
struct TMudancaEstado {
    enum class TAlcance { Vinculo, Empresa, Todos };
    TAlcance Alcance = TAlcance::Vinculo;
    TChaveVinculo Chave;  // Empresa: Tipo and Inscricao only
    QList<int> De;
    TEstadoMovimento Para = TEstadoMovimento::Registrado;

    bool Abrange(const TChaveVinculo& vinculo, int estado) const;
};

// Told after the change is in the database (for a batch: when it is confirmed,
// just before its commit; a batch rolled back tells nothing). Observers are told on the thread that added
// them; a change made on another thread (the closing's worker) is not told, and
// whoever started it shows the register again.
class TObservadorEstado {
public:
    virtual ~TObservadorEstado() = default;
    virtual void EstadosAlterados(const std::vector<TMudancaEstado>& mudancas) = 0;
};

void AdicionarObservadorEstado(TObservadorEstado* observador);
void RemoverObservadorEstado(TObservadorEstado* observador);

// A batch of state writes: one transaction (the caller's when there is one, as
// TTransacao); the changes are told when the batch is confirmed, before
// the commit (to an enclosing batch, which tells them with its own).
// Unconfirmed: the transaction it opened is rolled back and nothing is told.
class TLoteEstados {
public:
    explicit TLoteEstados(TIbxUtils* conexao);
    ~TLoteEstados();
    TLoteEstados(const TLoteEstados&) = delete;
    TLoteEstados& operator=(const TLoteEstados&) = delete;
    void Confirmar();

private:
    friend void AvisarMudanca(const TMudancaEstado& mudanca);
    TTransacao transacao_;
    TLoteEstados* anterior_;
    std::vector<TMudancaEstado> mudancas_;
};

// Tells a change written by the caller's own statement (within a batch: at its
// confirmation).
void AvisarMudanca(const TMudancaEstado& mudanca);

// ---- Transitions. Each writes one statement and tells the change; a database
// failure raises (the caller logs it and gives its code).
namespace EstadoMovimento {
// The link takes `estado` whatever it held (participate 0→1, the closing of one
// link, the withdrawal of one link). Rows written: 0 when the link is gone.
qint64 Gravar(TIbxUtils& db, const TChaveVinculo& chave, TEstadoMovimento estado);
// The links of an employer whose state is in `de` take `para`.
qint64 GravarEmpresa(TIbxUtils& db, int tipo, qint64 inscricao, const QList<int>& de, TEstadoMovimento para);
// The links of the establishments (the links the register shows) whose state
// is in `de` take `para`.
qint64 GravarEstabelecimentos(TIbxUtils& db, const QList<int>& de, TEstadoMovimento para);
// Participation withdrawn from one link (1→0); a link in another state stays.
qint64 RetirarParticipacao(TIbxUtils& db, const TChaveVinculo& chave);
// The closing: every participating link becomes closed (1→2).
qint64 FecharParticipantes(TIbxUtils& db);
// The participations of links whose validation is pending go back (1→0).
qint64 RetirarParticipacaoPendentes(TIbxUtils& db);
// The bank processed the link's guia (2→3): the statement with the five key
// columns bound, in TChaveVinculo order; the caller prepares it once.
QString ComandoRecolher();
// Counts of links per state (0 to 3), of the whole register.
void ContarPorEstado(TIbxUtils& db, int quantidade[4]);
// Links participating, in `condicao` (" AND ..." or empty).
int ContarParticipantes(TIbxUtils& db, const QString& condicao = {});
// Links of the establishments whose state is in `estados`.
int ContarEstabelecimentos(TIbxUtils& db, const QList<int>& estados, int tipo = 0, qint64 inscricao = 0);
// State of one link; -1 when it is not a link of an establishment.
int Ler(TIbxUtils& db, const TChaveVinculo& chave);
}  // namespace EstadoMovimento

// Situation of an establishment from its links' states: 1 some participating,
// 2 all closed or collected (at least one link), 0 otherwise.
int SituacaoPelosEstados(const QList<int>& estados);

}  // namespace kdvl
