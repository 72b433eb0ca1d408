/*
 * Provides the real databases the tests run on. A template database is named after a hash of the
 * bundled :/db scripts and the generated working days, and is built at most once per distinct
 * content, with a file lock so concurrent test processes don't build it twice. Each TPastaTeste
 * copies the template into a fresh temporary program folder with a PSMN.ini. TBancoTeste points
 * the program folder and the global BancoDados connection at that copy in SetUp, releases the
 * connection while kdvl-cli runs, and resets the globals in TearDown.
 */
#include "BancoTeste.h"

#include "core/CriacaoBanco.h"
#include "core/Datas.h"
#include "core/Feriados.h"
#include "core/Sistema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kdvl::teste {
namespace {

QString AssinaturaDados() {
    QCryptographicHash h(QCryptographicHash::Sha1);
    QStringList nomes;
    QDirIterator it(QStringLiteral(":/db"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) nomes << it.next();
    // Sorting makes the hash independent of the directory iteration order.
    nomes.sort();
    for (const QString& n : nomes) {
        QFile f(n);
        f.open(QIODevice::ReadOnly);
        h.addData(n.toUtf8());
        h.addData(f.readAll());
    }
    // Working days go into the hash, so a change in their generation also leads to a new template.
    for (const QDate& d : GerarDiasUteis(1967, 2040)) h.addData(d.toString(Qt::ISODate).toLatin1());
    return QString::fromLatin1(h.result().toHex().left(16));
}

}  // namespace

QString BancoModelo() {
    // The static lambda computes the path, and builds the file if needed, once per process.
    static const QString caminho = [] {
        QDir().mkpath(QStringLiteral(KDVL_TEST_DIR));
        const QString alvo = QDir(QStringLiteral(KDVL_TEST_DIR)).filePath(QStringLiteral("modelo-%1.fdb").arg(AssinaturaDados()));
        // Several test processes may start together: one builds, the others wait.
        const QByteArray trava = QFile::encodeName(alvo + QStringLiteral(".lock"));
        const int fd = ::open(trava.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        // The existence check comes after taking the lock, so a waiting process sees the file the
        // first one built.
        if (!QFileInfo::exists(alvo)) CriarBancoDados(alvo);
        if (fd >= 0) ::close(fd);
        return alvo;
    }();
    return caminho;
}

namespace {
QString ModeloPastaTeste() {
    QDir().mkpath(QStringLiteral(KDVL_TEST_DIR));
    return QDir(QStringLiteral(KDVL_TEST_DIR)).filePath(QStringLiteral("pasta-XXXXXX"));
}
}  // namespace

TPastaTeste::TPastaTeste() : dir_(ModeloPastaTeste()) {
    if (!dir_.isValid()) throw std::runtime_error("Pasta temporária de teste não criada: " + dir_.errorString().toStdString());
    QDir d(dir_.path());
    d.mkdir(QStringLiteral("BD"));
    QFile::copy(BancoModelo(), d.filePath(QStringLiteral("BD/KDVL.FDB")));
    // The copy is given owner read and write access, whatever permissions the template carries.
    QFile::setPermissions(d.filePath(QStringLiteral("BD/KDVL.FDB")), QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(d.filePath(QStringLiteral("PSMN.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("LOGSQL=N\r\nGRAVA_ARQUIVO=N\r\n");
}

QString TPastaTeste::Arquivo(const QString& relativo) const { return QDir(dir_.path()).filePath(relativo); }

void TBancoTeste::SetUp() {
    qunsetenv("KDVL_HOME");
    pasta_ = std::make_unique<TPastaTeste>();
    DefinirPastaPrograma(pasta_->Caminho());
    delete BancoDados;
    BancoDados = new TIbxUtils();
    BancoDados->CaminhoBanco = CaminhoBancoDados();
    BancoDados->Conectar();
}

TSaidaCli TBancoTeste::ExecutarCli(const QStringList& args) {
    // The connection is closed so the command can open the database file itself, and it is
    // reopened once the command ends.
    delete BancoDados;
    BancoDados = nullptr;
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), Pasta()} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    TSaidaCli s;
    s.codigo = p.exitCode();
    s.linhas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    s.erro = QString::fromUtf8(p.readAllStandardError()).trimmed();
    BancoDados = new TIbxUtils();
    BancoDados->CaminhoBanco = CaminhoBancoDados();
    BancoDados->Conectar();
    return s;
}

void TBancoTeste::TearDown() {
    delete BancoDados;
    BancoDados = nullptr;
    // Global dates and flags go back to their defaults so no test inherits another's settings.
    DataEdital = DataNula;
    DataPagamentoSistema = DataNula;
    LogSQL = false;
    GravaArquivo = false;
    DefinirPastaPrograma(QString());
    // Resetting pasta_ removes the folder and its database copy.
    pasta_.reset();
}

}  // namespace kdvl::teste
