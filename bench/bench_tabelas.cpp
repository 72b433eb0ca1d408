// Table export and import against the engine's own speed.
//
// Builds a register of N links (generated payroll imported by kdvl-cli), then
// times `kdvl-cli export-tables` of it and `kdvl-cli import-tables` of those
// files into a fresh database, each in a process of its own. The reference is
// the same rows written into another fresh database by bare literal INSERT
// statements in one transaction. Prints the times and the import's ratio to
// the reference against the target (at most 1.5).
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "maintenance/Backup.h"
#include "tools/IndicesFicticios.h"

#include "ApoioBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_tabelas-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaOrigem = QDir(pastaBase).filePath(QStringLiteral("origem"));
    const QString pastaImportacao = QDir(pastaBase).filePath(QStringLiteral("importacao"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    const QString pastaArquivos = QDir(pastaBase).filePath(QStringLiteral("tabelas"));
    PrepararAmbienteFirebird();

    // A fresh register with an index table, copied twice before it is filled.
    Dizer(QStringLiteral("Preparando os bancos em %1 ...").arg(pastaBase));
    QDir().mkpath(pastaArquivos);
    const double recolhimento = PrepararPastaBench(pastaOrigem);
    CopiarPasta(pastaOrigem, pastaImportacao);
    CopiarPasta(pastaOrigem, pastaReferencia);

    const QString arquivo = QDir(pastaOrigem).filePath(QStringLiteral("KDVL.re"));
    ImportarFolhaBench(pastaOrigem, arquivo, recolhimento, vinculos, estabelecimentos);
    Dizer(QStringLiteral("Cadastro: %1 vínculos em %2 estabelecimentos").arg(vinculos / estabelecimentos * estabelecimentos).arg(estabelecimentos));

    const double segundosExportacao =
        Cronometrar({QStringLiteral("--home"), pastaOrigem, QStringLiteral("export-tables"), pastaArquivos}, QStringLiteral("export-tables"), true);
    const double segundosImportacao =
        Cronometrar({QStringLiteral("--home"), pastaImportacao, QStringLiteral("import-tables"), pastaArquivos}, QStringLiteral("import-tables"), true);

    // The same rows, by bare literal INSERTs in one transaction, into a
    // register emptied beforehand (the deletion is not timed).
    Conectar(pastaOrigem);
    const QStringList comandos = ComandosInsercao(*BancoDados, TBackup::TabelasRegistro(), true);
    DesconectarBanco();
    Conectar(pastaReferencia);
    BancoDados->IniciarTransacao();
    for (qsizetype i = TBackup::TabelasRegistro().size() - 1; i >= 0; --i)
        BancoDados->Executar(QStringLiteral("DELETE FROM ") + TBackup::TabelasRegistro()[i]);
    QElapsedTimer relogio;
    relogio.start();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    const double razao = segundosImportacao / segundosInsercao;
    Dizer(QStringLiteral("Exportação (kdvl-cli export-tables): %1 s (razão %2)")
              .arg(segundosExportacao, 0, 'f', 2)
              .arg(segundosExportacao / segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Importação (kdvl-cli import-tables): %1 s").arg(segundosImportacao, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas, uma transação): %2 s").arg(comandos.size()).arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão da importação: %1 (meta: no máximo 1,5) %2").arg(razao, 0, 'f', 2).arg(razao <= 1.5 ? u"OK" : u"ACIMA"));
    return 0;
}
