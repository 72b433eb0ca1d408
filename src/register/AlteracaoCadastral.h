#pragma once
// Register changes reported by the bank (SFGTBG05_ALTERACAO_CADASTRAL), kept
// until the user confirms them: today only the name of the worker's bank
// account differing from the register (kind 406).
#include "register/ChaveVinculo.h"
#include "core/Negocio.h"

#include <memory>

namespace kdvl {

class TTrabalhador;

class TAlteracaoCadastral : public TNegocio, public TCamposChaveVinculo {
public:
    static constexpr int kAlteracaoNome = 406;

    TAlteracaoCadastral();
    ~TAlteracaoCadastral() override;

    int TipoAlteracao = 0;
    QString ConteudoAnterior;
    QString Confirmacao = QStringLiteral("N");
    qint64 ContaEmpresaBanco = 0;
    qint64 ContaEmpregadoBanco = 0;

    // The worker of the change, loaded by the link key on first use.
    TTrabalhador& Trabalhador();

    // The changes of a link (tipo > 0: of an employer; conditions only for the
    // values given); false (0144) on a failure.
    bool Carregar(int tipo = 0, qint64 inscricao = 0, qint64 pis = 0, int categoria = 0, double admissao = DataNula);
    bool Incluir();
    // Updates content, confirmation and employer account of the change of this
    // link, kind and worker account.
    bool Alterar();
    // todaTabela: every row. Otherwise the rows of the employer and of each of
    // PIS, category, admission, kind and worker account that is set.
    bool Excluir(bool todaTabela);

    // Whether the link has a name change (of that worker account when conta > 0).
    bool ExisteAlteracaoNome(const TChaveVinculo& chave, qint64 conta = 0);
    // Whether the name equals the registered name of the PIS (upper-cased, trimmed).
    bool NomeIgualCadastro(const QString& nome, qint64 pis);
    // The user's answer to a name change. 'N': the register adopts the bank's
    // name and the link's changes are deleted. Otherwise the change of the
    // account holding that name is confirmed ('S') and the link's unconfirmed
    // changes are deleted. One transaction (the caller's when there is one).
    bool ConfirmarAlteracao(int tipo, int categoria, const QString& decisao, const QString& nome, double admissao,
                            qint64 pis, qint64 inscricao);

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;

private:
    void LimparPropriedades();
    bool carregado_ = false;
    std::unique_ptr<TTrabalhador> trabalhador_;
};

}  // namespace kdvl
