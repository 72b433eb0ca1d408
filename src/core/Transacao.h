#pragma once
// The one way a group of statements is made atomic: a guard that joins the
// connection's running transaction or starts (owns) one. Only the owner commits
// or rolls back; inside a caller's transaction a failure propagates and the
// caller rolls back.
#include "core/DBUtils.h"

#include <QString>
#include <functional>
#include <memory>

namespace kdvl {

class TTransacao {
public:
    enum class TModo {
        Gravacao,  // the connection's read-write transaction
        // As Gravacao; joined, it marks a savepoint and undoes only its own work,
        // for a failure that is returned to the caller rather than thrown.
        PontoSalvamento,
        Leitura,  // a read-only snapshot, apart from the connection (see Comando)
    };

    explicit TTransacao(TIbxUtils& conexao = *BancoDados, TModo modo = TModo::Gravacao);
    // Rolls back an owned transaction that was not confirmed (exception, early return).
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Commits when owned; a joined guard leaves that to the owner (its savepoint,
    // if any, is released).
    void Confirmar();
    // Rolls back now what is owned (or back to the savepoint), as the destructor
    // would; a failure is logged, not thrown. For work that must follow the
    // rollback in the same scope.
    void Desfazer();
    // True when this guard started the transaction (and so ends it).
    bool Propria() const { return propria_; }

    // The snapshot's statement object, for TCursor / TComandoPreparado: every
    // table read in it is seen as of its start. Null when the snapshot joined
    // the connection's running transaction (or in Gravacao mode): statements
    // then run in that transaction.
    TComando* Comando() const { return leitura_.get(); }

    // Runs `operacao` in a guard that commits only when it returns true. An
    // exception is logged and gives the database error 0144 in `codigoMensagem`.
    static bool Executar(TIbxUtils& conexao, QString& codigoMensagem, const std::function<bool()>& operacao);

private:
    TIbxUtils& conexao_;
    std::unique_ptr<TComando> leitura_;
    QString pontoSalvamento_;  // the savepoint's name, when joined in PontoSalvamento mode
    bool propria_ = false;
    bool concluida_ = false;
};

}  // namespace kdvl
