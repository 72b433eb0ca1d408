/*
 * Drives an IBibliotecaEnvelope through three step objects and builds three operations on them.
 * TEnvelopadorQTX owns the library and the handle. TArquivosQTX and TSeloQTX are created on demand
 * with a pointer back to it; they route every call through its library and handle and record
 * failures through Falhou. Each operation runs its steps in a fixed order. GerarEnvelope starts
 * the library, creates a handle, adds files, writes the stamp and updates. The opening operations
 * instead validate, load the file list and stamp, check the identifier and extract one content
 * file. The library comes from an installed factory when one is set, otherwise from
 * AbrirBibliotecaEnvelope.
 */
#include "exchange/EnvelopadorQTX.h"

#include "exchange/EnvelopeZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kdvl {
namespace {

const QString kErroBiblioteca = QStringLiteral("1147");
const QString kErroArquivo = QStringLiteral("1108");
const QString kErroSelo = QStringLiteral("1146");
const QString kErroInvalido = QStringLiteral("1117");

// A function-local static, so the factory exists before its first use and is shared by every
// TEnvelopadorQTX created afterwards.
TFabricaBibliotecaEnvelope& Fabrica() {
    static TFabricaBibliotecaEnvelope f;
    return f;
}

std::unique_ptr<IBibliotecaEnvelope> NovaBiblioteca() {
    // An empty factory falls back to the configured or built-in library, so passing an empty
    // factory to DefinirFabricaBibliotecaEnvelope restores this default.
    return Fabrica() ? Fabrica()() : AbrirBibliotecaEnvelope();
}

QString Juntar(const QString& pasta, const QString& nome) { return QDir(pasta).filePath(nome); }

// The stamp index of a business field is a counter of the writer's choosing:
// the reader looks the key up over the first indexes.
constexpr int kMaxIndiceProcurado = 64;

}  // namespace

// ---------------------------------------------------------------- TEnvelopadorQTX

TEnvelopadorQTX::TEnvelopadorQTX() : TEnvelopadorQTX(NovaBiblioteca()) {}

TEnvelopadorQTX::TEnvelopadorQTX(std::unique_ptr<IBibliotecaEnvelope> biblioteca) : biblioteca_(std::move(biblioteca)) {
    // Without a library the error is set at once, and every later step fails with kErroBiblioteca
    // as well.
    if (!biblioteca_) CodigoErro = kErroBiblioteca;
}

TEnvelopadorQTX::~TEnvelopadorQTX() {
    // The step objects, which point back at this envelopador, are released before the library they
    // call.
    LiberarArquivos();
    LiberarSelo();
    biblioteca_.reset();  // unloads a shared library
}

QString TEnvelopadorQTX::CaminhoEnvelope() const {
    // With NomeEnvelope empty, Caminho is already the envelope's full path, as when an envelope is
    // opened. Otherwise Caminho is a folder: "/out" and "E.zip" give "/out/E.zip".
    return NomeEnvelope.isEmpty() ? Caminho : Juntar(Caminho, NomeEnvelope);
}

bool TEnvelopadorQTX::Falhou(int resultado, const QString& codigo, QString* erro) {
    // The raw library result stays available in ResultadoBiblioteca. Returning false lets each
    // step write return Falhou(...).
    ResultadoBiblioteca = resultado;
    // The library's number is replaced at once by the step's fixed code.
    *erro = biblioteca_ ? codigo : kErroBiblioteca;
    return false;
}

bool TEnvelopadorQTX::IniciarEnvelopador() {
    if (!biblioteca_) return Falhou(0, kErroBiblioteca, &CodigoErro);
    const int r = biblioteca_->IniciaEnvelopador(ModoInicio, PastaTrabalho);
    if (r != 0) return Falhou(r, kErroBiblioteca, &CodigoErro);
    return true;
}

bool TEnvelopadorQTX::CriarHandle() {
    if (!biblioteca_) return Falhou(0, kErroBiblioteca, &CodigoErro);
    Handle = biblioteca_->CriaEnvelopadorHandle();
    // The library reports a failed handle as 0 rather than as a result code, so
    // ResultadoBiblioteca records 0.
    if (Handle == 0) return Falhou(0, kErroBiblioteca, &CodigoErro);
    return true;
}

bool TEnvelopadorQTX::ValidarEnvelope() {
    if (!biblioteca_) return Falhou(0, kErroBiblioteca, &CodigoErro);
    const int r = biblioteca_->ValidaEnvelope(CaminhoEnvelope());
    if (r != 0) return Falhou(r, kErroInvalido, &CodigoErro);
    return true;
}

bool TEnvelopadorQTX::AtualizarEnvelope() {
    if (!biblioteca_) return Falhou(0, kErroBiblioteca, &CodigoErro);
    const int r = biblioteca_->AtualizaMudancasEmEnvelope(Handle, CaminhoEnvelope(), Opcao1, Opcao2, Opcao3);
    if (r != 0) return Falhou(r, kErroArquivo, &CodigoErro);
    return true;
}

TArquivosQTX* TEnvelopadorQTX::CriarArquivos() {
    if (!Arquivos) Arquivos = std::make_unique<TArquivosQTX>(this);
    return Arquivos.get();
}

void TEnvelopadorQTX::LiberarArquivos() { Arquivos.reset(); }

TSeloQTX* TEnvelopadorQTX::CriarSelo() {
    if (!Selo) Selo = std::make_unique<TSeloQTX>(this);
    return Selo.get();
}

void TEnvelopadorQTX::LiberarSelo() { Selo.reset(); }

// ---------------------------------------------------------------- TArquivosQTX

bool TArquivosQTX::InserirArquivo(const QString& caminho) {
    // Set before the call, so NomeArquivo names the last file attempted even when that insertion
    // fails; GerarEnvelope writes it into the stamp.
    NomeArquivo = QFileInfo(caminho).fileName();
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) return Envelopador->Falhou(0, kErroArquivo, &CodigoErro);
    // Operation 3 adds a file by its full path; its text argument is a single blank.
    const int r = b->InsereArquivo(Envelopador->Handle, caminho, 3, QStringLiteral(" "));
    if (r != 0) return Envelopador->Falhou(r, kErroArquivo, &CodigoErro);
    return true;
}

bool TArquivosQTX::ExtrairArquivo(const QString& nome, const QString& pasta) {
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) return Envelopador->Falhou(0, kErroArquivo, &CodigoErro);
    // Whatever library is loaded, it is never asked to write outside `pasta`.
    if (!NomeConteudoSeguro(nome)) return Envelopador->Falhou(feNomeInvalido, kErroArquivo, &CodigoErro);
    const int r = b->InsereArquivo(Envelopador->Handle, nome, 5, pasta);
    if (r != 0) return Envelopador->Falhou(r, kErroArquivo, &CodigoErro);
    return true;
}

bool TArquivosQTX::CarregarLista() {
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) return Envelopador->Falhou(0, kErroSelo, &CodigoErro);
    const int r = b->CarregaListaDeArquivos(Envelopador->Handle, Envelopador->CaminhoEnvelope());
    if (r != 0) return Envelopador->Falhou(r, kErroSelo, &CodigoErro);
    return true;
}

// ---------------------------------------------------------------- TSeloQTX

bool TSeloQTX::EscreverSelo(const QString& chave, int indice, const QString& valor) {
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) return Envelopador->Falhou(0, kErroSelo, &CodigoErro);
    const int r = b->EscreveSeloDeEnvio(Envelopador->Handle, chave, indice, valor);
    if (r != 0) return Envelopador->Falhou(r, kErroSelo, &CodigoErro);
    return true;
}

// An empty result means either an empty value or a failure; only CodigoErro and
// ResultadoBiblioteca tell the two apart.
QString TSeloQTX::LerSelo(const QString& chave, int indice) {
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) {
        Envelopador->Falhou(0, kErroSelo, &CodigoErro);
        return {};
    }
    QString valor;
    const int r = b->LeSeloDeEnvio(Envelopador->Handle, chave, indice, &valor);
    if (r != 0) {
        Envelopador->Falhou(r, kErroSelo, &CodigoErro);
        return {};
    }
    return valor;
}

bool TSeloQTX::CarregarDadosSelo() {
    IBibliotecaEnvelope* b = Envelopador->Biblioteca();
    if (!b) return Envelopador->Falhou(0, kErroSelo, &CodigoErro);
    // Arquivo, when set, names the envelope to read instead of CaminhoEnvelope().
    const int r = b->CarregaDadosSelo(Envelopador->Handle, Arquivo.isEmpty() ? Envelopador->CaminhoEnvelope() : Arquivo);
    if (r != 0) return Envelopador->Falhou(r, kErroSelo, &CodigoErro);
    return true;
}

// ---------------------------------------------------------------- operations

void DefinirFabricaBibliotecaEnvelope(TFabricaBibliotecaEnvelope fabrica) { Fabrica() = std::move(fabrica); }

bool GerarEnvelope(const QString& pasta, const QString& nomeEnvelope, const TCamposEnvelope& campos,
                   const QStringList& arquivos, QString* codigoErro) {
    QString codigo;
    // The steps run inside a lambda so that env, with its step objects and library, is destroyed
    // before the input files are removed, whichever step failed.
    const bool ok = [&] {
        TEnvelopadorQTX env;
        env.Caminho = pasta;
        env.NomeEnvelope = nomeEnvelope;
        env.ModoInicio = 1;
        env.PastaTrabalho = pasta;
        env.Opcao1 = 0;
        env.Opcao2 = 1;
        env.Opcao3 = 1;
        if (!env.IniciarEnvelopador() || !env.CriarHandle()) {
            codigo = QStringLiteral("0489");
            return false;
        }
        TArquivosQTX* lista = env.CriarArquivos();
        lista->Pasta = pasta;
        bool adicionou = true;
        // The call comes first in the &&, so every file is attempted even after one fails; any
        // failure gives 0489.
        for (const QString& nome : arquivos) adicionou = lista->InserirArquivo(Juntar(pasta, nome)) && adicionou;
        if (!adicionou) {
            codigo = QStringLiteral("0489");
            return false;
        }
        TSeloQTX* selo = env.CriarSelo();
        selo->NivelExigido = QStringLiteral("2");
        // Every write counts: a stamp missing any field is no stamp to send.
        bool gravou = selo->EscreverSelo(kChaveNivelExigido, 0, selo->NivelExigido);
        gravou = selo->EscreverSelo(kChaveNomeArquivo, 0, lista->NomeArquivo) && gravou;
        int indice = 0;
        // Business fields take indexes 1, 2, 3 and so on in campos' iteration order, after the two
        // fixed fields at index 0. With two fields they get 1 and 2.
        for (const auto& [nome, valor] : campos) gravou = selo->EscreverSelo(kPrefixoCampoNegocio + nome, ++indice, valor) && gravou;
        if (!gravou) {
            codigo = QStringLiteral("0490");
            return false;
        }
        if (!env.AtualizarEnvelope()) {
            codigo = QStringLiteral("0491");
            return false;
        }
        return true;
    }();
    // The input files are removed on success and on failure alike.
    for (const QString& nome : arquivos) QFile::remove(Juntar(pasta, nome));
    // codigo stays empty on success, so *codigoErro is cleared then.
    if (codigoErro) *codigoErro = codigo;
    return ok;
}

namespace {

// Opens and checks the envelope of `env` (Caminho = its full path) and writes
// its content file into `pastaDestino`. The code in *codigoErro as IncluirArquivoEnvelope.
bool AbrirExtrair(TEnvelopadorQTX& env, const QString& identificador, const QString& nomeArquivo,
                  const QString& pastaDestino, QString* codigoErro) {
    auto falhar = [codigoErro](const char* codigo) {
        if (codigoErro) *codigoErro = QString::fromLatin1(codigo);
        return false;
    };
    // Any failure up to and including the identifier check gives 0488; only the extraction itself
    // gives 0489.
    if (!env.IniciarEnvelopador() || !env.CriarHandle() || !env.ValidarEnvelope()) return falhar("0488");
    TArquivosQTX* lista = env.CriarArquivos();
    lista->Pasta = pastaDestino;
    // In both callers NomeEnvelope is empty, so CaminhoEnvelope() equals Caminho, and the stamp
    // load below finds the same path already loaded.
    if (!lista->CarregarLista()) return falhar("0488");
    TSeloQTX* selo = env.CriarSelo();
    selo->Arquivo = env.Caminho;
    if (!selo->CarregarDadosSelo()) return falhar("0488");
    if (!identificador.isEmpty()) {
        const QString chave = kPrefixoCampoNegocio + QStringLiteral("nra");
        bool confere = false;
        // Indexes 0 through 64 are tried, 65 reads in all. The first index that holds the key must
        // equal the identifier, and finding no such index also fails. The library is called
        // directly so that missing indexes do not overwrite CodigoErro or ResultadoBiblioteca, as
        // LerSelo would. Biblioteca() is set here because IniciarEnvelopador would have failed
        // without it.
        for (int i = 0; i <= kMaxIndiceProcurado && !confere; ++i) {
            QString valor;
            if (env.Biblioteca()->LeSeloDeEnvio(env.Handle, chave, i, &valor) == 0) {
                if (valor != identificador) return falhar("0488");
                confere = true;
            }
        }
        if (!confere) return falhar("0488");
    }
    if (!lista->ExtrairArquivo(nomeArquivo, pastaDestino)) return falhar("0489");
    return true;
}

// NomeEnvelope is left empty, so Caminho is used as the envelope's full path. The start mode and
// update options are the same as in GerarEnvelope.
void PrepararAbertura(TEnvelopadorQTX& env, const QString& envelope, const QString& pasta) {
    env.Caminho = envelope;
    env.ModoInicio = 1;
    env.PastaTrabalho = pasta;
    env.Opcao1 = 0;
    env.Opcao2 = 1;
    env.Opcao3 = 1;
}

}  // namespace

bool IncluirArquivoEnvelope(const QString& pasta, const QString& nomeEnvelope, const QString& identificador,
                            const QString& nomeArquivo, QString* codigoErro) {
    // Cleared first, so a success leaves it empty. The content file goes into the envelope's own
    // folder.
    if (codigoErro) codigoErro->clear();
    TEnvelopadorQTX env;
    PrepararAbertura(env, Juntar(pasta, nomeEnvelope), pasta);
    if (!AbrirExtrair(env, identificador, nomeArquivo, pasta, codigoErro)) return false;
    // The envelope was only read, so with the built-in library this update writes nothing; any
    // failure gives 0490.
    if (!env.AtualizarEnvelope()) {
        if (codigoErro) *codigoErro = QStringLiteral("0490");
        return false;
    }
    return true;
}

bool ExtrairArquivoEnvelope(const QString& envelope, const QString& identificador, const QString& nomeArquivo,
                            const QString& pastaDestino, QString* codigoErro) {
    if (codigoErro) codigoErro->clear();
    TEnvelopadorQTX env;
    // The working folder is the envelope's own folder, and the content file goes to pastaDestino.
    // The envelope is not updated afterwards.
    PrepararAbertura(env, envelope, QFileInfo(envelope).absolutePath());
    return AbrirExtrair(env, identificador, nomeArquivo, pastaDestino, codigoErro);
}

}  // namespace kdvl
