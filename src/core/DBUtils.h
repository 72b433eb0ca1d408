#pragma once
// The one connection of the program to its Firebird database (embedded engine).
// Statements are SQL text with literals, or prepared with bound parameters.
#include "core/ConjuntoDados.h"
#include "core/Falha.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IResultSet;
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
}  // namespace Firebird

namespace kdvl {

class TIbxUtils;

// A statement object with its own transaction on the same attachment. Rows it
// writes are committed apart from the connection's default transaction, so they
// survive a rollback of that one.
class TComando {
public:
    explicit TComando(TIbxUtils& conexao);
    ~TComando();
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;

    bool EmTransacao() const { return transacao_ != nullptr; }
    void IniciarTransacao();
    // A read-only snapshot: every table read in it is seen as of its start.
    void IniciarTransacaoLeitura();
    void Confirmar();
    void Desfazer();

private:
    friend class TIbxUtils;
    friend class TComandoPreparado;
    friend class TCursor;
    TIbxUtils& conexao_;
    Firebird::ITransaction* transacao_ = nullptr;
};

class TDBUtils {
public:
    TDBUtils();
    virtual ~TDBUtils();
    TDBUtils(const TDBUtils&) = delete;
    TDBUtils& operator=(const TDBUtils&) = delete;

    QString CaminhoBanco;
    QString Usuario = QStringLiteral("SYSDBA");
    QString Senha = QStringLiteral("trelvaxun");
    bool LogSQL = false;
    bool Conectado = false;

    virtual bool EmTransacao() const = 0;
    virtual void ConfigurarConexao() = 0;
    virtual void GravarLog(const QString& texto, const std::exception* erro = nullptr);
    virtual void Conectar();
    virtual void Confirmar() = 0;
    virtual void Desfazer() = 0;
    virtual void IniciarTransacao() = 0;
    virtual std::unique_ptr<TConjuntoDados> Consultar(const QString& sql) = 0;
    virtual qint64 Executar(const QString& sql, TComando* comando = nullptr) = 0;
    virtual void Desconectar() = 0;

    void DefinirLogSQL(bool valor) { LogSQL = valor; }

    // Class-wide instance: 0 current, 1 create when absent, 2 clear.
    static TDBUtils* AcessarInstancia(int modo);
    static TDBUtils* Instancia() { return AcessarInstancia(1); }
};

class TIbxUtils : public TDBUtils {
public:
    TIbxUtils();
    ~TIbxUtils() override;

    bool EmTransacao() const override { return transacao_ != nullptr; }
    void ConfigurarConexao() override;
    void Conectar() override;
    void Confirmar() override;
    void Desfazer() override;
    void IniciarTransacao() override;
    std::unique_ptr<TConjuntoDados> Consultar(const QString& sql) override;
    qint64 Executar(const QString& sql, TComando* comando = nullptr) override;
    void Desconectar() override;

    // Creates an empty database file (character set WIN1252) and leaves it attached.
    void CriarBanco();
    // Runs one statement and commits it on its own (DDL of the creation scripts).
    void ExecutarDDL(const QString& sql);

private:
    friend class TComando;
    friend class TComandoPreparado;
    friend class TCursor;
    Firebird::ITransaction* NovaTransacao(bool leitura = false);
    std::unique_ptr<TConjuntoDados> LerCursor(Firebird::IStatement* stmt, Firebird::ITransaction* tr);

    Firebird::IAttachment* anexo_ = nullptr;
    Firebird::ITransaction* transacao_ = nullptr;
    QByteArray dpb_;
};

// A statement prepared once and executed many times with "?" parameters: the bulk
// writers and the register rows written from files and screens (values bound,
// never spliced into the text); other statements use LiteraisSQL.h. It runs in
// the connection's open transaction (or in the statement object's own one),
// which the caller must have started.
class TComandoPreparado {
public:
    TComandoPreparado(TIbxUtils& conexao, QString sql, TComando* comando = nullptr);
    ~TComandoPreparado();
    TComandoPreparado(const TComandoPreparado&) = delete;
    TComandoPreparado& operator=(const TComandoPreparado&) = delete;

    // Parameters are numbered from 0 in the order of the "?" marks; a value
    // set stays until it is set again.
    void Nulo(int indice);
    void Inteiro(int indice, qint64 valor);
    void Centavos(int indice, qint64 centavos);  // money: the value times 100
    void Decimal(int indice, qint64 valor, int casas);  // valor / 10^casas, exactly
    void Texto(int indice, const QString& texto);
    void TextoOuNulo(int indice, const QString& texto);  // blank text gives NULL
    void Data(int indice, double dias);  // DataNula (or less) gives NULL
    // Any value as read (TIMESTAMP and TIME columns take TValor::DataHora).
    void Valor(int indice, TValor valor) { Definir(indice, std::move(valor)); }
    // Rows affected. Throws a database EFalha on an engine error, a value that does
    // not fit its parameter, or no open transaction.
    qint64 Executar();
    const QString& Sql() const { return sql_; }

private:
    void Definir(int indice, TValor valor);
    void Preparar(Firebird::ITransaction* tr);
    void MontarMensagem();

    TIbxUtils& conexao_;
    TComando* comando_;
    QString sql_;
    Firebird::IStatement* comandoFb_ = nullptr;
    Firebird::IMessageMetadata* entrada_ = nullptr;
    std::vector<TValor> valores_;
    std::vector<unsigned char> mensagem_;
};

// A query read row by row, for readers that must not hold a whole table: the
// rows are fetched as they are asked for. Runs in the statement object's
// transaction when given (which must be open), else in the connection's.
class TCursor {
public:
    TCursor(TIbxUtils& conexao, const QString& sql, TComando* comando = nullptr);
    ~TCursor();
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    const QStringList& Colunas() const { return colunas_; }
    // The next row into Linha(); false at the end.
    bool Proximo();
    const std::vector<TValor>& Linha() const { return linha_; }

private:
    void Liberar();

    TIbxUtils& conexao_;
    Firebird::ITransaction* transacao_ = nullptr;
    Firebird::IStatement* comandoFb_ = nullptr;
    Firebird::IMessageMetadata* saida_ = nullptr;
    Firebird::IResultSet* resultado_ = nullptr;
    QStringList colunas_;
    std::vector<unsigned char> buffer_;
    std::vector<TValor> linha_;
};

// The program's connection (created at start-up).
extern TIbxUtils* BancoDados;

}  // namespace kdvl
