/*
 * Supplies the two implementations of IBibliotecaEnvelope and chooses between them. The built-in
 * one keeps a map from handle to an in-memory envelope. Loading reads an existing envelope's stamp
 * into it. Stamp writes and added files mark it changed. AtualizaMudancasEmEnvelope then writes it
 * out through the zip helpers. The external one loads a shared library, resolves its nine C entry
 * points and turns each QString into a NUL-terminated UTF-16 string for each call.
 * AbrirBibliotecaEnvelope asks CaminhoBibliotecaConfigurada for a path: with one it loads that
 * library, without one it returns the built-in library.
 */
#include "exchange/BibliotecaEnvelope.h"

#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "exchange/EnvelopeAbi.h"
#include "exchange/EnvelopeZip.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <map>
#include <vector>

namespace kdvl {
namespace {

// The built-in library: each handle gathers the stamp fields and the files of
// one envelope until AtualizaMudancasEmEnvelope writes it.
class TBibliotecaInterna final : public IBibliotecaEnvelope {
public:
    // Only marks the library as started; CriaEnvelopadorHandle refuses to give out handles until
    // this has run.
    int IniciaEnvelopador(int modo, const QString& pastaTrabalho) override {
        iniciada_ = true;
        return feNenhuma;
    }

    int CriaEnvelopadorHandle() override {
        if (!iniciada_) return 0;
        // Handles count up from 1 and are never reused, so 0 stays free as the failure value: the
        // first call returns 1, the next one 2.
        envelopes_[++ultimo_] = {};
        return ultimo_;
    }

    int InsereArquivo(int handle, const QString& arquivo, int operacao, const QString& texto) override {
        TEnvelope* e = Envelope(handle);
        if (!e) return feHandleInvalido;
        // Operation 5 needs an envelope loaded through Carregar; arquivo is then a content name
        // and texto the destination folder.
        if (operacao == 5) {
            if (e->Carregado.isEmpty()) return feEnvelopeNaoCarregado;
            return ExtrairArquivoEnvelopeZip(e->Carregado, arquivo, texto);
        }
        if (operacao != 3) return feOperacaoInvalida;
        const QFileInfo info(arquivo);
        if (!info.isFile()) return feArquivoNaoEncontrado;
        if (!NomeConteudoSeguro(info.fileName())) return feNomeInvalido;
        // Names are compared case-folded against both the files added so far and the loaded
        // content, so adding "A.TXT" after "a.txt" gives feNomeRepetido.
        const QString nome = info.fileName().toCaseFolded();
        for (const QString& outro : e->Novos)
            if (QFileInfo(outro).fileName().toCaseFolded() == nome) return feNomeRepetido;
        for (const TArquivoEnvelope& a : e->Conteudo.Arquivos)
            if (a.Nome.toCaseFolded() == nome) return feNomeRepetido;
        // Only the absolute path is kept, so a later change of the working directory does not
        // change which file is meant.
        e->Novos.append(info.absoluteFilePath());
        e->Alterado = true;
        return feNenhuma;
    }

    int EscreveSeloDeEnvio(int handle, const QString& chave, int indice, const QString& valor) override {
        TEnvelope* e = Envelope(handle);
        if (!e) return feHandleInvalido;
        if (chave.isEmpty()) return feChaveInvalida;
        // The handle is marked changed before the search, so rewriting a field with its current
        // value still counts as a change. Each key and index pair appears once: a match is
        // overwritten, otherwise the field is appended.
        e->Alterado = true;
        for (TCampoSelo& c : e->Conteudo.Campos)
            if (c.Chave == chave && c.Indice == indice) {
                c.Valor = valor;
                return feNenhuma;
            }
        e->Conteudo.Campos.append({chave, indice, valor});
        return feNenhuma;
    }

    int LeSeloDeEnvio(int handle, const QString& chave, int indice, QString* valor) override {
        TEnvelope* e = Envelope(handle);
        if (!e) return feHandleInvalido;
        for (const TCampoSelo& c : e->Conteudo.Campos)
            if (c.Chave == chave && c.Indice == indice) {
                if (valor) *valor = c.Valor;
                return feNenhuma;
            }
        // valor is left untouched when no field matches.
        return feCampoNaoEncontrado;
    }

    int CarregaDadosSelo(int handle, const QString& envelope) override { return Carregar(handle, envelope); }
    int CarregaListaDeArquivos(int handle, const QString& envelope) override { return Carregar(handle, envelope); }

    int ValidaEnvelope(const QString& envelope) override { return ValidarEnvelopeZip(envelope); }

    int AtualizaMudancasEmEnvelope(int handle, const QString& envelope, int, int, int) override {
        TEnvelope* e = Envelope(handle);
        if (!e) return feHandleInvalido;
        // A handle with a loaded envelope may only write back to that path, compared as absolute
        // paths; a handle without one writes a new envelope at any path from its fields and added
        // files.
        if (!e->Carregado.isEmpty()) {
            // An opened envelope is saved where it was read from; unchanged, it
            // is left as it is.
            if (QFileInfo(envelope).absoluteFilePath() != QFileInfo(e->Carregado).absoluteFilePath())
                return feOperacaoInvalida;
            if (!e->Alterado) return feNenhuma;
            // The loaded content is passed along with the added files.
            const int r = GravarEnvelopeZip(envelope, e->Conteudo.Campos, e->Novos, &e->Conteudo);
            // Cleared only on success, so after a failed write the changes stay pending and
            // Carregar still refuses to replace them.
            if (r == feNenhuma) e->Alterado = false;
            return r;
        }
        const int r = GravarEnvelopeZip(envelope, e->Conteudo.Campos, e->Novos);
        if (r == feNenhuma) e->Alterado = false;
        return r;
    }

private:
    struct TEnvelope {
        QString Carregado;  // the envelope read by CarregaDadosSelo / CarregaListaDeArquivos
        TConteudoEnvelope Conteudo;
        QStringList Novos;  // files added since
        bool Alterado = false;
    };

    TEnvelope* Envelope(int handle) {
        auto it = envelopes_.find(handle);
        return it == envelopes_.end() ? nullptr : &it->second;
    }

    int Carregar(int handle, const QString& envelope) {
        TEnvelope* e = Envelope(handle);
        if (!e) return feHandleInvalido;
        // The same path string loads only once, so CarregaDadosSelo after CarregaListaDeArquivos
        // on that path does nothing. The comparison is textual: "./e.zip" after "e.zip" would read
        // the file again.
        if (!e->Carregado.isEmpty() && e->Carregado == envelope) return feNenhuma;
        if (e->Alterado) return feOperacaoInvalida;  // would drop what was written
        // Read into a temporary so that a failed read leaves the handle's earlier envelope in
        // place.
        TConteudoEnvelope c;
        const int r = LerSeloEnvelope(envelope, &c);
        if (r != feNenhuma) return r;
        e->Carregado = envelope;
        e->Conteudo = std::move(c);
        return feNenhuma;
    }

    bool iniciada_ = false;
    int ultimo_ = 0;
    std::map<int, TEnvelope> envelopes_;
};

// The returned string is a temporary that lives until the end of the full expression, so its
// c_str() stays valid for the whole library call it is passed to.
std::u16string Texto(const QString& s) { return s.toStdU16String(); }

// A shared library with the C entry points, loaded for the wrapper's lifetime.
class TBibliotecaExterna final : public IBibliotecaEnvelope {
public:
    explicit TBibliotecaExterna(const QString& caminho) : lib_(caminho) {}
    ~TBibliotecaExterna() override {
        if (lib_.isLoaded()) lib_.unload();
    }

    bool Carregar() {
        if (!lib_.load()) return false;
        // Resolution stops at the first missing entry point. Any failure makes
        // CarregarBibliotecaEnvelope drop the object, and its destructor unloads the library.
        return Resolver(inicia_, "IniciaEnvelopador") && Resolver(cria_, "CriaEnvelopadorHandle") &&
               Resolver(insere_, "InsereArquivo") && Resolver(escreve_, "EscreveSeloDeEnvio") &&
               Resolver(le_, "LeSeloDeEnvio") && Resolver(dados_, "CarregaDadosSelo") &&
               Resolver(lista_, "CarregaListaDeArquivos") && Resolver(valida_, "ValidaEnvelope") &&
               Resolver(atualiza_, "AtualizaMudancasEmEnvelope");
    }

    int IniciaEnvelopador(int modo, const QString& pasta) override { return inicia_(modo, Texto(pasta).c_str()); }
    int CriaEnvelopadorHandle() override { return cria_(); }
    int InsereArquivo(int handle, const QString& arquivo, int operacao, const QString& texto) override {
        return insere_(handle, Texto(arquivo).c_str(), operacao, Texto(texto).c_str());
    }
    int EscreveSeloDeEnvio(int handle, const QString& chave, int indice, const QString& valor) override {
        return escreve_(handle, Texto(chave).c_str(), indice, Texto(valor).c_str());
    }
    int LeSeloDeEnvio(int handle, const QString& chave, int indice, QString* valor) override {
        // The library fills a buffer owned by the caller, 4096 UTF-16 units long, whose size is
        // passed along; valor is set only when the call reports 0.
        std::vector<char16_t> buffer(4096, u'\0');
        const int r = le_(handle, Texto(chave).c_str(), indice, buffer.data(), static_cast<int32_t>(buffer.size()));
        buffer.back() = u'\0';  // whatever the library did, the text ends inside the buffer
        if (r == 0 && valor) *valor = QString::fromUtf16(buffer.data());
        return r;
    }
    int CarregaDadosSelo(int handle, const QString& envelope) override { return dados_(handle, Texto(envelope).c_str()); }
    int CarregaListaDeArquivos(int handle, const QString& envelope) override {
        return lista_(handle, Texto(envelope).c_str());
    }
    int ValidaEnvelope(const QString& envelope) override { return valida_(Texto(envelope).c_str()); }
    int AtualizaMudancasEmEnvelope(int handle, const QString& envelope, int o1, int o2, int o3) override {
        return atualiza_(handle, Texto(envelope).c_str(), o1, o2, o3);
    }

private:
    template <typename F>
    bool Resolver(F& f, const char* nome) {
        // The cast checks nothing about the signature, so the export has to match the typedef from
        // EnvelopeAbi.h.
        f = reinterpret_cast<F>(lib_.resolve(nome));
        return f != nullptr;
    }

    QLibrary lib_;
    TFnIniciaEnvelopador inicia_ = nullptr;
    TFnCriaEnvelopadorHandle cria_ = nullptr;
    TFnInsereArquivo insere_ = nullptr;
    TFnEscreveSeloDeEnvio escreve_ = nullptr;
    TFnLeSeloDeEnvio le_ = nullptr;
    TFnCarregaDadosSelo dados_ = nullptr;
    TFnCarregaListaDeArquivos lista_ = nullptr;
    TFnValidaEnvelope valida_ = nullptr;
    TFnAtualizaMudancasEmEnvelope atualiza_ = nullptr;
};

}  // namespace

QString CaminhoBibliotecaConfigurada() {
    bool ok = false;
    // When PSMN.ini cannot be read (ok false), the result is empty and the built-in library is
    // used.
    const QStringList linhas = LerLinhasTexto(CaminhoPrograma(QStringLiteral("PSMN.ini")), &ok);
    if (!ok) return {};
    QString caminho;
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(u'=');
        // Each line is split at its first "=", and the trimmed key is compared case-sensitively.
        // So "biblioteca_envelope=x" is ignored, while " BIBLIOTECA_ENVELOPE = lib.so " gives
        // "lib.so".
        if (igual < 0 || linha.left(igual).trimmed() != kChaveBibliotecaEnvelope) continue;
        caminho = linha.mid(igual + 1).trimmed();  // the last line wins
    }
    // A last matching line with an empty value also selects the built-in library. A relative value
    // is taken from the program folder: "libs/env.so" becomes PastaPrograma()/libs/env.so.
    if (caminho.isEmpty()) return {};
    return QDir::isAbsolutePath(caminho) ? caminho : QDir(PastaPrograma()).absoluteFilePath(caminho);
}

std::unique_ptr<IBibliotecaEnvelope> CriarBibliotecaEnvelopeInterna() { return std::make_unique<TBibliotecaInterna>(); }

std::unique_ptr<IBibliotecaEnvelope> CarregarBibliotecaEnvelope(const QString& caminho) {
    auto lib = std::make_unique<TBibliotecaExterna>(caminho);
    // The unique_ptr frees the half-loaded wrapper, and its destructor unloads the library.
    if (!lib->Carregar()) return nullptr;
    return lib;
}

std::unique_ptr<IBibliotecaEnvelope> AbrirBibliotecaEnvelope() {
    const QString caminho = CaminhoBibliotecaConfigurada();
    if (caminho.isEmpty()) return CriarBibliotecaEnvelopeInterna();
    return CarregarBibliotecaEnvelope(caminho);
}

}  // namespace kdvl
