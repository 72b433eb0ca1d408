#pragma once
// Tables written as text files of INSERT statements, one file per table, and
// read back from them. The backup, the guias inside an envelope and the
// command line use it.
//
// A line is one statement: INSERT INTO "T" ("A", "B") VALUES (1, 'x');
// Reading never runs a line as SQL: each line is parsed in this one format
// (its own table, known columns, literal values only) and its values are bound
// to an INSERT prepared once per table. A text holding a control character
// (a line break) is written as quoted pieces joined by ASCII_CHAR(n), which
// keeps the line a valid statement and the file one row per line.
#include "core/ConjuntoDados.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kdvl {

class TIbxUtils;
class TProgresso;

// ---- The line format, apart from the database ------------------------------

// A value as written in a line, before it meets its column.
struct TLiteral {
    enum Tipo { Nulo, Numero, Texto };
    Tipo tipo = Nulo;
    QString texto;  // Numero: the number as written; Texto: the value itself
};

struct TLinhaTabela {
    QString tabela;
    QStringList colunas;
    std::vector<TLiteral> valores;
};

// Parses one line. Empty on success, else the message code of the fault.
QString LerLinhaTabela(const QString& linha, TLinhaTabela& saida);

// What a column takes; Omitida: left out of the files (BLOB, array, computed).
enum class TTipoColunaTabela { Inteiro, Real, Texto, Data, Hora, DataHora, Omitida };

struct TColunaTabela {
    QString nome;
    TTipoColunaTabela tipo = TTipoColunaTabela::Omitida;
    int escala = 0;  // Inteiro: decimal places (0 or more)
};

// The value a literal gives in a column, or nullopt when it is not one the
// column takes (a text in a number column, 31/02, too many decimals...).
std::optional<TValor> ConverterLiteral(const TLiteral& literal, const TColunaTabela& coluna);

// The literal of a value of a column as the files write it.
QString LiteralValor(const TValor& valor, TTipoColunaTabela tipo);

// The whole line of one row (the columns left out of the files are skipped).
QString MontarLinhaTabela(const QString& tabela, const std::vector<TColunaTabela>& colunas, const std::vector<TValor>& valores);

// An identifier as the database's dialect writes it (in double quotes).
QString IdentificadorSQL(const QString& nome);

// ---- TBackup -----------------------------------------------------------------

class TBackup {
public:
    // Every table of the register, in export and insertion order.
    TBackup();
    // One table with a row condition (a complete WHERE clause, or empty).
    TBackup(const QString& tabela, const QString& condicao);

    static const QStringList& TabelasRegistro();
    // "WHERE NU_IDENTIFICADOR_ARQUIVO = '...'": the rows of one exchange file.
    static QString CondicaoIdentificador(const QString& identificador);

    QStringList Tabelas;
    QString Condicao;
    bool MesmaVersao = false;
    bool EstruturaAlterada = false;
    bool RevalidarVinculos = false;
    bool HouveInconsistencia = false;
    QString VersaoBackup;
    bool BackupParcial = false;

    // When set, every imported row must hold this value in this column (a
    // file carried from elsewhere must not place rows outside the condition
    // whose rows it replaces).
    QString ColunaExigida;
    QString ValorExigido;

    // The import refuses a folder without "VERSAO.txt": the command line
    // takes only a folder the export wrote. (The guias of an envelope come
    // as their table's file alone.)
    bool ExigirVersao = false;

    // When set, the export writes each file straight into the folder (a
    // scratch folder the caller removes on failure) and hands its path over as
    // soon as it is complete: the tables in order, "VERSAO.txt" last.
    std::function<void(const QString& caminho)> AoConcluirArquivo;

    // Polled once per line by the import, which then stops and undoes its
    // work as on a failure, with no message code.
    TProgresso* Progresso = nullptr;
    bool Cancelado() const;

    // Failure of the last operation: message code (empty on success), the
    // values of its "&" marks, and a detail for logs (the engine's text).
    QString CodigoMensagem;
    QStringList ValoresMensagem;
    QString Detalhe;

    // Rows written or read per table by the last operation (only tables whose
    // file was present, for an import).
    struct TResumo {
        QString tabela;
        qint64 linhas = 0;
    };
    std::vector<TResumo> Resumo;

    // Writes "VERSAO.txt" and one file per table into `pasta`. Nothing is left
    // in the folder when it fails: every file is written aside and put in
    // place only when all were written, "VERSAO.txt" last.
    bool ExportarTabelas(const QString& pasta);
    // Replaces the rows of the tables by those of the files. Starts and ends a
    // transaction of its own when none is open; inside the caller's one, it
    // undoes only its own work on failure and leaves the transaction open.
    // A file in the folder that the export would not write fails it.
    bool ImportarTabelas(const QString& pasta);
    // The lines of one file added to one table, inside the caller's
    // transaction, deleting nothing: each line must be an INSERT into
    // `tabela` in this format; columns the table has may be left out.
    bool ImportarLinhas(const QString& tabela, const QString& caminho);
    bool VerificarVersao(const QString& pasta);
    void LimparPasta(const QString& pasta);

    static QString NomeArquivo(const QString& tabela);

private:
    bool versaoVerificada_ = false;

    bool Falhar(const QString& codigo, const QStringList& valores = {}, const QString& detalhe = {});
    std::vector<TColunaTabela> Estrutura(TIbxUtils& db, const QString& tabela);
    bool ImportarArquivo(TIbxUtils& db, const QString& tabela, const QString& caminho);
    bool RevalidarAposRestauracao();
    void AjustarGeradores(TIbxUtils& db);
};

}  // namespace kdvl
