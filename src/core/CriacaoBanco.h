#pragma once
// Creation of the program folder and of an empty database from the scripts the
// program carries (schema, message texts, reference tables, business days).
#include <QString>
#include <QStringList>
#include <functional>

namespace kdvl {

class TIbxUtils;

// Splits a script into statements at ";" outside quotes and "--" comments.
QStringList SepararComandosSQL(const QString& script);
// "NNNN<TAB>text" lines (comments with "#") into INSERT statements.
QStringList ComandosMensagens(const QString& tsv);

using TProgressoCriacao = std::function<void(const QString&)>;

// Creates the database file at `caminho` (which must not exist). It is built
// under a temporary name and renamed at the end, so a failure leaves nothing.
void CriarBancoDados(const QString& caminho, const TProgressoCriacao& progresso = {});

// Loads the shipped rows into an attached database (schema already created).
void CarregarDadosIniciais(TIbxUtils& db, const TProgressoCriacao& progresso = {});

struct TResultadoInicializacao {
    bool bancoCriado = false;
    bool iniCriado = false;
    QStringList pastasCriadas;
};
// Creates the program folder: PSMN.ini, BD/KDVL.FDB, TEMP and the exchange
// folders, each only when missing.
TResultadoInicializacao InicializarPastaPrograma(const TProgressoCriacao& progresso = {});

}  // namespace kdvl
