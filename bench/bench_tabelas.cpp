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

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace kdvl;

namespace {

void Dizer(const QString& t) {
    const QByteArray b = (t + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Falhar(const QString& t) {
    const QByteArray b = (QStringLiteral("bench_tabelas: ") + t + u'\n').toUtf8();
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
            return u'\'' + QDateTimeDeDataHora(v.real).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u'\'';
    }
    return QStringLiteral("NULL");
}

int Executar(const QStringList& argumentos) {
    std::vector<QByteArray> textos{QByteArrayLiteral(KDVL_CLI_PATH)};
    for (const QString& a : argumentos) textos.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    // Its per-table listing is not the bench's output.
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    pid_t filho = 0;
    const int r = posix_spawn(&filho, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) Falhar(QStringLiteral("kdvl-cli não iniciou"));
    int status = 0;
    if (waitpid(filho, &status, 0) < 0) Falhar(QStringLiteral("espera do kdvl-cli"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

double Cronometrar(const QStringList& argumentos, const QString& oque) {
    QElapsedTimer relogio;
    relogio.start();
    const int status = Executar(argumentos);
    if (status != 0) Falhar(QStringLiteral("%1 falhou (saída %2)").arg(oque).arg(status));
    return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

void CopiarPasta(const QString& de, const QString& para) {
    QDir().mkpath(QDir(para).filePath(QStringLiteral("BD")));
    QFile::copy(QDir(de).filePath(QStringLiteral("PSMN.ini")), QDir(para).filePath(QStringLiteral("PSMN.ini")));
    if (!QFile::copy(QDir(de).filePath(QStringLiteral("BD/KDVL.FDB")), QDir(para).filePath(QStringLiteral("BD/KDVL.FDB"))))
        Falhar(QStringLiteral("cópia do banco"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int vinculos = 100000;
    int estabelecimentos = 100;
    QString pastaBase;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        auto valor = [&] {
            if (i + 1 >= args.size()) Falhar(QStringLiteral("falta o valor de %1").arg(args[i]));
            return args[++i];
        };
        if (args[i] == u"--links") vinculos = valor().toInt();
        else if (args[i] == u"--establishments") estabelecimentos = valor().toInt();
        else if (args[i] == u"--dir") pastaBase = valor();
        else Falhar(QStringLiteral("opção desconhecida %1 (--links N --establishments N --dir PASTA)").arg(args[i]));
    }
    if (vinculos < 1 || estabelecimentos < 1 || vinculos < estabelecimentos) Falhar(QStringLiteral("quantidades inválidas"));
    QTemporaryDir temporaria(QDir::temp().filePath(QStringLiteral("bench_tabelas-XXXXXX")));
    if (pastaBase.isEmpty()) pastaBase = temporaria.path();
    const QString pastaOrigem = QDir(pastaBase).filePath(QStringLiteral("origem"));
    const QString pastaImportacao = QDir(pastaBase).filePath(QStringLiteral("importacao"));
    const QString pastaReferencia = QDir(pastaBase).filePath(QStringLiteral("insercao"));
    const QString pastaArquivos = QDir(pastaBase).filePath(QStringLiteral("tabelas"));
    PrepararAmbienteFirebird();

    // A fresh register with an index table, copied twice before it is filled.
    Dizer(QStringLiteral("Preparando os bancos em %1 ...").arg(pastaBase));
    QDir().mkpath(pastaOrigem);
    QDir().mkpath(pastaArquivos);
    DefinirPastaPrograma(pastaOrigem);
    InicializarPastaPrograma();
    Conectar(pastaOrigem);
    PreencherIndicesFicticios(*BancoDados, DataDeQDate(QDate(2025, 2, 10)));
    const double recolhimento = DataRecolhimentoVigente(*BancoDados);
    DesconectarBanco();
    CopiarPasta(pastaOrigem, pastaImportacao);
    CopiarPasta(pastaOrigem, pastaReferencia);

    const QString arquivo = QDir(pastaOrigem).filePath(QStringLiteral("KDVL.re"));
    const int porEstabelecimento = vinculos / estabelecimentos;
    if (Executar({QStringLiteral("generate-payroll"), arquivo, QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--establishments"),
                  QString::number(estabelecimentos), QStringLiteral("--workers"), QString::number(porEstabelecimento),
                  QStringLiteral("--complements"), QStringLiteral("10"), QStringLiteral("--date"), DataParaTexto(recolhimento)}) != 0)
        Falhar(QStringLiteral("a geração da folha falhou"));
    if (Executar({QStringLiteral("--home"), pastaOrigem, QStringLiteral("import-payroll"), arquivo}) != 0)
        Falhar(QStringLiteral("a importação da folha falhou"));
    Dizer(QStringLiteral("Cadastro: %1 vínculos em %2 estabelecimentos").arg(estabelecimentos * porEstabelecimento).arg(estabelecimentos));

    const double segundosExportacao =
        Cronometrar({QStringLiteral("--home"), pastaOrigem, QStringLiteral("export-tables"), pastaArquivos}, QStringLiteral("export-tables"));
    const double segundosImportacao =
        Cronometrar({QStringLiteral("--home"), pastaImportacao, QStringLiteral("import-tables"), pastaArquivos}, QStringLiteral("import-tables"));

    // The same rows, by bare literal INSERTs in one transaction, into a
    // register emptied beforehand (the deletion is not timed).
    Conectar(pastaOrigem);
    QStringList comandos;
    for (const QString& t : TBackup::TabelasRegistro()) {
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT * FROM %1").arg(t));
        const QString prefixo = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(t, ds->Colunas().join(QStringLiteral(", ")));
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
