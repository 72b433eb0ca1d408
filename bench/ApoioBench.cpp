/*
 * Support routines shared by the bench programs: printing progress, aborting with a reason,
 * reading the common command line, preparing and copying program folders, and running kdvl-cli or
 * gbak as timed child processes. A typical bench calls LerOpcoesBench, then PrepararPastaBench and
 * ImportarFolhaBench to build a register, then times Executar, Cronometrar or CronometrarGbak
 * against it. Falhar ends the whole process with status 1. Because of that, callers never check a
 * failure return except the exit status from Executar. ComandosInsercao reads whole tables through
 * an open connection and turns each row into a literal INSERT.
 */
#include "ApoioBench.h"

#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "tools/IndicesFicticios.h"
#include "core/Datas.h"
#include "core/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// The environment passed unchanged to each child started by posix_spawn in Executar.
extern char** environ;

namespace kdvl::bench {

namespace {

// A negative escala marks a fixed-point integer with -escala decimal digits: inteiro -12345 with
// escala -2 gives divisor 100, a 12345, and "-123.45"; 105 with escala -2 gives "1.05", because
// rightJustified pads the remainder 5 to "05".
QString Literal(const TValor& v, bool milissegundos) {
    switch (v.tipo) {
        case TValor::Nulo: return QStringLiteral("NULL");
        case TValor::Inteiro: {
            if (v.escala >= 0) return QString::number(v.inteiro);
            const qint64 divisor = static_cast<qint64>(std::pow(10, -v.escala));
            const qint64 a = v.inteiro < 0 ? -v.inteiro : v.inteiro;
            return (v.inteiro < 0 ? QStringLiteral("-") : QString()) + QString::number(a / divisor) + u'.' +
                   QString::number(a % divisor).rightJustified(-v.escala, u'0');
        }
        // Seventeen significant digits are enough to reproduce any double exactly when the engine
        // parses it back.
        case TValor::Real: return QString::number(v.real, 'g', 17);
        // Each single quote is doubled, so O'BRIEN becomes 'O''BRIEN'.
        case TValor::Texto: return u'\'' + QString(v.texto).replace(u'\'', QStringLiteral("''")) + u'\'';
        // The integer holds a day number that QDateDeData turns back into a date, written as
        // yyyy-MM-dd.
        case TValor::Data: return u'\'' + QDateDeData(static_cast<double>(v.inteiro)).toString(Qt::ISODate) + u'\'';
        case TValor::DataHora: {
            const QString formato = milissegundos ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss");
            return u'\'' + QDateTimeDeDataHora(v.real).toString(formato) + u'\'';
        }
    }
    // Reached only if tipo holds none of the enumerated values.
    return QStringLiteral("NULL");
}

}  // namespace

void Dizer(const QString& t) {
    // The newline is appended before UTF-8 encoding so text and line end go out in one write.
    const QByteArray b = (t + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

void Falhar(const QString& t) {
    // The application name is the program's file name: "bench_folha".
    const QByteArray b = (QCoreApplication::applicationName() + QStringLiteral(": ") + t + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    // std::exit does not unwind the stack, so callers' local objects are not destroyed, including
    // temporary folders.
    std::exit(1);
}

void LerOpcoesBench(int& vinculos, int& estabelecimentos, QString& pastaBase, const QString& uso,
                    const std::vector<std::pair<QString, int*>>& extras, bool porEstabelecimento) {
    // The first argument is the program itself and is dropped.
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // Reads the next argument as the value of the current option and advances i past it; a
        // trailing option with no value fails the bench.
        auto valor = [&] {
            if (i + 1 >= args.size()) Falhar(QStringLiteral("falta o valor de %1").arg(args[i]));
            return args[++i];
        };
        if (args[i] == u"--links") {
            // toInt gives 0 for non-numeric text, which the count check below then rejects.
            vinculos = valor().toInt();
            continue;
        }
        if (args[i] == u"--establishments") {
            estabelecimentos = valor().toInt();
            continue;
        }
        if (args[i] == u"--dir") {
            pastaBase = valor();
            continue;
        }
        bool conhecida = false;
        // The first entry whose name matches wins; its value is written through the stored
        // pointer.
        for (const auto& [nome, destino] : extras)
            if (args[i] == nome) {
                *destino = valor().toInt();
                conhecida = true;
                break;
            }
        if (!conhecida) Falhar(QStringLiteral("opção desconhecida %1 (%2)").arg(args[i], uso));
    }
    // With porEstabelecimento, 50 links over 100 establishments fails, since each establishment
    // needs at least one link.
    if (vinculos < 1 || estabelecimentos < 1 || (porEstabelecimento && vinculos < estabelecimentos))
        Falhar(QStringLiteral("quantidades inválidas"));
}

void Conectar(const QString& pasta) {
    // The program folder must be set before ConectarBanco, which opens the database found there.
    DefinirPastaPrograma(pasta);
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) Falhar(mensagem);
}

void CopiarPasta(const QString& de, const QString& para) {
    // mkpath also creates the destination folder itself when it is missing.
    QDir().mkpath(QDir(para).filePath(QStringLiteral("BD")));
    // A missing PSMN.ini is tolerated; only the database copy is checked.
    QFile::copy(QDir(de).filePath(QStringLiteral("PSMN.ini")), QDir(para).filePath(QStringLiteral("PSMN.ini")));
    // QFile::copy does not overwrite, so this fails when the destination already holds a database.
    if (!QFile::copy(QDir(de).filePath(QStringLiteral("BD/KDVL.FDB")), QDir(para).filePath(QStringLiteral("BD/KDVL.FDB"))))
        Falhar(QStringLiteral("cópia do banco"));
}

int Executar(const QStringList& argumentos, struct rusage* uso, bool silenciar) {
    // argv[0] is the kdvl-cli path, and posix_spawn uses it as given with no PATH search.
    std::vector<QByteArray> textos{QByteArrayLiteral(KDVL_CLI_PATH)};
    for (const QString& a : argumentos) textos.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv is filled only after textos stops growing, so its pointers into the byte arrays stay
    // valid until the spawn.
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Only the child's descriptor 1 is reopened on /dev/null; stderr and this process's stdout are
    // untouched.
    if (silenciar) posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    pid_t filho = 0;
    const int r = posix_spawn(&filho, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) Falhar(QStringLiteral("kdvl-cli não iniciou"));
    int status = 0;
    struct rusage u {};
    if (!uso) {
        if (wait4(filho, &status, 0, &u) < 0) Falhar(QStringLiteral("espera do kdvl-cli"));
        // A child ended by a signal reports 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    }
    // A spawned child's ru_maxrss starts from this process's own peak (the
    // address space it was spawned from), which a bench that read a large
    // table itself makes larger than the child's. So the child's own high-water
    // mark is read while it runs (it only grows) and replaces that figure.
    long picoKb = 0;
    // VmHWM in this file is the child's own resident peak in kB.
    const QByteArray caminhoStatus = "/proc/" + QByteArray::number(filho) + "/status";
    for (;;) {
        // With WNOHANG, wait4 returns 0 while the child still runs and the child's pid once it has
        // ended and been reaped.
        const pid_t r = wait4(filho, &status, WNOHANG, &u);
        if (r < 0) Falhar(QStringLiteral("espera do kdvl-cli"));
        if (r == filho) break;
        // The file vanishes once the child is reaped; a failed open just skips this sample.
        if (FILE* f = std::fopen(caminhoStatus.constData(), "r")) {
            char linha[256];
            while (std::fgets(linha, sizeof linha, f))
                if (std::strncmp(linha, "VmHWM:", 6) == 0) picoKb = std::max(picoKb, std::strtol(linha + 6, nullptr, 10));
            std::fclose(f);
        }
        // Sampling every millisecond bounds how much of the peak can be missed between reads.
        usleep(1000);
    }
    // If the child ended before any sample was taken, wait4's own figure is kept.
    if (picoKb > 0) u.ru_maxrss = picoKb;
    *uso = u;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

double Cronometrar(const QStringList& argumentos, const QString& oque, bool silenciar) {
    QElapsedTimer relogio;
    relogio.start();
    // The time includes spawning and reaping the child, not only its run.
    const int status = Executar(argumentos, nullptr, silenciar);
    if (status != 0) Falhar(QStringLiteral("%1 falhou (saída %2)").arg(oque).arg(status));
    return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

double PicoMB(const struct rusage& uso) { return static_cast<double>(uso.ru_maxrss) / 1024.0; }

QString LocalizarGbak() {
    QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    // The fixed path is tried only when gbak is not on PATH.
    if (gbak.isEmpty()) gbak = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/bin/gbak");
    if (!QFileInfo(gbak).isExecutable()) Falhar(QStringLiteral("gbak não encontrado (pacote firebird3.0-utils)"));
    return gbak;
}

double CronometrarGbak(const QString& gbak, const QStringList& argumentos) {
    QProcess p;
    // Merged channels let readAll gather both stdout and stderr for the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer relogio;
    relogio.start();
    p.start(gbak, QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + argumentos);
    // waitForFinished(-1) waits with no timeout.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Falhar(QStringLiteral("gbak %1 falhou: %2").arg(argumentos.join(u' '), QString::fromLocal8Bit(p.readAll())));
    return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

QStringList ComandosInsercao(TIbxUtils& db, const QStringList& tabelas, bool milissegundos) {
    QStringList comandos;
    for (const QString& t : tabelas) {
        // Each table is read whole into one dataset before its statements are built.
        auto ds = db.Consultar(QStringLiteral("SELECT * FROM %1").arg(t));
        // The column list comes from the dataset, so values are written in the order the SELECT
        // returned them.
        const QString prefixo = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(t, ds->Colunas().join(QStringLiteral(", ")));
        const int colunas = static_cast<int>(ds->Colunas().size());
        for (int l = 0; l < ds->Quantidade(); ++l) {
            QString sql = prefixo;
            for (int c = 0; c < colunas; ++c) {
                if (c) sql += QStringLiteral(", ");
                sql += Literal(ds->Valor(l, c), milissegundos);
            }
            // Statements are produced per table, in the order tabelas lists them.
            comandos << sql + u')';
        }
    }
    return comandos;
}

double PrepararPastaBench(const QString& pasta) {
    QDir().mkpath(pasta);
    DefinirPastaPrograma(pasta);
    // InicializarPastaPrograma runs after the folder is set, so it prepares the new folder.
    InicializarPastaPrograma();
    Conectar(pasta);
    // The made-up index rows are built around 10 February 2025; the vigente payment date is then
    // read from them.
    PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)));
    const double recolhimento = DataRecolhimentoVigente(*BancoDados);
    // No connection is left open in this process when kdvl-cli children later use the folder.
    DesconectarBanco();
    return recolhimento;
}

void ImportarFolhaBench(const QString& pasta, const QString& arquivo, double recolhimento, int vinculos, int estabelecimentos) {
    // Workers per establishment use integer division: 1050 links over 100 establishments give 10
    // each, 1000 links in all. The fixed seed makes every run generate the same payroll.
    if (Executar({QStringLiteral("generate-payroll"), arquivo, QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--establishments"),
                  QString::number(estabelecimentos), QStringLiteral("--workers"), QString::number(vinculos / estabelecimentos),
                  QStringLiteral("--complements"), QStringLiteral("10"), QStringLiteral("--date"), DataParaTexto(recolhimento)},
                 nullptr, true) != 0)
        Falhar(QStringLiteral("a geração da folha falhou"));
    // --home points kdvl-cli at the prepared folder, and the file is the one generated just above.
    if (Executar({QStringLiteral("--home"), pasta, QStringLiteral("import-payroll"), arquivo}, nullptr, true) != 0)
        Falhar(QStringLiteral("a importação da folha falhou"));
}

}  // namespace kdvl::bench
