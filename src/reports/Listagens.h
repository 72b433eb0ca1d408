#pragma once
// The rows of the printed listings, read from the register and written as the
// pages show them. No painting here: the report classes lay these rows out.
//
// Every row holds the printed cells first (one per column) and then the cells
// that the bands show (group key, group header lines, page header lines); the
// constants of each listing name them. A band cell that is the same for many
// rows is one shared text, not a copy per row.
#include "register/ChaveVinculo.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kdvl {

class TDBUtils;

struct TListagem {
    QStringList cabecalho;            // lines of every page header
    std::vector<QStringList> linhas;  // printed cells, then band cells
    bool Vazia() const { return linhas.empty(); }
};

// An establishment chosen for a listing.
struct TEstabelecimentoSelecionado {
    int tipo = 0;  // 1 CNPJ, 2 CEI
    qint64 inscricao = 0;
};

// ---- Common formats ----

// Type 1 as CNPJ (00.000.000/0000-00), any other type as 12 digits.
QString InscricaoListagem(int tipo, const QString& inscricao);
// "reg - name" of an establishment or of the responsible party.
QString EmpresaListagem(int tipo, const QString& inscricao, const QString& nome);
// 000.00000.00-0; empty when blank or zero.
QString PisListagem(const QString& pis);
// The 32 characters of a protocol in four groups of eight joined by ".".
QString ProtocoloListagem(const QString& protocolo);
// The 48 digits of a guia's barcode in groups "00000000000 0 ...".
QString CodigoBarrasListagem(const QString& digitos);
// Movement date " - " code; the date alone without a code; nothing without a date.
QString MovimentacaoListagem(const QString& data, const QString& codigo);

// ---- The responsible party ----

struct TResponsavelListagem {
    int tipo = 0;
    QString inscricao;
    QString nome;
    QString contato;
    QString email;
    QString ddd;
    QString telefone;
    QString Linha() const { return EmpresaListagem(tipo, inscricao, nome); }
};
TResponsavelListagem LerResponsavelListagem(TDBUtils& db);

// ---- Establishments ----
// Cells: EMPRESA, ENDEREÇO, BAIRRO, CIDADE, UF, CEP, TELEFONE, INSCRIÇÃO, CNAE, FPAS, SIMPLES.
inline constexpr int kColunasEmpresas = 11;
TListagem ListarEmpresas(TDBUtils& db);

// ---- Workers ----
// Cells: NOME, PIS/PASEP, CATEGORIA, ADMISSÃO, CART TRAB, DATA OPÇÃO, DATA NASC,
// TOMADOR, MOVIMENTAÇÃO, AVISO PRÉVIO; then the establishment key and its
// "EMPRESA:" line.
inline constexpr int kColunasTrabalhadores = 10;
inline constexpr int kTrabChave = 10;
inline constexpr int kTrabEmpresa = 11;
// The orders of the worker-listing dialog.
enum class TOrdemTrabalhadores { Pis, Nome, Admissao, Categoria };
// `ordenacao` (the establishment selection's order, "NO_RAZAO_SOCIAL" or
// "NU_TIPO_INSO_EMPRA,NU_INSCRICAO") + the chosen column, establishment
// columns qualified with "EMP.".
QString OrdemListagemTrabalhadores(const QString& ordenacao, TOrdemTrabalhadores escolha);
// The one query of the listing. An empty selection reads every worker (those
// without a link under an empty establishment); otherwise only the links of
// the selected establishments.
QString SqlListagemTrabalhadores(const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordem);
TListagem ListarTrabalhadores(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao,
                              const QString& ordem);
// The same rows handed over one at a time as the query is fetched; none is
// kept here (a long register is printed without holding it twice).
void ListarTrabalhadores(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao, const QString& ordem,
                         const std::function<void(QStringList&&)>& aCadaLinha);

// ---- Register changes ----
// Cells: EMPREGADO, PIS/PASEP, CÓDIGO DO EMPREGADO NA NORVA, CONTEÚDO ALTERADO,
// NOVO CONTEÚDO DO CAMPO; then the key, the "EMPRESA:" line and the bank-code line.
inline constexpr int kColunasAlteracoes = 5;
inline constexpr int kAltChave = 5;
inline constexpr int kAltEmpresa = 6;
inline constexpr int kAltCodigo = 7;
TListagem ListarAlteracoes(TDBUtils& db);

// ---- Inconsistency logs ----
// Cells: REGISTRO, CONTEÚDO DO CAMPO, LINHA DO ERRO, CÓDIGO - DESCRIÇÃO DO ERRO,
// TRABALHADOR, PIS/PASEP, ADMISSÃO, CAT; then the establishment key, its
// "EMPRESA:" line (empty without a registration) and the "RESPONSÁVEL:" line.
inline constexpr int kColunasInconsistencias = 8;
inline constexpr int kIncChave = 8;
inline constexpr int kIncEmpresa = 9;
inline constexpr int kIncResponsavel = 10;
// The file-kind line of a log kind (1, 2, 4, 5); empty for the closing (3).
QString LinhaTipoInconsistencia(int tipo);
TListagem ListarInconsistencias(TDBUtils& db, int tipo);

// ---- Balance occurrences ----
// Cells: PIS/PASEP, NOME, CÓDIGO DO TRABALHADOR NA NORVA, OCORRÊNCIA (one line
// per occurrence); then the key, the "RESPONSÁVEL:", "EMPRESA:", bank-code and
// "OCORRENCIA:" lines (the last empty when the establishment account has
// none) and "S" when the establishment has worker occurrences. An
// establishment with only its own occurrence has one row with empty cells.
inline constexpr int kColunasOcorrencias = 4;
inline constexpr int kOcoChave = 4;
inline constexpr int kOcoResponsavel = 5;
inline constexpr int kOcoEmpresa = 6;
inline constexpr int kOcoCodigo = 7;
inline constexpr int kOcoOcorrencia = 8;
inline constexpr int kOcoTemTrabalhador = 9;
TListagem ListarOcorrenciasSaldo(TDBUtils& db, const TChaveVinculo* vinculo = nullptr);

// ---- Loaded balances ----
// Cells: NOME TRABALHADOR, PIS/PASEP, ADMISSÃO, CATEGORIA, CÓDIGO TRABALHADOR
// NORVA, SALDO PARA FINS RESCISÓRIOS, CRED. JUROS; then the key, the
// "EMPRESA:" line and the bank-code line. Without a selection, every
// establishment that has accounts.
inline constexpr int kColunasSaldoEmpresa = 7;
inline constexpr int kSalChave = 7;
inline constexpr int kSalEmpresa = 8;
inline constexpr int kSalCodigo = 9;
TListagem ListarSaldoEmpresa(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao,
                             const QString& ordem = QString());

// One account per row: EMPRESA, INSCRIÇÃO, CÓDIGO EMPRESA NORVA, NOME
// TRABALHADOR, CÓDIGO TRABALHADOR NORVA, PIS/PASEP, ADMISSÃO, CATEGORIA, SALDO
// EM, SALDO PARA FINS RESCISÓRIOS.
inline constexpr int kCamposSaldoTrabalhador = 10;
TListagem ListarSaldoTrabalhador(TDBUtils& db, const std::vector<TEstabelecimentoSelecionado>& selecao);
// The row of one account from the consultation screen's values. The
// registration is written by its type (a CEI is not a CNPJ).
QStringList LinhaSaldoTrabalhador(const QString& inscricao, const QString& razaoSocial, qint64 saldoCentavos,
                                  const QString& codigoTrabalhador, const QString& categoria,
                                  const QString& admissao, const QString& nome, const QString& pis,
                                  const QString& saldoEm, const QString& codigoEmpresa, int tipo = 1);

// ---- What the exchange files sent ----
// Sent termination files. Cells: TRABALHADOR, PIS/PASEP, ADMISSÃO, CAT,
// MOVIMENTAÇÃO, TOTAL; then the key (file, protocol, registration), the
// "EMPRESA:" line with the employer's total and the "PROTOCOLO:" line.
inline constexpr int kColunasEnviados = 6;
inline constexpr int kEnvChave = 6;
inline constexpr int kEnvEmpresa = 7;
inline constexpr int kEnvProtocolo = 8;
struct TFiltroEnvio {
    int tipoArquivo = 0;
    QString protocolo;      // dots allowed; empty: any
    QString identificador;  // empty: every file of the type
    QString ordem;          // extra order columns, written by the program
    std::vector<TEstabelecimentoSelecionado> inscricoes;  // empty: every employer
};
TListagem ListarArquivosEnviados(TDBUtils& db, const TFiltroEnvio& filtro);

// Balance requests (type 7). Cells: TRABALHADOR, PIS/PASEP, ADMISSÃO, CAT; then
// the key, the "EMPRESA:" line and the "PROTOCOLO:" line.
inline constexpr int kColunasSolicitacaoSaldo = 4;
inline constexpr int kSolChave = 4;
inline constexpr int kSolEmpresa = 5;
inline constexpr int kSolProtocolo = 6;
TListagem ListarSolicitacaoSaldo(TDBUtils& db, TFiltroEnvio filtro);

// Resend requests (type 6), read through the file registry by identifier.
// Cells: INSCRIÇÃO, CÓDIGO DE BARRAS, DATA PAGAMENTO; then the "DATA ENVIO:"
// line. The page header holds the responsible party.
inline constexpr int kColunasReenvio = 3;
inline constexpr int kReeDataEnvio = 3;
TListagem ListarReenvio(TDBUtils& db, TFiltroEnvio filtro);

}  // namespace kdvl
