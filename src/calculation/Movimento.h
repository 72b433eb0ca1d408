#pragma once
// The collection movement without its screens: saving the opening (the payment
// date), the simulation of what the participating links will cost, the check
// the closing runs before generating, and the withdrawal of participation or
// closing at its three scopes. The screens and kdvl-cli ask the questions and
// show the codes; everything that touches the register is here.
//
// State changes of links go through the state module (register/EstadoMovimento.h),
// whose observers (the register tree) follow them; no tree is needed.
#include "core/Datas.h"
#include "core/Negocio.h"
#include "register/ChaveVinculo.h"
#include "register/Participacao.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kdvl {

class TRescisao;
class TResponsavel;
class TVinculo;

// One worker of the simulation's result set.
struct TLinhaSimulacao {
    TChaveVinculo Chave;
    QString NomeTrabalhador;
    double DataMovimentacao = 0;
    QString CodigoMovimentacao;
    qint64 Remu406 = 0;  // pay of the month before termination (cents)
    qint64 Remu407 = 0;  // pay of the termination month
    qint64 Remu408 = 0;  // indemnified notice
    qint64 Remu400 = 0;  // base balance of the termination data
    qint64 Total = 0;    // TotalCalculado, in cents
};

// One establishment of the simulation with the sum of its workers.
struct TEmpresaSimulacao {
    int TipoInscricao = 0;
    qint64 Inscricao = 0;
    QString RazaoSocial;
    qint64 Total = 0;  // cents
};

// A link the simulation or the closing took out of the movement, with the codes
// recorded for it (closing inconsistencies, in recording order).
struct TFalhaMovimento {
    TChaveVinculo Chave;
    QStringList Codigos;
};

// What the deposit details of one worker show: the four parcels of the
// calculation with the pay they stand on, and the two totals (cents).
struct TDetalhesRecolhimento {
    TChaveVinculo Chave;
    QString Empresa;      // formatted registration " - " name, upper case
    QString Pis;          // formatted
    QString Nome;
    double DataMovimentacao = 0;
    QString CodigoMovimentacao;
    int AvisoPrevio = 0;  // 1 worked, 2 indemnified, 3 absence/dismissal
    double DataPagamento = DataNula;
    double Remuneracao[3] = {};  // 406, 407, 408
    double SaldoRescisorio = 0;  // BaseMulta of parcel 400
    struct TParcela {
        double Deposito = 0, Jam = 0, Contribuicao = 0, Multa = 0, MultaContribuicao = 0;
        double DataDevida = DataNula;
    } Parcelas[4];  // 406, 407, 408, 400
    qint64 TotalTrabalhador = 0;  // deposit and JAM of the four parcels
    qint64 TotalRecolher = 0;     // TotalCalculado
};

// Computes the details of one link with the open collection's payment date.
// False when the link is gone (0144) or the calculation failed: 0372 with the
// index validity period (long form) as its value, or the engine's own code.
bool CalcularDetalhes(const TChaveVinculo& chave, TDetalhesRecolhimento* detalhes, QString* codigo,
                      QStringList* valores);

class TMovimento : public TNegocio {
public:
    TMovimento();
    ~TMovimento() override;

    // Values of the message of CodigoMensagem (the validity period of 0201, the
    // period and edital of 0372).
    QStringList ValoresMensagem;

    // ---- Opening.
    // The checks of a payment date, in order: not a date 0063; none 0062; absent
    // from the pro-rata index table and outside the index validity 0201 (with the
    // short period), inside it but no business day 0397, a business day the
    // table lacks 0550 (with the date).
    bool ValidarAbertura(double data);
    // The checks, then the opening row with the responsible party's key and
    // DataPagamentoSistema. 0144 on a database error; 0215 without a responsible party.
    bool SalvarAbertura(double data);

    // ---- Simulation.
    // Runs the calculation of the participating links of the scope (alvo is the
    // establishment's employer or the link; ignored for Todos). Links failing
    // the participation check or the minimum termination balance (449) leave the
    // movement and are listed in Falhas. False with: 0108 nothing participating
    // in the scope, 0062 no opening, 0372/0475 a calculation that failed
    // (FalhaCalculo names the link; the run stops), 0368 some links failed,
    // 0238 no link simulated.
    bool Simular(TEscopoMovimento escopo, const TChaveVinculo& alvo = {});
    std::vector<TEmpresaSimulacao> Empresas;  // in load order
    std::vector<TLinhaSimulacao> Linhas;      // in load order (grouped by establishment)
    std::vector<TFalhaMovimento> Falhas;
    TChaveVinculo FalhaCalculo;  // the link whose calculation failed
    qint64 TotalSimulado() const;

    // ---- Closing check (before the generation).
    // 0108 when no link participates; otherwise every participating link is
    // checked (origin "FECHAMENTO"); those that fail leave the movement, are
    // listed in Falhas and give 0368.
    bool ConferirFechamento();

    // ---- Withdrawal.
    // Sends the closed or collected links of the scope (and, for one link, a
    // participating one) back to state 0 with their computed values cleared,
    // recomputes and sums the balance complements of the scope's open links
    // (the withdrawn ones included) and deletes the scope's register changes.
    // One transaction; on failure nothing changes (nor is told to observers) and
    // CodigoMensagem tells why. DataPagamentoSistema is read again.
    bool Retirar(TEscopoMovimento escopo, const TChaveVinculo& alvo = {});
    int QuantidadeRetirados = 0;

protected:
    void DefinirConsulta() override {}

private:
    bool SimularEmTransacao(TEscopoMovimento escopo, const TChaveVinculo& alvo);
    bool TirarDoMovimento(const TChaveVinculo& chave);
    void LerFalhas();
    bool RetirarEmTransacao(TEscopoMovimento escopo, const TChaveVinculo& alvo);
    // The participation rules over the register's pending changes (rescisao:
    // the link's termination data already read, or nullptr).
    bool Validar(TVinculo& vinculo, const QString& origem, TResponsavel* responsavel, TRescisao* rescisao = nullptr);

    TCadastroMovimento cadastro_;
    TParticipacao participacao_{cadastro_};
};

}  // namespace kdvl
