/*
 * Answers the payroll rules from memory. Carregar first loads the inherited tables, then the
 * stored links' movement states by link key and the set of registered PIS, and also keeps the
 * database handle. FatorJam later uses that handle to read the JAM factors of one edital on demand
 * and keeps them until the edital changes, so Carregar must run first or no factor is ever found.
 * CalcularDepositoComplemento combines the month's rate, the currency conversions and the JAM
 * factor into one truncated deposit.
 */
#include "exchange/RegrasFolha.h"

#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"

#include <cmath>

namespace kdvl {
namespace {

// Both DataNula (or anything below it) and 0 count as no date.
bool SemDataFolha(double d) { return d <= DataNula || d == 0; }

}  // namespace

double DiaFolha(int ano, int mes, int dia) { return DataDeQDate(QDate(ano, mes, dia)); }

int AnoMesFolha(double data) {
    if (SemDataFolha(data)) return 0;
    const QDate d = QDateDeData(data);
    // For example, a date in March 2024 gives 202403; an invalid date gives 0.
    return d.isValid() ? d.year() * 100 + d.month() : 0;
}

// ---- TReferenciasFolha ------------------------------------------------------

void TReferenciasFolha::Carregar(TIbxUtils& db) {
    db_ = &db;
    // One scan of the links serves the re-import and the admission rule.
    TReferenciasMemoria::Carregar(db, false);
    auto ds = db.Consultar(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
                                          "IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO"));
    vinculos_.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
        // The admission is cut to its day, so a stored date with a time part matches the file's
        // date.
        const TChaveVinculo c = ChaveVinculoFolha(ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64(), ds->Campo(2).Inteiro64(),
                                                  ds->Campo(3).Inteiro(), ds->Campo(4).Data());
        // If two rows produce the same key, the last row read wins.
        vinculos_[c] = ds->Campo(5).Inteiro();
        RegistrarAdmissao(c.Pis, ds->Campo(4).Data());
    }
    ds = db.Consultar(QStringLiteral("SELECT NU_PIS FROM SFGTBG03_EMPREGADO"));
    pisCadastrados_.reserve(ds->Quantidade());
    for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) pisCadastrados_.insert(ds->Campo(0).Inteiro64());
}

double TReferenciasFolha::FatorJam(int categoria, double competencia, double dataOpcao, double dataEdital, bool& semLinha) {
    semLinha = false;
    // The table is read again only when the edital changes. When there is no handle or the edital
    // is not a date, the table stays empty and every month reports semLinha.
    if (!jamLido_ || editalJam_ != dataEdital) {
        jam_.clear();
        editalJam_ = dataEdital;
        jamLido_ = true;
        if (db_ && !SemDataFolha(dataEdital)) {
            auto ds = db_->Consultar(QStringLiteral(
                                         "SELECT DT_COMPETENCIA_SIMPLIFICADO, IN_JAM_OPCAO_67, IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, "
                                         "IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, IN_JAM_OPCAO_MAIOR_0971 "
                                         "FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_EDITAL_SIMPLIFICADO = %1")
                                         .arg(DataSQL(dataEdital)));
            for (ds->Primeiro(); !ds->Vazio() && !ds->Fim(); ds->Proximo()) {
                TJam j;
                for (int k = 0; k < 6; ++k) j.fator[k] = ds->Campo(k + 1).Real();
                // Keyed by the whole day count of the pay month; the lookup below floors the
                // competence so that the two match.
                jam_.insert(static_cast<qint64>(ds->Campo(0).Data()), j);
            }
        }
    }
    const auto it = jam_.constFind(static_cast<qint64>(std::floor(competencia)));
    if (it == jam_.cend()) {
        semLinha = true;
        return -1;
    }
    // Category 2 always takes the last factor, whatever the option date.
    if (categoria == 2) return it->fator[5];
    const QDate opcao = QDateDeData(dataOpcao);
    // An option date that does not convert gives -1 with semLinha false, as does an option year
    // before 1967.
    if (!opcao.isValid()) return -1;
    const int ano = opcao.year();
    // The option years 1967 to 1970 select columns 0 to 3; for example, 1969 selects fator[2].
    if (ano >= 1967 && ano <= 1970) return it->fator[ano - 1967];
    // From 1971 on, options before 23 September 1971 use column 4 and all later ones use column 5.
    if (ano > 1970) return dataOpcao < DiaFolha(1971, 9, 23) ? it->fator[4] : it->fator[5];
    return -1;
}

int TReferenciasFolha::EstadoVinculo(const TChaveVinculo& chave) const {
    return vinculos_.value(chave, -1);
}

double CalcularDepositoComplemento(TReferenciasFolha& referencias, int categoria, double dataOpcao, int ano, int mes,
                                   qint64 remuneracao, bool& semJam) {
    semJam = false;
    const QDate inicio(ano, mes, 1);
    // A month outside 1 to 12 gives -1 before any rate is looked up.
    if (!inicio.isValid()) return -1;
    const double m = DataDeQDate(inicio);
    const int anoMes = ano * 100 + mes;
    // The pay arrives in cents and is computed in currency units.
    const double pagamento = static_cast<double>(remuneracao) / 100.0;
    const double aliquota = referencias.AliquotaComplemento(categoria, anoMes);
    double d = Utilitarios.Truncar(2, pagamento * aliquota / 100.0);
    // Currency changes before the real.
    if (anoMes >= 196701 && anoMes <= 198602) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 198812) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 199307) d = Utilitarios.Truncar(2, d / 1000.0);
    if (anoMes <= 199406) d = Utilitarios.Truncar(2, d / 2750.0);
    // JAM only for months already due under the current index table.
    const double g = DataDeQDate(inicio.addMonths(1).addDays(9));
    const QDate edital = QDateDeData(DataEdital);
    if (edital.isValid() && !SemDataFolha(DataEdital)) {
        const double limite = DataDeQDate(QDate(edital.year(), edital.month(), 1).addMonths(1));
        if (g <= limite) {
            const double f = referencias.FatorJam(categoria, m, dataOpcao, DataEdital, semJam);
            // Only a positive factor is applied; -1 (no row or no usable option date) leaves the
            // deposit without JAM.
            if (f > 0) d = d + Utilitarios.Truncar(2, f * d);
        }
    }
    return d;
}

}  // namespace kdvl
