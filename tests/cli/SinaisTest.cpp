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
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

const double kRecolhimento = DataDeQDate(QDate(2025, 2, 10));

class CliSinais_ : public TBancoTeste {
protected:
    void GravarFolha(const QString& caminho, const TOpcoesGeradorFolha& o) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GerarFolha(o));
    }
    int Contar(const char* tabela) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)))->Campo(0).Inteiro();
    }
    void Reconectar() {
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
};

TEST_F(CliSinais_, SignalDuringTheWriteCancelsTheImportWithNothingWritten) {
    PreencherIndicesFicticios(Db(), kRecolhimento, false);
    TOpcoesGeradorFolha o;
    o.Semente = 11;
    o.Estabelecimentos = 8;
    o.TrabalhadoresPorEstabelecimento = 1000;
    o.DataRecolhimento = kRecolhimento;
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    GravarFolha(arquivo, o);

    struct Caso {
        int sinal;
        int saida;
        const char* nome;
    };
    for (const Caso c : {Caso{SIGINT, 130, "SIGINT"}, Caso{SIGTERM, 143, "SIGTERM"}}) {
        SCOPED_TRACE(c.nome);
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH),
                {QStringLiteral("--home"), Pasta(), QStringLiteral("import-payroll"), arquivo, QStringLiteral("--stages")});
        ASSERT_TRUE(p.waitForStarted());
        // The signal goes as soon as the write stage begins.
        QByteArray erro;
        QElapsedTimer relogio;
        relogio.start();
        while (!erro.contains("Incluindo informações na base") && relogio.elapsed() < 120000) {
            p.waitForReadyRead(200);
            erro += p.readAllStandardError();
            ASSERT_NE(p.state(), QProcess::NotRunning) << erro.constData();
        }
        ASSERT_TRUE(erro.contains("Incluindo informações na base")) << erro.constData();
        ::kill(static_cast<pid_t>(p.processId()), c.sinal);
        ASSERT_TRUE(p.waitForFinished(60000));
        erro += p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.saida) << erro.constData();
        EXPECT_TRUE(QString::fromUtf8(erro).contains(
            QStringLiteral("Importação cancelada por %1").arg(QLatin1String(c.nome))))
            << erro.constData();
        EXPECT_TRUE(erro.contains("nada foi gravado")) << erro.constData();
        EXPECT_FALSE(erro.contains("shutdown")) << erro.constData();
        Reconectar();
        for (const char* t : {"SFGTBG02_EMPRESA", "SFGTBG03_EMPREGADO", "SFGTBG04_VINCULO_EMPREGATICIO",
                              "SFGTBG07_COMPLEMENTO_SALDO", "SFGTBG01_ABERTURA_RECOLHIMENTO"})
            EXPECT_EQ(Contar(t), 0) << t;
    }
    // Nothing was left locked or half-written: the same file imports afterwards.
    delete BancoDados;
    BancoDados = nullptr;
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("import-payroll"), arquivo});
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    Reconectar();
    EXPECT_EQ(Contar("SFGTBG03_EMPREGADO"), 8000);
}

TEST_F(CliSinais_, SignalToAnIdleCommandEndsItAtOnce) {
    for (const int sinal : {SIGINT, SIGTERM}) {
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("check"), QStringLiteral("pis"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForStarted());
        // The command answers at the end of its input, which never comes: it waits.
        p.write("12345678919\n");
        QThread::msleep(1000);
        ASSERT_EQ(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), sinal);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + sinal);
        EXPECT_TRUE(p.readAllStandardError().contains("Interrompido por SIG"));
    }
}

TEST_F(CliSinais_, FolderInUseHasItsOwnExitStatus) {
    delete BancoDados;
    BancoDados = nullptr;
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
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pasta = QDir(Pasta()).filePath(QStringLiteral("BD"));
    for (const QString& caminho : {fifo, pasta}) {
        SCOPED_TRACE(caminho.toStdString());
        const auto s = ExecutarCli({QStringLiteral("import-payroll"), caminho});  // a pipe without a writer must not block
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.linhas.join(u'\n').contains(QStringLiteral("990542 - Só um arquivo comum pode ser importado")))
            << s.linhas.join(u'\n').toStdString();
    }
}

TEST_F(CliSinais_, IndexTableMessagesNameThePeriodOrTheImport) {
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    TOpcoesGeradorFolha o;
    o.DataRecolhimento = kRecolhimento;
    GravarFolha(arquivo, o);
    // A new folder: no index table at all.
    auto s = ExecutarCli({QStringLiteral("import-payroll"), arquivo});
    EXPECT_EQ(s.codigo, 1);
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
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("índices: \\d\\d/\\d\\d/\\d{4} à \\d\\d/\\d\\d/\\d{4}$"),
                                                  QRegularExpression::MultilineOption)))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(u'&')) << texto.toStdString();
}

TEST(CliPasta, PathWithColonIsRefusedBeforeAnythingIsMade) {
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
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("já existente")));
    QFile f(banco);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(8192, 'x'));
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath(QStringLiteral("PSMN.ini"))));
}

}  // namespace

namespace {

// The desktop program (offscreen) on a new register gets a signal: it closes as
// "Sair" does, within a few seconds, with TEMP emptied and the folder's lock
// released.
TEST_F(CliSinais_, SignalClosesTheDesktopProgram) {
    if (QStringLiteral(KDVL_APP_PATH).isEmpty()) GTEST_SKIP() << "the desktop program is not built here";
    delete BancoDados;
    BancoDados = nullptr;
    QDir(Pasta()).mkpath(QStringLiteral("TEMP"));
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal);
        const QString rascunho = QDir(Pasta()).filePath(QStringLiteral("TEMP/rascunho.txt"));
        {
            QFile f(rascunho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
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
        relogio.restart();
        ::kill(static_cast<pid_t>(p.processId()), sinal);
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_LT(relogio.elapsed(), 8000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + sinal) << p.readAllStandardError().constData();
        EXPECT_FALSE(QFileInfo::exists(rascunho));
        TTravaInstancia trava(Pasta());
        EXPECT_TRUE(trava.Obtida());
    }
    Reconectar();
}

}  // namespace

namespace {

// A database that does not open: the details are in LogErro.log, or, when the
// log cannot be written either, the cause is in the message itself.
TEST(CliPasta, ConnectionFailureNamesItsCauseWhenTheLogCannotBeWritten) {
    for (const bool logGravavel : {true, false}) {
        SCOPED_TRACE(logGravavel);
        QTemporaryDir raiz;
        QDir(raiz.path()).mkpath(QStringLiteral("BD"));
        {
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
        EXPECT_EQ(erro.contains(QStringLiteral("detalhes em")), logGravavel) << erro.toStdString();
        EXPECT_EQ(erro.contains(QStringLiteral("Causa: ")), !logGravavel) << erro.toStdString();
    }
}

}  // namespace
