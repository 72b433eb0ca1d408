#pragma once
// Where a command or a screen writes an output file. A symbolic link is
// followed to its target (the link stays, its target is replaced); a folder, a
// FIFO, a device or a socket is refused before any work, and so are a missing
// folder and a name the file system cannot hold. The finished file replaces
// the target in one rename, so a reader sees the old file or the new one.
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace kdvl {

inline const QString kSaidaNaoArquivoComum = QStringLiteral("0590");  // a folder, FIFO, device or socket
inline const QString kSaidaPastaInexistente = QStringLiteral("0570");  // "A pasta & não existe."
inline const QString kSaidaNaoEhPasta = QStringLiteral("0591");        // a path taken as a folder is a file
inline const QString kSaidaNomeLongo = QStringLiteral("0592");         // a name or path too long

struct TDestinoSaida {
    QString Caminho;      // absolute path of the file to replace (a link's final target)
    QString Codigo;       // empty when the path can be written
    QStringList Valores;  // the values of the message
    bool Ok() const { return Codigo.isEmpty(); }
};

TDestinoSaida ResolverDestinoSaida(const QString& caminho);

// A folder that must exist (to receive output, or to be read): missing, or a file.
TDestinoSaida ConferirPasta(const QString& pasta);

// Puts the finished file `pronto` in the place of `destino`: a rename, or, when
// the two are on different file systems, a copy to a hidden file beside the
// target renamed over it. `pronto` is gone afterwards when it succeeded.
bool ColocarNoDestino(const QString& pronto, const QString& destino);

// The one writer of an output file: opened on the checked target, written
// beside it and renamed over it by Confirmar(); dropped without a trace when
// not confirmed.
class TArquivoSaida {
public:
    explicit TArquivoSaida(const QString& caminho);
    // False when the path is refused (Destino() says why) or cannot be opened.
    bool Abrir();
    QIODevice& Dispositivo() { return *arquivo_; }
    bool Confirmar();
    const TDestinoSaida& Destino() const { return destino_; }
    QString Erro() const;

private:
    QString pedido_;
    TDestinoSaida destino_;
    std::unique_ptr<QSaveFile> arquivo_;
};

// The text of a message code from the catalogue the program ships, with its
// values in place of the markers: "code - text" (no database needed).
QString TextoMensagemEmbutida(const QString& codigo, const QStringList& valores = {});

}  // namespace kdvl
