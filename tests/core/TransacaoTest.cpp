// The transaction guard on a real database: who commits, who rolls back.
#include "BancoTeste.h"
#include "core/Sistema.h"
#include "core/Transacao.h"

#include <QFile>
#include <functional>
#include <stdexcept>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

class Transacao_ : public TBancoTeste {
protected:
    void Inserir(const char* uf, TComando* comando = nullptr) {
        Db().Executar(
            QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('%1')").arg(QLatin1String(uf)),
            comando);
    }
    // Rows of the given state, seen in the connection's transaction when one is open.
    qint64 Contar(const char* uf) {
        return Db()
            .Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = '%1'")
                           .arg(QLatin1String(uf)))
            ->Campo(0)
            .Inteiro64();
    }
    // The same count through a cursor: in the statement object's transaction when
    // given, else in the connection's open one.
    qint64 ContarCursor(const char* uf, TComando* comando) {
        TCursor c(
            Db(),
            QStringLiteral("SELECT COUNT(*) FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = '%1'").arg(QLatin1String(uf)),
            comando);
        EXPECT_TRUE(c.Proximo());
        return c.Linha()[0].inteiro;
    }
};

// How a block with a guard is left.
enum class TSaida { Confirmando, Lancando, RetornandoAntes };

void Bloco(TSaida saida, const std::function<void()>& escrever, TTransacao::TModo modo = TTransacao::TModo::Gravacao) {
    TTransacao transacao(*BancoDados, modo);
    escrever();
    if (saida == TSaida::Lancando) throw std::runtime_error("falha no meio");
    if (saida == TSaida::RetornandoAntes) return;
    transacao.Confirmar();
}

}  // namespace

TEST_F(Transacao_, AnOwnedTransactionCommitsOnlyWhenConfirmed) {
    struct Caso {
        const char* nome;
        TSaida saida;
        qint64 linhas;
    };
    for (const Caso& c : {Caso{"confirmed", TSaida::Confirmando, 1}, Caso{"left by an exception", TSaida::Lancando, 0},
                          Caso{"left by an early return", TSaida::RetornandoAntes, 0}}) {
        SCOPED_TRACE(c.nome);
        for (const auto modo : {TTransacao::TModo::Gravacao, TTransacao::TModo::PontoSalvamento}) {
            // Two statements: the second alone would commit the first if they were not together.
            auto escrever = [&] {
                Inserir("Z1");
                Inserir("Z2");
                EXPECT_TRUE(Db().EmTransacao());
            };
            if (c.saida == TSaida::Lancando)
                EXPECT_THROW(Bloco(c.saida, escrever, modo), std::runtime_error);
            else
                Bloco(c.saida, escrever, modo);
            EXPECT_FALSE(Db().EmTransacao());
            EXPECT_EQ(Contar("Z1"), c.linhas);
            EXPECT_EQ(Contar("Z2"), c.linhas);
            Db().Executar(QStringLiteral("DELETE FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF STARTING WITH 'Z'"));
        }
    }
}

TEST_F(Transacao_, AJoinedGuardLeavesCommitAndRollbackToTheOwner) {
    for (const TSaida saida : {TSaida::Confirmando, TSaida::Lancando, TSaida::RetornandoAntes}) {
        SCOPED_TRACE(static_cast<int>(saida));
        Db().IniciarTransacao();
        Inserir("Z1");
        {
            TTransacao fora;  // the caller's transaction, joined
            EXPECT_FALSE(fora.Propria());
        }
        EXPECT_TRUE(Db().EmTransacao());  // a joined guard going away rolls nothing back
        if (saida == TSaida::Lancando)
            EXPECT_THROW(Bloco(saida, [&] { Inserir("Z2"); }), std::runtime_error);
        else
            Bloco(saida, [&] { Inserir("Z2"); });
        // Neither committed nor rolled back: the caller's transaction holds both rows.
        ASSERT_TRUE(Db().EmTransacao());
        EXPECT_EQ(Contar("Z1"), 1);
        EXPECT_EQ(Contar("Z2"), 1);
        Db().Desfazer();
        EXPECT_EQ(Contar("Z1"), 0);
        EXPECT_EQ(Contar("Z2"), 0);
    }

    // Guards nested in an owning guard: the inner failure propagates, the owner rolls back all.
    EXPECT_THROW(Bloco(TSaida::Confirmando,
                       [&] {
                           Inserir("Z1");
                           Bloco(TSaida::Lancando, [&] { Inserir("Z2"); });
                       }),
                 std::runtime_error);
    EXPECT_FALSE(Db().EmTransacao());
    EXPECT_EQ(Contar("Z1"), 0);
    EXPECT_EQ(Contar("Z2"), 0);
    // And when all goes well only the owner's Confirmar commits.
    Bloco(TSaida::Confirmando, [&] {
        Bloco(TSaida::Confirmando, [&] { Inserir("Z2"); });
        EXPECT_TRUE(Db().EmTransacao());
    });
    EXPECT_FALSE(Db().EmTransacao());
    EXPECT_EQ(Contar("Z2"), 1);
}

TEST_F(Transacao_, AJoinedSavepointUndoesOnlyItsOwnWork) {
    for (const TSaida saida : {TSaida::Confirmando, TSaida::Lancando, TSaida::RetornandoAntes}) {
        SCOPED_TRACE(static_cast<int>(saida));
        Db().IniciarTransacao();
        Inserir("Z1");
        auto escrever = [&] {
            Inserir("Z2");
            // A nested guard of the same kind keeps a savepoint of its own: confirmed
            // when the outer one fails, left early otherwise.
            const TSaida interna = saida == TSaida::Lancando ? TSaida::Confirmando : TSaida::RetornandoAntes;
            Bloco(
                interna, [&] { Inserir("Z3"); }, TTransacao::TModo::PontoSalvamento);
        };
        if (saida == TSaida::Lancando)
            EXPECT_THROW(Bloco(saida, escrever, TTransacao::TModo::PontoSalvamento), std::runtime_error);
        else
            Bloco(saida, escrever, TTransacao::TModo::PontoSalvamento);
        ASSERT_TRUE(Db().EmTransacao());
        const bool confirmou = saida == TSaida::Confirmando;
        EXPECT_EQ(Contar("Z1"), 1);  // the caller's work stays, uncommitted
        EXPECT_EQ(Contar("Z2"), confirmou ? 1 : 0);
        EXPECT_EQ(Contar("Z3"), 0);  // undone with the outer savepoint, or by its own
        Db().Desfazer();
        EXPECT_EQ(Contar("Z1"), 0);
        EXPECT_EQ(Contar("Z2"), 0);
    }
}

TEST_F(Transacao_, AReadOnlySnapshotSeesTheRowsAsOfItsStart) {
    Inserir("Z1");
    {
        TTransacao leitura(Db(), TTransacao::TModo::Leitura);
        ASSERT_NE(leitura.Comando(), nullptr);
        EXPECT_FALSE(Db().EmTransacao());  // apart from the connection, which stays free
        EXPECT_EQ(ContarCursor("Z1", leitura.Comando()), 1);
        Inserir("Z2");  // committed by a statement of its own, after the snapshot began
        EXPECT_EQ(ContarCursor("Z2", leitura.Comando()), 0);
        EXPECT_EQ(Contar("Z2"), 1);
        EXPECT_THROW(Inserir("Z3", leitura.Comando()), EFalha);  // nothing is written through it
        leitura.Confirmar();
        EXPECT_FALSE(leitura.Comando()->EmTransacao());
    }
    EXPECT_EQ(Contar("Z3"), 0);

    // Inside the caller's transaction it reads there, uncommitted rows included, and ends nothing.
    Db().IniciarTransacao();
    Inserir("Z4");
    {
        TTransacao leitura(Db(), TTransacao::TModo::Leitura);
        EXPECT_EQ(leitura.Comando(), nullptr);
        EXPECT_EQ(ContarCursor("Z4", leitura.Comando()), 1);
        leitura.Confirmar();
    }
    ASSERT_TRUE(Db().EmTransacao());
    Db().Desfazer();
    EXPECT_EQ(Contar("Z4"), 0);
}

TEST_F(Transacao_, ExecutarCommitsOnTrueAndTurnsAnExceptionIntoTheDatabaseError) {
    struct Caso {
        const char* nome;
        int resultado;  // 1 true, 0 false, -1 throws
        bool esperado;
        const char* codigo;
        qint64 linhas;
    };
    for (const Caso& c : {Caso{"returns true", 1, true, "", 1}, Caso{"returns false", 0, false, "", 0},
                          Caso{"throws", -1, false, "0144", 0}}) {
        SCOPED_TRACE(c.nome);
        QFile::remove(CaminhoPrograma(QStringLiteral("LogErro.log")));
        QString codigo;
        const bool ok = TTransacao::Executar(Db(), codigo, [&] {
            Inserir("Z1");
            if (c.resultado < 0) throw EFalha(QStringLiteral("queda do banco"));
            return c.resultado > 0;
        });
        EXPECT_EQ(ok, c.esperado);
        EXPECT_EQ(codigo, QLatin1String(c.codigo));
        EXPECT_FALSE(Db().EmTransacao());
        EXPECT_EQ(Contar("Z1"), c.linhas);
        QFile log(CaminhoPrograma(QStringLiteral("LogErro.log")));
        const QString texto = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        EXPECT_EQ(texto.contains(QStringLiteral("queda do banco")), c.resultado < 0);  // the cause is logged
        Db().Executar(QStringLiteral("DELETE FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = 'Z1'"));
    }
}
