// The worker listing of a large register against the one query that reads its rows.
//
// Fills a fresh program folder with N links (one worker each) over E
// establishments, straight in the engine, then times the listing's query in
// this process (every row fetched) and `kdvl-cli report trabalhadores` to PDF
// in a child process (so that its peak memory is the kernel's figure for the
// report alone). Prints both times, their ratio, the pages and the peak
// memory, against the target: ratio at most 3.0.
#include "core/Configuracao.h"
#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "reports/Listagens.h"

#include "ApoioBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;

namespace {

// Establishments, workers and links made by the engine itself: the bench
// measures the listing, not the filling.
void Preencher(TIbxUtils& db, int vinculos, int estabelecimentos) {
    db.IniciarTransacao();
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
        "WHILE (i < %1) DO BEGIN "
        "INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
        "VALUES (1, 10000000000000 + :i, 'EMPRESA DE TESTE ' || LPAD(:i, 5, '0'), 'E'); i = i + 1; END END")
                    .arg(estabelecimentos));
    db.Executar(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
        "WHILE (i < %1) DO BEGIN "
        "INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, DT_NASCIMENTO) "
        "VALUES (10000000000 + :i, 'TRABALHADOR DE NOME BEM COMPRIDO ' || :i, '1234567', '12345', DATEADD(:i DAY TO DATE '1950-01-01')); "
        "INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
        "CO_MOVIMENTACAO, DT_OPCAO, NU_TIPO_INSO_TMDR, NU_INSCRICAO_TMDR, IC_AVISO_PREVIO, DT_MOVIMENTACAO_VINCULO) "
        "VALUES (1, 10000000000000 + MOD(:i, %2), 10000000000 + :i, 1, DATE '2015-03-02', 'I1', DATE '2015-03-02', 1, "
        "12345678000195, 1, DATE '2026-10-15'); "
        "i = i + 1; END END")
                    .arg(vinculos)
                    .arg(estabelecimentos));
    db.Confirmar();
}

double TempoCpu(int quem) {
    struct rusage r {};
    getrusage(quem, &r);
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int vinculos = 100000;
    int estabelecimentos = 100;
    QString pastaBase;
    LerOpcoesBench(vinculos, estabelecimentos, pastaBase, QStringLiteral("--links N --establishments N --dir PASTA"), {}, false);
    QTemporaryDir temporaria(QDir(pastaBase.isEmpty() ? QDir::tempPath() : pastaBase).filePath(QStringLiteral("bench_relatorio-XXXXXX")));
    if (!temporaria.isValid()) Falhar(QStringLiteral("pasta temporária"));
    temporaria.setAutoRemove(pastaBase.isEmpty());  // kept under --dir, to look at
    const QString pasta = temporaria.path() + QStringLiteral("/programa");
    if (Executar({QStringLiteral("--home"), pasta, QStringLiteral("init")}, nullptr) != 0) Falhar(QStringLiteral("init falhou"));

    DefinirPastaPrograma(pasta);
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) Falhar(mensagem);
    QElapsedTimer relogio;
    relogio.start();
    Preencher(*BancoDados, vinculos, estabelecimentos);
    Dizer(QStringLiteral("cadastro: %1 vínculos em %2 empresas (%3 s)").arg(vinculos).arg(estabelecimentos).arg(relogio.elapsed() / 1000.0, 0, 'f', 1));

    // The query alone, every row fetched; the better of two runs (a warm cache, as the report gets).
    const QString sql = SqlListagemTrabalhadores({}, QString());
    qint64 consulta = -1;
    double cpuConsulta = -1;
    int linhas = 0;
    for (int i = 0; i < 2; ++i) {
        const double cpu0 = TempoCpu(RUSAGE_SELF);
        relogio.restart();
        linhas = BancoDados->Consultar(sql)->Quantidade();
        const qint64 t = relogio.elapsed();
        const double cpu = TempoCpu(RUSAGE_SELF) - cpu0;
        if (consulta < 0 || t < consulta) consulta = t;
        if (cpuConsulta < 0 || cpu < cpuConsulta) cpuConsulta = cpu;
    }
    DesconectarBanco();

    const QString pdf = temporaria.path() + QStringLiteral("/trabalhadores.pdf");
    struct rusage uso {};
    relogio.restart();
    if (Executar({QStringLiteral("--home"), pasta, QStringLiteral("report"), QStringLiteral("trabalhadores"), pdf}, &uso) != 0)
        Falhar(QStringLiteral("o relatório falhou"));
    const qint64 relatorio = relogio.elapsed();
    const double razao = consulta > 0 ? double(relatorio) / double(consulta) : 0;
    const double cpuRelatorio = uso.ru_utime.tv_sec + uso.ru_utime.tv_usec / 1e6 + uso.ru_stime.tv_sec + uso.ru_stime.tv_usec / 1e6;
    Dizer(QStringLiteral("consulta: %1 linhas em %2 s (CPU %3 s)").arg(linhas).arg(consulta / 1000.0, 0, 'f', 2).arg(cpuConsulta, 0, 'f', 2));
    Dizer(QStringLiteral("relatório em PDF: %1 s (CPU %4 s), %2 MB de arquivo, pico de memória %3 MB")
              .arg(relatorio / 1000.0, 0, 'f', 2)
              .arg(QFileInfo(pdf).size() / 1048576.0, 0, 'f', 1)
              .arg(PicoMB(uso), 0, 'f', 0)
              .arg(cpuRelatorio, 0, 'f', 2));
    // On a busy machine the CPU times say more than the clock.
    Dizer(QStringLiteral("razão de CPU relatório/consulta: %1").arg(cpuConsulta > 0 ? cpuRelatorio / cpuConsulta : 0, 0, 'f', 2));
    Dizer(QStringLiteral("razão relatório/consulta: %1 (meta: até 3,0) %2")
              .arg(razao, 0, 'f', 2)
              .arg(razao <= 3.0 ? QStringLiteral("OK") : QStringLiteral("ACIMA DA META")));
    return 0;
}
