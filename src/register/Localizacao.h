#pragma once
// Searching the register without a screen: the search of the main window's
// dialog (by name, CNPJ, CEI or PIS, for establishments or workers) and the
// search keys the small key dialogs hand to the consultation screens.
#include "core/Datas.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kdvl {

// "Chave de Pesquisa" and "Procurar Por:" of the main window's dialog.
enum class TChavePesquisa { Nome = 0, CNPJ = 1, CEI = 2, PIS = 3 };
enum class TProcurarPor { Empresa = 0, Trabalhador = 1 };

// What the dialog hands back; all zero when nothing was chosen.
struct TResultadoLocalizacao {
    int Tipo = 0;  // 0 establishment, 1 worker
    qint16 TipoInscricao = 0;
    qint64 Inscricao = 0;
    qint64 Pis = 0;
    int Categoria = 0;
    double DataAdmissao = 0;
    bool operator==(const TResultadoLocalizacao&) const = default;
};

// One row found: the grid's cells and its record. Establishments: name and
// registration (CNPJ formatted, CEI as stored); workers: name, PIS formatted,
// admission dd/mm/yyyy.
struct TLinhaLocalizacao {
    QStringList Colunas;
    TResultadoLocalizacao Registro;
};

// The list a key allows: CNPJ and CEI only establishments, PIS only workers.
TProcurarPor ProcurarPorDaChave(TChavePesquisa chave, TProcurarPor escolhido);
// The longest text the key takes (name: 115 for establishments, 70 for workers).
int TamanhoMaximoPesquisa(TChavePesquisa chave, TProcurarPor procurarPor);

// Runs the search; a registration or PIS that is not a number is searched as 0.
// False (0144 in *codigoMensagem) when the database failed; no rows means
// nothing was found.
bool PesquisarCadastro(TChavePesquisa chave, TProcurarPor procurarPor, const QString& texto,
                       std::vector<TLinhaLocalizacao>& linhas, QString* codigoMensagem = nullptr);

// Search keys: prefix, "-" and the value. Each is empty when every field is.
inline const QString kPrefixoInscricao = QStringLiteral("INSCRICAO");
inline const QString kPrefixoRazao = QStringLiteral("RAZAO");
inline const QString kPrefixoNome = QStringLiteral("NOME");
inline const QString kPrefixoPis = QStringLiteral("PIS/PASEP");
inline const QString kPrefixoProtocolo = QStringLiteral("PROTOCOLO");
// The blank protocol mask: four groups of eight blanks with three dots.
inline const QString kProtocoloVazio = QStringLiteral("        .        .        .        ");

// First non-empty: registration, upper-cased name, PIS.
QString ChaveEmpresa(const QString& inscricao, const QString& razao, const QString& pis);
// First non-empty: PIS, upper-cased name.
QString ChaveTrabalhador(const QString& pis, const QString& nome);
// First non-empty: the protocol as the mask shows it (when not the blank
// mask), registration, PIS.
QString ChaveProtocolo(const QString& protocolo, const QString& inscricao, const QString& pis);
// The protocol text a search key dialog enables its button for: without dots, trimmed.
QString ProtocoloSemPontos(const QString& protocolo);

// A key split for the callers that need its parts.
struct TRegLocalizar {
    bool Encontrado = false;
    QString TipoNo;  // "F" for a PIS key, "E" otherwise
    QString Chave;
    QString Valor;  // after the first "-"
};
TRegLocalizar DividirChave(const QString& chave);

}  // namespace kdvl
