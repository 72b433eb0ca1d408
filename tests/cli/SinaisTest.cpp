// kdvl-cli under signals, and the refusals that must say what happened: exit
// statuses 130/143 with nothing written, 3 for a folder in use, a named pipe, a
// path with ':', a KDVL.FDB that is no database, an index table missing or out
// of date.
#include "BancoTeste.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/stat.h>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Recolhimento date shared by the signal test and the index-message test. The signal test fills
// the fictitious index table for this same date, so its import gets past the index check that the
// index-message test shows refusing an empty table.
const double kRecolhimento = DataDeQDate(QDate(2025, 2, 10));

// Fixture that adds to TBancoTeste what these tests need around a CLI run: writing a generated
// payroll file, counting rows, and reopening the test database after a child process has used the
// folder.
class CliSinais_ : public TBancoTeste {
protected:
    // Writes the bytes GerarFolha returns for these options to caminho, replacing any file there.
    // A failed ASSERT_TRUE returns only from this helper, so the calling test keeps running.
    void GravarFolha(const QString& caminho, const TOpcoesGeradorFolha& o) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GerarFolha(o));
    }
    // tabela is spliced into the SQL as it stands, so it must be a plain table name. The single
    // COUNT(*) column is read by position 0.
    int Contar(const char* tabela) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)))->Campo(0).Inteiro();
    }
    // Tests delete BancoDados before they start the CLI and call this afterwards. It opens a new
    // connection on the same database path, so the checks that follow read what the child process
    // left behind.
    void Reconectar() {
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
};

// Writes an 8 × 1000 payroll, then runs import-payroll once with SIGINT and once with SIGTERM.
// Each run is signalled as soon as the write stage is announced on stderr, and each must exit with
// 128 + signal, print the cancellation text, and leave five tables with zero rows. A final run
// with no signal proves the same file still imports into the same folder.
TEST_F(CliSinais_, SignalDuringTheWriteCancelsTheImportWithNothingWritten) {
    PreencherIndicesFicticios(Db(), kRecolhimento, false);
    TOpcoesGeradorFolha o;
    o.Semente = 11;
    o.Estabelecimentos = 8;
    // 8 establishments × 1000 workers each gives the 8000 SFGTBG03_EMPREGADO rows expected after
    // the final unsignalled import.
    o.TrabalhadoresPorEstabelecimento = 1000;
    o.DataRecolhimento = kRecolhimento;
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    GravarFolha(arquivo, o);

    struct Caso {
        int sinal;
        int saida;
        const char* nome;
    };
    // Expected statuses are 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is
    // 15, giving 143.
    for (const Caso c : {Caso{SIGINT, 130, "SIGINT"}, Caso{SIGTERM, 143, "SIGTERM"}}) {
        SCOPED_TRACE(c.nome);
        // The fixture's connection is closed before each run and reopened by Reconectar after it,
        // so the child runs without this test's connection open.
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        // The run is started with --stages because the loop below waits for a stage text on
        // stderr.
        p.start(QStringLiteral(KDVL_CLI_PATH),
                {QStringLiteral("--home"), Pasta(), QStringLiteral("import-payroll"), arquivo, QStringLiteral("--stages")});
        ASSERT_TRUE(p.waitForStarted());
        // The signal goes as soon as the write stage begins.
        QByteArray erro;
        QElapsedTimer relogio;
        relogio.start();
        // Polls stderr in 200 ms steps for up to 120 s. Output is accumulated, not replaced,
        // because the stage text may arrive split across reads. If the process ends before the
        // text appears, the test stops and shows what it printed.
        while (!erro.contains("Incluindo informações na base") && relogio.elapsed() < 120000) {
            p.waitForReadyRead(200);
            erro += p.readAllStandardError();
            ASSERT_NE(p.state(), QProcess::NotRunning) << erro.constData();
        }
        // A timeout leaves the text absent. This assertion then stops the test instead of
        // signalling a process that is still in an earlier stage.
        ASSERT_TRUE(erro.contains("Incluindo informações na base")) << erro.constData();
        ::kill(static_cast<pid_t>(p.processId()), c.sinal);
        // A NormalExit status together with code 130 or 143 means the CLI handled the signal and
        // exited by itself. A process ended directly by the signal would report CrashExit to
        // QProcess.
        ASSERT_TRUE(p.waitForFinished(60000));
        // Collects stderr written after the loop's last read, which is where the cancellation
        // message lands.
        erro += p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.saida) << erro.constData();
        EXPECT_TRUE(QString::fromUtf8(erro).contains(
            QStringLiteral("Importação cancelada por %1").arg(QLatin1String(c.nome))))
            << erro.constData();
        EXPECT_TRUE(erro.contains("nada foi gravado")) << erro.constData();
        EXPECT_FALSE(erro.contains("shutdown")) << erro.constData();
        // The counts below run on a fresh connection, opened only after the child has exited.
        Reconectar();
        // Each listed table must still have zero rows; the check repeats after SIGINT and again
        // after SIGTERM.
        for (const char* t : {"SFGTBG02_EMPRESA", "SFGTBG03_EMPREGADO", "SFGTBG04_VINCULO_EMPREGATICIO",
                              "SFGTBG07_COMPLEMENTO_SALDO", "SFGTBG01_ABERTURA_RECOLHIMENTO"})
            EXPECT_EQ(Contar(t), 0) << t;
    }
    // Nothing was left locked or half-written: the same file imports afterwards.
    delete BancoDados;
    BancoDados = nullptr;
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("import-payroll"), arquivo});
    // The full import gets up to 300 s and no signal.
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    Reconectar();
    // 8 establishments × 1000 workers = 8000 rows, the whole file, written by the run that
    // followed the two cancelled ones.
    EXPECT_EQ(Contar("SFGTBG03_EMPREGADO"), 8000);
}

// The read position of `arquivo` in process `pid`, or -1 while the process does not hold it open.
qint64 PosicaoLeitura(qint64 pid, const QString& arquivo) {
    // Walks /proc/<pid>/fd, whose entries are symbolic links to the files the process has open.
    // For the entry pointing at arquivo, it reads the matching /proc/<pid>/fdinfo entry, whose
    // "pos:" line holds the descriptor's current offset.
    const QString raiz = QStringLiteral("/proc/%1/").arg(pid);
    for (const QString& fd : QDir(raiz + QStringLiteral("fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // Exact string comparison: arquivo must be spelled exactly as the link target is.
        if (QFileInfo(raiz + QStringLiteral("fd/") + fd).symLinkTarget() != arquivo) continue;
        QFile info(raiz + QStringLiteral("fdinfo/") + fd);
        // The descriptor can be closed between the listing and this open. That yields -1, the same
        // as "not open".
        if (!info.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& linha : info.readAll().split('\n'))
            if (linha.startsWith("pos:")) return linha.mid(4).trimmed().toLongLong();
    }
    // Also reached once the process has exited: /proc/<pid> is gone, so the listing is empty.
    return -1;
}

// gfix -v -full of the database, or nothing when gfix is not installed.
std::optional<QString> ValidarBanco(const QString& banco) {
    // Only the first of the two paths that is executable is run; if neither is, the loop falls
    // through to nullopt.
    for (const char* c : {"/usr/bin/gfix", "/usr/lib/x86_64-linux-gnu/firebird/3.0/bin/gfix"}) {
        if (!QFileInfo(QString::fromLatin1(c)).isExecutable()) continue;
        QProcess p;
        // stdout and stderr are merged so that anything gfix reports lands in one string.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromLatin1(c), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                         QStringLiteral("SYSDBA"), banco});
        // A timeout returns a non-empty text, which the caller treats like a report of problems.
        if (!p.waitForFinished(120000)) return QStringLiteral("gfix não terminou");
        const QString saida = QString::fromLocal8Bit(p.readAll()).trimmed();
        // The result is empty only when the exit code is 0 and gfix printed nothing. Any output,
        // or a non-zero code with its output, becomes the text the caller shows on failure.
        return p.exitCode() == 0 ? saida : QStringLiteral("saída %1: %2").arg(p.exitCode()).arg(saida);
    }
    return std::nullopt;
}

// Seeds one 'ANTES' row and exports the tables, then replaces the occurrence table's file with
// 120000 INSERT lines. SIGTERM is sent once import-tables has read half of that file. The run must
// exit 143 and leave only the 'ANTES' row, and, where gfix is installed, a database in which gfix
// reports nothing.
TEST_F(CliSinais_, SignalDuringTheTableImportRollsBackAsAFailureDoes) {
    // A folder as export-tables writes it, one table holding many rows.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ANTES', 1, 'linha de antes')"));
    const QString pasta = QDir(Pasta()).filePath(QStringLiteral("tabelas"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    // The export gives import-tables a file for each table; only the occurrence table's file is
    // rewritten below.
    const auto exportacao = ExecutarCli({QStringLiteral("export-tables"), pasta});
    ASSERT_EQ(exportacao.codigo, 0) << exportacao.erro.toStdString();
    const QString grande = QDir(pasta).filePath(QStringLiteral("SFGTBG14_OCORRENCIA_GUIA.txt"));
    {
        QFile f(grande);
        // Truncate replaces the exported contents with the generated 'NOVO' rows alone.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bloco;
        // Rows are numbered 1 to 120000, so NU_LINHA never repeats under the 'NOVO' identifier.
        for (int i = 1; i <= 120000; ++i) {
            bloco += "INSERT INTO \"SFGTBG14_OCORRENCIA_GUIA\" (\"NU_IDENTIFICADOR_ARQUIVO\", \"NU_LINHA\", \"DE_LINHA_ARQUIVO\") "
                     "VALUES ('NOVO', " + QByteArray::number(i) + ", 'linha " + QByteArray::number(i) + "');\r\n";
            // Flushes once the buffer passes 1 MiB (1 << 20 bytes), so memory stays bounded
            // instead of holding all 120000 lines.
            if (bloco.size() > (1 << 20)) {
                f.write(bloco);
                bloco.clear();
            }
        }
        // Writes the last, partly filled block.
        f.write(bloco);
    }

    delete BancoDados;
    BancoDados = nullptr;
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("import-tables"), pasta});
    ASSERT_TRUE(p.waitForStarted());
    // The signal goes halfway through the large file: tens of thousands of rows
    // written, with the pages they took (an end without rollback leaves those astray).
    const qint64 metade = QFileInfo(grande).size() / 2;
    QElapsedTimer relogio;
    relogio.start();
    // Polls for up to 300 s. Before the CLI opens the file, PosicaoLeitura returns -1, which keeps
    // the loop going.
    while (PosicaoLeitura(p.processId(), grande) < metade && relogio.elapsed() < 300000) {
        ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().constData();
        QThread::msleep(20);
    }
    // Stops the test here if the loop ended on the timeout rather than on the read position.
    ASSERT_GE(PosicaoLeitura(p.processId(), grande), metade);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray erro = p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // 143 = 128 + SIGTERM (15).
    EXPECT_EQ(p.exitCode(), 143) << erro.constData();
    EXPECT_TRUE(QString::fromUtf8(erro).contains(QStringLiteral("Importação cancelada por SIGTERM: nada foi alterado")))
        << erro.constData();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());

    // Closed as after a failure: the engine finds nothing to report in the pages.
    if (const auto validacao = ValidarBanco(CaminhoBancoDados())) {
        EXPECT_TRUE(validacao->isEmpty()) << validacao->toStdString();
    }
    Reconectar();
    // Only the row inserted before the export remains; none of the 120000 'NOVO' rows survived.
    EXPECT_EQ(Contar("SFGTBG14_OCORRENCIA_GUIA"), 1);
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT NU_IDENTIFICADOR_ARQUIVO FROM SFGTBG14_OCORRENCIA_GUIA"))->Campo(0).Texto(),
              QStringLiteral("ANTES"));
}

// A signal while the tables are exported leaves the folder as it was: no file
// written aside stays behind to spoil a later import of the folder.
TEST_F(CliSinais_, SignalDuringTheTableExportLeavesTheFolderEmpty) {
    // One EXECUTE BLOCK inserts 300000 rows, for I = 0 to 299999, so the export is still writing
    // this table when the loop below sees 1 MiB written.
    Db().Executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO BEGIN "
                                 "INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('GRANDE', :I, 'uma linha do arquivo de ocorrencias'); "
                                 "I = I + 1; END END"));
    const QString pasta = QDir(Pasta()).filePath(QStringLiteral("exportacao"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    // The connection is closed for the child's run and reopened by Reconectar at the end.
    delete BancoDados;
    BancoDados = nullptr;
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("export-tables"), pasta});
    ASSERT_TRUE(p.waitForStarted());
    // Well into the large table: the file it writes aside in the folder (named or
    // not, as the system allows) holds a few blocks.
    auto escrito = [&] {
        // Same /proc walk as PosicaoLeitura, but it matches any descriptor whose target lies under
        // pasta + '/', whatever the file's name. It returns the largest offset among those
        // descriptors, or 0 while none is open.
        const QString raiz = QStringLiteral("/proc/%1/").arg(p.processId());
        qint64 maior = 0;
        for (const QString& fd : QDir(raiz + QStringLiteral("fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (!QFileInfo(raiz + QStringLiteral("fd/") + fd).symLinkTarget().startsWith(pasta + u'/')) continue;
            QFile info(raiz + QStringLiteral("fdinfo/") + fd);
            // A descriptor closed between the listing and this open is skipped.
            if (!info.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& linha : info.readAll().split('\n'))
                if (linha.startsWith("pos:")) maior = std::max(maior, linha.mid(4).trimmed().toLongLong());
        }
        return maior;
    };
    QElapsedTimer relogio;
    relogio.start();
    // Polls every 10 ms, for up to 300 s, until some file in the folder has been written past 1
    // MiB (1 << 20 bytes).
    while (escrito() < (qint64(1) << 20) && relogio.elapsed() < 300000) {
        ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().constData();
        QThread::msleep(10);
    }
    ASSERT_GE(escrito(), qint64(1) << 20);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray erro = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 143) << erro.constData();
    EXPECT_TRUE(QString::fromUtf8(erro).contains(QStringLiteral("Exportação cancelada por SIGTERM"))) << erro.constData();
    // Hidden entries are listed too, so a leftover dot-file also fails the test; on failure the
    // listing is printed.
    EXPECT_TRUE(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    // Reopens the connection that was closed before the run.
    Reconectar();
}

// "check pis -" answers only at the end of its input. One line is written and stdin is never
// closed, so the command is still waiting when the signal arrives. For both SIGINT and SIGTERM it
// must then end within 10 s with code 128 + signal.
TEST_F(CliSinais_, SignalToAnIdleCommandEndsItAtOnce) {
    for (const int sinal : {SIGINT, SIGTERM}) {
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("check"), QStringLiteral("pis"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForStarted());
        // The command answers at the end of its input, which never comes: it waits.
        p.write("12345678919\n");
        // After a 1 s pause, the state check confirms the command did not end on its own input
        // before the signal.
        QThread::msleep(1000);
        ASSERT_EQ(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), sinal);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // 130 for SIGINT, 143 for SIGTERM.
        EXPECT_EQ(p.exitCode(), 128 + sinal);
        // Only the "Interrompido por SIG" prefix is checked, so one check covers both signal
        // names.
        EXPECT_TRUE(p.readAllStandardError().contains("Interrompido por SIG"));
    }
}

// Holds the folder's instance lock in this process, then runs a CLI command on the same folder.
// The command must refuse with exit code 3 and the "já está em execução" text.
TEST_F(CliSinais_, FolderInUseHasItsOwnExitStatus) {
    delete BancoDados;
    BancoDados = nullptr;
    // trava lives until the end of the test body, so the lock is held for the whole child run.
    TTravaInstancia trava(Pasta());
    ASSERT_TRUE(trava.Obtida());
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("message"), QStringLiteral("0001")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("já está em execução")));
    Reconectar();
}

TEST_F(CliSinais_, ImportRefusesWhatIsNoRegularFile) {
    const QString fifo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    // Mode 0600 gives read and write to the owner only. Opening a FIFO for reading blocks until a
    // writer opens it, and nothing here ever does, so a CLI that opened the path before checking
    // its type would hang this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pasta = QDir(Pasta()).filePath(QStringLiteral("BD"));
    // Both a named pipe and the BD path must get the same refusal, code 990542 with exit code 1.
    for (const QString& caminho : {fifo, pasta}) {
        SCOPED_TRACE(caminho.toStdString());
        const auto s = ExecutarCli({QStringLiteral("import-payroll"), caminho});  // a pipe without a writer must not block
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.linhas.join(u'\n').contains(QStringLiteral("990542 - Só um arquivo comum pode ser importado")))
            << s.linhas.join(u'\n').toStdString();
    }
}

// Runs the same payroll file twice. The first run is on a folder with no index rows and must give
// 990541. The second run follows a load of fictitious indices for 2025-06-10, which leaves
// kRecolhimento (2025-02-10) outside the loaded period, and must give 990201 with that period
// spelled out.
TEST_F(CliSinais_, IndexTableMessagesNameThePeriodOrTheImport) {
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    TOpcoesGeradorFolha o;
    o.DataRecolhimento = kRecolhimento;
    GravarFolha(arquivo, o);
    // A new folder: no index table at all.
    auto s = ExecutarCli({QStringLiteral("import-payroll"), arquivo});
    EXPECT_EQ(s.codigo, 1);
    // QStringList::contains compares whole lines, so the message must appear as one exact line.
    EXPECT_TRUE(s.linhas.contains(QStringLiteral(
        "990541 - A tabela de índices do FGTS está vazia. Importe-a antes da folha, em Ferramentas > Carga > "
        "Índices do FGTS (arquivo IndicesKDVL.zip).")))
        << s.linhas.join(u'\n').toStdString();
    // A date outside the loaded table: the period replaces the "&".
    PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 6, 10)), false);
    s = ExecutarCli({QStringLiteral("import-payroll"), arquivo});
    EXPECT_EQ(s.codigo, 1);
    const QString texto = s.linhas.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("990201 - Data de recolhimento fora do período de vigência da tabela de índices: ")))
        << texto.toStdString();
    // Two dd/mm/yyyy dates joined by " à " must close a line. MultilineOption lets $ match before
    // each '\n' of the joined output.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("índices: \\d\\d/\\d\\d/\\d{4} à \\d\\d/\\d\\d/\\d{4}$"),
                                                  QRegularExpression::MultilineOption)))
        << texto.toStdString();
    // No '&' anywhere in the output: the placeholder was replaced and not printed as it stands.
    EXPECT_FALSE(texto.contains(u'&')) << texto.toStdString();
}

// init, demo and message, each given a folder named "a:b", must exit 1 with the "não pode conter
// ':'" text and leave nothing at that path.
TEST(CliPasta, PathWithColonIsRefusedBeforeAnythingIsMade) {
    // raiz itself exists; only its child "a:b" must not be created.
    QTemporaryDir raiz;
    const QString pasta = QDir(raiz.path()).filePath(QStringLiteral("a:b"));
    for (const QStringList& args : {QStringList{QStringLiteral("--home"), pasta, QStringLiteral("init")},
                                    QStringList{QStringLiteral("demo"), pasta},
                                    QStringList{QStringLiteral("--home"), pasta, QStringLiteral("message"), QStringLiteral("0001")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("não pode conter ':'")));
        EXPECT_FALSE(QFileInfo::exists(pasta));
    }
}

// BD/KDVL.FDB holds 8192 'x' bytes. init must exit 1 saying the file does not open as a database,
// must not call it an existing database, must keep it byte for byte, and must not create PSMN.ini.
TEST(CliPasta, InitOnAFileThatIsNoDatabaseSaysSoAndKeepsIt) {
    QTemporaryDir raiz;
    QDir(raiz.path()).mkpath(QStringLiteral("BD"));
    const QString banco = QDir(raiz.path()).filePath(QStringLiteral("BD/KDVL.FDB"));
    {
        QFile f(banco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), raiz.path(), QStringLiteral("init")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString erro = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(erro.contains(QStringLiteral("não abre como banco de dados"))) << erro.toStdString();
    // "já existente" on stdout would mean init took the file for a working database.
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("já existente")));
    QFile f(banco);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file's contents must be unchanged: 8192 'x' bytes, read back in full.
    EXPECT_EQ(f.readAll(), QByteArray(8192, 'x'));
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath(QStringLiteral("PSMN.ini"))));
}

}  // namespace

namespace {

// The desktop program (offscreen) on a new register gets a signal: it closes as
// "Sair" does, within a few seconds, with TEMP emptied and the folder's lock
// released.
TEST_F(CliSinais_, SignalClosesTheDesktopProgram) {
    // KDVL_APP_PATH is empty when the desktop program is not built, and the test is skipped.
    if (QStringLiteral(KDVL_APP_PATH).isEmpty()) GTEST_SKIP() << "the desktop program is not built here";
    delete BancoDados;
    BancoDados = nullptr;
    // TEMP must exist so the draft file can be written into it.
    QDir(Pasta()).mkpath(QStringLiteral("TEMP"));
    // SIGTERM first, then SIGINT, each with a new draft file and a new process.
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal);
        const QString rascunho = QDir(Pasta()).filePath(QStringLiteral("TEMP/rascunho.txt"));
        {
            // An empty draft file, which must be gone once the program has closed.
            QFile f(rascunho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // KDVL_HOME points the desktop program at the test folder; the offscreen platform lets it
        // run without a display.
        ambiente.insert(QStringLiteral("KDVL_HOME"), Pasta());
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(KDVL_APP_PATH), {});
        ASSERT_TRUE(p.waitForStarted());
        // Up once it holds the folder's lock; then a moment for the window.
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 60000 && !TTravaInstancia(Pasta()).EmUso()) QThread::msleep(100);
        ASSERT_TRUE(TTravaInstancia(Pasta()).EmUso());
        QThread::msleep(2000);
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().constData();
        // The timer restarts at the signal, so the 8 s limit below measures shutdown alone.
        relogio.restart();
        ::kill(static_cast<pid_t>(p.processId()), sinal);
        ASSERT_TRUE(p.waitForFinished(15000));
        // The closing must take under 8 s, even though waitForFinished allows 15 s.
        EXPECT_LT(relogio.elapsed(), 8000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // 128 + signal: 143 for SIGTERM, 130 for SIGINT.
        EXPECT_EQ(p.exitCode(), 128 + sinal) << p.readAllStandardError().constData();
        EXPECT_FALSE(QFileInfo::exists(rascunho));
        // Taking the lock here proves the program released it. trava is destroyed at the end of
        // the iteration, before the next process starts.
        TTravaInstancia trava(Pasta());
        EXPECT_TRUE(trava.Obtida());
    }
    // Reopens the connection closed before the loop.
    Reconectar();
}

}  // namespace

namespace {

// A database that does not open: the details are in LogErro.log, or, when the
// log cannot be written either, the cause is in the message itself.
TEST(CliPasta, ConnectionFailureNamesItsCauseWhenTheLogCannotBeWritten) {
    // Runs twice. With a writable log, the message must point to the details. With a directory
    // where LogErro.log should be, the message must carry "Causa: " instead. In both runs exactly
    // one of the two forms appears.
    for (const bool logGravavel : {true, false}) {
        SCOPED_TRACE(logGravavel);
        QTemporaryDir raiz;
        QDir(raiz.path()).mkpath(QStringLiteral("BD"));
        {
            // An 8192-byte 'x' file stands where the database should be, beside an empty PSMN.ini.
            // Both files close at the end of this block.
            QFile f(QDir(raiz.path()).filePath(QStringLiteral("BD/KDVL.FDB")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
            QFile ini(QDir(raiz.path()).filePath(QStringLiteral("PSMN.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        }
        // A folder where the log should be: the log cannot be written.
        if (!logGravavel) QDir(raiz.path()).mkpath(QStringLiteral("LogErro.log"));
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), raiz.path(), QStringLiteral("message"), QStringLiteral("0001")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString erro = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Ocorreu um erro ao tentar acessar o banco de dados."))) << erro.toStdString();
        // "detalhes em" appears exactly when the log was writable, and "Causa: " exactly when it
        // was not.
        EXPECT_EQ(erro.contains(QStringLiteral("detalhes em")), logGravavel) << erro.toStdString();
        EXPECT_EQ(erro.contains(QStringLiteral("Causa: ")), !logGravavel) << erro.toStdString();
    }
}

}  // namespace
