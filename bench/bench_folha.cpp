// Payroll import against the engine's own speed.
//
// Generates a payroll file of N links, imports it with `kdvl-cli import-payroll`
// into a fresh database (a child process, so that its peak memory is the
// kernel's figure for the import alone), then inserts the very rows the import
// wrote into another fresh database with bare literal INSERT statements in one
// transaction. Prints both times, their ratio and the import's peak memory,
// against the targets: ratio at most 2.0, memory at most three times the file
// size plus 150 MB.
#include "core/Configuracao.h"
#include "core/CriacaoBanco.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/Sistema.h"
#include "tools/IndicesFicticios.h"

#include <QFileInfo>
#include <cmath>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace kdvl;

namespace {

void Dizer(const QString& t) {
    const QByteArray b = (t + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Falhar(const QString& t) {
    const QByteArray b = (QStringLiteral("bench_folha: ") + t + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::exit(1);
}

void Conectar(const QString& pasta) {
    DefinirPastaPrograma(pasta);
    QString mensagem;
    if (ConectarBanco(&mensagem) != ResultadoConexao::Ok) Falhar(mensagem);
}

// The literal of one value, as a statement written by hand would carry it.
QString Literal(const TValor& v) {
    switch (v.tipo) {
        case TValor::Nulo: return QStringLiteral("NULL");
        case TValor::Inteiro: {
            if (v.escala >= 0) return QString::number(v.inteiro);
            const qint64 divisor = static_cast<qint64>(std::pow(10, -v.escala));
            const qint64 a = v.inteiro < 0 ? -v.inteiro : v.inteiro;
            return (v.inteiro < 0 ? QStringLiteral("-") : QString()) + QString::number(a / divisor) + u'.' +
                   QString::number(a % divisor).rightJustified(-v.escala, u'0');
        }
        case TValor::Real: return QString::number(v.real, 'g', 17);
        case TValor::Texto: return u'\'' + QString(v.texto).replace(u'\'', QStringLiteral("''")) + u'\'';
        case TValor::Data: return u'\'' + QDateDeData(static_cast<double>(v.inteiro)).toString(Qt::ISODate) + u'\'';
        case TValor::DataHora:
            return u'\'' + QDateTimeDeDataHora(v.real).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'\'';
    }
    return QStringLiteral("NULL");
}

// INSERT statements for every row of the tables the import writes.
QStringList ComandosDasLinhas(TIbxUtils& db) {
    static const char* tabelas[] = {"SFGTBG01_ABERTURA_RECOLHIMENTO", "SFGTBG02_EMPRESA", "SFGTBG03_EMPREGADO",
                                    "SFGTBG04_VINCULO_EMPREGATICIO",  "SFGTBG05_ALTERACAO_CADASTRAL", "SFGTBG06_INFORMACAO_RESCISAO",
                                    "SFGTBG07_COMPLEMENTO_SALDO",     "SFGTBG10_CONTA_EMPREGADO_FGTS", "SFGTBG22_EMPREGADO_CNSGTRA"};
    QStringList comandos;
    for (const char* t : tabelas) {
        auto ds = db.Consultar(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
        const QString prefixo =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(QLatin1String(t), ds->Colunas().join(QStringLiteral(", ")));
        const int colunas = static_cast<int>(ds->Colunas().size());
        for (int l = 0; l < ds->Quantidade(); ++l) {
            QString sql = prefixo;
            for (int c = 0; c < colunas; ++c) {
                if (c) sql += QStringLiteral(", ");
                sql += Literal(ds->Valor(l, c));
            }
            comandos << sql + u')';
        }
    }
    return comandos;
}

// Runs kdvl-cli with the arguments and waits; the exit status, and the child's
// resource usage when asked.
int Executar(const QStringList& argumentos, struct rusage* uso) {
    std::vector<QByteArray> textos{QByteArrayLiteral(KDVL_CLI_PATH)};
    for (const QString& a : argumentos) textos.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t filho = 0;
    if (posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), environ) != 0) Falhar(QStringLiteral("kdvl-cli não iniciou"));
    int status = 0;
    struct rusage r {};
    if (wait4(filho, &status, 0, &r) < 0) Falhar(QStringLiteral("espera do kdvl-cli"));
    if (uso) *uso = r;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int vinculos = 100000;
    int estabelecimentos = 100;
    int complementos = 10;
    QString pastaBase;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        auto valor = [&] {
            if (i + 1 >= args.size()) Falhar(QStringLiteral("falta o valor de %1").arg(args[i]));
            return args[++i];
        };
        if (args[i] == u"--links") vinculos = valor().toInt();
        else if (args[i] == u"--establishments") estabelecimentos = valor().toInt();
        else if (args[i] == u"--complements") complementos = valor().toInt();
        else if (args[i] == u"--dir") pastaBase = valor();
        else Falhar(QStringLiteral("opção desconhecida %1 (--links N --establishments N --complements PCT --dir PASTA)").arg(args[i]));
    }
    if (vinculos < 1 || estabelecimentos < 1 || vinculos < estabelecimentos) Falhar(QStringLiteral("quantidades inválidas"));
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_folha-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaImportacao = QDir(pastaBase).filePath(QStringLiteral("importacao"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    PrepararAmbienteFirebird();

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
    QDir().mkpath(QDir(pastaReferencia).filePath(QStringLiteral("BD")));
    QFile::copy(QDir(pastaImportacao).filePath(QStringLiteral("PSMN.ini")), QDir(pastaReferencia).filePath(QStringLiteral("PSMN.ini")));
    if (!QFile::copy(QDir(pastaImportacao).filePath(QStringLiteral("BD/KDVL.FDB")), QDir(pastaReferencia).filePath(QStringLiteral("BD/KDVL.FDB"))))
        Falhar(QStringLiteral("cópia do banco"));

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
    const double picoMB = static_cast<double>(uso.ru_maxrss) / 1024.0;  // ru_maxrss is in kB on Linux

    // The same rows, by bare literal INSERTs in one transaction.
    Conectar(pastaImportacao);
    const QStringList comandos = ComandosDasLinhas(*BancoDados);
    DesconectarBanco();
    Conectar(pastaReferencia);
    relogio.restart();
    BancoDados->IniciarTransacao();
    for (const QString& sql : comandos) BancoDados->Executar(sql);
    BancoDados->Confirmar();
    const double segundosInsercao = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    DesconectarBanco();

    const double razao = segundosImportacao / segundosInsercao;
    const double limiteMB = 3.0 * tamanhoMB + 150.0;
    Dizer(QStringLiteral("Importação (kdvl-cli import-payroll): %1 s").arg(segundosImportacao, 0, 'f', 2));
    Dizer(QStringLiteral("INSERTs literais (%1 linhas, uma transação): %2 s").arg(comandos.size()).arg(segundosInsercao, 0, 'f', 2));
    Dizer(QStringLiteral("Razão: %1 (meta: no máximo 2,0) %2").arg(razao, 0, 'f', 2).arg(razao <= 2.0 ? u"OK" : u"ACIMA"));
    Dizer(QStringLiteral("Pico de memória da importação: %1 MB (meta: no máximo %2 MB) %3")
              .arg(picoMB, 0, 'f', 1)
              .arg(limiteMB, 0, 'f', 1)
              .arg(picoMB <= limiteMB ? u"OK" : u"ACIMA"));
    return 0;
}
