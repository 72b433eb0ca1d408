#pragma once
// Load of the bank's balance file (160-character lines): for each requested
// establishment the worker's FGTS accounts with the balance that is the base of
// the termination. The file is checked in passes (structure, totals, fields)
// and logged as inconsistencies of kind 2; a file with any fault is refused and
// writes nothing. A sound file is written in one transaction: each link's
// accounts are replaced by the file's. Accounts of links already in a
// collection (states 1 to 3) are not written: they wait in the pending list
// until the user confirms them (ConfirmarSaldosPendentes).
//
// Notices of the bank are logged but refuse nothing: an establishment with an
// occurrence (message codes 1 and 2: 439, 440) and an account of a link that
// is no longer in the register (289) are only left out.
#include "core/Importacao.h"
#include "exchange/Arquivo.h"
#include "exchange/RegRegistro.h"
#include "exchange/Registro.h"
#include "register/ChaveVinculo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <vector>

namespace kdvl {

class TContaSaldoTrabalhador;
class TReferenciasMemoria;
class TRegrasCadastro;

inline constexpr int kTamanhoCargaSaldo = 160;
inline const QString kPastaCargaSaldo = QStringLiteral("Arquivos/Saldo Rescisorio");
// The accounts held for confirmation, kept between runs in the program folder.
inline const QString kArquivoSaldosPendentes = QStringLiteral("Arquivos/Saldo Rescisorio/SaldosPendentes.txt");

// The balance file's records, by their type ("0", "1", "2", "8", "9").
const Registro& LeiauteCargaCabecalho();
const Registro& LeiauteCargaEmpresa();
const Registro& LeiauteCargaTrabalhador();
const Registro& LeiauteCargaTotalEmpresa();
const Registro& LeiauteCargaTrailer();
// nullptr for any other type.
const Registro* LeiauteCargaSaldo(const QString& tipo);

// One account as the file gives it.
struct TContaCarregada {
    TChaveVinculo Chave;
    qint64 ContaEmpregado = 0;  // NU_EMPREGADO_NORVA
    QString Nome;               // the bank's name of the worker
    qint64 SaldoCentavos = 0;
    int SituacaoPis = 0;
    int SituacaoConta = 0;
    int AnoMaiorCompetencia = 0;
    int MesMaiorCompetencia = 0;
    int SituacaoContaEmpresa = 0;
    qint64 ContaEmpresa = 0;  // NU_EMPRESA_NORVA
    double DataCreditoJuros = DataNula;
    double DataGravacao = DataNula;
    // The account agrees with the register (ContaSemDivergencia).
    bool SemDivergencia = true;
    int Estado = 0;  // the link's movement state when the file was loaded
};

// What the load knows of a registered link.
struct TVinculoCarga {
    int Estado = 0;
    QString CodigoMovimentacao;
    qint64 DissidioCentavos = 0;
    QString NomeCadastrado;  // NO_EMPREGADO of the PIS, upper-cased and trimmed
    bool TemContas = false;
};

// Account situation 0, and for PIS situation 1 the bank's name equal to the
// registered one, for situation 2 a different one.
bool ContaSemDivergencia(const TContaCarregada& conta, const QString& nomeCadastrado);

class TArqCargaSaldo : public TArquivo, public TImportacao {
public:
    TArqCargaSaldo();
    ~TArqCargaSaldo() override;

    double DataCarga = DataNula;  // the moment of the load; set by the caller
    // The loaded file is removed after a successful load (a refused file stays).
    bool ExcluirArquivoCarregado = true;

    // What the last Importar did.
    bool Carregado = false;       // the file was accepted and written
    bool SemDivergencia = true;   // no notice and every account agrees with the register
    bool ContaGravada = false;
    bool AtualizarArvore = false;  // a register change was written
    int ContasGravadas = 0;
    int VinculosAtualizados = 0;
    QString IdentificadorArquivo;
    double DataGravacao = DataNula;
    std::vector<TContaCarregada> Pendentes;  // held for confirmation, in file order
    TArrRegRegistro Registros;               // one summary per line
    bool RegistroValido = true;              // the current record has no inconsistency
    bool ImportacaoValida = true;            // nothing refuses the file so far
    bool ContasPendentes() const { return !Pendentes.empty(); }

    // The whole load. True when the file was loaded without any divergence.
    // Otherwise CodigoMensagem holds "0253" (loaded, with notices or
    // divergences) or "0402" (refused: nothing written); empty after a cancel.
    bool Importar() override;

    // The passes over Linhas (for tests and the fuzz target); each returns
    // whether the file may go on.
    void Reiniciar();
    bool ValidarEstrutura();
    bool ValidarRegistros();
    bool GravarContas();

    // Clears RegistroValido and SemDivergencia; a fault that is no notice also
    // refuses the file. Then records the row.
    void IncluirInconsistencia(const TDadosInconsistencia& dados) override;
    bool Recusado() const { return recusado_; }
    int UltimaMensagem = 0;  // of the last inconsistency recorded

    static bool EhAviso(int mensagem) { return mensagem == 439 || mensagem == 440 || mensagem == 289; }

protected:
    // The register rules and the registered links; the load reads them once.
    // A reader without a database (fuzz) installs its own.
    virtual void CarregarRegras();
    virtual void CarregarVinculos();
    std::unique_ptr<TReferenciasMemoria> referencias_;
    std::unique_ptr<TRegrasCadastro> regras_;
    QHash<TChaveVinculo, TVinculoCarga> vinculos_;

private:
    void PreencherRegistro(int indice);
    void Registrar(int indice, int mensagem, const QString& conteudo);
    bool Inteiro(const TLeitorRegistro& l, const QString& campo, int* valor);
    bool Inteiro64(const TLeitorRegistro& l, const QString& campo, qint64* valor);
    bool Data(const TLeitorRegistro& l, const QString& campo, double* valor);
    void Regra(const QString& codigo, const QString& conteudo);
    void Sequencia(const TLeitorRegistro& l);

    void ConferirTotais(int indice);
    bool ValidarCabecalho(int indice);
    bool ValidarEmpresa(int indice);
    void ValidarTrabalhador(int indice);

    bool recusado_ = false;
    int linhaAtual_ = -1;
    // Running counts and sums, in cents.
    int trabalhadoresEmpresa_ = 0;
    int contadorEmpresas_ = 0;
    int contadorTrabalhadores_ = 0;
    int contadorTotais_ = 0;
    qint64 somaEmpresa_ = 0;
    qint64 somaArquivo_ = 0;
    // The last record 1.
    int situacaoEmpresa_ = 0;
    qint64 contaEmpresa_ = 0;
    double dataCredito_ = DataNula;
    // What the field pass accepted, written by GravarContas.
    std::vector<TContaCarregada> contas_;  // of links in state 0, in file order
    QList<QPair<int, qint64>> empresasCodigo3_;
    QSet<QPair<TChaveVinculo, qint64>> contasVistas_;
    std::unique_ptr<TContaSaldoTrabalhador> conta_;  // the rules' work object
};

// ---- Accounts held for confirmation ------------------------------------------

// The pending list of the program folder (empty when there is none).
std::vector<TContaCarregada> LerSaldosPendentes();
// Replaces the list; an empty list removes the file. False when it cannot be written.
bool GravarSaldosPendentes(const std::vector<TContaCarregada>& contas);

struct TResultadoConfirmacao {
    int Vinculos = 0;
    int Contas = 0;
    bool SemDivergencia = true;  // every account written agrees with the register
    QString CodigoMensagem;      // of the failure; empty on success
};

// What the confirmation's "Salvar" does for the links `vinculos` (each with its
// accounts in `pendentes`), all in one transaction: the link's accounts are
// replaced by all of its pending ones, a closed or collected link loses its
// calculation, the base balance and the complements are recomputed and the link
// returns to state 0. Any failure rolls everything back. The confirmed accounts
// leave `pendentes`.
bool ConfirmarSaldosPendentes(std::vector<TContaCarregada>& pendentes, const QList<TChaveVinculo>& vinculos,
                              TResultadoConfirmacao& resultado);

// ---- Choice of a link's accounts for its base balance -------------------------

// One account of the link: matched by the bank ("Batida", PIS situation 1) or not.
struct TLinhaSaldo {
    bool Batida = false;
    qint64 ContaEmpregado = 0;
    qint64 SaldoCentavos = 0;
};
struct TEscolhaSaldo {
    qint64 SaldoCentavos = 0;  // 0 when nothing may be chosen
    QString CodigoMensagem;    // "0290" nothing highlighted, "0287" a matched account highlighted
};
// The matched accounts always count; the highlighted unmatched ones are added.
TEscolhaSaldo EscolherSaldo(const std::vector<TLinhaSaldo>& linhas, const QList<int>& selecionadas);

}  // namespace kdvl
