#pragma once
// Balance complements (SFGTBG07_COMPLEMENTO_SALDO): pay months whose deposits the
// employer adds to the worker's base balance. Each deposit is the pay at the
// category's rate, brought through the currency changes to reais and updated
// with JAM; the sum of a link's deposits is kept in VR_DEPOSITO_CMPLO_SALDO of
// its termination data.
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"

#include <QList>
#include <functional>
#include <vector>

namespace kdvl {

class TCalculo;

// Complement groups (NU_COMPLEMENTO).
enum GrupoComplemento : int {
    gcNaoRecolhidos = 1,                  // "Não Recolhidos"
    gcRecolhidosNaoProcessados = 2,       // "Recolhidos e Não Processados"
    gcRecolhidosNaoIndividualizados = 3,  // "Recolhidos e Não Individualizados"
};

// What the complement rules need of the link and its termination data.
struct TVinculoComplemento {
    TChaveVinculo Chave;
    bool Existe = false;
    double DataOpcao = 0;         // DT_OPCAO (0 when NULL)
    double DataMovimentacao = 0;  // DT_MOVIMENTACAO_VINCULO (0 when NULL)
    QString CodigoMovimentacao;   // trimmed, upper case
    int EstadoMovimento = 0;
    double DataDissidio = 0;      // DT_DISSIDIO (0 when NULL)
};

// One stored complement month.
struct TLinhaComplemento {
    int Grupo = 0;
    int Ano = 0;
    int Mes = 0;
    double Remuneracao = 0;
    double Deposito = 0;
};

// Everything the complement frame shows for one link; money in cents.
struct TResumoComplemento {
    QString Empresa;      // formatted registration " - " name
    QString Trabalhador;  // formatted PIS " - " name
    int EstadoMovimento = 0;
    std::vector<TLinhaComplemento> Linhas;  // by group, year, month
    qint64 SaldoBaseJam = 0;         // dissídio value when positive, else base balance + its JAM
    qint64 TotalGrupo[3] = {};       // deposits of groups 1, 2, 3
    qint64 DepositoComplemento = 0;  // VR_DEPOSITO_CMPLO_SALDO
    bool TemTotalKdvl = false;       // closed or collected link (state 2 or 3)
    qint64 TotalKdvl = 0;            // deposit + JAM of the three monthly parcels
    qint64 TotalSaldoBase = 0;       // SaldoBaseJam + DepositoComplemento (+ TotalKdvl)
};

class TComplementoSaldo : public TNegocio {
public:
    TComplementoSaldo();
    ~TComplementoSaldo() override;

    // The current row: the link key and the complement.
    TChaveVinculo Chave;
    QString NumeroComplemento;  // "1", "2", "3"; empty on a link row without complements
    QString MesCompetencia;     // two digits, 01 to 12
    QString AnoCompetencia;     // four digits
    double Remuneracao = 0;
    double Deposito = 0;

    // The engine of the caller's run (a payroll import inserting many months): its
    // calendar and index tables then serve every deposit. Without one, each
    // deposit and each recalculation uses an engine of its own, so an index import
    // is always seen.
    TCalculo* Calculo = nullptr;

    // Queries over the link table joined to its complements.
    bool CarregarPorVinculo(const TChaveVinculo& chave);             // by group, year, month
    bool CarregarPorGrupo(const TChaveVinculo& chave, int grupo);    // by year, month
    // Complements of every link in state 0 or 1; tipo < 0: any employer; pis <= 0: any worker.
    bool CarregarAbertos(int tipo = -1, qint64 inscricao = -1, qint64 pis = 0);
    // The groups the link has complements in, ascending.
    QList<int> GruposComplemento(const TChaveVinculo& chave);
    // Whether the current row carries a complement (a link without any gives one empty row).
    bool TemComplemento() const { return !NumeroComplemento.isEmpty(); }

    // The link data the rules use, read for Chave when it was not read yet.
    const TVinculoComplemento& Vinculo();
    // Reads it again (after the link was edited elsewhere).
    const TVinculoComplemento& RecarregarVinculo();

    // Deposit of the current month for the link's category and option date;
    // -1 when it cannot be computed (not a month, or a JAM factor missing).
    double CalcularDeposito();
    // The same for explicit inputs, with the JAM factor of `calculo`.
    double CalcularDeposito(int categoria, double dataOpcao, int ano, int mes, double remuneracao, TCalculo& calculo);

    // Computes the deposit and inserts the current month; 0372 when the deposit
    // cannot be computed, 0144 when the statement fails.
    bool Incluir();
    // VR_DEPOSITO_CMPLO_SALDO of the link = the sum of its deposits (NULL without
    // complements). Database errors set 0144 and reach the caller.
    bool SomarComplementos();
    // The same for every link of a selection (tipo < 0: any employer; pis <= 0: any
    // worker), with NULL for a sum of 0. Links left without complements are
    // written too, so no stale sum survives.
    bool SomarComplementosSelecao(int tipo = -1, qint64 inscricao = -1, qint64 pis = 0);
    // Deletes the link's complements (todos) or the current group, year and month;
    // with recalcular, SomarComplementos.
    bool Excluir(bool todos, bool recalcular);
    // What the complement frame does, each in one transaction (its own when none
    // is open): Incluir and SomarComplementos; Excluir of the current month and
    // SomarComplementos. A database error becomes 0144.
    bool IncluirComplemento();
    bool ExcluirComplemento();
    // Recomputes the deposit of every complement of the links in state 0 or 1
    // (optionally of one employer and one worker). Stops with 0372 on a month whose
    // deposit cannot be computed, leaving that month loaded and its row untouched;
    // database errors set 0144 and reach the caller.
    bool RecalcularComplementos(int tipo = -1, qint64 inscricao = -1, qint64 pis = 0);

    // Validation rules: each clears the code and sets it on the first failure.
    // A link with a dissídio date or movement I3 receives no complements (0489).
    bool PodeIncluirComplemento();
    // The pay month of MesCompetencia / AnoCompetencia (0034, 0102, 0395, 0411);
    // with permitirVazio, month and year 0 pass.
    bool ValidarCompetencia(bool permitirVazio);
    // Month and pay given together (0355, 0356).
    bool ValidarRemuneracaoCompetencia();
    // The checks of a new month typed on the screen, in order: month (0278), year
    // (0279), pay (0274), ValidarCompetencia, already stored (0292).
    bool ValidarNovaCompetencia(int grupo, const QString& mes, const QString& ano, double remuneracao);
    bool ExisteCompetencia(int grupo, int ano, int mes);

    // What the complement frame shows for the link.
    bool CarregarResumo(const TChaveVinculo& chave, TResumoComplemento* resumo);

protected:
    void DefinirConsulta() override;
    void CarregarLinha() override;

private:
    struct TAliquota {
        int categoria = 0;
        int anoMes = 0;  // yyyymm of the start
        double aliquota = 0;
    };
    double Aliquota(int categoria, int anoMes);
    void CarregarAliquotas();
    QString CondicaoAbertos(int tipo, qint64 inscricao, qint64 pis) const;
    QString CondicaoCompetencia() const;

    bool aliquotasLidas_ = false;
    std::vector<TAliquota> aliquotas_;  // in load order: category, then start
    TVinculoComplemento vinculo_;
};

}  // namespace kdvl
