/*
 * The helpers write test rows straight into the database with `TIbxUtils::Executar`, and dates
 * travel as ISO text through `DtSql`. `TVinculoTeste` holds one complete link as defaults.
 * `InserirVinculo` turns that link into establishment, worker, link and termination rows.
 * `InserirConta` adds accounts under the same five-field key. `Abertura` and the index helpers
 * write tables that no link key ties them to. `Chave` and `Onde` let a test find the link again,
 * as CLI text or as a SQL condition.
 */
#pragma once
// A small register for the calculation tests: establishments, links with their
// termination data and accounts, the opening and plainly made-up index rows,
// written with plain SQL.
#include "core/DBUtils.h"
#include "core/Datas.h"

#include <QDate>
#include <QString>

namespace kdvl::teste {

// Parses "yyyy-MM-dd" text with `QDate` and hands it to `DataDeQDate`, so expectations can use the
// same numeric date form the core code produces.
inline double Dt(const char* iso) { return DataDeQDate(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate)); }
// A null pointer becomes the SQL literal NULL; otherwise the text goes between single quotes as it
// is, e.g. "2005-03-15" becomes '2005-03-15'.
inline QString DtSql(const char* iso) { return iso ? QStringLiteral("'%1'").arg(QString::fromLatin1(iso)) : QStringLiteral("NULL"); }
// Fixed notation with nine decimals keeps index factors out of exponent form, e.g. 1.5 gives
// "1.500000000".
inline QString Num(double v) { return QString::number(v, 'f', 9); }

// A test copies the defaults and changes only the fields its case needs. `tipo`, `inscricao`,
// `pis`, `categoria` and `admissao` together form the key used by every insert, `Chave` and
// `Onde`.
struct TVinculoTeste {
    int tipo = 1;
    qint64 inscricao = 11222333000181LL;
    qint64 pis = 12345678919LL;
    int categoria = 1;
    const char* admissao = "2000-01-03";
    const char* movimento = "I1";
    const char* movimentacao = "2005-03-15";  // termination date
    const char* opcao = "2000-01-03";
    int aviso = 1;
    // Left null, the termination row gets a NULL `DT_DISSIDIO` through `DtSql`.
    const char* dissidio = nullptr;
    double valorDissidio = 0;
    double anterior = 0;     // pay of the month before
    double rescisao = 0;     // pay of the termination month
    double avisoPrevio = 0;  // indemnified notice pay
    double saldo = 0;
    const char* origem = "E";
    double complemento = 0;
    int fpas = 515;
    int simples = 1;
    int estado = 1;

    // Admission is shown as dd/MM/yyyy, so the defaults give
    // "1:11222333000181:12345678919:1:03/01/2000", the same shape of key the CLI commands take.
    QString Chave() const {
        return QStringLiteral("%1:%2:%3:%4:%5")
            .arg(tipo)
            .arg(inscricao)
            .arg(pis)
            .arg(categoria)
            .arg(QDate::fromString(QString::fromLatin1(admissao), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
    }
    // Unlike `Chave`, admission stays in quoted ISO form here, as the inserts wrote it.
    QString Onde() const {
        return QStringLiteral("NU_TIPO_INSO_EMPRA = %1 AND NU_INSCRICAO = %2 AND NU_PIS = %3 AND NU_CATEGORIA = %4 AND "
                              "DT_ADMISSAO_VINCULO = %5")
            .arg(tipo)
            .arg(inscricao)
            .arg(pis)
            .arg(categoria)
            .arg(DtSql(admissao));
    }
};

// Establishment and worker rows use UPDATE OR INSERT ... MATCHING, so several links may share them
// without a duplicate. The link and termination rows are plain INSERTs, one per call.
inline void InserirVinculo(TIbxUtils& db, const TVinculoTeste& v) {
    // `simples` and `fpas` fill `NU_SIMPLES` and `NU_INSS`; the name and the establishment state
    // 'E' are fixed.
    db.Executar(QStringLiteral("UPDATE OR INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, NU_INSS, "
                               "NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (%1, %2, %3, %4, 'EMPRESA TESTE', 'E') "
                               "MATCHING (NU_TIPO_INSO_EMPRA, NU_INSCRICAO)")
                    .arg(v.tipo)
                    .arg(v.inscricao)
                    .arg(v.simples)
                    .arg(v.fpas));
    db.Executar(QStringLiteral("UPDATE OR INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'TRABALHADOR') "
                               "MATCHING (NU_PIS)")
                    .arg(v.pis));
    // The three-string `arg` fills %5, %6 and %7 in one pass. `movimento` is quoted by the
    // template, while the dates arrive already quoted or as NULL from `DtSql`; validation is
    // always 'N'.
    db.Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                               "NU_CATEGORIA, DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, "
                               "IC_ESTADO_MOVIMENTO, DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) VALUES "
                               "(%1, %2, %3, %4, %5, '%6', %7, %8, %9, %10, 'N')")
                    .arg(v.tipo)
                    .arg(v.inscricao)
                    .arg(v.pis)
                    .arg(v.categoria)
                    .arg(DtSql(v.admissao), QString::fromLatin1(v.movimento), DtSql(v.opcao))
                    .arg(v.aviso)
                    .arg(v.estado)
                    .arg(DtSql(v.movimentacao)));
    // Amounts are written with two decimals, e.g. 1234.5 becomes 1234.50. The alimony type 'N' and
    // its value 0 are fixed.
    db.Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                               "NU_CATEGORIA, DT_ADMISSAO_VINCULO, DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, "
                               "VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, "
                               "VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO, VR_DEPOSITO_CMPLO_SALDO) VALUES "
                               "(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 'N', 0, %11, '%12', %13)")
                    .arg(v.tipo)
                    .arg(v.inscricao)
                    .arg(v.pis)
                    .arg(v.categoria)
                    .arg(DtSql(v.admissao), DtSql(v.dissidio))
                    .arg(v.valorDissidio, 0, 'f', 2)
                    .arg(v.anterior, 0, 'f', 2)
                    .arg(v.rescisao, 0, 'f', 2)
                    .arg(v.avisoPrevio, 0, 'f', 2)
                    .arg(v.saldo, 0, 'f', 2)
                    .arg(QString::fromLatin1(v.origem))
                    .arg(v.complemento, 0, 'f', 2));
}

// The account hangs on the link's key plus the account number `conta`. A null `creditoJuros`
// stores NULL; the PIS situation is fixed at 1, and the balance and company situation at 0.
inline void InserirConta(TIbxUtils& db, const TVinculoTeste& v, qint64 conta, int situacao, const char* creditoJuros) {
    db.Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                               "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NU_SITUACAO_CONTA_EMPREGADO, "
                               "NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, NU_SITUACAO_CONTA_EMPRESA, DT_CREDITO_JUROS) VALUES "
                               "(%1, %2, %3, %4, %5, %6, %7, 1, 0, 0, %8)")
                    .arg(v.tipo)
                    .arg(v.inscricao)
                    .arg(v.pis)
                    .arg(v.categoria)
                    .arg(DtSql(v.admissao))
                    .arg(conta)
                    .arg(situacao)
                    .arg(DtSql(creditoJuros)));
}

// The open collection with its payment date (none when null).
inline void Abertura(TIbxUtils& db, const char* pagamento) {
    // Every earlier row is deleted first, so after the call the table holds exactly one row, or
    // none when `pagamento` is null. The row's key equals the `TVinculoTeste` defaults.
    db.Executar(QStringLiteral("DELETE FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    if (pagamento)
        db.Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
                                   "VALUES (1, 11222333000181, %1)")
                        .arg(DtSql(pagamento)));
}

// One row per notice, due date and payment date, holding the guide factor and the termination fine
// factor in `Num` form.
inline void IndiceGuia(TIbxUtils& db, const char* edital, const char* vencimento, const char* pagamento, double indice,
                       double multa) {
    db.Executar(QStringLiteral("INSERT INTO SFGTBT16_INDICE_GUIA_RESCISORIA (DT_EDITAL_GUIA, DT_VENCIMENTO, "
                               "DT_RCLTO_INDICE_RESCISORIA, VR_INDICE, VR_INDICE_MULTA_RESCISORIA) VALUES (%1, %2, %3, %4, %5)")
                    .arg(DtSql(edital), DtSql(vencimento), DtSql(pagamento), Num(indice), Num(multa)));
}

// One row per notice and payment date, with the factors for two months late, one month late and
// the month itself.
inline void IndiceProRata(TIbxUtils& db, const char* edital, const char* pagamento, double doisMeses, double umMes,
                          double mes) {
    db.Executar(QStringLiteral("INSERT INTO SFGTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, "
                               "IN_ATRASO_2_MESES, IN_ATRASO_1_MES, IN_ATRASO_MES) VALUES (%1, %2, %3, %4, %5)")
                    .arg(DtSql(edital), DtSql(pagamento), Num(doisMeses), Num(umMes), Num(mes)));
}

// A row of the simplified table whose only meaningful columns are those of an
// option after September 1971 (the tests' links): JAM, and the simplified
// factors of class 1 and 2. Every other column holds a value no case expects.
inline void IndiceSimplificado(TIbxUtils& db, const char* edital, const char* competencia, double jam, double classe1,
                               double classe2) {
    // `jam`, `classe1` and `classe2` land in `IN_JAM_OPCAO_MAIOR_0971`,
    // `IN_SMPLO_1_OPCAO_MAIOR_0971` and `IN_SMPLO_2_OPCAO_MAIOR_0971`; every other column gets 7.
    db.Executar(QStringLiteral("INSERT INTO SFGTBT17_INDICE_SIMPLIFICADO (DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO, "
                               "IN_JAM_OPCAO_67, IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, "
                               "IN_JAM_OPCAO_MAIOR_0971, IN_SIMPLIFICADO_1_OPCAO_67, IN_SIMPLIFICADO_2_OPCAO_67, "
                               "IN_SIMPLIFICADO_1_OPCAO_68, IN_SIMPLIFICADO_2_OPCAO_68, IN_SIMPLIFICADO_1_OPCAO_69, "
                               "IN_SIMPLIFICADO_2_OPCAO_69, IN_SIMPLIFICADO_1_OPCAO_70, IN_SIMPLIFICADO_2_OPCAO_70, "
                               "IN_SMPLO_1_OPCAO_ATE_0971, IN_SMPLO_2_OPCAO_ATE_0971, IN_SMPLO_1_OPCAO_MAIOR_0971, "
                               "IN_SMPLO_2_OPCAO_MAIOR_0971) VALUES (%1, %2, 7, 7, 7, 7, 7, %3, 7, 7, 7, 7, 7, 7, 7, 7, "
                               "7, 7, %4, %5)")
                    .arg(DtSql(edital), DtSql(competencia), Num(jam), Num(classe1), Num(classe2)));
}

}  // namespace kdvl::teste
