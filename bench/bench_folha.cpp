// Payroll import against the engine's own speed.
//
// Generates a payroll file of N links, imports it with `kdvl-cli import-payroll`
// into a fresh database (a child process, so that its peak memory is the
// kernel's figure for the import alone), then inserts the very rows the import
// wrote into another fresh database with bare literal INSERT statements in one
// transaction. The engine's own bulk load of the rows is the restore (gbak -c)
// of the imported register less that of the empty one it started from, each
// the best of three in the same run. The import is also timed on a copy whose
// writes are asynchronous (as a restore's are), apart from the disk's waits. Prints the times, the ratios and the
// import's peak memory against the targets: at most 2.0 times the INSERTs, at
// most 3.0 times the restore, memory at most three times the file size plus 150 MB.
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "tools/IndicesFicticios.h"

#include "ApoioBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kdvl;
using namespace kdvl::bench;

namespace {

// The tables the import writes.
const QStringList kTabelasImportacao{
    QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO"), QStringLiteral("SFGTBG02_EMPRESA"),
    QStringLiteral("SFGTBG03_EMPREGADO"),             QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"),
    QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL"),   QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO"),
    QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO"),     QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"),
    QStringLiteral("SFGTBG22_EMPREGADO_CNSGTRA")};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int vinculos = 100000;
    int estabelecimentos = 100;
    int complementos = 10;
    QString pastaBase;
    LerOpcoesBench(vinculos, estabelecimentos, pastaBase, QStringLiteral("--links N --establishments N --complements PCT --dir PASTA"), {{QStringLiteral("--complements"), &complementos}}, true);
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_folha-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaImportacao = QDir(pastaBase).filePath(QStringLiteral("importacao"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    const QString pastaAssincrona = QDir(pastaBase).filePath(QStringLiteral("assincrona"));
    PrepararAmbienteFirebird();
    const QString gbak = LocalizarGbak();

    // One fresh register with an index table, copied for the bare inserts.
    Dizer(QStringLiteral("Preparando os bancos em %1 ...").arg(pastaBase));
    QDir().mkpath(pastaImportacao);
    DefinirPastaPrograma(pastaImportacao);
    InicializarPastaPrograma();
    Conectar(pastaImportacao);
    QDate dia(2025, 2, 10);
    PreencherIndicesFicticios(*BancoDados, DataDeQDate(dia));
    const double recolhimento = DataRecolhimentoVigente(*BancoDados);
    DesconectarBanco();
    CopiarPasta(pastaImportacao, pastaReferencia);
    CopiarPasta(pastaImportacao, pastaAssincrona);
    QFile::copy(QDir(pastaImportacao).filePath(QStringLiteral("BD/KDVL.FDB")), QDir(pastaBase).filePath(QStringLiteral("vazio.fdb")));

    // The file, written by another process: this one must stay small, as the
    // kernel keeps the launcher's peak memory in the child's figure.
    const QString arquivo = QDir(pastaImportacao).filePath(QStringLiteral("KDVL.re"));
    const int porEstabelecimento = vinculos / estabelecimentos;
    int status = Executar({QStringLiteral("generate-payroll"), arquivo, QStringLiteral("--seed"), QStringLiteral("7"),
                           QStringLiteral("--establishments"), QString::number(estabelecimentos), QStringLiteral("--workers"),
                           QString::number(porEstabelecimento), QStringLiteral("--complements"), QString::number(complementos),
                           QStringLiteral("--date"), DataParaTexto(recolhimento)},
                          nullptr);
    if (status != 0) Falhar(QStringLiteral("a geração do arquivo falhou (saída %1)").arg(status));
    const double tamanhoMB = static_cast<double>(QFileInfo(arquivo).size()) / (1024.0 * 1024.0);
    Dizer(QStringLiteral("Arquivo: %1 MB, %2 vínculos em %3 estabelecimentos")
              .arg(tamanhoMB, 0, 'f', 1)
              .arg(estabelecimentos * porEstabelecimento)
              .arg(estabelecimentos));

    // The import, in a process of its own.
    QElapsedTimer relogio;
    relogio.start();
    struct rusage uso {};
    status = Executar({QStringLiteral("--home"), pastaImportacao, QStringLiteral("import-payroll"), arquivo}, &uso);
    const double segundosImportacao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    if (status != 0) Falhar(QStringLiteral("a importação falhou (saída %1)").arg(status));
    const double picoMB = PicoMB(uso);

    // The same import with the engine's writes left to the system (as a restore
    // writes): what the import costs besides waiting for the disk.
    const QString gfix = QFileInfo(gbak).dir().filePath(QStringLiteral("gfix"));
    {
        QProcess p;
        p.start(gfix, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"), QStringLiteral("async"),
                       QDir(pastaAssincrona).filePath(QStringLiteral("BD/KDVL.FDB"))});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            Falhar(QStringLiteral("gfix -write async falhou"));
    }
    const double segundosAssincrona =
        Cronometrar({QStringLiteral("--home"), pastaAssincrona, QStringLiteral("import-payroll"), arquivo}, QStringLiteral("a importação assíncrona"), true);

    // The same rows, by bare literal INSERTs in one transaction.
    Conectar(pastaImportacao);
    const QStringList comandos = ComandosInsercao(*BancoDados, kTabelasImportacao, false);
    DesconectarBanco();
    Conectar(pastaReferencia);
    relogio.restart();
    BancoDados->IniciarTransacao();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    // The engine's bulk load: restore of the imported register less that of the
    // empty one (the copy taken before the import), best of three each.
    const QString bancoVazio = QDir(pastaBase).filePath(QStringLiteral("vazio.fdb"));
    const QString fbkVazio = QDir(pastaBase).filePath(QStringLiteral("vazio.fbk"));
    const QString fbkImportado = QDir(pastaBase).filePath(QStringLiteral("importado.fbk"));
    CronometrarGbak(gbak, {QStringLiteral("-b"), bancoVazio, fbkVazio});
    CronometrarGbak(gbak, {QStringLiteral("-b"), QDir(pastaImportacao).filePath(QStringLiteral("BD/KDVL.FDB")), fbkImportado});
    auto restaurar = [&](const QString& fbk) {
        double melhor = 0;
        for (int vez = 0; vez < 3; ++vez) {
            const QString destino = QDir(pastaBase).filePath(QStringLiteral("restaurado.fdb"));
            QFile::remove(destino);
            const double s = CronometrarGbak(gbak, {QStringLiteral("-c"), fbk, destino});
            if (vez == 0 || s < melhor) melhor = s;
            QFile::remove(destino);
        }
        return melhor;
    };
    const double segundosRestauracaoVazio = restaurar(fbkVazio);
    const double segundosRestauracaoImportado = restaurar(fbkImportado);
    const double segundosCarga = segundosRestauracaoImportado - segundosRestauracaoVazio;
    const double razaoCarga = segundosImportacao / segundosCarga;
    const double razaoAssincrona = segundosAssincrona / segundosCarga;

    const double razao = segundosImportacao / segundosInsercao;
    const double limiteMB = 3.0 * tamanhoMB + 150.0;
    Dizer(QStringLiteral("Importação (kdvl-cli import-payroll): %1 s").arg(segundosImportacao, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas, uma transação): %2 s").arg(comandos.size()).arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão: %1 (meta: no máximo 2,0) %2").arg(razao, 0, 'f', 2).arg(razao <= 2.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("gbak -c: %1 s do cadastro importado, %2 s do vazio; carga do motor: %3 s")
              .arg(segundosRestauracaoImportado, 0, 'f', 2)
              .arg(segundosRestauracaoVazio, 0, 'f', 2)
              .arg(segundosCarga, 0, 'f', 2));
    Dizer(QStringLiteral("Razão sobre a carga do motor: %1 (meta: no máximo 3,0) %2").arg(razaoCarga, 0, 'f', 2).arg(razaoCarga <= 3.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("Importação com gravação assíncrona (gfix -write async): %1 s, razão %2")
              .arg(segundosAssincrona, 0, 'f', 2)
              .arg(razaoAssincrona, 0, 'f', 2));
    const int total = estabelecimentos * porEstabelecimento;
    Dizer(QStringLiteral("Custo por vínculo: %1 ms (assíncrona: %2 ms)")
              .arg(segundosImportacao * 1000.0 / total, 0, 'f', 4)
              .arg(segundosAssincrona * 1000.0 / total, 0, 'f', 4));
    Dizer(QStringLiteral("Pico de memória da importação: %1 MB (meta: no máximo %2 MB) %3")
              .arg(picoMB, 0, 'f', 1)
              .arg(limiteMB, 0, 'f', 1)
              .arg(picoMB <= limiteMB ? u"OK" : u"ACIMA"));
    return 0;
}
