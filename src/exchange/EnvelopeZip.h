#pragma once
// The built-in envelope file: a zip archive holding the content files at its
// root and one stamp entry ("QTXStamp", JSON) with the stamp fields in the order
// they were written and the size and SHA-256 digest of every content file.
//
// An envelope comes from outside: every reader here bounds what it reads into
// memory, refuses names with a folder part, "..", duplicates or entries the
// stamp does not list, and streams content files instead of loading them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kdvl {

inline const QString kEntradaSelo = QStringLiteral("QTXStamp");

struct TCampoSelo {
    QString Chave;
    int Indice = 0;
    QString Valor;
    bool operator==(const TCampoSelo&) const = default;
};

struct TArquivoEnvelope {
    QString Nome;
    qint64 Bytes = 0;
    QByteArray Sha256;  // lower-case hex
};

struct TConteudoEnvelope {
    QList<TCampoSelo> Campos;
    QList<TArquivoEnvelope> Arquivos;
    const TArquivoEnvelope* Arquivo(const QString& nome) const;
};

// Results of the built-in library (0 = success).
enum TFalhaEnvelope : int {
    feNenhuma = 0,
    feArquivoIlegivel = 1,     // not a readable zip archive
    feSeloAusente = 2,
    feSeloInvalido = 3,        // unreadable, too large or malformed stamp
    feNomeInvalido = 4,        // a name with a folder part, "..", control characters
    feNomeRepetido = 5,
    feEntradaForaDoSelo = 6,   // an entry the stamp does not list
    feConteudoAusente = 7,     // a listed content file is missing from the archive
    feTamanhoDivergente = 8,
    feResumoDivergente = 9,    // a content file's digest differs from the stamp's
    feGrandeDemais = 10,       // past the limits of entries or sizes
    feEntradaCifrada = 11,
    feGravacao = 12,           // writing the envelope or an extracted file failed
    feArquivoNaoEncontrado = 13,  // a file to add, or a content name to extract
    fePastaInvalida = 14,
    feHandleInvalido = 15,
    feOperacaoInvalida = 16,
    feCampoNaoEncontrado = 17,
    feChaveInvalida = 18,
    feEnvelopeNaoCarregado = 19,
};

// A short Portuguese description of a result, for diagnostics.
QString DescreverFalhaEnvelope(int falha);

// Limits on what a reader accepts.
inline constexpr int kMaxEntradasEnvelope = 1000;
inline constexpr qint64 kMaxBytesSelo = 1 << 20;
inline constexpr qint64 kMaxBytesConteudo = qint64(2) << 30;  // all content files together

// A content file name: not empty, no folder part, not "." or "..", no control
// characters, not the stamp entry's name.
bool NomeConteudoSeguro(const QString& nome);

// The stamp and content list, with the archive's names checked; the content
// files are not read.
int LerSeloEnvelope(const QString& envelope, TConteudoEnvelope* conteudo);
// LerSeloEnvelope, then every content file's size and digest.
int ValidarEnvelopeZip(const QString& envelope, TConteudoEnvelope* conteudo = nullptr);
// Validates the envelope and writes its content file `nome` into `pasta` (an
// existing folder), replacing a file of that name; nothing is left when it fails.
int ExtrairArquivoEnvelopeZip(const QString& envelope, const QString& nome, const QString& pasta);
// Writes a new envelope (or rewrites it: any file already there is replaced
// only once the new one is complete) from the stamp fields and the files
// (full paths). With `existente`, the envelope at `envelope` is kept and the
// files are added to it. The written envelope is validated before returning.
int GravarEnvelopeZip(const QString& envelope, const QList<TCampoSelo>& campos, const QStringList& arquivos,
                      const TConteudoEnvelope* existente = nullptr);

}  // namespace kdvl
