#include "tools/IndicesFicticios.h"

#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Transacao.h"
#include "core/Utilitarios.h"

#include <QDate>
#include <algorithm>
#include <vector>

namespace kdvl {
namespace {

// Factors in millionths (the columns keep nine decimals).
constexpr qint64 kUm = 1000000;
constexpr qint64 kJamMes = 5000;          // JAM: 0.5 % for every month from the pay month to the edital
constexpr qint64 kMultaNoMes = 50000;     // late fine within the due month: 5 %
constexpr qint64 kMultaAtraso = 100000;   // late fine after it: 10 %
constexpr qint64 kDeposito = 80000;       // the monthly deposit rate the guia factors apply to: 8 %
constexpr qint64 kBaseMulta = 500000;     // the termination fine and its contribution: 50 %

// rate x (1 + fine + JAM of `meses` months), in millionths.
qint64 Fator(qint64 taxa, qint64 multa, int meses) { return taxa * (kUm + multa + kJamMes * meses) / kUm; }

// The first day of the window (the 10th) of the month that holds the date.
QDate InicioJanela(const QDate& d) {
    const QDate dez(d.year(), d.month(), 10);
    return d.day() >= 10 ? dez : dez.addMonths(-1);
}

}  // namespace

void PreencherIndicesFicticios(TIbxUtils& db, double dataRecolhimento, bool comGuias) {
    const QDate inicio = InicioJanela(QDateDeData(dataRecolhimento));
    const QDate edital(inicio.year(), inicio.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const double ed = DataDeQDate(edital);
    TTransacao transacao(db);
    db.Executar(QStringLiteral("DELETE FROM SFGTBT16_INDICE_GUIA_RESCISORIA"));
    db.Executar(QStringLiteral("DELETE FROM SFGTBT17_INDICE_SIMPLIFICADO"));
    db.Executar(QStringLiteral("DELETE FROM SFGTBT18_INDICE_PRORATA"));
    std::vector<QDate> pagamentos;
    for (QDate d = inicio; d <= fim; d = d.addDays(1))
        if (Utilitarios.EhDiaUtil(DataDeQDate(d))) pagamentos.push_back(d);

    // Pro-rata: the pay month of the edital carries the fine of the month;
    // the month before, the later fine and one month of JAM; older months
    // the later fine, times the simplified factor that carries their JAM.
    TComandoPreparado proRata(db, QStringLiteral("INSERT INTO SFGTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, "
                                                 "IN_ATRASO_2_MESES, IN_ATRASO_1_MES, IN_ATRASO_MES) VALUES (?, ?, ?, ?, ?)"));
    for (const QDate& p : pagamentos) {
        proRata.Data(0, ed);
        proRata.Data(1, DataDeQDate(p));
        proRata.Decimal(2, Fator(kDeposito, kMultaAtraso, 0), 6);
        proRata.Decimal(3, Fator(kDeposito, kMultaAtraso, 1), 6);
        proRata.Decimal(4, Fator(kDeposito, kMultaNoMes, 0), 6);
        proRata.Executar();
    }

    // JAM of every pay month back to 1967; the simplified factor is 1 plus that JAM.
    TComandoPreparado simplificado(
        db, QStringLiteral("INSERT INTO SFGTBT17_INDICE_SIMPLIFICADO (DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO, "
                           "IN_JAM_OPCAO_67, IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, "
                           "IN_JAM_OPCAO_MAIOR_0971, IN_SIMPLIFICADO_1_OPCAO_67, IN_SIMPLIFICADO_2_OPCAO_67, "
                           "IN_SIMPLIFICADO_1_OPCAO_68, IN_SIMPLIFICADO_2_OPCAO_68, IN_SIMPLIFICADO_1_OPCAO_69, "
                           "IN_SIMPLIFICADO_2_OPCAO_69, IN_SIMPLIFICADO_1_OPCAO_70, IN_SIMPLIFICADO_2_OPCAO_70, "
                           "IN_SMPLO_1_OPCAO_ATE_0971, IN_SMPLO_2_OPCAO_ATE_0971, IN_SMPLO_1_OPCAO_MAIOR_0971, "
                           "IN_SMPLO_2_OPCAO_MAIOR_0971) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int meses = 0;
    for (QDate c = edital; c.year() >= 1967; c = c.addMonths(-1), ++meses) {
        simplificado.Data(0, ed);
        simplificado.Data(1, DataDeQDate(c));
        for (int k = 2; k <= 7; ++k) simplificado.Decimal(k, kJamMes * meses, 6);
        for (int k = 8; k <= 19; ++k) simplificado.Decimal(k, kUm + kJamMes * meses, 6);
        simplificado.Executar();
    }

    // Guias: the later fine and the JAM of the months from the due date to
    // the edital, over the monthly deposit and over the termination fine.
    TComandoPreparado guia(db, QStringLiteral("INSERT INTO SFGTBT16_INDICE_GUIA_RESCISORIA (DT_EDITAL_GUIA, DT_VENCIMENTO, "
                                              "DT_RCLTO_INDICE_RESCISORIA, VR_INDICE, VR_INDICE_MULTA_RESCISORIA) "
                                              "VALUES (?, ?, ?, ?, ?)"));
    for (QDate v = edital.addMonths(-18); comGuias && v <= fim; v = v.addDays(1)) {
        if (!Utilitarios.EhDiaUtil(DataDeQDate(v))) continue;
        const int atraso = std::max(0, MesesEntre(ed, DataDeQDate(v)));
        for (const QDate& p : pagamentos) {
            if (v > p) continue;
            guia.Data(0, ed);
            guia.Data(1, DataDeQDate(v));
            guia.Data(2, DataDeQDate(p));
            guia.Decimal(3, Fator(kDeposito, kMultaAtraso, atraso), 6);
            guia.Decimal(4, Fator(kBaseMulta, kMultaAtraso, atraso), 6);
            guia.Executar();
        }
    }
    transacao.Confirmar();
}

QString DescricaoIndicesFicticios() {
    return QStringLiteral(
        "JAM de 0,5% ao mês desde a competência; fator simplificado de 1 mais esse JAM;\n"
        "multa por atraso de 5% no mês do vencimento e de 10% depois; pró-rata de 8,4%\n"
        "no mês, 8,84% com um mês e 8,8% (vezes o fator simplificado) com dois ou mais;\n"
        "índices das guias de 8% (50% na multa rescisória) acrescidos da multa de 10% e\n"
        "do JAM dos meses desde o vencimento");
}

double DataRecolhimentoVigente(TIbxUtils& db) {
    const auto ds = db.Consultar(QStringLiteral("SELECT DT_RECOLHIMENTO_PRORATA FROM SFGTBT18_INDICE_PRORATA "));
    if (ds->Quantidade() == 0) return DataNula;
    const QDate inicio = InicioJanela(QDateDeData(ds->Campo(0).Data()));
    for (QDate d = inicio; d < inicio.addMonths(1); d = d.addDays(1))
        if (Utilitarios.EhDiaUtil(DataDeQDate(d))) return DataDeQDate(d);
    return DataNula;
}

}  // namespace kdvl
