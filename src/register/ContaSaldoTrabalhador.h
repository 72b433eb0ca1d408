#pragma once
// The worker's FGTS accounts at the bank (SFGTBG10_CONTA_EMPREGADO_FGTS), as the
// bank's balance file reports them; their sum is the link's base balance.
// Accounts in situation 3 are left out of every listing and sum per employer or
// per worker.
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"

#include <QList>
#include <memory>

namespace kdvl {

class TRescisao;
class TTrabalhador;
class TVinculo;

class TContaSaldoTrabalhador : public TNegocio, public TCamposChaveVinculo {
public:
    TContaSaldoTrabalhador();
    ~TContaSaldoTrabalhador() override;

    int MesMaiorCompetencia = 0;
    int AnoMaiorCompetencia = 0;
    int SituacaoConta = 0;
    int SituacaoPis = 0;
    qint64 ContaEmpregado = 0;  // NU_EMPREGADO_NORVA
    double Saldo = 0;
    double DataGravacao = DataNula;
    int SituacaoContaEmpresa = 0;
    qint64 ContaEmpresa = 0;  // NU_EMPRESA_NORVA
    double DataCreditoJuros = DataNula;
    QString NomeEmpregado;  // NO_EMPREGADO of the loaded row (the bank's name)

    // Parts of the same key, created on first use; loaded by the key when the
    // account was loaded. The worker's name is what Incluir writes.
    TTrabalhador& Trabalhador();
    TVinculo& Vinculo();
    TRescisao& Rescisao();

    // Listings (situation 3 left out unless a list of situations is given); each
    // keeps the rows and loads the first; false (0144) on a failure. `ordem` is an
    // ORDER BY list given by the caller.
    bool ListarEmpresa(int tipo, qint64 inscricao, const QString& ordem = QString());
    bool ListarPis(qint64 pis);
    bool ListarVinculo(const TChaveVinculo& chave, const QList<int>& situacoes = {});
    // Accounts of the links in the given movement states, optionally of one
    // employer (tipo > 0) and of some worker account numbers.
    bool ListarPorEstados(const QList<int>& estados, int tipo = 0, qint64 inscricao = 0,
                          const QList<qint64>& contas = {});
    // Moves to the loaded row of the key and account number and loads it.
    bool Localizar(const TChaveVinculo& chave, qint64 conta);

    // Questions about the link's accounts (database errors propagate).
    bool TemContaPisSituacao2ComSaldo(const TChaveVinculo& chave);
    bool TemContaComSaldo(const TChaveVinculo& chave);
    double SomaSaldos(const TChaveVinculo& chave);

    // Inserts the account; with recalcular the link's base balance is then
    // recomputed from its accounts (TTrabalhador::RecalcularSaldoVinculo).
    // False (0144) on any failure.
    bool Incluir(bool recalcular);
    // Deletes accounts of this account's employer (todaEmpresa) or link;
    // soAbertos keeps those of links closed or collected (state 2, 3); conta > 0
    // deletes only that worker account. False (0144) on a failure.
    bool Excluir(bool soAbertos, bool todaEmpresa, qint64 conta = 0);

    // Rules of the balance load; each clears CodigoMensagem, sets it on failure
    // and returns false.
    bool ValidarSituacaoConta();      // 0216
    bool ValidarContaEmpregado();     // 0282
    bool ValidarSaldoSituacao();      // 0379
    bool ValidarSituacaoPis();        // 0285, 0345
    bool ValidarMaiorCompetencia();   // 0286, 0034, 0102
    bool ValidarCreditoJuros();       // 0346, 0369

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;

private:
    void LimparPropriedades();

    bool carregado_ = false;
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TVinculo> vinculo_;
    std::unique_ptr<TRescisao> rescisao_;
};

}  // namespace kdvl
