/*
 * Builds SQL fragments over IC_ESTADO_MOVIMENTO, writes link state transitions, counts links by
 * state and tells observers of each change. Observers sit in one process-wide list, each with the
 * thread that registered it, and a change is delivered only to observers of the thread that made
 * it. A TLoteEstados on the stack collects its thread's changes until Confirmar. A nested batch
 * passes its changes to the enclosing one, and the outermost tells the observers just before
 * committing. The transition functions run their UPDATE and then report through AvisarMudanca.
 */
#include "register/EstadoMovimento.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"

#include <QStringList>
#include <thread>

namespace kdvl {

namespace {

const QString kColuna = QStringLiteral("IC_ESTADO_MOVIMENTO");
const QString kTabela = QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO");

// The links the register tree shows: those of an establishment (a row 'E', or
// 'A' for the responsible party that is an establishment too).
QString DeEstabelecimento(const QString& prefixo) {
    // The prefix is the link table's alias with its dot, such as "VINC.".
    return QStringLiteral("EXISTS (SELECT 1 FROM SFGTBG02_EMPRESA EST WHERE EST.NU_TIPO_INSO_EMPRA = %1NU_TIPO_INSO_EMPRA"
                          " AND EST.NU_INSCRICAO = %1NU_INSCRICAO AND EST.IC_ESTADO_EMPRESA IN ('E', 'A'))")
        .arg(prefixo);
}

struct TRegistroObservador {
    TObservadorEstado* observador;
    std::thread::id thread;
};

QList<TRegistroObservador>& Observadores() {
    // A function-local static, created on first use and shared by all threads; each entry records
    // its registering thread.
    static QList<TRegistroObservador> lista;
    return lista;
}

// The innermost batch of the running thread.
thread_local TLoteEstados* loteAtual = nullptr;

void Avisar(const std::vector<TMudancaEstado>& mudancas) {
    if (mudancas.empty()) return;
    const std::thread::id atual = std::this_thread::get_id();
    const QList<TRegistroObservador> copia = Observadores();  // an observer may leave while told
    // Observers registered by other threads are skipped.
    for (const TRegistroObservador& r : copia)
        if (r.thread == atual) r.observador->EstadosAlterados(mudancas);
}

QList<int> Numeros(std::initializer_list<TEstadoMovimento> estados) {
    QList<int> l;
    for (TEstadoMovimento e : estados) l.append(Numero(e));
    return l;
}

}  // namespace

// ---------------------------------------------------------------- SQL fragments

namespace SqlEstado {

QString Literal(TEstadoMovimento e) { return QString::number(Numero(e)); }

QString Lista(const QList<int>& estados) {
    QStringList l;
    for (int e : estados) l << QString::number(e);
    return l.join(QStringLiteral(", "));
}

QString Igual(TEstadoMovimento e, const QString& prefixo) { return prefixo + kColuna + QStringLiteral(" = ") + Literal(e); }

QString Em(std::initializer_list<TEstadoMovimento> estados, const QString& prefixo) { return Em(Numeros(estados), prefixo); }

QString Em(const QList<int>& estados, const QString& prefixo) {
    return prefixo + kColuna + QStringLiteral(" IN (") + Lista(estados) + u')';
}

QString ComNulo(const QString& prefixo) {
    // A NULL state counts as Registrado.
    return QStringLiteral("COALESCE(") + prefixo + kColuna + QStringLiteral(", ") + Literal(TEstadoMovimento::Registrado) + u')';
}

QString Aberto(const QString& prefixo) {
    // Open means neither Fechado nor Recolhido, with a NULL state counting as open.
    return ComNulo(prefixo) + QStringLiteral(" NOT IN (") +
           Lista(Numeros({TEstadoMovimento::Fechado, TEstadoMovimento::Recolhido})) + u')';
}

QString Atribuir(TEstadoMovimento e) { return Igual(e); }

QString AtribuirSemParticipacao() {
    // Only Participante links become Registrado; links in any other state keep their value.
    return QStringLiteral("IC_ESTADO_MOVIMENTO = CASE WHEN IC_ESTADO_MOVIMENTO = %1 THEN %2 ELSE IC_ESTADO_MOVIMENTO END")
        .arg(Literal(TEstadoMovimento::Participante), Literal(TEstadoMovimento::Registrado));
}

}  // namespace SqlEstado

// ---------------------------------------------------------------- changes and observers

bool TMudancaEstado::Abrange(const TChaveVinculo& v, int estado) const {
    // An empty De matches any previous state.
    if (!De.isEmpty() && !De.contains(estado)) return false;
    switch (Alcance) {
        case TAlcance::Todos: return true;
        case TAlcance::Empresa: return v.Tipo == Chave.Tipo && v.Inscricao == Chave.Inscricao;
        case TAlcance::Vinculo:
            // The admission dates are compared by their integer part only.
            return v.Tipo == Chave.Tipo && v.Inscricao == Chave.Inscricao && v.Pis == Chave.Pis &&
                   v.Categoria == Chave.Categoria && static_cast<qint64>(v.Admissao) == static_cast<qint64>(Chave.Admissao);
    }
    return false;
}

void AdicionarObservadorEstado(TObservadorEstado* observador) {
    // Registering the same observer again is ignored, and the thread of the first registration is
    // kept.
    for (const TRegistroObservador& r : Observadores())
        if (r.observador == observador) return;
    Observadores().append({observador, std::this_thread::get_id()});
}

void RemoverObservadorEstado(TObservadorEstado* observador) {
    Observadores().removeIf([observador](const TRegistroObservador& r) { return r.observador == observador; });
}

// The constructor opens the transaction and makes this batch the thread's innermost; the
// destructor restores the previous one. A batch destroyed without Confirmar never reports its
// changes.
TLoteEstados::TLoteEstados(TIbxUtils* conexao) : transacao_(*conexao), anterior_(loteAtual) { loteAtual = this; }

TLoteEstados::~TLoteEstados() { loteAtual = anterior_; }

void TLoteEstados::Confirmar() {
    // The batch is removed from the stack before notifying, so changes made by observers while
    // they are told are not added to it. A nested batch's changes reach observers only when the
    // outermost batch confirms.
    loteAtual = anterior_;
    // Told inside the transaction, just before its commit: a view follows the
    // batch as one step.
    if (anterior_)
        anterior_->mudancas_.insert(anterior_->mudancas_.end(), mudancas_.begin(), mudancas_.end());
    else
        Avisar(mudancas_);
    mudancas_.clear();
    transacao_.Confirmar();
}

void AvisarMudanca(const TMudancaEstado& mudanca) {
    if (loteAtual) {
        loteAtual->mudancas_.push_back(mudanca);
        return;
    }
    // Outside any batch, observers are told at once.
    Avisar({mudanca});
}

// ---------------------------------------------------------------- transitions

namespace EstadoMovimento {

namespace {

TMudancaEstado Mudanca(TMudancaEstado::TAlcance alcance, const TChaveVinculo& chave, const QList<int>& de,
                       TEstadoMovimento para) {
    TMudancaEstado m;
    m.Alcance = alcance;
    m.Chave = chave;
    m.De = de;
    m.Para = para;
    return m;
}

}  // namespace

qint64 Gravar(TIbxUtils& db, const TChaveVinculo& c, TEstadoMovimento estado) {
    const qint64 n = db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = %1"
                                                " WHERE NU_TIPO_INSO_EMPRA   = %2 AND   NU_INSCRICAO         = %3"
                                                " AND   NU_PIS               = %4 AND   NU_CATEGORIA         = %5"
                                                " AND   DT_ADMISSAO_VINCULO  = %6")
                                     .arg(SqlEstado::Literal(estado))
                                     .arg(c.Tipo)
                                     .arg(c.Inscricao)
                                     .arg(c.Pis)
                                     .arg(c.Categoria)
                                     .arg(DataSQL(c.Admissao)));
    // Observers are told only when a row actually changed; the empty De matches any previous
    // state.
    if (n > 0) AvisarMudanca(Mudanca(TMudancaEstado::TAlcance::Vinculo, c, {}, estado));
    return n;
}

qint64 GravarEmpresa(TIbxUtils& db, int tipo, qint64 inscricao, const QList<int>& de, TEstadoMovimento para) {
    const qint64 n = db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET   IC_ESTADO_MOVIMENTO = %1"
                                                " WHERE NU_TIPO_INSO_EMPRA  =  %2 AND   NU_INSCRICAO        =  %3"
                                                " AND   IC_ESTADO_MOVIMENTO IN (%4)")
                                     .arg(SqlEstado::Literal(para))
                                     .arg(tipo)
                                     .arg(inscricao)
                                     .arg(SqlEstado::Lista(de)));
    TChaveVinculo c;
    c.Tipo = tipo;
    c.Inscricao = inscricao;
    // Unlike Gravar, observers are told even when no row changed.
    AvisarMudanca(Mudanca(TMudancaEstado::TAlcance::Empresa, c, de, para));
    return n;
}

qint64 GravarEstabelecimentos(TIbxUtils& db, const QList<int>& de, TEstadoMovimento para) {
    const qint64 n = db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO VINC SET IC_ESTADO_MOVIMENTO = ") +
                                 SqlEstado::Literal(para) + QStringLiteral(" WHERE ") + SqlEstado::Em(de, QStringLiteral("VINC.")) +
                                 QStringLiteral(" AND ") + DeEstabelecimento(QStringLiteral("VINC.")));
    AvisarMudanca(Mudanca(TMudancaEstado::TAlcance::Todos, {}, de, para));
    return n;
}

qint64 RetirarParticipacao(TIbxUtils& db, const TChaveVinculo& c) {
    const qint64 n = db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET ") +
                                 SqlEstado::Atribuir(TEstadoMovimento::Registrado) + QStringLiteral(" WHERE ") + c.Condicao() +
                                 QStringLiteral(" AND ") + SqlEstado::Igual(TEstadoMovimento::Participante));
    // The change is reported only when the link was Participante and is now Registrado.
    if (n > 0)
        AvisarMudanca(Mudanca(TMudancaEstado::TAlcance::Vinculo, c, {Numero(TEstadoMovimento::Participante)},
                              TEstadoMovimento::Registrado));
    return n;
}

qint64 FecharParticipantes(TIbxUtils& db) {
    const qint64 n = db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET ") +
                                 SqlEstado::Atribuir(TEstadoMovimento::Fechado) + QStringLiteral(" WHERE ") +
                                 SqlEstado::Igual(TEstadoMovimento::Participante));
    AvisarMudanca(
        Mudanca(TMudancaEstado::TAlcance::Todos, {}, {Numero(TEstadoMovimento::Participante)}, TEstadoMovimento::Fechado));
    return n;
}

qint64 RetirarParticipacaoPendentes(TIbxUtils& db) {
    // Only links of a pending validation leave; the observers cannot tell which
    // those are, so they are told nothing (the import that calls this rebuilds
    // its view).
    return db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET   ") +
                       SqlEstado::Atribuir(TEstadoMovimento::Registrado) +
                       QStringLiteral("                   WHERE  IC_VALIDACAO_VINCULO  = 'S' AND ") +
                       SqlEstado::Igual(TEstadoMovimento::Participante));
}

// A prepared statement with five key parameters in the order type, inscription, PIS, category,
// admission. Only Fechado links become Recolhido.
QString ComandoRecolher() {
    return QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET ") + SqlEstado::Atribuir(TEstadoMovimento::Recolhido) +
           QStringLiteral(" WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ? AND NU_PIS = ? AND NU_CATEGORIA = ? AND "
                          "DT_ADMISSAO_VINCULO = ? AND ") +
           SqlEstado::Igual(TEstadoMovimento::Fechado);
}

void ContarPorEstado(TIbxUtils& db, int quantidade[4]) {
    // Counts go into slots 0 to 3 indexed by state; any other state value is ignored, and states
    // with no links stay at 0.
    for (int e = 0; e < 4; ++e) quantidade[e] = 0;
    auto ds = db.Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO, COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                          "GROUP BY IC_ESTADO_MOVIMENTO"));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const int estado = ds->Campo(0).Inteiro();
        if (estado >= 0 && estado <= 3) quantidade[estado] = ds->Campo(1).Inteiro();
    }
}

int ContarParticipantes(TIbxUtils& db, const QString& condicao) {
    // The condicao text is appended right after the state test, so it must begin with " AND " or
    // be empty.
    return db.Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                        SqlEstado::Igual(TEstadoMovimento::Participante) + condicao)
        ->Campo(0)
        .Inteiro();
}

int ContarEstabelecimentos(TIbxUtils& db, const QList<int>& estados, int tipo, qint64 inscricao) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO VINC WHERE ") +
                  SqlEstado::Em(estados, QStringLiteral("VINC.")) + QStringLiteral(" AND ") +
                  DeEstabelecimento(QStringLiteral("VINC."));
    // A positive tipo restricts the count to one employer.
    if (tipo > 0) sql += QStringLiteral(" AND VINC.NU_TIPO_INSO_EMPRA = %1 AND VINC.NU_INSCRICAO = %2").arg(tipo).arg(inscricao);
    return db.Consultar(sql)->Campo(0).Inteiro();
}

int Ler(TIbxUtils& db, const TChaveVinculo& c) {
    auto ds = db.Consultar(QStringLiteral("SELECT ") + SqlEstado::ComNulo(QStringLiteral("VINC.")) +
                           QStringLiteral(" FROM SFGTBG04_VINCULO_EMPREGATICIO VINC WHERE ") +
                           c.Condicao(QStringLiteral("VINC.")) + QStringLiteral(" AND ") +
                           DeEstabelecimento(QStringLiteral("VINC.")));
    // Returns -1 when the link is missing or its employer is not an establishment; a NULL state is
    // read as Registrado.
    return ds->Quantidade() > 0 ? ds->Campo(0).Inteiro() : -1;
}

}  // namespace EstadoMovimento

// Any Participante gives 1. A non-empty list with no Registrado gives 2. Otherwise the result is
// 0: {Fechado} gives 2, {Registrado, Fechado} gives 0, and an empty list gives 0.
int SituacaoPelosEstados(const QList<int>& estados) {
    bool algumZero = false;
    for (int e : estados) {
        if (e == Numero(TEstadoMovimento::Participante)) return 1;
        if (e == Numero(TEstadoMovimento::Registrado)) algumZero = true;
    }
    return (!estados.isEmpty() && !algumZero) ? 2 : 0;
}

}  // namespace kdvl
