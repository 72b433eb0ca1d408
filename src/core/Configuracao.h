#pragma once
// "PSMN.ini" and the connection of start-up.
#include <QString>
#include <QStringList>

namespace kdvl {

struct TFlagsConfiguracao {
    bool LogSQL = false;
    bool GravaArquivo = false;
};

// Each key is found anywhere in the line (case-sensitive); its value is what
// follows the first "=" (the whole line without one), not trimmed; S or s turns
// the flag on, anything else leaves it as it was.
void AplicarLinhasConfiguracao(const QStringList& linhas, TFlagsConfiguracao& flags);

// The value of `chave`: what follows the "=" of the last line whose name (the
// text before its first "=", trimmed) is the key, trimmed; empty when absent.
QString ValorChaveConfiguracao(const QStringList& linhas, const QString& chave);

// "Site da NORVA": the address in PSMN.ini (SITE_NORVA=address), read when the
// command runs; the bank's public address when the key is absent or empty.
inline const QString kChaveSiteNorva = QStringLiteral("SITE_NORVA");
inline const QString kSiteNorvaPadrao = QStringLiteral("https://www.norva.example/");
QString EnderecoSiteNorva();

// Lines of a text file without their line ends (CR LF, LF or CR).
QStringList LerLinhasTexto(const QString& caminho, bool* ok = nullptr);

// Sets the flags and loads DataEdital and DataPagamentoSistema (needs BancoDados).
void LerConfiguracao(const QStringList& linhas);
void CarregarDataEdital();
void CarregarDataPagamento();

enum class ResultadoConexao { Ok, SemConfiguracao, ErroBanco, PastaInvalida };
inline const QString kTextoSemIni = QStringLiteral("Arquivo PSMN.ini não existente.");
inline const QString kLegendaSemIni = QStringLiteral("KDVL Eletrônica - Arquivo não encontrado");

// Creates BancoDados, reads PSMN.ini, opens the database and applies the
// configuration. On ErroBanco the exception was logged to LogErro.log and
// `mensagem` holds the text for the user (followed by the cause when the log
// could not be written, or when the database file cannot be written); on
// SemConfiguracao and PastaInvalida (a path the engine cannot open) nothing was
// opened.
ResultadoConexao ConectarBanco(QString* mensagem = nullptr);
// Rolls back, disconnects and releases BancoDados.
void DesconectarBanco();

// Whether nobody is registered yet (SFGTBG02_EMPRESA has no row): a new
// register, as opposed to one that cannot be read (then this throws).
bool CadastroVazio();

}  // namespace kdvl
