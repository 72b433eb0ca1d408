#pragma once
// The deposit rate table (SFGTBT14) in memory: each category's rates from a
// start month on, with the minimum pay and the minimum termination balance of
// that period. The register's rules and the calculation both look rates up in it.
#include <QHash>

#include <vector>

namespace kdvl {

class TIbxUtils;

struct TLinhaAliquota {
    int AnoMes = 0;  // yyyymm, the row's start month
    double Aliquota = 0, RemuneracaoMinima = 0, SaldoMinimo = 0;
};
// By category; each category's rows by ascending start month.
using TTabelaAliquotas = QHash<int, std::vector<TLinhaAliquota>>;

// The whole table, in one query.
TTabelaAliquotas LerTabelaAliquotas(TIbxUtils& db);

// The row of the category in force in the month anoMes (yyyymm): the latest
// whose start month is not after it; nullptr when none.
const TLinhaAliquota* AliquotaEmVigor(const TTabelaAliquotas& tabela, int categoria, int anoMes);

}  // namespace kdvl
