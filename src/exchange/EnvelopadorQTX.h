#pragma once
// The envelope wrappers and the two envelope operations of the generators.
//
// A wrapper lives for one operation: creating it loads the envelope library
// (CodigoErro "1147" when it cannot), destroying it unloads it. Each call that
// fails leaves the fixed code of its step in CodigoErro: "1147" library,
// initialisation or handle; "1108" adding, extracting or writing; "1146" the
// stamp or the list; "1117" an invalid envelope.
#include "exchange/BibliotecaEnvelope.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kdvl {

class TEnvelopadorQTX;

inline const QString kChaveNivelExigido = QStringLiteral("QTXStamp.envelope.requiredlevel");
inline const QString kChaveNomeArquivo = QStringLiteral("QTXStamp.content.file.name");
inline const QString kPrefixoCampoNegocio = QStringLiteral("QTXStamp.bussinessinfo.field.");

class TArquivosQTX {
public:
    explicit TArquivosQTX(TEnvelopadorQTX* envelopador) : Envelopador(envelopador) {}
    QString CodigoErro;
    QString NomeArquivo;  // the last content file given
    QString Pasta;
    TEnvelopadorQTX* Envelopador;

    bool InserirArquivo(const QString& caminho);                    // operation 3
    bool ExtrairArquivo(const QString& nome, const QString& pasta);  // operation 5
    bool CarregarLista();                                            // of the envelope at Caminho
};

class TSeloQTX {
public:
    explicit TSeloQTX(TEnvelopadorQTX* envelopador) : Envelopador(envelopador) {}
    QString CodigoErro;  // stays set once a call failed
    QString Arquivo;     // envelope to load the stamp from
    QString NivelExigido;
    TEnvelopadorQTX* Envelopador;

    bool EscreverSelo(const QString& chave, int indice, const QString& valor);
    // The value, or "" with CodigoErro set.
    QString LerSelo(const QString& chave, int indice);
    bool CarregarDadosSelo();
};

class TEnvelopadorQTX {
public:
    // The library of the program folder (AbrirBibliotecaEnvelope).
    TEnvelopadorQTX();
    // A given library; nullptr is a missing library.
    explicit TEnvelopadorQTX(std::unique_ptr<IBibliotecaEnvelope> biblioteca);
    ~TEnvelopadorQTX();
    TEnvelopadorQTX(const TEnvelopadorQTX&) = delete;
    TEnvelopadorQTX& operator=(const TEnvelopadorQTX&) = delete;

    QString CodigoErro;
    QString Caminho;       // folder, or the full envelope path when opening
    QString NomeEnvelope;  // file name of a new envelope
    int Opcao1 = 0, Opcao2 = 0, Opcao3 = 0;
    int Handle = 0;
    int ModoInicio = 1;
    QString PastaTrabalho;
    std::unique_ptr<TArquivosQTX> Arquivos;
    std::unique_ptr<TSeloQTX> Selo;
    // The library's own result of the last failed call (diagnostics).
    int ResultadoBiblioteca = 0;

    // Caminho + NomeEnvelope, or Caminho alone when there is no name.
    QString CaminhoEnvelope() const;

    bool IniciarEnvelopador();
    bool CriarHandle();
    bool ValidarEnvelope();
    bool AtualizarEnvelope();
    TArquivosQTX* CriarArquivos();
    void LiberarArquivos();
    TSeloQTX* CriarSelo();
    void LiberarSelo();

    IBibliotecaEnvelope* Biblioteca() const { return biblioteca_.get(); }
    // Records a failed step: false, with `codigo` in `erro` ("1147" without a library).
    bool Falhou(int resultado, const QString& codigo, QString* erro);

private:
    std::unique_ptr<IBibliotecaEnvelope> biblioteca_;
};

using TCamposEnvelope = QList<QPair<QString, QString>>;

// Builds the envelope pasta/nomeEnvelope from the files pasta/each name, with
// the stamp's fixed fields and the business fields in order. False with
// *codigoErro "0489" (a file could not be added), "0490" (any stamp write
// failed) or "0491" (the envelope could not be written); "" on success. The
// content files are deleted in every case.
bool GerarEnvelope(const QString& pasta, const QString& nomeEnvelope, const TCamposEnvelope& campos,
                   const QStringList& arquivos, QString* codigoErro = nullptr);

// Opens the envelope pasta/nomeEnvelope, checks it and, with an identificador,
// that its "nra" field equals it; writes its content file nomeArquivo into
// pasta and saves the envelope. False with *codigoErro "0488" (library,
// validation, list, stamp or "nra"), "0489" (extraction, or a name with a
// folder part) or "0490" (saving); "" on success.
bool IncluirArquivoEnvelope(const QString& pasta, const QString& nomeEnvelope, const QString& identificador,
                            const QString& nomeArquivo, QString* codigoErro = nullptr);

// IncluirArquivoEnvelope without saving the envelope: its content file
// nomeArquivo is written into pastaDestino (an existing folder), and nowhere else.
bool ExtrairArquivoEnvelope(const QString& envelope, const QString& identificador, const QString& nomeArquivo,
                            const QString& pastaDestino, QString* codigoErro = nullptr);

// The library the two operations above use; by default AbrirBibliotecaEnvelope.
// Tests replace it.
using TFabricaBibliotecaEnvelope = std::function<std::unique_ptr<IBibliotecaEnvelope>()>;
void DefinirFabricaBibliotecaEnvelope(TFabricaBibliotecaEnvelope fabrica);

}  // namespace kdvl
