// Times the termination calculation of a whole collection: fills a temporary
// program folder with N links (varied dates, categories, notices, movements and
// balances, every one paid late or on time against made-up index rows) and runs
// one engine over all of them.
//
//   bench_calculo [N] [--um-a-um] [--gravar]
//     N          links (default 50000)
//     --um-a-um  also load each link by its key, as an entity would
//     --gravar   store every calculation, in one transaction
#include "calculation/Calculo.h"
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "calculation/EntradaCalculo.h"
#include "core/Sistema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kdvl;

namespace {

// Prints one line to stdout and flushes, so timings appear as each step ends.
void Linha(const QString& texto) { std::printf("%s\n", texto.toUtf8().constData()); std::fflush(stdout); }

// Payment 09/07/2018 (edital 01/06/2018): one row for every due date since 2016 in
// SFGTBT16, every pay month in SFGTBT17 and the payment date in SFGTBT18.
void Indices(TIbxUtils& db) {
    // A single prorata row for edital 2018-06-01 and payment 2018-07-09.
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBT18_INDICE_PRORATA (DT_EDITAL_PRORATA, DT_RECOLHIMENTO_PRORATA, IN_ATRASO_2_MESES, "
        "IN_ATRASO_1_MES, IN_ATRASO_MES) VALUES ('2018-06-01', '2018-07-09', 0.095, 0.093, 0.091)"));
    // One guia row per day from 2016-01-01 to 2018-07-31 inclusive: 366 + 365 + 212 = 943 rows.
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE D DATE = '2016-01-01'; BEGIN "
        "  WHILE (D <= '2018-07-31') DO BEGIN "
        "    INSERT INTO SFGTBT16_INDICE_GUIA_RESCISORIA (DT_EDITAL_GUIA, DT_VENCIMENTO, DT_RCLTO_INDICE_RESCISORIA, "
        "      VR_INDICE, VR_INDICE_MULTA_RESCISORIA) VALUES ('2018-06-01', :D, '2018-07-09', 0.095, 0.56); "
        "    D = DATEADD(1 DAY TO D); "
        "  END "
        "END"));
    // One row per month from 2015-01-01 to 2018-07-01 inclusive: 43 rows.
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE D DATE = '2015-01-01'; BEGIN "
        "  WHILE (D <= '2018-07-01') DO BEGIN "
        "    INSERT INTO SFGTBT17_INDICE_SIMPLIFICADO (DT_EDITAL_SIMPLIFICADO, DT_COMPETENCIA_SIMPLIFICADO, "
        "      IN_JAM_OPCAO_67, IN_JAM_OPCAO_68, IN_JAM_OPCAO_69, IN_JAM_OPCAO_70, IN_JAM_OPCAO_ATE_0971, "
        "      IN_JAM_OPCAO_MAIOR_0971, IN_SMPLO_1_OPCAO_MAIOR_0971, IN_SMPLO_2_OPCAO_MAIOR_0971) "
        "      VALUES ('2018-06-01', :D, 0.01, 0.01, 0.01, 0.01, 0.01, 0.0123, 1.0, 1.01); "
        "    D = DATEADD(1 MONTH TO D); "
        "  END "
        "END"));
}

// Creates one company, its payment opening and n links in a single EXECUTE BLOCK statement, with
// each value derived from the loop counter I.
void Vinculos(TIbxUtils& db, int n) {
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, NU_INSS, NO_RAZAO_SOCIAL, "
        "IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 1, 515, 'EMPRESA DE MEDICAO', 'A')"));
    // The payment date matches the one in the index rows written by Indices.
    db.Executar(QStringLiteral(
        "INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, DT_PAGAMENTO) "
        "VALUES (1, 11222333000181, '2018-07-09')"));
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS "
        "DECLARE I INTEGER = 0; DECLARE R DATE; DECLARE P BIGINT; DECLARE C INTEGER; DECLARE M VARCHAR(2); "
        "DECLARE A INTEGER; DECLARE V1 NUMERIC(15,2); DECLARE V2 NUMERIC(15,2); DECLARE V3 NUMERIC(15,2); "
        "DECLARE S NUMERIC(15,2); DECLARE O CHAR(1); DECLARE K NUMERIC(15,2); BEGIN "
        "  WHILE (I < %1) DO BEGIN "
        "    R = DATEADD(MOD(I * 7, 540) DAY TO DATE '2017-01-02'); "
        "    P = 10000000000 + I; "
        "    C = CASE MOD(I, 10) WHEN 0 THEN 7 WHEN 1 THEN 4 ELSE 1 END; "
        "    M = CASE MOD(I, 5) WHEN 1 THEN 'I2' WHEN 2 THEN 'I3' WHEN 3 THEN 'I5' ELSE 'I1' END; "
        "    A = MOD(I, 3) + 1; "
        "    V1 = 1000 + MOD(I * 37, 5000) + MOD(I, 100) / 100.00; "
        "    V2 = 1000 + MOD(I * 53, 5000) + MOD(I, 97) / 100.00; "
        "    V3 = CASE A WHEN 2 THEN 1500.55 ELSE 0 END; "
        "    S = 5000 + MOD(I * 91, 20000) + 0.37; "
        "    O = CASE MOD(I, 4) WHEN 0 THEN 'C' ELSE 'E' END; "
        "    K = MOD(I, 7) * 10.10; "
        "    INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (:P, 'TRABALHADOR'); "
        "    INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "      DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, DT_OPCAO, IC_AVISO_PREVIO, IC_ESTADO_MOVIMENTO, "
        "      DT_MOVIMENTACAO_VINCULO, IC_VALIDACAO_VINCULO) "
        "      VALUES (1, 11222333000181, :P, :C, '2010-02-01', :M, '2010-02-01', :A, 1, :R, 'N'); "
        "    INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "      DT_ADMISSAO_VINCULO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, VR_AVISO_PREVIO, "
        "      IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, VR_SALDO_RESCISORIO, IC_ORIGEM_SALDO_RESCISORIO, VR_DEPOSITO_CMPLO_SALDO) "
        "      VALUES (1, 11222333000181, :P, :C, '2010-02-01', 0, :V1, :V2, :V3, 'N', 0, :S, :O, :K); "
        "    IF (O = 'C') THEN "
        "      INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
        "        DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA, NU_SITUACAO_CONTA_EMPREGADO, NU_SITUACAO_PIS, VR_SALDO_RESCISORIO, "
        "        NU_SITUACAO_CONTA_EMPRESA, DT_CREDITO_JUROS) "
        "        VALUES (1, 11222333000181, :P, :C, '2010-02-01', :P, 0, 1, :S, 0, '2018-03-10'); "
        "    I = I + 1; "
        "  END "
        "END").arg(n));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int n = 50000;
    bool umAUm = false;
    bool gravar = false;
    // Any argument that is not one of the two flags is read as N, so the last such argument wins.
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QStringLiteral("--um-a-um")) umAUm = true;
        else if (a == QStringLiteral("--gravar")) gravar = true;
        else n = a.toInt();
    }
    // A non-numeric N reads as 0 and ends here with status 2.
    if (n <= 0) {
        std::fprintf(stderr, "Uso: bench_calculo [N] [--um-a-um] [--gravar]\n");
        return 2;
    }

    // The folder and its database are removed when pasta goes out of scope at return.
    QTemporaryDir pasta;
    DefinirPastaPrograma(pasta.path());
    QElapsedTimer t;
    t.start();
    InicializarPastaPrograma();
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) {
        std::fprintf(stderr, "%s\n", mensagem.toUtf8().constData());
        return 1;
    }
    // restart returns the milliseconds since the last start or restart, so each line times only
    // its own step.
    Linha(QStringLiteral("banco criado: %1 ms").arg(t.restart()));
    TIbxUtils& db = *BancoDados;
    Indices(db);
    Vinculos(db, n);
    Linha(QStringLiteral("%1 vínculos e índices gravados: %2 ms").arg(n).arg(t.restart()));

    // Every generated link has IC_ESTADO_MOVIMENTO = 1, so all n are loaded in one query.
    const std::vector<TEntradaCalculo> entradas = CarregarEntradasCalculo(QStringLiteral("VINC.IC_ESTADO_MOVIMENTO = 1"));
    const qint64 msCarga = t.restart();
    Linha(QStringLiteral("carga (uma consulta): %1 ms").arg(msCarga));

    if (umAUm) {
        TEntradaCalculo e;
        // Each link is reloaded by its key into the same entry and the result is discarded; only
        // the time is kept.
        for (const TEntradaCalculo& x : entradas) CarregarEntradaCalculo(x.Chave, &e);
        Linha(QStringLiteral("carga (uma consulta por vínculo): %1 ms").arg(t.restart()));
    }

    // The cache is held until the end of main, and its query count is reported after the
    // calculations.
    const auto cache = ReservarCacheIndices();
    TCalculo calculo;
    Linha(QStringLiteral("calendário: %1 ms").arg(t.restart()));
    // With --gravar, every stored calculation shares one transaction, committed after the loop.
    if (gravar) db.IniciarTransacao();
    int falhas = 0;
    qint64 centavos = 0;
    for (const TEntradaCalculo& e : entradas) {
        // Without --gravar, the comma operator runs CalcularParcelas and then yields
        // TotalCalculado.
        const double total = gravar ? calculo.CalcularGravar(&e) : (calculo.CalcularParcelas(e), calculo.TotalCalculado());
        // Failed calculations are counted and kept out of the total.
        if (!calculo.Calculado()) {
            ++falhas;
            continue;
        }
        // Totals are summed in whole cents to avoid adding up float error; +0.5 rounds a
        // non-negative total to the nearest cent.
        centavos += static_cast<qint64>(total * 100.0 + 0.5);
    }
    if (gravar) db.Confirmar();
    const qint64 msCalculo = t.restart();
    Linha(QStringLiteral("cálculo%1: %2 ms (%3 µs por vínculo), %4 consultas de índices")
              .arg(gravar ? QStringLiteral(" e gravação") : QString())
              .arg(msCalculo)
              .arg(entradas.empty() ? 0.0 : msCalculo * 1000.0 / static_cast<double>(entradas.size()), 0, 'f', 1)
              .arg(cache->Consultas()));
    Linha(QStringLiteral("calculados: %1, falhas: %2, total: %3.%4")
              .arg(static_cast<qint64>(entradas.size()) - falhas)
              .arg(falhas)
              .arg(centavos / 100)
              .arg(centavos % 100, 2, 10, QLatin1Char('0')));
    DesconectarBanco();
    // Exit status 1 when any link failed to calculate.
    return falhas == 0 ? 0 : 1;
}
