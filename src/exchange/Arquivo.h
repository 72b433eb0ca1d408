#pragma once
// Base of every exchange file the program reads or writes: a checked path and a
// whole-file line buffer for reading, the inconsistency log of the file's kind,
// and the result code in CodigoMensagem.
#include "core/Inconsistencia.h"
#include "core/Negocio.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <exception>

namespace kdvl {

// Ends the running import or generation without a message of its own: the code
// to show is already in CodigoMensagem of the file object ("0396").
class EAbortarProcesso : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// Splits Windows-1252 bytes into lines. CR LF, a lone LF and a lone CR each end a
// line; a last line without a line end is a line; an empty text has no lines.
QStringList DividirLinhas(const QByteArray& dados);

// Writes the lines as Windows-1252 text, each followed by CR LF. The file is
// replaced only when everything was written; false otherwise.
bool GravarLinhas(const QString& caminho, const QStringList& linhas);

class TArquivo : public TNegocio {
public:
    TArquivo();
    ~TArquivo() override;

    bool Aberto = false;
    QString NomeArquivo;
    QString Modo;  // "L" once opened for reading
    int ContadorLinha = 0;
    int TipoArquivo = 0;  // kind in the inconsistency log
    // When set, inconsistencies are written through this statement object and
    // its own transaction: they survive a rollback of the main transaction.
    TComando* ComandoSQL = nullptr;
    QStringList Linhas;
    TInconsistencia Inconsistencia;  // reused for every inconsistency recorded
    // The values of the "&" in CodigoMensagem's text, when it has any.
    QStringList ValoresMensagem;
    // Set by AbrirLeitura when the path is no regular file (a folder, a named
    // pipe, a device): such a path is refused, never read.
    bool ArquivoIrregular = false;

    // False when NomeArquivo is empty, its folder does not exist, or (with
    // verificarAberto) the file is already open. Shows and raises nothing.
    bool ValidarCaminho(bool verificarAberto);
    // Opens a regular file and loads it into Linhas. A named pipe without a
    // writer would block forever: it is opened without waiting and refused.
    bool AbrirLeitura();
    // Loads the whole open file into Linhas. Raises EFalha when the file is
    // not open for reading; false when reading fails.
    bool CarregarLinhas();
    void Fechar();
    void ExcluirArquivo();

    // Deletes the log rows of this file's kind.
    virtual bool ExcluirInconsistencias();
    // Records one inconsistency and leaves its number (4 digits) in
    // CodigoMensagem. A message number without a text records nothing, sets
    // "0396" and throws EAbortarProcesso.
    virtual void IncluirInconsistencia(const TDadosInconsistencia& dados);
    // Reads NomeArquivo into the database / runs the file's main operation. True
    // on success; on failure CodigoMensagem holds the code to show.
    virtual bool Importar();
    virtual bool Processar();

protected:
    // Fills the owned TInconsistencia with one error of this file (kind included).
    void PreencherInconsistencia(const TDadosInconsistencia& dados) { Inconsistencia.Preencher(dados, TipoArquivo); }
    // What IncluirInconsistencia does here; returns the log's answer (1: written).
    int GravarNoLog(const TDadosInconsistencia& dados);

    void DefinirConsulta() override {}

private:
    QFile arquivo_;
};

}  // namespace kdvl
