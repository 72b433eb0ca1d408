#include "core/Sistema.h"

#include "core/Datas.h"
#include "core/PastaUsuario.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kdvl {

double DataEdital = DataNula;
double DataPagamentoSistema = DataNula;
bool LogSQL = false;
bool GravaArquivo = false;

std::function<QString()> LegendaJanelaAtiva = [] { return QString(); };
std::function<QString()> NomeFormAtivo = [] { return QString(); };
std::function<QString()> NomeControleFocado = [] { return QString(); };

namespace {

QString& PastaEscolhida() {
    static QString pasta;
    return pasta;
}

QString PastaExecutavel() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

}  // namespace

QString PastaPrograma() {
    const QString env = qEnvironmentVariable("KDVL_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    if (!PastaEscolhida().isEmpty()) return PastaEscolhida();
    return PastaProgramaPadrao(PastaExecutavel());
}

void DefinirPastaPrograma(const QString& pasta) { PastaEscolhida() = pasta.isEmpty() ? QString() : QDir(pasta).absolutePath(); }

QString CaminhoPrograma(const QString& relativo) { return QDir(PastaPrograma()).filePath(relativo); }

QString CaminhoBancoDados() { return CaminhoPrograma(QStringLiteral("BD/KDVL.FDB")); }

QString ProblemaCaminhoPasta(const QString& pasta) {
    if (pasta.contains(u':'))
        return QStringLiteral("O caminho da pasta do programa não pode conter ':' (%1). Use uma pasta cujo caminho não tenha ':'.")
            .arg(pasta);
    return {};
}

QStringList PastasTroca() {
    return {QStringLiteral("Arquivos"),
            QStringLiteral("Arquivos/Solicitacao de Saldo"),
            QStringLiteral("Arquivos/Solicitacao de Reenvio"),
            QStringLiteral("Arquivos/Saldo Rescisorio"),
            QStringLiteral("Arquivos/Guia Processada"),
            QStringLiteral("Arquivos/Guia Rescisoria"),
            QStringLiteral("Arquivos/Arquivo de Ocorrencia")};
}

bool CriarPasta(const QString& caminho) {
    QDir d(caminho);
    if (d.exists()) return true;
    return QDir().mkdir(caminho);
}

void CriarPastasTroca() {
    for (const QString& p : PastasTroca()) CriarPasta(CaminhoPrograma(p));  // failures surface later, in the writers
}

void EsvaziarTemp() {
    QDir temp(CaminhoPrograma(QStringLiteral("TEMP")));
    if (!temp.exists()) return;
    // Scratch folders too: a run killed mid-way leaves its work files there.
    for (const QFileInfo& f : temp.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (f.isDir() && !f.isSymLink())
            QDir(f.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(f.absoluteFilePath());
    }
}

void PrepararAmbienteFirebird() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") || geteuid() == 0) return;
    const QString pasta = QDir::temp().filePath(QStringLiteral("kdvl-firebird-%1").arg(geteuid()));
    QDir().mkpath(pasta);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(pasta));
}

TTravaInstancia::TTravaInstancia(const QString& pasta) {
    const QByteArray caminho = QFile::encodeName(QDir(pasta).filePath(QStringLiteral("kdvl.lock")));
    fd_ = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        emUso_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

TTravaInstancia::~TTravaInstancia() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kdvl
