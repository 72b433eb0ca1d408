#pragma once
// A worker (SFGTBG03_EMPREGADO) together with one of its employment links: the
// row of the worker joined to the link. Insert, change and delete of the worker
// and link with their dependent rows, the base-balance recalculation, and the
// worker's field rules.
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"
#include "register/RegrasCadastro.h"

#include <memory>

namespace kdvl {

class TVinculo;

class TTrabalhador : public TNegocio {
public:
    // A worker owned by a link (TVinculo::Trabalhador) uses that link as its own.
    explicit TTrabalhador(TVinculo* dono = nullptr);
    ~TTrabalhador() override;

    QString Pis;  // 11 digits
    QString GrauInstrucao;
    QString Nome;
    QString Ctps;
    QString SerieCtps;
    int Sexo = 0;
    double DataNascimento = DataNula;
    QString Cpf;  // empty when the column is empty or zero
    int DDDCelular = 0;
    int TelefoneCelular = 0;

    // The link of the current row, created on first use.
    TVinculo& Vinculo();
    qint64 PisNumero() const { return Pis.trimmed().toLongLong(); }

    // Loaders: each keeps the rows and loads the first; false (0144) on a failure.
    // By link key; conditions only for the values given (type and registration
    // > 0, PIS > 0, category > 0, admission a date), ordered by name and PIS.
    bool Carregar(int tipo, qint64 inscricao, qint64 pis = 0, int categoria = 0, double admissao = DataNula);
    // The workers of the links of one establishment in the collection
    // movement, ordered by PIS, admission and category (the order of its links).
    bool ListarParticipantes(int tipo, qint64 inscricao);
    bool CarregarPorPis(qint64 pis);
    bool CarregarTodos();
    // NO_EMPREGADO LIKE '%texto%'.
    bool ListarPorNome(const QString& texto);
    // An establishment's workers with their termination data and the establishment's name.
    bool ListarComRescisao(int tipo, qint64 inscricao);
    // The name of a PIS within the loaded rows; empty when absent.
    QString NomeDoPis(qint64 pis);

    // Whether the link of Vinculo()'s key is already registered.
    bool ExisteVinculo();
    bool ExisteTrabalhador(qint64 pis);

    // Saves a new link (and the worker when the PIS is new, else updates the
    // worker's columns) with its loan row and its termination data, in one
    // transaction (the caller's when there is one). A link already registered
    // is refused with 0359 and nothing is written. A statement failure sets 0144
    // and re-raises, so that the caller's transaction is rolled back.
    bool Incluir();
    // Updates the worker and, unless soTrabalhador, the link (validation 'N'),
    // its loan row and its termination input values. Same transaction and
    // failure rules as Incluir.
    bool Alterar(bool soTrabalhador = false);
    // Deletes Vinculo()'s link (todos: every link of its employer) with every
    // dependent row, and the workers left without a link. False (0144) on failure.
    bool ExcluirVinculos(bool todos = false);

    // The link's base balance from its FGTS accounts: origin 'C' when the sum of
    // all its accounts is positive, else 'N' with the JAM on the balance zeroed;
    // the balance is the sum of the accounts with PIS situation 1. Runs only when
    // the five key values are given.
    bool RecalcularSaldoVinculo(int tipo, int categoria, double admissao, qint64 pis, qint64 inscricao);
    // Every link's base balance as the sum of all its accounts (after a balance
    // load or a deletion of accounts). Links closed or collected (state 2, 3)
    // keep the balance their values were computed with; links whose balance
    // is not taken from the accounts (movement I3 or a dissídio value) are left
    // alone, as the balance load leaves them; an employer-informed balance ('E')
    // stays when the link has no account with a balance.
    bool RecalcularSaldos();

    // Worker rules: each clears CodigoMensagem, sets it on the first failed rule
    // and returns false.
    bool ValidarPis();
    bool ValidarCpf();
    bool ValidarNome();
    bool ValidarSexo();
    bool ValidarGrauInstrucao();
    // obrigatorio: a value of 0 counts as none (the revalidation pads the field
    // with zeros, as the files carry it); typed on a screen it is a repeated digit.
    bool ValidarCtps(bool obrigatorio);
    bool ValidarSerieCtps(bool obrigatorio);
    bool ValidarDataNascimento();
    bool ValidarCelular();

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;

private:
    void LimparPropriedades();
    bool Consultar(const QString& condicao, const QString& ordem);
    void InserirTrabalhador();
    void AtualizarTrabalhador();
    void InserirVinculo();
    void AtualizarVinculo();
    void GravarConsignado();
    void InserirRescisao();
    void AtualizarRescisao();
    bool Falhar(const QString& codigo);
    TColunasSQL ColunasTrabalhador(bool comCtps) const;

    TVinculo* dono_ = nullptr;
    std::unique_ptr<TVinculo> vinculo_;
};

}  // namespace kdvl
