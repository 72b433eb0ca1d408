/*
 * Wraps libzip for listing an archive, extracting one whose entries must match an allowed name
 * list and size limits, and creating one from files, optionally encrypted. Extraction judges every
 * entry before writing anything; once writing starts, any failure or cancellation removes every
 * file written so far. TZipEmPartes lets a producer queue files for worker threads, each deflating
 * one file into a part archive of its own. Concluir waits for the queue to drain, then copies the
 * compressed data of the named parts into the final archive. Every outcome is a TResultadoZip
 * holding a message code, its values and a library detail, or the cancel flag.
 */
#include "maintenance/ArquivoZip.h"

#include "core/Progresso.h"
#include "core/Saida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kdvl {

namespace {

// Message codes of this unit.
const QString kZipInvalido = QStringLiteral("0600");
const QString kNomeInvalido = QStringLiteral("0601");
const QString kEntradaInesperada = QStringLiteral("0602");
const QString kEntradaRepetida = QStringLiteral("0603");
const QString kFaltaEntrada = QStringLiteral("0604");
const QString kGrandeDemais = QStringLiteral("0605");
const QString kSenhaIncorreta = QStringLiteral("0606");
const QString kMetodoNaoSuportado = QStringLiteral("0607");
const QString kErroGravarZip = QStringLiteral("0608");
const QString kErroExtrair = QStringLiteral("0610");

// Only Cancelado is set; the code stays empty.
TResultadoZip Cancelamento() {
    TResultadoZip r;
    r.Cancelado = true;
    return r;
}

TResultadoZip Falha(const QString& codigo, const QStringList& valores = {}, const QString& detalhe = {}) {
    TResultadoZip r;
    r.Codigo = codigo;
    r.Valores = valores;
    r.Detalhe = detalhe;
    return r;
}

// zip_discard frees the handle without writing, so an archive still held by a TZip is dropped
// untouched.
struct TFecharZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using TZip = std::unique_ptr<zip_t, TFecharZip>;

struct TFecharEntrada {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using TEntradaAberta = std::unique_ptr<zip_file_t, TFecharEntrada>;

// Anything but a regular file is refused before libzip sees it; ZIP_CHECKCONS asks libzip for
// extra consistency checks. On failure the library code becomes its message through a temporary
// zip_error_t, r holds the failure, and the returned pointer is empty.
TZip AbrirLeitura(const QString& arquivo, TResultadoZip& r) {
    const QFileInfo info(arquivo);
    if (!info.isFile()) {
        r = Falha(kZipInvalido, {info.fileName()}, QStringLiteral("não é um arquivo comum"));
        return nullptr;
    }
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, erro);
        r = Falha(kZipInvalido, {info.fileName()}, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
    }
    return TZip(z);
}

QString ErroZip(zip_t* z) { return QString::fromUtf8(zip_strerror(z)); }

// A name as the archive stores it, held for messages: printable ASCII kept,
// anything else shown as "?".
QString NomeVisivel(const char* bruto) {
    QString s;
    // At most 200 characters are kept. Bytes outside 32 to 126, which includes every byte of a
    // non-ASCII UTF-8 name, each become one "?".
    for (const char* p = bruto; *p && s.size() < 200; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        s += (c >= 32 && c < 127) ? QChar(c) : QChar(u'?');
    }
    return s;
}

// A plain file name: no folder part, no drive, no "..", no control character.
bool NomeSimples(const char* bruto) {
    if (!*bruto) return false;
    const QByteArray n(bruto);
    // Refuses "..." anywhere in the name, so "a..b" is refused as well.
    if (n == "." || n == ".." || n.contains("..")) return false;
    for (const char c : n)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

bool MetodoLegivel(const zip_stat_t& st) {
    // Only stored or deflated entries pass. A field libzip did not report is not held against the
    // entry.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) return false;
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) {
        switch (st.encryption_method) {
            case ZIP_EM_NONE:
            case ZIP_EM_TRAD_PKWARE:
            case ZIP_EM_AES_128:
            case ZIP_EM_AES_192:
            case ZIP_EM_AES_256: return true;
            default: return false;
        }
    }
    return true;
}

// A failed read of an encrypted entry is a wrong password when the library says
// so, or when the check on the expanded content fails.
bool ErroDeSenha(int codigo) { return codigo == ZIP_ER_WRONGPASSWD || codigo == ZIP_ER_NOPASSWD || codigo == ZIP_ER_CRC; }

}  // namespace

// The output is cleared first, so after a failure it holds only the entries read before the bad
// one.
TResultadoZip ListarZip(const QString& arquivo, std::vector<TEntradaZip>& entradas) {
    entradas.clear();
    TResultadoZip r;
    TZip z = AbrirLeitura(arquivo, r);
    if (!z) return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Falha(kZipInvalido, {QFileInfo(arquivo).fileName()}, ErroZip(z.get()));
        // An unreported size counts as 0; an entry is flagged encrypted only when a method other
        // than none is reported.
        entradas.push_back({NomeVisivel(st.name), (st.valid & ZIP_STAT_SIZE) ? st.size : 0,
                            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE});
    }
    return {};
}

TResultadoZip ExtrairZip(const QString& arquivo, const QString& pasta, const TRegraExtracao& regra, QStringList* extraidos) {
    if (extraidos) extraidos->clear();
    // The destination folder is checked before the archive is opened.
    if (const TDestinoSaida p = ConferirPasta(pasta); !p.Ok()) return Falha(p.Codigo, p.Valores);
    TResultadoZip r;
    TZip z = AbrirLeitura(arquivo, r);
    if (!z) return r;
    const QString nomeArquivo = QFileInfo(arquivo).fileName();
    // The password is set as the default for all entries, and only when one was given.
    if (!regra.senha.isEmpty() && zip_set_default_password(z.get(), regra.senha.toUtf8().constData()) != 0)
        return Falha(kZipInvalido, {nomeArquivo}, ErroZip(z.get()));

    // First every entry is judged, so a refused archive writes nothing.
    struct TPlano {
        zip_uint64_t indice;
        QString nome;
        quint64 tamanho;
        qint64 hora;
        bool comHora;
    };
    std::vector<TPlano> plano;
    quint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n < 0) return Falha(kZipInvalido, {nomeArquivo}, ErroZip(z.get()));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Falha(kZipInvalido, {nomeArquivo}, ErroZip(z.get()));
        const QString visivel = NomeVisivel(st.name);
        if (!NomeSimples(st.name)) return Falha(kNomeInvalido, {visivel});
        QString canonico;
        // The match ignores case but keeps the rule's spelling, so "DADOS.TXT" in the archive is
        // written under the rule's "dados.txt".
        for (const QString& c : regra.nomes)
            if (visivel.compare(c, Qt::CaseInsensitive) == 0) canonico = c;
        if (canonico.isEmpty()) return Falha(kEntradaInesperada, {visivel});
        // Duplicates are found by canonical name, so two entries differing only in case are
        // refused as repeated.
        for (const TPlano& p : plano)
            if (p.nome == canonico) return Falha(kEntradaRepetida, {canonico});
        if (!MetodoLegivel(st)) return Falha(kMetodoNaoSuportado, {canonico});
        // Declared sizes are judged before anything is read. With maiorTotal 100 and entries of 60
        // and 50, the second is refused because 60 + 50 > 100. An entry with no reported size is
        // refused too.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > regra.maiorEntrada || total + st.size > regra.maiorTotal)
            return Falha(kGrandeDemais, {canonico});
        total += st.size;
        plano.push_back({static_cast<zip_uint64_t>(i), canonico, st.size, static_cast<qint64>(st.mtime),
                         (st.valid & ZIP_STAT_MTIME) != 0});
    }
    if (regra.todos) {
        for (const QString& c : regra.nomes) {
            bool achou = false;
            for (const TPlano& p : plano) achou = achou || p.nome == c;
            if (!achou) return Falha(kFaltaEntrada, {c});
        }
    }

    const QDir dir(pasta);
    QStringList gravados;
    // Removes every file opened for writing so far, including the one in progress, and empties
    // extraidos before returning the failure.
    auto desfazer = [&](TResultadoZip falha) {
        for (const QString& g : gravados) QFile::remove(dir.filePath(g));
        if (extraidos) extraidos->clear();
        return falha;
    };
    // A single 64 KiB buffer is reused for every block of every entry.
    QByteArray bloco(1 << 16, Qt::Uninitialized);
    for (const TPlano& p : plano) {
        const QString destino = dir.filePath(p.nome);
        QFile saida(destino);
        // An existing read-only file of the same name is replaced.
        if (saida.exists()) {
            // Write permission is added first so that a read-only file can be removed; if removal
            // still fails, everything is undone.
            saida.setPermissions(saida.permissions() | QFileDevice::WriteOwner);
            if (!saida.remove()) return desfazer(Falha(kErroExtrair, {p.nome}, saida.errorString()));
        }
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) return desfazer(Falha(kErroExtrair, {p.nome}, saida.errorString()));
        // The name is recorded right after opening, so a later failure also removes this partly
        // written file.
        gravados << p.nome;
        TEntradaAberta entrada(zip_fopen_index(z.get(), p.indice, 0));
        if (!entrada) {
            // A failed open is reported as a wrong password for the password codes, and as an
            // invalid archive otherwise.
            const int codigo = zip_error_code_zip(zip_get_error(z.get()));
            if (ErroDeSenha(codigo)) return desfazer(Falha(kSenhaIncorreta, {p.nome}, ErroZip(z.get())));
            return desfazer(Falha(kZipInvalido, {nomeArquivo}, ErroZip(z.get())));
        }
        quint64 lidos = 0;
        for (;;) {
            // Cancellation is checked before each block.
            if (regra.progresso && regra.progresso->Cancelado()) return desfazer(Cancelamento());
            const zip_int64_t k = zip_fread(entrada.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
            if (k < 0) {
                const int codigo = zip_error_code_zip(zip_file_get_error(entrada.get()));
                const QString detalhe = QString::fromUtf8(zip_file_strerror(entrada.get()));
                if (ErroDeSenha(codigo)) return desfazer(Falha(kSenhaIncorreta, {p.nome}, detalhe));
                return desfazer(Falha(kZipInvalido, {nomeArquivo}, detalhe));
            }
            if (k == 0) break;
            lidos += static_cast<quint64>(k);
            // More than the header declared: a forged size.
            if (lidos > p.tamanho) return desfazer(Falha(kGrandeDemais, {p.nome}));
            if (saida.write(bloco.constData(), k) != k) return desfazer(Falha(kErroExtrair, {p.nome}, saida.errorString()));
        }
        // Fewer bytes than declared means the archive is invalid.
        if (lidos != p.tamanho) return desfazer(Falha(kZipInvalido, {nomeArquivo}, QStringLiteral("tamanho expandido difere do declarado")));
        if (!saida.flush()) return desfazer(Falha(kErroExtrair, {p.nome}, saida.errorString()));
        // The modification time is restored only when the rule asks for it and libzip reported
        // one.
        if (regra.manterHora && p.comHora)
            saida.setFileTime(QDateTime::fromSecsSinceEpoch(p.hora), QFileDevice::FileModificationTime);
        saida.close();
    }
    if (extraidos) *extraidos = gravados;
    return {};
}

namespace {

struct TEstadoCriacao {
    TProgresso* progresso;
};

// Returning 1 asks libzip to stop writing once the progress reports cancellation.
int CancelarCriacao(zip_t*, void* estado) {
    const auto* e = static_cast<TEstadoCriacao*>(estado);
    return e->progresso && e->progresso->Cancelado() ? 1 : 0;
}

bool Cifrar(zip_t* z, zip_uint64_t indice, TCifraZip cifra, const QByteArray& senha) {
    if (cifra == TCifraZip::Nenhuma) return true;
    // Any cipher other than Nenhuma or Aes256 uses traditional PKWARE.
    return zip_file_set_encryption(z, indice, cifra == TCifraZip::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE, senha.constData()) == 0;
}

// Writes the archive (the library writes aside and renames: an old archive
// stays until the new one is whole); cancelled through the progress.
TResultadoZip Fechar(TZip z, const QString& nomeDestino, TProgresso* progresso) {
    TEstadoCriacao estado{progresso};
    // estado lives on this frame, which is enough because the callback runs only inside zip_close
    // below.
    zip_register_cancel_callback_with_state(z.get(), CancelarCriacao, nullptr, &estado);
    if (zip_close(z.get()) != 0) {
        // When the close fails and the progress shows cancellation, the result is a cancellation,
        // not a write error.
        if (progresso && progresso->Cancelado()) return Cancelamento();
        return Falha(kErroGravarZip, {nomeDestino}, ErroZip(z.get()));
    }
    // A successful zip_close has already freed the handle, so it is released to keep the deleter
    // from running on it.
    z.release();
    return {};
}

}  // namespace

// Each file is added under its bare file name, deflated at level 9 and encrypted as asked. Any
// failure returns before the close, and the TZip deleter discards the unfinished archive.
TResultadoZip CriarZip(const QString& destino, const QStringList& arquivos, const QString& senha, TCifraZip cifra,
                       TProgresso* progresso) {
    const TDestinoSaida d = ResolverDestinoSaida(destino);
    if (!d.Ok()) return Falha(d.Codigo, d.Valores);
    const QString nomeDestino = QFileInfo(destino).fileName();
    int erro = 0;
    // The library writes aside and renames at the close: the old archive stays
    // until the new one is whole.
    TZip z(zip_open(QFile::encodeName(d.Caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, erro);
        const QString detalhe = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return Falha(kErroGravarZip, {nomeDestino}, detalhe);
    }
    const QByteArray senhaUtf8 = senha.toUtf8();
    for (const QString& caminho : arquivos) {
        const QString nome = QFileInfo(caminho).fileName();
        // libzip reads the file's contents when the archive is closed in Fechar, not here.
        zip_source_t* fonte = zip_source_file(z.get(), QFile::encodeName(caminho).constData(), 0, 0);
        if (!fonte) return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": ") + ErroZip(z.get()));
        const zip_int64_t i = zip_file_add(z.get(), nome.toUtf8().constData(), fonte, ZIP_FL_ENC_GUESS);
        if (i < 0) {
            // The source is freed only when the add failed, because a successful add hands it to
            // the archive.
            zip_source_free(fonte);
            return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": ") + ErroZip(z.get()));
        }
        const auto indice = static_cast<zip_uint64_t>(i);
        bool ok = zip_set_file_compression(z.get(), indice, ZIP_CM_DEFLATE, 9) == 0;
        if (!ok || !Cifrar(z.get(), indice, cifra, senhaUtf8))
            return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": ") + ErroZip(z.get()));
    }
    return Fechar(std::move(z), nomeDestino, progresso);
}

// ---- TZipEmPartes ---------------------------------------------------------------

struct TZipEmPartes::TDados {
    // Folder where the part archives are written.
    QString pasta;
    std::mutex mutex;
    std::condition_variable mudou;
    // Files queued by Acrescentar and not yet taken by a worker.
    std::deque<QString> fila;
    // Files taken but not yet finished; Concluir waits until this is zero and the queue is empty.
    int emAndamento = 0;
    // Set by the destructor to wake the workers and end them.
    bool fim = false;
    std::map<QString, QString> partes;  // file name -> its part
    // Only the first failure is kept.
    TResultadoZip falha;
    // Numbers the parts: parte-1.zip, parte-2.zip and so on.
    int contador = 0;
    std::vector<std::thread> trabalhadores;

    // One file deflated at level 9 into a part of its own.
    TResultadoZip Compactar(const QString& arquivo, const QString& parte) {
        const QString nome = QFileInfo(arquivo).fileName();
        int erro = 0;
        // Each part is a whole archive with a single entry; on any failure after opening, the
        // handle is discarded so no part is written.
        zip_t* z = zip_open(QFile::encodeName(parte).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        if (!z) return Falha(kErroGravarZip, {nome});
        zip_source_t* fonte = zip_source_file(z, QFile::encodeName(arquivo).constData(), 0, 0);
        const zip_int64_t i = fonte ? zip_file_add(z, nome.toUtf8().constData(), fonte, ZIP_FL_ENC_GUESS) : -1;
        // The source is freed only when the add failed, because a successful add hands it to the
        // archive.
        if (fonte && i < 0) zip_source_free(fonte);
        if (i < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9) != 0 || zip_close(z) != 0) {
            const TResultadoZip r = Falha(kErroGravarZip, {nome}, ErroZip(z));
            zip_discard(z);
            return r;
        }
        return {};
    }

    // Returns only when woken with an empty queue; since the predicate requires work or fim, that
    // happens only after the destructor sets fim and clears the queue.
    void Trabalhar() {
        for (;;) {
            QString arquivo, parte;
            bool seguir = true;
            {
                std::unique_lock trava(mutex);
                mudou.wait(trava, [&] { return fim || !fila.empty(); });
                if (fila.empty()) return;
                arquivo = fila.front();
                fila.pop_front();
                // The part name and counter are taken under the lock, so no two workers share a
                // part file.
                parte = QDir(pasta).filePath(QStringLiteral("parte-%1.zip").arg(++contador));
                ++emAndamento;
                seguir = falha.Ok();  // after a failure the rest is not worth compressing
            }
            // A file skipped after a failure still gets an entry in partes, but Concluir returns
            // the stored failure before reading any part.
            const TResultadoZip r = seguir ? Compactar(arquivo, parte) : TResultadoZip{};
            {
                std::lock_guard trava(mutex);
                --emAndamento;
                if (!r.Ok() && falha.Ok()) falha = r;
                // Keyed by bare file name, which is how Concluir looks the parts up.
                partes[QFileInfo(arquivo).fileName()] = parte;
            }
            // Wakes Concluir so it re-checks the queue and the count after each file.
            mudou.notify_all();
        }
    }
};

TZipEmPartes::TZipEmPartes(const QString& pasta) : d_(std::make_unique<TDados>()) {
    d_->pasta = pasta;
    // One thread is the producer's (and the database's): the others compress.
    const unsigned n = std::max(1u, std::thread::hardware_concurrency() > 1 ? std::thread::hardware_concurrency() - 1 : 1u);
    for (unsigned i = 0; i < n; ++i) d_->trabalhadores.emplace_back([this] { d_->Trabalhar(); });
}

// Pending files are dropped and the workers joined; a file already being compressed finishes
// first.
TZipEmPartes::~TZipEmPartes() {
    {
        std::lock_guard trava(d_->mutex);
        d_->fim = true;
        d_->fila.clear();
    }
    d_->mudou.notify_all();
    for (std::thread& t : d_->trabalhadores) t.join();
}

// Wakes a waiting worker once the file is queued.
void TZipEmPartes::Acrescentar(const QString& arquivo) {
    {
        std::lock_guard trava(d_->mutex);
        d_->fila.push_back(arquivo);
    }
    d_->mudou.notify_all();
}

// Waits until the queue is empty and no file is in progress, then returns the first worker
// failure, if any, before touching the destination.
TResultadoZip TZipEmPartes::Concluir(const QString& destino, const QStringList& nomes, const QString& senha, TCifraZip cifra,
                                     TProgresso* progresso) {
    {
        std::unique_lock trava(d_->mutex);
        d_->mudou.wait(trava, [&] { return d_->fila.empty() && d_->emAndamento == 0; });
        if (!d_->falha.Ok()) return d_->falha;
    }
    const TDestinoSaida dst = ResolverDestinoSaida(destino);
    if (!dst.Ok()) return Falha(dst.Codigo, dst.Valores);
    const QString nomeDestino = QFileInfo(destino).fileName();
    int erro = 0;
    TZip z(zip_open(QFile::encodeName(dst.Caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro));
    if (!z) return Falha(kErroGravarZip, {nomeDestino});
    // The parts stay open until the archive is written: it reads them then.
    std::vector<TZip> partes;
    const QByteArray senhaUtf8 = senha.toUtf8();
    // Entries are added in the order of nomes, not in the order the workers finished.
    for (const QString& nome : nomes) {
        const auto p = d_->partes.find(nome);
        // A name with no part was never queued, and it fails the whole archive.
        if (p == d_->partes.end()) return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": não compactado"));
        partes.emplace_back(zip_open(QFile::encodeName(p->second).constData(), ZIP_RDONLY, &erro));
        if (!partes.back()) return Falha(kErroGravarZip, {nomeDestino}, nome);
        // The compressed data as it is: deflated once, on the worker.
        zip_source_t* fonte = zip_source_zip(z.get(), partes.back().get(), 0, ZIP_FL_COMPRESSED, 0, -1);
        const zip_int64_t i = fonte ? zip_file_add(z.get(), nome.toUtf8().constData(), fonte, ZIP_FL_ENC_GUESS) : -1;
        if (fonte && i < 0) zip_source_free(fonte);
        if (i < 0) return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": ") + ErroZip(z.get()));
        // The cipher is set per entry in the final archive; the parts themselves are written
        // without a password.
        if (!Cifrar(z.get(), static_cast<zip_uint64_t>(i), cifra, senhaUtf8))
            return Falha(kErroGravarZip, {nomeDestino}, nome + QStringLiteral(": ") + ErroZip(z.get()));
    }
    return Fechar(std::move(z), nomeDestino, progresso);
}

}  // namespace kdvl
