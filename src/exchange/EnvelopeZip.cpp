/*
 * Reads and writes envelopes as zip archives through libzip: content files plus a JSON stamp entry
 * (kEntradaSelo) holding fields, each file's name, size and SHA-256, and a digest over both lists.
 * Reading goes AbrirEnvelope → ListarEntradas (names, counts, duplicates, encryption) → LerSelo
 * (parses the stamp and matches it to the entries), then, when validating, LerConteudo streams
 * each entry against its size and digest. Extraction validates the whole envelope, then streams
 * one entry into a QSaveFile. Writing digests each new file, builds the stamp, writes the archive
 * and then revalidates the result. Outcomes are fe* codes, and DescreverFalhaEnvelope turns them
 * into text.
 */
#include "exchange/EnvelopeZip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <cmath>
#include <limits>
#include <zip.h>

namespace kdvl {
namespace {

// The stamp's "formato" must equal this exactly, or it is refused as invalid.
const QString kFormatoSelo = QStringLiteral("KDVL-ENVELOPE-1");
// Block size for streaming content through the digest, 64 KiB.
constexpr qint64 kBloco = 64 * 1024;
// Upper bound on stamp fields that InterpretarSelo accepts.
constexpr int kMaxCamposSelo = 10000;

// An archive opened for reading, closed on every path.
class TZipLeitura {
public:
    // ZIP_CHECKCONS asks libzip to check the archive's consistency on open. On failure zip_ stays
    // null and libzip's error code is dropped, so callers only test get().
    explicit TZipLeitura(const QString& caminho) {
        int erro = 0;
        zip_ = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    }
    // zip_discard closes without writing anything, which is all a read-only archive needs.
    ~TZipLeitura() {
        if (zip_) zip_discard(zip_);
    }
    TZipLeitura(const TZipLeitura&) = delete;
    TZipLeitura& operator=(const TZipLeitura&) = delete;
    zip_t* get() const { return zip_; }

private:
    zip_t* zip_ = nullptr;
};

class TZipArquivo {
public:
    // f_ is null when the entry cannot be opened; callers test get() before reading.
    TZipArquivo(zip_t* z, zip_uint64_t indice) : f_(zip_fopen_index(z, indice, 0)) {}
    ~TZipArquivo() {
        if (f_) zip_fclose(f_);
    }
    TZipArquivo(const TZipArquivo&) = delete;
    TZipArquivo& operator=(const TZipArquivo&) = delete;
    zip_file_t* get() const { return f_; }

private:
    zip_file_t* f_ = nullptr;
};

// One archive entry: its name, its index for opening it, and the uncompressed size libzip reports.
struct TEntrada {
    QString Nome;
    zip_uint64_t Indice = 0;
    zip_uint64_t Bytes = 0;
};

// Names and sizes of every entry, with the checks that need no reading.
int ListarEntradas(zip_t* z, QList<TEntrada>* entradas) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) return feArquivoIlegivel;
    // The +1 leaves room for the stamp entry beside at most kMaxEntradasEnvelope content files.
    if (n > kMaxEntradasEnvelope + 1) return feGrandeDemais;
    QSet<QString> vistos;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) return feArquivoIlegivel;
        // Without a name or size the later checks cannot run, so the archive counts as unreadable.
        if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) return feArquivoIlegivel;
        const QString nome = QString::fromUtf8(st.name);
        // The stamp's own name is let through here because NomeConteudoSeguro rejects
        // kEntradaSelo.
        if (nome != kEntradaSelo && !NomeConteudoSeguro(nome)) return feNomeInvalido;
        // Case-blind: two names that differ only in case would overwrite each
        // other on some disks.
        const QString dobrado = nome.toCaseFolded();
        if (vistos.contains(dobrado)) return feNomeRepetido;
        vistos.insert(dobrado);
        // An entry is refused as encrypted only when libzip reports its encryption method.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return feEntradaCifrada;
        entradas->append({nome, static_cast<zip_uint64_t>(i), st.size});
    }
    return feNenhuma;
}

// True only for exactly `tamanho` characters from 0-9 and a-f. Uppercase hex fails, which matches
// the lowercase output of toHex.
bool HexMinusculo(const QString& s, int tamanho) {
    if (s.size() != tamanho) return false;
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

// JSON numbers arrive as doubles, so only finite whole values within [minimo, maximo] pass. For
// example, 3.0 gives 3, while 3.5 or the string "3" is refused.
bool Inteiro(const QJsonValue& v, qint64 minimo, qint64 maximo, qint64* saida) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(minimo) || d > static_cast<double>(maximo))
        return false;
    *saida = static_cast<qint64>(d);
    return true;
}

// The stamp's own digest, over its fields and file list: a stamp edited by hand
// (a value, a size) no longer matches it.
QByteArray ResumoSelo(const QJsonArray& campos, const QJsonArray& arquivos) {
    // Writer and reader both hash the compact form of the same two arrays, so MontarSelo and
    // InterpretarSelo arrive at the same digest.
    const QByteArray canonico =
        QJsonDocument(QJsonObject{{QStringLiteral("campos"), campos}, {QStringLiteral("arquivos"), arquivos}})
            .toJson(QJsonDocument::Compact);
    return QCryptographicHash::hash(canonico, QCryptographicHash::Sha256).toHex();
}

// The checks run in order: parse, format, array types, count limits, digest, then each field and
// each file. The result is written to conteudo only when everything passes; otherwise it keeps its
// earlier value.
int InterpretarSelo(const QByteArray& bytes, TConteudoEnvelope* conteudo) {
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return feSeloInvalido;
    const QJsonObject raiz = doc.object();
    if (raiz.value(QStringLiteral("formato")).toString() != kFormatoSelo) return feSeloInvalido;
    const QJsonValue campos = raiz.value(QStringLiteral("campos"));
    const QJsonValue arquivos = raiz.value(QStringLiteral("arquivos"));
    if (!campos.isArray() || !arquivos.isArray()) return feSeloInvalido;
    const QJsonArray listaCampos = campos.toArray();
    const QJsonArray listaArquivos = arquivos.toArray();
    if (listaCampos.size() > kMaxCamposSelo || listaArquivos.size() > kMaxEntradasEnvelope) return feGrandeDemais;
    // The digest is recomputed from the parsed arrays and compared as lowercase hex bytes.
    if (raiz.value(QStringLiteral("resumo")).toString().toLatin1() != ResumoSelo(listaCampos, listaArquivos))
        return feResumoDivergente;

    TConteudoEnvelope c;
    // A (chave, indice) pair may appear once. The same key with different indices is allowed, for
    // example ("x", 0) and ("x", 1).
    QSet<QPair<QString, int>> chaves;
    for (const QJsonValue& v : listaCampos) {
        if (!v.isObject()) return feSeloInvalido;
        const QJsonObject o = v.toObject();
        const QJsonValue chave = o.value(QStringLiteral("chave"));
        const QJsonValue valor = o.value(QStringLiteral("valor"));
        qint64 indice = 0;
        // The key must be a non-empty string, the value a string, and the index a whole number
        // within int range.
        if (!chave.isString() || chave.toString().isEmpty() || !valor.isString() ||
            !Inteiro(o.value(QStringLiteral("indice")), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                     &indice))
            return feSeloInvalido;
        TCampoSelo campo{chave.toString(), static_cast<int>(indice), valor.toString()};
        if (chaves.contains({campo.Chave, campo.Indice})) return feSeloInvalido;
        chaves.insert({campo.Chave, campo.Indice});
        c.Campos.append(campo);
    }
    QSet<QString> nomes;
    qint64 total = 0;
    for (const QJsonValue& v : listaArquivos) {
        if (!v.isObject()) return feSeloInvalido;
        const QJsonObject o = v.toObject();
        const QJsonValue nome = o.value(QStringLiteral("nome"));
        const QJsonValue resumo = o.value(QStringLiteral("sha256"));
        qint64 bytesArquivo = 0;
        if (!nome.isString() || !resumo.isString() || !HexMinusculo(resumo.toString(), 64) ||
            !Inteiro(o.value(QStringLiteral("bytes")), 0, kMaxBytesConteudo, &bytesArquivo))
            return feSeloInvalido;
        // Names in the stamp follow the same rules as entry names, including the case-blind
        // duplicate check.
        if (!NomeConteudoSeguro(nome.toString())) return feNomeInvalido;
        if (nomes.contains(nome.toString().toCaseFolded())) return feNomeRepetido;
        nomes.insert(nome.toString().toCaseFolded());
        // Validation reads every byte: the whole envelope is bounded, not only each file.
        total += bytesArquivo;
        // The running total bounds the whole envelope: two files each just over half of
        // kMaxBytesConteudo pass one by one but fail here.
        if (total > kMaxBytesConteudo) return feGrandeDemais;
        c.Arquivos.append({nome.toString(), bytesArquivo, resumo.toString().toLatin1()});
    }
    *conteudo = std::move(c);
    return feNenhuma;
}

// Builds the stamp in indented form. The digest is taken over the same arrays that are stored, so
// InterpretarSelo, recomputing it from the parsed arrays, gets a match.
QByteArray MontarSelo(const QList<TCampoSelo>& campos, const QList<TArquivoEnvelope>& arquivos) {
    QJsonArray listaCampos;
    for (const TCampoSelo& c : campos)
        listaCampos.append(QJsonObject{{QStringLiteral("chave"), c.Chave},
                                       {QStringLiteral("indice"), c.Indice},
                                       {QStringLiteral("valor"), c.Valor}});
    QJsonArray listaArquivos;
    for (const TArquivoEnvelope& a : arquivos)
        listaArquivos.append(QJsonObject{{QStringLiteral("nome"), a.Nome},
                                         {QStringLiteral("bytes"), a.Bytes},
                                         {QStringLiteral("sha256"), QString::fromLatin1(a.Sha256)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("formato"), kFormatoSelo},
                                     {QStringLiteral("campos"), listaCampos},
                                     {QStringLiteral("arquivos"), listaArquivos},
                                     {QStringLiteral("resumo"), QString::fromLatin1(ResumoSelo(listaCampos, listaArquivos))}})
        .toJson(QJsonDocument::Indented);
}

// ListarEntradas already refused duplicate names, so at most one entry carries the stamp's name.
int LerSelo(zip_t* z, const QList<TEntrada>& entradas, TConteudoEnvelope* conteudo) {
    const TEntrada* selo = nullptr;
    for (const TEntrada& e : entradas)
        if (e.Nome == kEntradaSelo) selo = &e;
    if (!selo) return feSeloAusente;
    // The declared size rejects an oversized stamp before any byte is read.
    if (selo->Bytes > static_cast<zip_uint64_t>(kMaxBytesSelo)) return feGrandeDemais;
    TZipArquivo f(z, selo->Indice);
    if (!f.get()) return feSeloInvalido;
    // The declared size is not trusted: reading stops one byte past the limit.
    QByteArray bytes;
    char bloco[8192];
    for (;;) {
        const zip_int64_t lidos = zip_fread(f.get(), bloco, sizeof bloco);
        if (lidos < 0) return feSeloInvalido;
        if (lidos == 0) break;
        bytes.append(bloco, static_cast<qsizetype>(lidos));
        if (bytes.size() > kMaxBytesSelo) return feGrandeDemais;
    }
    const int r = InterpretarSelo(bytes, conteudo);
    if (r != feNenhuma) return r;
    // The archive holds exactly the listed files and the stamp.
    for (const TEntrada& e : entradas)
        if (e.Nome != kEntradaSelo && !conteudo->Arquivo(e.Nome)) return feEntradaForaDoSelo;
    // This is the reverse direction: each listed file must exist as an entry whose reported size
    // equals the stamp's.
    for (const TArquivoEnvelope& a : conteudo->Arquivos) {
        bool achou = false;
        for (const TEntrada& e : entradas)
            if (e.Nome == a.Nome) {
                achou = true;
                if (e.Bytes != static_cast<zip_uint64_t>(a.Bytes)) return feTamanhoDivergente;
            }
        if (!achou) return feConteudoAusente;
    }
    return feNenhuma;
}

// Streams one entry through the digest, into `destino` when given; never reads
// past the size the stamp declares.
int LerConteudo(zip_t* z, zip_uint64_t indice, const TArquivoEnvelope& esperado, QIODevice* destino) {
    TZipArquivo f(z, indice);
    if (!f.get()) return feArquivoIlegivel;
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    QByteArray bloco(kBloco, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t lidos = zip_fread(f.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
        if (lidos < 0) return feArquivoIlegivel;
        if (lidos == 0) break;
        total += lidos;
        // Checked per block, so an entry longer than declared is stopped as soon as the running
        // total passes the stamp's size, before that block is hashed or written.
        if (total > esperado.Bytes) return feTamanhoDivergente;
        resumo.addData(QByteArrayView(bloco.constData(), static_cast<qsizetype>(lidos)));
        // A short write to destino counts as a write failure.
        if (destino && destino->write(bloco.constData(), lidos) != lidos) return feGravacao;
    }
    // An entry shorter than the stamp declares is refused as well.
    if (total != esperado.Bytes) return feTamanhoDivergente;
    if (resumo.result().toHex() != esperado.Sha256) return feResumoDivergente;
    return feNenhuma;
}

// Computes the size and SHA-256 of a file on disk that is about to be packed, keeping only its
// file name without the folder. Anything that is not a regular file, cannot be read, or exceeds
// kMaxBytesConteudo is refused.
int ResumirArquivo(const QString& caminho, TArquivoEnvelope* arquivo) {
    QFile f(caminho);
    if (!QFileInfo(caminho).isFile() || !f.open(QIODevice::ReadOnly)) return feArquivoNaoEncontrado;
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    QByteArray bloco(kBloco, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 lidos = f.read(bloco.data(), bloco.size());
        if (lidos < 0) return feArquivoNaoEncontrado;
        if (lidos == 0) break;
        total += lidos;
        if (total > kMaxBytesConteudo) return feGrandeDemais;
        resumo.addData(QByteArrayView(bloco.constData(), static_cast<qsizetype>(lidos)));
    }
    arquivo->Nome = QFileInfo(caminho).fileName();
    arquivo->Bytes = total;
    arquivo->Sha256 = resumo.result().toHex();
    return feNenhuma;
}

}  // namespace

// Linear search by exact, case-sensitive name. The pointer is into Arquivos and stays valid only
// while that list is unchanged.
const TArquivoEnvelope* TConteudoEnvelope::Arquivo(const QString& nome) const {
    for (const TArquivoEnvelope& a : Arquivos)
        if (a.Nome == nome) return &a;
    return nullptr;
}

// Unknown codes fall through to a text that carries the number.
QString DescreverFalhaEnvelope(int falha) {
    switch (falha) {
        case feNenhuma: return QStringLiteral("sem falha");
        case feArquivoIlegivel: return QStringLiteral("o arquivo não é um envelope legível");
        case feSeloAusente: return QStringLiteral("o envelope não tem selo");
        case feSeloInvalido: return QStringLiteral("o selo do envelope é inválido");
        case feNomeInvalido: return QStringLiteral("nome de arquivo inválido no envelope");
        case feNomeRepetido: return QStringLiteral("nome de arquivo repetido no envelope");
        case feEntradaForaDoSelo: return QStringLiteral("o envelope contém um arquivo que o selo não lista");
        case feConteudoAusente: return QStringLiteral("falta no envelope um arquivo listado no selo");
        case feTamanhoDivergente: return QStringLiteral("o tamanho de um arquivo difere do selo");
        case feResumoDivergente: return QStringLiteral("o conteúdo de um arquivo difere do selo");
        case feGrandeDemais: return QStringLiteral("o envelope excede os limites de tamanho");
        case feEntradaCifrada: return QStringLiteral("o envelope contém arquivo cifrado");
        case feGravacao: return QStringLiteral("falha de gravação");
        case feArquivoNaoEncontrado: return QStringLiteral("arquivo não encontrado");
        case fePastaInvalida: return QStringLiteral("pasta inexistente");
        case feHandleInvalido: return QStringLiteral("envelope não criado");
        case feOperacaoInvalida: return QStringLiteral("operação desconhecida");
        case feCampoNaoEncontrado: return QStringLiteral("campo do selo não encontrado");
        case feChaveInvalida: return QStringLiteral("chave do selo inválida");
        case feEnvelopeNaoCarregado: return QStringLiteral("nenhum envelope carregado");
        default: return QStringLiteral("falha %1").arg(falha);
    }
}

// A content name must be one path component of 1 to 255 UTF-16 units with no control characters.
// The stamp's own name is refused, so no content file can stand in for it.
bool NomeConteudoSeguro(const QString& nome) {
    if (nome.isEmpty() || nome.size() > 255 || nome == QStringLiteral(".") || nome == QStringLiteral("..") ||
        nome == kEntradaSelo)
        return false;
    for (QChar c : nome) {
        // A colon would name a drive or a stream on other systems.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return true;
}

namespace {

// Opens the envelope and reads its stamp; with conferirConteudo, every content
// file is also read against the size and digest the stamp lists.
int AbrirEnvelope(const QString& envelope, bool conferirConteudo, TConteudoEnvelope* conteudo) {
    // A folder or a missing path is reported as unreadable before libzip is asked to open it.
    if (!QFileInfo(envelope).isFile()) return feArquivoIlegivel;
    TZipLeitura z(envelope);
    if (!z.get()) return feArquivoIlegivel;
    QList<TEntrada> entradas;
    int r = ListarEntradas(z.get(), &entradas);
    if (r != feNenhuma) return r;
    TConteudoEnvelope c;
    r = LerSelo(z.get(), entradas, &c);
    if (r != feNenhuma) return r;
    if (conferirConteudo) {
        for (const TEntrada& e : entradas) {
            if (e.Nome == kEntradaSelo) continue;
            // c.Arquivo cannot be null here, because LerSelo already refused any entry the stamp
            // does not list.
            r = LerConteudo(z.get(), e.Indice, *c.Arquivo(e.Nome), nullptr);
            if (r != feNenhuma) return r;
        }
    }
    // conteudo may be null when the caller only wants the result code.
    if (conteudo) *conteudo = std::move(c);
    return feNenhuma;
}

}  // namespace

// Checks the stamp and the entry sizes without reading any content.
int LerSeloEnvelope(const QString& envelope, TConteudoEnvelope* conteudo) {
    return AbrirEnvelope(envelope, false, conteudo);
}

// Full check: the stamp, then every content file's size and digest.
int ValidarEnvelopeZip(const QString& envelope, TConteudoEnvelope* conteudo) {
    return AbrirEnvelope(envelope, true, conteudo);
}

// Refuses a bad name or folder first, then validates the whole envelope, then streams the chosen
// entry into place. Contents are therefore read once for checking and the chosen one a second time
// for writing.
int ExtrairArquivoEnvelopeZip(const QString& envelope, const QString& nome, const QString& pasta) {
    if (!NomeConteudoSeguro(nome)) return feNomeInvalido;
    const QFileInfo infoPasta(pasta);
    if (pasta.isEmpty() || !infoPasta.isDir()) return fePastaInvalida;
    TConteudoEnvelope c;
    int r = ValidarEnvelopeZip(envelope, &c);
    if (r != feNenhuma) return r;
    const TArquivoEnvelope* arquivo = c.Arquivo(nome);
    if (!arquivo) return feArquivoNaoEncontrado;

    // The name has no folder part, so the target is directly inside `pasta`; a
    // link or a folder already at that name is not written through.
    const QString destino = QDir(pasta).filePath(nome);
    const QFileInfo infoDestino(destino);
    if (infoDestino.isSymLink() || infoDestino.isDir()) return feGravacao;

    TZipLeitura z(envelope);
    if (!z.get()) return feArquivoIlegivel;
    // The archive is reopened, and the entry is found by its UTF-8 name, the same encoding used
    // when it was added.
    const zip_int64_t indice = zip_name_locate(z.get(), nome.toUtf8().constData(), 0);
    if (indice < 0) return feArquivoNaoEncontrado;
    // QSaveFile writes to a temporary file and replaces destino only on commit, so a failed digest
    // leaves any earlier file at that name untouched.
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) return feGravacao;
    r = LerConteudo(z.get(), static_cast<zip_uint64_t>(indice), *arquivo, &saida);
    if (r != feNenhuma) {
        // Drops the partial output.
        saida.cancelWriting();
        return r;
    }
    return saida.commit() ? feNenhuma : feGravacao;
}

// With existente (the stamp already read from this envelope), new files are appended and the stamp
// is replaced; without it, the archive is created or truncated. The stamp's fields become exactly
// `campos`: fields in existente are not carried over, only its file list.
int GravarEnvelopeZip(const QString& envelope, const QList<TCampoSelo>& campos, const QStringList& arquivos,
                      const TConteudoEnvelope* existente) {
    if (envelope.isEmpty()) return feGravacao;
    QList<TArquivoEnvelope> lista = existente ? existente->Arquivos : QList<TArquivoEnvelope>{};
    QSet<QString> nomes;
    // Names already in the envelope are reserved, case-blind, so a new file cannot take one of
    // them.
    for (const TArquivoEnvelope& a : lista) nomes.insert(a.Nome.toCaseFolded());
    for (const QString& caminho : arquivos) {
        TArquivoEnvelope a;
        const int r = ResumirArquivo(caminho, &a);
        if (r != feNenhuma) return r;
        if (!NomeConteudoSeguro(a.Nome)) return feNomeInvalido;
        if (nomes.contains(a.Nome.toCaseFolded())) return feNomeRepetido;
        nomes.insert(a.Nome.toCaseFolded());
        lista.append(a);
    }
    // The count and total size are checked after merging, so the reader's limits hold for the
    // whole envelope.
    if (lista.size() > kMaxEntradasEnvelope) return feGrandeDemais;
    qint64 total = 0;
    for (const TArquivoEnvelope& a : lista) total += a.Bytes;
    if (total > kMaxBytesConteudo) return feGrandeDemais;  // no envelope that its reader would refuse
    // The stamp is built and its size checked before the archive is opened, so a limit failure
    // writes nothing.
    const QByteArray selo = MontarSelo(campos, lista);
    if (selo.size() > kMaxBytesSelo) return feGrandeDemais;

    // libzip writes a temporary file beside the envelope and renames it on close:
    // a failure leaves any earlier file of that name untouched.
    int erro = 0;
    // An update opens the existing archive as it is; a new envelope truncates any file already at
    // that path.
    zip_t* z = zip_open(QFile::encodeName(envelope).constData(), existente ? 0 : (ZIP_CREATE | ZIP_TRUNCATE), &erro);
    if (!z) return feGravacao;
    // zip_discard drops every pending change, leaving the file on disk as it was.
    auto falhar = [&] {
        zip_discard(z);
        return feGravacao;
    };
    for (const QString& caminho : arquivos) {
        zip_source_t* fonte = zip_source_file(z, QFile::encodeName(caminho).constData(), 0, 0);
        if (!fonte) return falhar();
        const zip_int64_t i =
            zip_file_add(z, QFileInfo(caminho).fileName().toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // A source that zip_file_add refused still belongs to the caller, so it is freed here;
            // after a successful add libzip owns it.
            zip_source_free(fonte);
            return falhar();
        }
        // Content entries are deflated; the stamp keeps libzip's default method.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
    }
    // The buffer is not copied, so `selo` must stay alive until zip_close, which it does because
    // both live in this function.
    zip_source_t* fonteSelo = zip_source_buffer(z, selo.constData(), static_cast<zip_uint64_t>(selo.size()), 0);
    if (!fonteSelo) return falhar();
    // An update replaces the old stamp entry in place; a new envelope gets it added.
    const zip_int64_t atual = existente ? zip_name_locate(z, kEntradaSelo.toUtf8().constData(), 0) : -1;
    const bool ok = atual >= 0 ? zip_file_replace(z, static_cast<zip_uint64_t>(atual), fonteSelo, 0) == 0
                               : zip_file_add(z, kEntradaSelo.toUtf8().constData(), fonteSelo, ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok) {
        zip_source_free(fonteSelo);
        return falhar();
    }
    // zip_close writes all pending changes. When it fails the archive is still open, so falhar
    // discards it.
    if (zip_close(z) != 0) return falhar();
    // A content file that changed while it was packed would give a broken
    // envelope: check what was written.
    if (ValidarEnvelopeZip(envelope) != feNenhuma) {
        // In update mode the rename has already replaced the earlier envelope, so this removal
        // leaves no envelope at that path.
        QFile::remove(envelope);
        return feGravacao;
    }
    return feNenhuma;
}

}  // namespace kdvl
