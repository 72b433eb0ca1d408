#pragma once
// An employment link (SFGTBG04_VINCULO_EMPREGATICIO) with its loan data
// (SFGTBG22_EMPREGADO_CNSGTRA): the link's field rules, the validation mark and
// the revalidation of a whole result set of links.
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"
#include "register/RegrasCadastro.h"

#include <functional>
#include <memory>
#include <vector>

namespace kdvl {

class TEmpresa;
class TResponsavel;
class TRescisao;
class TTrabalhador;

// Admission of a worker record (type 40) of a payroll file being imported.
struct TAdmissaoArquivo {
    qint64 Pis = 0;
    double Admissao = DataNula;
};

// The link's columns for a SELECT list: as the link query names them (tables VINC,
// CONSIG, MOV) or with the aliases of the worker query (VINCULO, EMP_CONSIG, MOV).
QString ColunasVinculoSQL(bool aliasesTrabalhador);

class TVinculo : public TNegocio, public TCamposChaveVinculo {
public:
    // A link owned by a worker (TTrabalhador::Vinculo) uses that worker as its own.
    explicit TVinculo(TTrabalhador* dono = nullptr);
    ~TVinculo() override;

    static constexpr int kSemCategoria = 255;  // Categoria until a row is loaded or a category set

    int EstadoMovimento = 0;
    int TipoInscricaoTomador = 0;
    qint64 InscricaoTomador = 0;
    int HorasSemanais = 0;
    int AvisoPrevio = 0;  // 1 worked, 2 indemnified, 3 absence/dismissal
    QString ReposicaoVaga;
    QString Cbo;
    QString CodigoMovimentacao;
    QString DescricaoMovimentacao;
    QString CodigoSaque;
    double DataOpcao = DataNula;
    double DataMovimentacao = DataNula;
    double DataInicioAviso = DataNula;
    bool ValidacaoPendente = false;
    QString Banco;
    QString Agencia;
    QString ContaBancaria;
    QString Consignado = QStringLiteral("N");
    QString InstituicaoConsignataria;
    QString ContratoConsignado;
    QString VagaPne;
    QString CboReposicao;
    QString VagaAplicativo;
    QString EmailRecrutador;
    int DDDRecrutador = 0;
    int TelefoneRecrutador = 0;

    // Whether the properties came from the database (then the parts are loaded by the key).
    bool Carregado() const { return carregado_; }

    // Parts, created on first use; loaded by the key when the link was loaded.
    TTrabalhador& Trabalhador();
    TEmpresa& Empresa();
    TRescisao& Rescisao();

    // Loaders: conditions only for the values given; ordered by type, registration,
    // PIS, admission, category. False (0144) on a failure.
    bool Carregar(int tipo, qint64 inscricao, qint64 pis = 0, int categoria = 0, double admissao = DataNula);
    bool CarregarTodos();
    // Links in state 1; with todos the other conditions are ignored.
    bool ListarParticipantes(bool todos, int tipo = 0, qint64 inscricao = 0, qint64 pis = 0, int categoria = 0,
                             double admissao = DataNula);
    // Single columns of one link (empty / 0 when it does not exist).
    QString LerCodigoMovimentacao(const TChaveVinculo& chave);
    double LerValorDissidio(const TChaveVinculo& chave);

    // Writes IC_VALIDACAO_VINCULO ('S' when pendente) for this link; a pending
    // participating link leaves the collection (state 0). With todaTabela every
    // link gets the value and every pending participating link leaves.
    bool MarcarValidacao(bool todaTabela, bool pendente);

    // Called for each link that fails the revalidation, with its code.
    using TAoFalhar = std::function<void(const TVinculo&, const QString& codigo)>;
    // Revalidates every link of the loaded result set: the rule chain of
    // ValidarVinculoAtual, then the mark ('S' when a rule failed, which takes a
    // participating link out of the collection, else 'N'). With registrar each
    // failure goes to the inconsistency log as a closing inconsistency with the
    // responsible party (loaded when none is given). Returns true when every
    // link passed; CodigoMensagem keeps the last failing code. One transaction
    // (the caller's when there is one).
    bool ValidarVinculos(bool registrar, TResponsavel* responsavel = nullptr, const TAoFalhar& aoFalhar = {});
    // The whole rule chain of the current link (worker, link and termination
    // data), stopping at the first failure. Writes nothing to the database; the
    // worker's card fields are first zero-filled to their width (cleared for
    // category 5), as the exchange files carry them.
    bool ValidarVinculoAtual();

    // Link rules: each clears CodigoMensagem, sets it on the first failed rule and
    // returns false.
    bool ValidarCategoria(bool parcial);
    bool ValidarTipoTomador();
    bool ValidarInscricaoTomador();
    bool ValidarTomador();
    bool ValidarCbo();
    bool ValidarCodigoMovimentacao();
    bool ValidarMovimentacaoI5I6();
    // completo: also against the birth date and the other links of the PIS (and,
    // during an import, the admissions of the file's worker records).
    bool ValidarDataAdmissao(bool completo, const std::vector<TAdmissaoArquivo>* admissoesArquivo = nullptr);
    bool ValidarDataOpcao();
    bool ValidarDataMovimentacao();
    bool ValidarAvisoPrevio();
    bool ValidarDataAviso();
    bool ValidarHoras();
    bool ValidarReposicao();
    bool ValidarSaque();
    bool ValidarBanco();
    bool ValidarAgencia();
    bool ValidarConta();
    bool ValidarInstituicao();
    bool ValidarContrato();
    bool ValidarEmailRecrutador();

    // The link's own values as the register rules take them (without its
    // worker, establishment and termination data, which are read on demand).
    TValoresVinculo DadosRegras() const;

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;

private:
    friend class TTrabalhador;
    void LimparPropriedades();
    // Reads the link columns of the current row: the plain names of the link
    // query, or the aliases of the worker query.
    void LerColunas(TConjuntoDados& ds, bool aliasesTrabalhador);
    bool Consultar(const QString& condicao);
    bool Falhar(const QString& codigo);

    TTrabalhador* dono_ = nullptr;
    bool carregado_ = false;
    std::unique_ptr<TTrabalhador> trabalhador_;
    std::unique_ptr<TEmpresa> empresa_;
    std::unique_ptr<TRescisao> rescisao_;
};

}  // namespace kdvl
