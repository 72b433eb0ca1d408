#pragma once
// Base of the imports that check a whole file in several passes before they
// write anything: named stages with progress and cancellation, the structure
// pass over the record types, and the inconsistency log of the run (message
// texts read once, each pass's rows in a transaction of their own).
#include "core/Inconsistencia.h"
#include "core/Progresso.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace kdvl {

class TComando;
class TIbxUtils;

// The stages the progress shows. A stage starts with its number and ends with
// its number + 4 (see TProgresso::MarcarEtapa).
enum class TEtapaImportacao : int {
    Estrutura = 1,  // the order of the record types
    Campos = 2,     // every field rule
    Gravacao = 3,   // writing to the database
    Arvore = 4,     // rebuilding the register tree
};

// The record types of a file and the order they come in: the types of the
// first lines, the type of the last one, and for every type the types that may
// follow it. A type is as wide as the first of the opening types.
class TEstruturaRegistros {
public:
    // The types that may follow each of `Tipos`.
    struct TSucessao {
        QStringList Tipos;
        QStringList Seguintes;
    };
    TEstruturaRegistros(QStringList abertura, QString ultimo, std::initializer_list<TSucessao> sucessoes);

    const QStringList& Abertura() const { return abertura_; }
    const QString& Ultimo() const { return ultimo_; }
    QString Tipo(const QString& linha) const { return linha.left(tamanhoTipo_); }
    bool Conhecido(const QString& tipo) const { return sucessores_.contains(tipo); }
    bool Permitido(const QString& tipo, const QString& seguinte) const;

private:
    QStringList abertura_;
    QString ultimo_;
    qsizetype tamanhoTipo_ = 0;
    QHash<QString, QStringList> sucessores_;
};

// The first fault of a file's structure; Indice is the line (0-based) the
// inconsistency belongs to, -1 for the whole file.
struct TFalhaEstrutura {
    enum TTipo {
        Nenhuma,
        Cancelada,
        Leiaute,           // too few lines, or the opening or the last type is not there
        TipoDesconhecido,  // a type the file does not have
        Repetido,          // the first type again
        ForaDoFim,         // the last type before the end
        Sucessor,          // a type that may not follow the one before (Indice: the follower)
    };
    TTipo Tipo = Nenhuma;
    int Indice = -1;
    QString TipoRegistro{};  // the type on that line
};

class TImportacao {
public:
    virtual ~TImportacao();

    TProgresso* Progresso = nullptr;
    int QuantidadeInconsistencias = 0;  // rows the last run recorded

    bool Cancelado() const { return Progresso && Progresso->Cancelado(); }

protected:
    void IniciarEtapa(TEtapaImportacao etapa);
    void ConcluirEtapa(TEtapaImportacao etapa);
    void DefinirMaximo(int maximo);
    void Avancar(bool ampliar = false);

    // The structure pass: the opening and the last type, then every type known
    // (`preencher` summarises each line, one progress step per line), then the
    // order (one step per line with `avancarNaOrdem`). Stops at the first fault;
    // on a bad opening only a first line of the opening type is summarised.
    TFalhaEstrutura PercorrerEstrutura(const TEstruturaRegistros& estrutura, const QStringList& linhas,
                                       const std::function<void(int)>& preencher, bool avancarNaOrdem);

    // Runs one pass with its inconsistencies written through a statement object
    // of their own (left in `comando` meanwhile): they are kept whatever the
    // pass or the later write does.
    bool ExecutarPasso(TIbxUtils& db, TComando*& comando, const std::function<bool()>& passo);

    // Counts and writes one row of kind `tipoArquivo` through `comando` (nullptr:
    // the connection's transaction). False, with nothing written, when the
    // message has no text; a database error is logged and the run goes on.
    bool GravarInconsistencia(TIbxUtils& db, TComando* comando, int tipoArquivo, const TDadosInconsistencia& dados);

private:
    TInconsistencia linha_;
    QSet<int> mensagens_;  // the messages with a text, read at the first row
    bool mensagensLidas_ = false;
};

}  // namespace kdvl
