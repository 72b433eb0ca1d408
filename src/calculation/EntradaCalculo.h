#pragma once
// What the calculation engine needs of one employment link, as a plain record:
// the link, its establishment, its termination data, its FGTS accounts and the
// payment date of the open collection. Loaded from the database by link key
// (or for many links at once), so the engine does not depend on the entities.
#include "register/ChaveVinculo.h"
#include "core/Datas.h"

#include <QString>
#include <vector>

namespace kdvl {

class TVinculo;

struct TEntradaCalculo {
    TChaveVinculo Chave;

    // Link and establishment.
    int Fpas = 0;                    // NU_INSS of the establishment (0 when absent)
    int Simples = 0;                 // NU_SIMPLES of the establishment (0 when absent)
    QString CodigoMovimentacao;      // CO_MOVIMENTACAO, trimmed and upper-cased
    double DataMovimentacao = 0;     // R: DT_MOVIMENTACAO_VINCULO (a NULL date reads as 0)
    double DataOpcao = 0;            // O: DT_OPCAO
    int AvisoPrevio = 0;             // A: IC_AVISO_PREVIO

    // Termination data.
    double DataDissidio = 0;         // Q: DT_DISSIDIO
    double ValorDissidio = 0;
    double RemuneracaoAnterior = 0;  // VR_REMUNERACAO_ANTERIOR_RSCSO
    double RemuneracaoRescisao = 0;  // VR_REMUNERACAO_RESCISAO
    double AvisoPrevioIndenizado = 0;  // VR_AVISO_PREVIO
    double SaldoRescisorio = 0;      // VR_SALDO_RESCISORIO
    QString OrigemSaldo;             // IC_ORIGEM_SALDO_RESCISORIO ('N' when empty)
    double DepositoComplemento = 0;  // VR_DEPOSITO_CMPLO_SALDO

    // DT_CREDITO_JUROS of the link's first account not in situation 3, in the
    // database's order; 0 when it is NULL or there is no such account.
    double DataCreditoJuros = 0;

    // P: the payment date of the open collection; DataNula when there is none.
    double DataPagamento = DataNula;
};

// DT_PAGAMENTO of the open collection (SFGTBG01_ABERTURA_RECOLHIMENTO, first
// row); DataNula when there is no opening or it has no date.
double LerDataPagamento();

// The inputs of one link, with the payment date read now. False when the link
// or its termination data does not exist. Database errors reach the caller.
bool CarregarEntradaCalculo(const TChaveVinculo& chave, TEntradaCalculo* entrada);

// The inputs of a link held by the register entities: the link's own values,
// its establishment and termination data as the link loads them, the interest
// credit date of its accounts and the payment date read now. Database errors
// reach the caller.
void CarregarEntradaVinculo(TVinculo& vinculo, TEntradaCalculo* entrada);

// The inputs of every link whose row satisfies `condicao` (SQL over the link
// table, alias VINC; empty for all), in key order, with one query and the
// payment date read once.
std::vector<TEntradaCalculo> CarregarEntradasCalculo(const QString& condicao);

}  // namespace kdvl
