#pragma once
// The termination data of a link (SFGTBG06_INFORMACAO_RESCISAO): the input
// values with their rules, the deposit rate in force, and the clearing of the
// computed values when a closing is withdrawn.
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"
#include "register/RegrasCadastro.h"

#include <memory>

namespace kdvl {

class TVinculo;

// The computed values of one parcel (previous month, termination month,
// indemnified notice, termination fine) with its due date.
struct TValoresParcela {
    double DataDevida = DataNula;
    double Deposito = 0;
    double Jam = 0;
    double Multa = 0;
    double Contribuicao = 0;
    double MultaContribuicao = 0;
};

// The deposit rate of a category from a pay month on, with the minimum of that period.
struct TAliquotaVigente {
    double Minimo = 0;    // minimum pay, or minimum termination balance
    double Aliquota = 0;  // percentage (8, 2 ...)
};

class TRescisao : public TNegocio, public TCamposChaveVinculo {
public:
    // Termination data owned by a link (TVinculo::Rescisao) uses that link as its own.
    explicit TRescisao(TVinculo* dono = nullptr);
    ~TRescisao() override;

    double DataDissidio = DataNula;
    double ValorDissidio = 0;
    double RemuneracaoAnterior = 0;
    double RemuneracaoRescisao = 0;
    double AvisoPrevioIndenizado = 0;
    QString TipoPensao;
    double ValorPensao = 0;
    double SaldoRescisorio = 0;
    QString OrigemSaldo = QStringLiteral("N");
    double JamSaldo = 0;
    double DepositoComplemento = 0;

    TValoresParcela ParcelaAnterior;        // ..._ANTERIOR_RESCISAO (…_ANTERIOR_RSCSO)
    TValoresParcela ParcelaRescisao;        // ..._RESCISAO
    TValoresParcela ParcelaAvisoPrevio;     // ..._AVISO_PREVIO
    TValoresParcela ParcelaMultaRescisoria; // ..._MULTA_RESCISORIA

    // The owned link, created on first use and loaded by the key when these data
    // were loaded.
    TVinculo& Vinculo();

    bool Carregar(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao);
    // The rows of the links of one establishment in the collection movement,
    // ordered by PIS, admission and category (the order of its links).
    bool ListarParticipantes(int tipo, qint64 inscricao);

    // The rate of the link's category in force in the month of `data` (the row
    // with the latest start month not after it) and its minimum pay
    // (remuneracaoMinima) or minimum termination balance. Both 0 when no row
    // qualifies. Database errors propagate.
    TAliquotaVigente AliquotaVigente(bool remuneracaoMinima, double data);

    // Sets the computed values and their due dates to NULL for the links in state
    // 2 or 3; -1 for type or registration, 0 for PIS or category and DataNula for
    // the admission stand for any value. False (0144) on a failure.
    bool LimparCalculo(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao);

    // Rules: each clears CodigoMensagem, sets it on the first failed rule and
    // returns false. The movement, admission, notice type and category are the link's.
    bool ValidarDataDissidio();
    bool ValidarValorDissidio();
    bool ValidarTipoPensao();
    // importacao: the form of the file imports, which also refuses more than 100%.
    bool ValidarPensaoPercentual(bool importacao = false);
    // importacao: the form of the file imports, which only checks the 'V' rule.
    bool ValidarPensaoValor(bool importacao = false);
    bool ValidarAvisoIndenizado();
    bool ValidarRemuneracaoAnterior();
    bool ValidarRemuneracaoRescisao();
    // participacao: the check of marking participation (0455 instead of 0225).
    bool ValidarRemuneracaoI3(bool participacao);
    bool ValidarValoresParticipacao();

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;

private:
    void LimparPropriedades();
    // The category of the rate rules: the link's, or the row's own when it has no link.
    int CategoriaRegras();
    // The link's values with these termination values (money in cents).
    TValoresVinculo DadosRegras();

    TVinculo* dono_ = nullptr;
    bool carregado_ = false;
    std::unique_ptr<TVinculo> vinculo_;
};

}  // namespace kdvl
