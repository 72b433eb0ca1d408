/*
 * Builds the rate table from one ordered query and looks up the row in force for a category and
 * month. The lookup depends on the query's ORDER BY, which keeps each category's rows in ascending
 * start month.
 */
#include "register/TabelaAliquotas.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"

namespace kdvl {

TTabelaAliquotas LerTabelaAliquotas(TIbxUtils& db) {
    TTabelaAliquotas tabela;
    const auto ds = db.Consultar(QStringLiteral(
        "SELECT NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA, PC_ALIQUOTA, VR_REMUNERACAO_MINIMA, "
        "VR_SALDO_RESCISORIO_MINIMO FROM SFGTBT14_ALIQUOTA_CALCULO_DPSTO "
        "ORDER BY NU_CATEGORIA, AA_COMPETENCIA_ALIQUOTA, MM_COMPETENCIA_ALIQUOTA"));
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
        TLinhaAliquota l;
        // The start month becomes yyyymm so that integer comparison follows calendar order: year
        // 2019 and month 3 give 201903.
        l.AnoMes = ds->Campo(1).Inteiro() * 100 + ds->Campo(2).Inteiro();
        l.Aliquota = ds->Campo(3).Real();
        l.RemuneracaoMinima = ds->Campo(4).Real();
        l.SaldoMinimo = ds->Campo(5).Real();
        tabela[ds->Campo(0).Inteiro()].push_back(l);
    }
    return tabela;
}

const TLinhaAliquota* AliquotaEmVigor(const TTabelaAliquotas& tabela, int categoria, int anoMes) {
    const auto it = tabela.constFind(categoria);
    if (it == tabela.cend()) return nullptr;
    // Walks backwards from the latest start month and returns the first row not after anoMes. With
    // rows 201801 and 202001, anoMes 201912 returns 201801.
    for (auto l = it->crbegin(); l != it->crend(); ++l)
        if (l->AnoMes <= anoMes) return &*l;
    return nullptr;
}

}  // namespace kdvl
