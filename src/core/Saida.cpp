#include "core/Saida.h"

#include "core/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>

namespace kdvl {
namespace {

// The longest name of one path component and of a whole path on Linux.
constexpr qsizetype kMaiorNome = NAME_MAX;
constexpr qsizetype kMaiorCaminho = PATH_MAX - 1;

TDestinoSaida Recusa(const QString& codigo, const QString& valor) { return {QString(), codigo, {valor}}; }

bool NomeCabe(const QString& caminho) {
    if (QFile::encodeName(caminho).size() > kMaiorCaminho) return false;
    for (const QString& parte : caminho.split(u'/', Qt::SkipEmptyParts))
        if (QFile::encodeName(parte).size() > kMaiorNome) return false;
    return true;
}

}  // namespace

TDestinoSaida ResolverDestinoSaida(const QString& caminho) {
    if (caminho.trimmed().isEmpty()) return Recusa(kSaidaNaoArquivoComum, caminho);
    QString alvo = QFileInfo(caminho).absoluteFilePath();
    if (!NomeCabe(alvo)) return Recusa(kSaidaNomeLongo, caminho);
    // A link (or a chain of them) is followed to the file it names; a link
    // that names nothing yet gives that name.
    for (int saltos = 0; QFileInfo(alvo).isSymLink(); ++saltos) {
        if (saltos > 40) return Recusa(kSaidaNaoArquivoComum, caminho);
        const QString proximo = QFileInfo(alvo).symLinkTarget();
        if (proximo.isEmpty()) return Recusa(kSaidaNaoArquivoComum, caminho);
        alvo = QFileInfo(proximo).absoluteFilePath();
        if (!NomeCabe(alvo)) return Recusa(kSaidaNomeLongo, caminho);
    }
    struct stat st {};
    const QByteArray nativo = QFile::encodeName(alvo);
    if (::stat(nativo.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return Recusa(kSaidaNaoArquivoComum, caminho);
    } else if (errno == ENAMETOOLONG) {
        return Recusa(kSaidaNomeLongo, caminho);
    }
    const QFileInfo info(alvo);
    if (info.fileName().isEmpty()) return Recusa(kSaidaNaoArquivoComum, caminho);
    const QString pasta = info.absolutePath();
    const QFileInfo infoPasta(pasta);
    if (!infoPasta.exists()) return Recusa(kSaidaPastaInexistente, pasta);
    if (!infoPasta.isDir()) return Recusa(kSaidaNaoEhPasta, pasta);
    return {alvo, QString(), {}};
}

TDestinoSaida ConferirPasta(const QString& pasta) {
    const QString absoluta = QFileInfo(pasta).absoluteFilePath();
    if (!NomeCabe(absoluta)) return Recusa(kSaidaNomeLongo, pasta);
    const QFileInfo info(absoluta);
    if (!info.exists()) return Recusa(kSaidaPastaInexistente, pasta);
    if (!info.isDir()) return Recusa(kSaidaNaoEhPasta, pasta);
    return {absoluta, QString(), {}};
}

bool ColocarNoDestino(const QString& pronto, const QString& destino) {
    if (std::rename(QFile::encodeName(pronto).constData(), QFile::encodeName(destino).constData()) == 0) return true;
    if (errno != EXDEV) return false;
    const QFileInfo info(destino);
    QTemporaryFile parcial(info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    QFile origem(pronto);
    if (!parcial.open() || !origem.open(QIODevice::ReadOnly)) return false;
    char bloco[1 << 16];
    for (qint64 n; (n = origem.read(bloco, sizeof bloco)) > 0;)
        if (parcial.write(bloco, n) != n) return false;
    if (origem.error() != QFileDevice::NoError || !parcial.flush()) return false;
    // The same access as a rename would have kept (a temporary file is the owner's only).
    parcial.setPermissions(origem.permissions());
    if (std::rename(QFile::encodeName(parcial.fileName()).constData(), QFile::encodeName(destino).constData()) != 0)
        return false;
    parcial.setAutoRemove(false);  // it is the target now
    origem.close();
    QFile::remove(pronto);
    return true;
}

TArquivoSaida::TArquivoSaida(const QString& caminho) : pedido_(caminho) {}

bool TArquivoSaida::Abrir() {
    destino_ = ResolverDestinoSaida(pedido_);
    if (!destino_.Ok()) return false;
    arquivo_ = std::make_unique<QSaveFile>(destino_.Caminho);
    return arquivo_->open(QIODevice::WriteOnly);
}

bool TArquivoSaida::Confirmar() { return arquivo_ && arquivo_->commit(); }

QString TArquivoSaida::Erro() const {
    if (!destino_.Ok()) return TextoMensagemEmbutida(destino_.Codigo, destino_.Valores);
    return arquivo_ ? arquivo_->errorString() : QString();
}

QString TextoMensagemEmbutida(const QString& codigo, const QStringList& valores) {
    QFile f(QStringLiteral(":/db/mensagens.tsv"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString prefixo = codigo + u'\t';
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (linha.startsWith(prefixo))
                return codigo + QStringLiteral(" - ") + SubstituirMarcadores(linha.mid(prefixo.size()).trimmed(), valores);
        }
    }
    return codigo;
}

}  // namespace kdvl
