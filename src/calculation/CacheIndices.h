#pragma once
// The official index tables (SFGTBT16, SFGTBT17, SFGTBT18) and the deposit rate
// table (SFGTBT14) held in memory for one calculation run. A closing computes
// tens of thousands of links against the same edital and payment date: each
// table is read once per edital on first use, and every further lookup is a
// hash probe instead of a query.
#include "register/TabelaAliquotas.h"

#include <QtGlobal>

#include <memory>
#include <unordered_map>

namespace kdvl {

// One row of SFGTBT16_INDICE_GUIA_RESCISORIA (NULL columns read as 0).
struct TIndiceGuia {
    double Indice = 0;                // VR_INDICE
    double IndiceMultaRescisoria = 0; // VR_INDICE_MULTA_RESCISORIA
};

// The option-date classes of the JAM and simplified columns.
enum ClasseOpcao : int { coOpcao67, coOpcao68, coOpcao69, coOpcao70, coAte0971, coMaior0971, coQuantidade };

// One row of SFGTBT17_INDICE_SIMPLIFICADO (NULL columns read as 0).
struct TIndiceSimplificado {
    double Jam[coQuantidade] = {};             // IN_JAM_OPCAO_67 .. IN_JAM_OPCAO_MAIOR_0971
    double Simplificado[coQuantidade][2] = {}; // [classe][0]: column "_1_", [classe][1]: column "_2_"
};

// One row of SFGTBT18_INDICE_PRORATA (NULL columns read as 0).
struct TIndiceProRata {
    double Atraso2Meses = 0;  // IN_ATRASO_2_MESES
    double Atraso1Mes = 0;    // IN_ATRASO_1_MES
    double AtrasoMes = 0;     // IN_ATRASO_MES
};

// The rate row in force for a category and month (both 0 when none qualifies).
struct TAliquotaTabela {
    double Valor = 0;     // VR_REMUNERACAO_MINIMA or VR_SALDO_RESCISORIO_MINIMO
    double Aliquota = 0;  // PC_ALIQUOTA
};

class TCacheIndices {
public:
    // nullptr when the table has no row for the keys. Dates are day counts.
    const TIndiceGuia* IndiceGuia(double edital, double vencimento, double recolhimento);
    const TIndiceSimplificado* IndiceSimplificado(double edital, double competencia);
    const TIndiceProRata* IndiceProRata(double edital, double recolhimento);

    // The rate of the category in force in the month of `data`: the latest row
    // whose start month is not after it. With remuneracaoMinima the minimum pay,
    // otherwise the minimum termination balance.
    TAliquotaTabela AliquotaVigente(int categoria, double data, bool remuneracaoMinima);

    // Queries run so far (each table once per edital, the rate table once).
    int Consultas() const { return consultas_; }

private:
    struct TEdital {
        bool guiaLida = false, simplificadoLido = false, proRataLida = false;
        std::unordered_map<qint64, TIndiceGuia> guia;                  // by (vencimento, recolhimento)
        std::unordered_map<qint64, TIndiceSimplificado> simplificado;  // by competencia
        std::unordered_map<qint64, TIndiceProRata> proRata;            // by recolhimento
    };

    TEdital& Edital(double edital);
    void LerGuia(double edital, TEdital& e);
    void LerSimplificado(double edital, TEdital& e);
    void LerProRata(double edital, TEdital& e);
    void LerAliquotas();

    std::unordered_map<qint64, TEdital> editais_;
    bool aliquotasLidas_ = false;
    TTabelaAliquotas aliquotas_;
    int consultas_ = 0;
};

// The cache of the running engines. The first reservation creates it; engines
// created while it exists (engines nest, as the complement recalculation does)
// share it; it is released with the last reservation, so an index import is
// seen by the next run.
std::shared_ptr<TCacheIndices> ReservarCacheIndices();

}  // namespace kdvl
