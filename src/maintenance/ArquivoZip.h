#pragma once
// Zip archives of the backup and of the index tables: written with deflate at
// level 9 and a password, read back by a careful extraction.
//
// The extraction takes archives from anywhere, so it trusts nothing in them:
// only the names it expects, compared without regard to case, each written
// under its own canonical name into the given folder; no folders, "..",
// absolute paths or repeated names; sizes bounded before and while expanding.
// Nothing is left in the folder when it refuses.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kdvl {

class TProgresso;

enum class TCifraZip {
    Nenhuma,
    Tradicional,  // the traditional zip password encryption: read by every zip tool
    Aes256,       // AES-256 (WinZip's extension): a password that keeps the content secret
};

// The result of a zip operation: empty code on success, else the message code,
// its values and a technical detail for logs.
struct TResultadoZip {
    QString Codigo;
    QStringList Valores;
    QString Detalhe;
    bool Cancelado = false;  // stopped by the progress's cancel: nothing done, no code
    bool Ok() const { return Codigo.isEmpty() && !Cancelado; }
};

struct TEntradaZip {
    QString nome;        // as stored in the archive
    quint64 tamanho = 0; // expanded size the archive declares
    bool cifrada = false;
};

// The entries of an archive, as stored.
TResultadoZip ListarZip(const QString& arquivo, std::vector<TEntradaZip>& entradas);

struct TRegraExtracao {
    QStringList nomes;                // the accepted names, canonical spelling
    bool todos = false;               // every accepted name must be present
    QString senha;                    // empty: none (entries without encryption are read as they are)
    quint64 maiorEntrada = 1ull << 31;  // bytes one entry may expand to
    quint64 maiorTotal = 1ull << 33;    // bytes all entries together
    bool manterHora = false;          // the file keeps the entry's stored modification time
    TProgresso* progresso = nullptr;  // polled while expanding; cancelled ends as a refusal with no code
};

// Extracts the entries into `pasta` (which must exist) under their canonical
// names; `extraidos` receives those names. On refusal nothing stays in `pasta`.
TResultadoZip ExtrairZip(const QString& arquivo, const QString& pasta, const TRegraExtracao& regra, QStringList* extraidos = nullptr);

// Writes `arquivos` (their names, without folders) into a new archive at
// `destino`, replacing it only when the archive is complete.
TResultadoZip CriarZip(const QString& destino, const QStringList& arquivos, const QString& senha, TCifraZip cifra,
                       TProgresso* progresso = nullptr);

// An archive built while its files are still being produced: each file given
// is deflated at once on a worker thread into a part of its own, and the
// archive is assembled from the parts (their compressed data copied, then
// encrypted) when every file is there. The compression of one file overlaps
// the production of the next.
class TZipEmPartes {
public:
    // `pasta`: a scratch folder for the parts.
    explicit TZipEmPartes(const QString& pasta);
    ~TZipEmPartes();
    TZipEmPartes(const TZipEmPartes&) = delete;
    TZipEmPartes& operator=(const TZipEmPartes&) = delete;

    void Acrescentar(const QString& arquivo);
    // Waits for the parts and writes the archive at `destino` with the entries
    // in the order of `nomes` (file names given to Acrescentar), replacing it
    // only when it is complete.
    TResultadoZip Concluir(const QString& destino, const QStringList& nomes, const QString& senha, TCifraZip cifra,
                           TProgresso* progresso = nullptr);

private:
    struct TDados;
    std::unique_ptr<TDados> d_;
};

}  // namespace kdvl
