// Backup and restore of the register against the engine's own backup tool.
//
// Builds a register of N links (generated payroll imported by kdvl-cli), then
// times `kdvl-cli backup` of it and `kdvl-cli restore` of that archive into a
// fresh program folder, each in a process of its own (peak memory is the
// child's). The reference is the engine's backup and restore of the same
// database (gbak -b into a file, gbak -c from it into a new file), timed in
// the same run. Prints the times, the ratios against the target (at most 4.0
// each) and the peak memory.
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
#include <QLocale>
#include <QTemporaryDir>

using namespace kdvl;
using namespace kdvl::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int vinculos = 100000;
    int estabelecimentos = 100;
    QString pastaBase;
    LerOpcoesBench(vinculos, estabelecimentos, pastaBase, QStringLiteral("--links N --establishments N --dir PASTA"), {}, true);
    const QString gbak = LocalizarGbak();
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_backup-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaOrigem = QDir(pastaBase).filePath(QStringLiteral("origem"));
    const QString pastaRestauracao = QDir(pastaBase).filePath(QStringLiteral("restauracao"));
    PrepararAmbienteFirebird();

    Dizer(QStringLiteral("Preparando o banco em %1 ...").arg(pastaBase));
    const double recolhimento = PrepararPastaBench(pastaOrigem);
    CopiarPasta(pastaOrigem, pastaRestauracao);

    const QString arquivo = QDir(pastaOrigem).filePath(QStringLiteral("KDVL.re"));
    ImportarFolhaBench(pastaOrigem, arquivo, recolhimento, vinculos, estabelecimentos);
    QFile::remove(arquivo);
    Dizer(QStringLiteral("Cadastro: %1 vínculos em %2 estabelecimentos").arg(vinculos / estabelecimentos * estabelecimentos).arg(estabelecimentos));

    const QString zip = QDir(pastaBase).filePath(QStringLiteral("copia.zip"));
    struct rusage usoBackup {}, usoRestauracao {};
    QElapsedTimer relogio;
    relogio.start();
    if (Executar({QStringLiteral("--home"), pastaOrigem, QStringLiteral("backup"), zip}, &usoBackup, true) != 0)
        Falhar(QStringLiteral("kdvl-cli backup falhou"));
    const double segundosBackup = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    relogio.restart();
    if (Executar({QStringLiteral("--home"), pastaRestauracao, QStringLiteral("restore"), zip}, &usoRestauracao, true) != 0)
        Falhar(QStringLiteral("kdvl-cli restore falhou"));
    const double segundosRestauracao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;

    // The engine's own backup and restore of the same database.
    const QString banco = QDir(pastaOrigem).filePath(QStringLiteral("BD/KDVL.FDB"));
    const QString fbk = QDir(pastaBase).filePath(QStringLiteral("copia.fbk"));
    const QString novo = QDir(pastaBase).filePath(QStringLiteral("gbak.fdb"));
    const double segundosGbakB = CronometrarGbak(gbak, {QStringLiteral("-b"), banco, fbk});
    const double segundosGbakC = CronometrarGbak(gbak, {QStringLiteral("-c"), fbk, novo});

    const double razaoBackup = segundosBackup / segundosGbakB;
    const double razaoRestauracao = segundosRestauracao / segundosGbakC;
    auto meta = [](double r) { return r <= 4.0 ? QStringLiteral("OK") : QStringLiteral("ACIMA"); };
    Dizer(QStringLiteral("Backup (kdvl-cli backup): %1 s, pico %2 MB, arquivo %3 MB")
              .arg(segundosBackup, 0, 'f', 2)
              .arg(PicoMB(usoBackup), 0, 'f', 1)
              .arg(static_cast<double>(QFileInfo(zip).size()) / 1e6, 0, 'f', 1));
    Dizer(QStringLiteral("Restauração (kdvl-cli restore): %1 s, pico %2 MB")
              .arg(segundosRestauracao, 0, 'f', 2)
              .arg(PicoMB(usoRestauracao), 0, 'f', 1));
    Dizer(QStringLiteral("gbak -b: %1 s; gbak -c: %2 s").arg(segundosGbakB, 0, 'f', 2).arg(segundosGbakC, 0, 'f', 2));
    Dizer(QStringLiteral("Razão do backup: %1 (meta: no máximo 4,0) %2").arg(razaoBackup, 0, 'f', 2).arg(meta(razaoBackup)));
    Dizer(QStringLiteral("Razão da restauração: %1 (meta: no máximo 4,0) %2").arg(razaoRestauracao, 0, 'f', 2).arg(meta(razaoRestauracao)));
    return 0;
}
