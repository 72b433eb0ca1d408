#pragma once
// The termination calculation of one employment link: four parcels (the deposit
// of the month before termination, of the termination month, of the indemnified
// notice, and the termination fine on the FGTS balance), each with its deposit,
// JAM, late fine, social contribution, fine on the contribution and due date.
//
// The engine works on a plain input record (TEntradaCalculo); the entity
// adapters only fill that record. Money is truncated to the cent at the named
// steps with Utilitarios.Truncar; sums and differences of cent values are
// exact cents.
#include "calculation/CacheIndices.h"
#include "core/Datas.h"
#include "calculation/EntradaCalculo.h"

#include <memory>

namespace kdvl {

class TComando;
class TDiaUtil;
class TVinculo;

// Parcel codes.
enum CodigoParcela : int { cpAnterior = 406, cpRescisao = 407, cpAvisoPrevio = 408, cpMultaRescisoria = 400 };

// Message codes left in CodigoErro.
inline const QString kErroSemAbertura = QStringLiteral("0062");  // no open collection: no payment date
inline const QString kErroIndice = QStringLiteral("0372");       // an index is missing or not positive
inline const QString kErroNegativo = QStringLiteral("0475");     // a computed value is negative

struct TParcelaCalculo {
    double DataDevida = DataNula;  // DataNula when the parcel's base is not positive
    double Deposito = 0;           // parcel 400: the termination fine itself
    double Jam = 0;
    double Contribuicao = 0;
    double MultaContribuicao = 0;
    double Multa = 0;
    // Inputs set before the parcel is computed.
    double Competencia = 0;            // pay month (first day)
    char IncideContribuicao = 'N';     // 'S' / 'N'
    char NoPrazo = 'S';                // 'S' when the payment date is on or before DataDevida
    double VencimentoCompetencia = 0;  // regular due date of Competencia
    double Base = 0;       // the pay (406, 407), the notice pay (408), the balance base (400)
    double BaseMulta = 0;  // 406-408: Deposito + Jam; 400: the whole fine base
    double JamSaldo = 0;   // JAM on the worker's balance (meaningful in parcel 400)
    bool Calculada = false;
};

class TComandoPreparado;

class TCalculo {
public:
    // Keeps the business-day calendar and the index cache of the run alive while
    // the engine exists; engines created meanwhile share both.
    explicit TCalculo(std::shared_ptr<TCacheIndices> cache = nullptr);
    ~TCalculo();
    TCalculo(const TCalculo&) = delete;
    TCalculo& operator=(const TCalculo&) = delete;

    // "", or the message code of the last failure: 0062 no payment date, 0372 an
    // index is missing or not positive, 0475 a computed value is negative.
    QString CodigoErro;
    TParcelaCalculo ParcelaAnterior;         // 406
    TParcelaCalculo ParcelaRescisao;         // 407
    TParcelaCalculo ParcelaAvisoPrevio;      // 408
    TParcelaCalculo ParcelaMultaRescisoria;  // 400
    double JamSaldo = 0;  // JAM on the worker's balance of the last calculation

    // Dates of the last calculation: the payment date and the edition date of
    // every index lookup (DataNula before any).
    double DataPagamentoCalculo = DataNula;
    double DataEditalCalculo = DataNula;

    // Statement object of the running closing: the inconsistency of a missing JAM
    // row is written through its own transaction, so it survives a rollback of
    // the closing. Without one, the engine uses a statement object of its own.
    TComando* ComandoSQL = nullptr;

    double LerDataPagamento() const;
    // The JAM factor; -1 when there is none (a missing row records closing
    // inconsistency 372 first).
    double FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital);
    // The pro-rata late factor, truncated to 9 decimals.
    double FatorProRata(double competenciaIndice, double dataPagamento, double competencia, double dataOpcao,
                        double dataEdital);

    // Computes the four parcels in memory from the record (its DataPagamento is
    // the payment date). Every parcel is cleared first. True when all four were
    // computed; otherwise CodigoErro tells why ("" for a missing JAM or guia index).
    bool CalcularParcelas(const TEntradaCalculo& entrada);
    // Whether the last calculation computed all four parcels.
    bool Calculado() const;
    // Deposit, JAM, contribution, fine on contribution and fine of the four parcels.
    double TotalCalculado() const;
    // Computes and, when all four parcels were computed, stores them in the
    // link's termination data in the caller's transaction and returns
    // TotalCalculado. Otherwise (or without a record) stores nothing and returns
    // -1: test Calculado(), not the sign.
    double CalcularGravar(const TEntradaCalculo* entrada);
    // The same for a link held by the register entities (its establishment and
    // termination data loaded or loadable by the link). After storing, the
    // link's termination data are read again, so they show what was stored.
    bool CalcularParcelas(TVinculo& vinculo);
    double CalcularGravar(TVinculo& vinculo);
    // The UPDATE that CalcularGravar runs for the last calculation.
    QString ComandoGravacao(const TEntradaCalculo& entrada) const;
    // The same as CalcularGravar, storing through `gravacao`: a statement of
    // SqlGravacao() that a caller storing many links prepares once.
    double CalcularGravar(const TEntradaCalculo* entrada, TComandoPreparado& gravacao);
    static QString SqlGravacao();

    // 475 and not computed when any value of the parcel is negative.
    bool ValidarParcela(TParcelaCalculo& parcela);

    // The edition date of the index tables for a payment date: the first of its
    // month from the 10th on, else the first of the month before.
    static double DataEditalDe(double dataPagamento);

private:
    struct TContexto;
    TParcelaCalculo CalcularParcela(int codigo, const TParcelaCalculo& entrada, const TContexto& ctx);
    void RegistrarFaltaJam();
    void Limpar();

    std::shared_ptr<TDiaUtil> diaUtil_;
    std::shared_ptr<TCacheIndices> cache_;
};

}  // namespace kdvl
