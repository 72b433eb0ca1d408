#pragma once
// Saving one link with its worker from the worker form (the screen and
// kdvl-cli's worker commands): the form's fill rules, its checks in the
// form's order with the field each failure belongs to, and insert, change and
// delete, each in one transaction. Nothing here knows a widget.
#include "register/Trabalhador.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kdvl {

// The fields of the worker form, in the order the checks run.
enum class TCampoTrabalhador {
    Nenhum,
    Pis,
    Cpf,
    Categoria,
    CodigoMovimentacao,
    Nome,
    Sexo,
    GrauInstrucao,
    Cbo,
    Ctps,
    SerieCtps,
    DataNascimento,
    DataAdmissao,
    DataOpcao,
    DataMovimentacao,
    AvisoPrevio,
    DataInicioAviso,
    HorasSemanais,
    ReposicaoVaga,
    CodigoSaque,
    TipoInscricaoTomador,
    InscricaoTomador,
    Banco,
    Agencia,
    ContaBancaria,
    DataDissidio,
    ValorDissidio,
    RemuneracaoAnterior,
    RemuneracaoRescisao,
    AvisoPrevioIndenizado,
    TipoPensao,
    ValorPensao,
    TelefoneCelular,
    Consignado,
    InstituicaoConsignataria,
    ContratoConsignado,
    VagaPne,
    VagaAplicativo,
    CboReposicao,
    DDDRecrutador,
    TelefoneRecrutador,
    EmailRecrutador,
};

// The column that holds a field (the names of kdvl-cli's worker form); empty for Nenhum.
QString ColunaCampo(TCampoTrabalhador campo);

// The form's pages: the failing field's page is opened before it gets the focus.
enum class TPaginaTrabalhador { Cadastrais, Financeiros, Consignado };
TPaginaTrabalhador PaginaCampo(TCampoTrabalhador campo);

// Where the base balance comes from, as the form shows it.
struct TSaldoFormulario {
    bool Editavel = false;      // no dissídio and movement other than I3
    bool DoBanco = false;       // the link has an account with a positive balance
    double InformadoBanco = 0;  // sum of the accounts with PIS situation 1
};

class TCadastroTrabalhador {
public:
    // `t` is the form's worker with its link and termination data (not owned).
    explicit TCadastroTrabalhador(TTrabalhador& t) : t_(t) {}

    QString CodigoMensagem;

    // The form's fill rules on the values typed: CBO zero-filled to 6, the
    // contract upper-cased and cut to 15, the job-replacement flags 'S'/'N',
    // no loan data without a loan, the card cleared for category 5.
    void Normalizar();
    // The balance fields of the link as it stands (its dissídio, movement and accounts).
    TSaldoFormulario SaldoFormulario();
    // Origin and base balance from the two balance fields: 'C' when the link
    // has an account with a positive balance, else 'E' when the employer
    // informed one, else 'N'; the balance is the bank's when positive, else
    // (origins 'E', 'N') the employer's.
    void DefinirSaldo(double informadoBanco, double informadoEmpregador);

    // The save checks in the form's order; stops at the first failure and
    // names its field. Normalizes first.
    bool Validar(TCampoTrabalhador* campo = nullptr);

    // Whether the link of the form's key has balance complements (a dissídio
    // date then deletes them on saving; question 0371).
    bool TemComplementos();
    // The sum of the link's accounts (question 0414 when the base balance differs).
    double SomaContas();
    // 0445 for a closed or collected link, else 0036.
    QString PerguntaExclusao() const;

    // Each in one transaction (the caller's when there is one); false with the
    // code (0359 for a link already registered, 0690 for changing a closed or
    // collected link, 0144 for a database failure), nothing written. Alterar with excluirComplementos deletes the link's
    // balance complements and zeroes their deposit in the same transaction.
    bool Incluir();
    bool Alterar(bool excluirComplementos = false);
    bool Excluir();

private:
    bool Executar(const std::function<bool()>& operacao);
    TTrabalhador& t_;
};

// The form's drop-down lists: the SELECT of each, one item per row as
// "code - description" (the categories with two digits).
enum class TListaTrabalhador { Categoria, GrauInstrucao, Cbo, Movimentacao, Saque, Instituicao };
QString ConsultaListaTrabalhador(TListaTrabalhador lista);
// The code at the start of an item of those lists ("01 - ..." gives "01").
QString CodigoItemLista(const QString& item);

// ---- The text form: one NAME=value line per field, names as the columns.

// Every field of the form with its value: dates dd/mm/yyyy (empty for none),
// money with a point and two decimals.
QList<QPair<QString, QString>> CamposFormulario(TTrabalhador& t);

// Reads a form into `t` (a worker without rows). Lines are NAME=value;
// blank lines and lines starting with '#' are skipped. A name not in the
// form, a line without '=', a repeated name or a value of the wrong kind is
// refused with its line number in `erro`. The key columns must all be given.
// Dates that do not read are kept as DataNaoConvertida for the checks to refuse.
bool LerFormulario(const QByteArray& texto, TTrabalhador& t, double* saldoEmpregador, QString* erro);

}  // namespace kdvl
