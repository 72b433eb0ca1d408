#pragma once
// The envelope library: the entry points the wrappers call, every one returning
// 0 on success. The built-in library keeps an envelope as a zip archive; a
// shared library named in PSMN.ini ("BIBLIOTECA_ENVELOPE=path") replaces it,
// exporting the same entry points with the C signatures of EnvelopeAbi.h.
#include <QString>
#include <memory>

namespace kdvl {

class IBibliotecaEnvelope {
public:
    virtual ~IBibliotecaEnvelope() = default;
    virtual int IniciaEnvelopador(int modo, const QString& pastaTrabalho) = 0;
    // The new handle; 0 on failure.
    virtual int CriaEnvelopadorHandle() = 0;
    // Operation 3: add the file (full path); operation 5: write the named content
    // file of the loaded envelope into the folder given as texto.
    virtual int InsereArquivo(int handle, const QString& arquivo, int operacao, const QString& texto) = 0;
    virtual int EscreveSeloDeEnvio(int handle, const QString& chave, int indice, const QString& valor) = 0;
    virtual int LeSeloDeEnvio(int handle, const QString& chave, int indice, QString* valor) = 0;
    virtual int CarregaDadosSelo(int handle, const QString& envelope) = 0;
    virtual int CarregaListaDeArquivos(int handle, const QString& envelope) = 0;
    virtual int ValidaEnvelope(const QString& envelope) = 0;
    virtual int AtualizaMudancasEmEnvelope(int handle, const QString& envelope, int opcao1, int opcao2, int opcao3) = 0;
};

// The PSMN.ini key naming a shared library to use instead of the built-in one.
inline const QString kChaveBibliotecaEnvelope = QStringLiteral("BIBLIOTECA_ENVELOPE");

// The library path PSMN.ini names (relative paths are taken from the program
// folder), or "" for the built-in library.
QString CaminhoBibliotecaConfigurada();

// The built-in library.
std::unique_ptr<IBibliotecaEnvelope> CriarBibliotecaEnvelopeInterna();
// A shared library loaded at run time; nullptr when it or one of its entry
// points is missing.
std::unique_ptr<IBibliotecaEnvelope> CarregarBibliotecaEnvelope(const QString& caminho);
// What the wrappers use: the configured shared library, else the built-in one.
// nullptr when a library is configured but cannot be loaded: there is no
// silent fall back to another format than the one the user asked for.
std::unique_ptr<IBibliotecaEnvelope> AbrirBibliotecaEnvelope();

}  // namespace kdvl
