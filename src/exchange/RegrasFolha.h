#pragma once
// What a payroll import needs besides the register rules (register/RegrasCadastro):
// the reference tables read once into memory together with the stored register
// they compare against (links by key, workers, earliest admission by PIS), the
// JAM factors, and the deposit of a complement month. A file holds up to
// hundreds of thousands of workers, so every question is answered from memory.
#include "core/Datas.h"
#include "register/ChaveVinculo.h"
#include "register/RegrasCadastro.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <unordered_map>
#include <vector>

namespace kdvl {

class TIbxUtils;

// The key of a link as the payroll rules compare it: the admission by its day
// (a file's date and the register's compare as days).
inline TChaveVinculo ChaveVinculoFolha(int tipo, qint64 inscricao, qint64 pis, int categoria, double admissao) {
    return {tipo, inscricao, pis, categoria, static_cast<double>(static_cast<qint64>(admissao))};
}

class TReferenciasFolha : public TReferenciasMemoria {
public:
    // Reads every reference table the rules use, and the facts of the stored
    // register that they compare against (links, workers, admissions by PIS).
    void Carregar(TIbxUtils& db);

    // The deposit rate of a complement month: the last row of the category whose
    // start month is not after it, in ascending order of start month; 0 when none.
    double AliquotaComplemento(int categoria, int anoMes) const { return AliquotaMes(categoria, anoMes); }

    // The JAM factor of a pay month for the current edital (one read of the
    // table per import): -1 when there is no row for the month or the option
    // year is before 1967. `semLinha` tells the first case apart.
    double FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital, bool& semLinha);

    // The stored register when the import started.
    // -1 when the link is not registered, else its movement state.
    int EstadoVinculo(const TChaveVinculo& chave) const;
    bool TrabalhadorCadastrado(qint64 pis) const { return pisCadastrados_.contains(pis); }

private:
    struct TJam {
        double fator[6] = {};
    };

    TIbxUtils* db_ = nullptr;
    double editalJam_ = DataNula;
    bool jamLido_ = false;
    QHash<qint64, TJam> jam_;  // by pay month (day count)
    QHash<TChaveVinculo, int> vinculos_;
    QSet<qint64> pisCadastrados_;
};

// Deposit of one complement month (pay in cents), truncated at every step; -1
// when the month does not form a date. A missing JAM row leaves the deposit
// without JAM (and reports it through semJam).
double CalcularDepositoComplemento(TReferenciasFolha& referencias, int categoria, double dataOpcao, int ano, int mes,
                                   qint64 remuneracao, bool& semJam);

// Day count of a calendar date.
double DiaFolha(int ano, int mes, int dia);
// yyyymm of a date; 0 for no date.
int AnoMesFolha(double data);

}  // namespace kdvl
