#pragma once
// The responsible party: the row of SFGTBG02_EMPRESA in state 'R' or 'A'.
#include "register/Estabelecimento.h"

namespace kdvl {

class TResponsavel : public TEstabelecimento {
public:
    TResponsavel() { TResponsavel::LimparPropriedades(); }

    QString NomeContato;
    QString EmailContato;
    double DataPagamento = 0;  // payment date of the collection opening

    bool CarregarResponsavel();
    // Inserts the row in state 'R' (its own transaction unless the caller has
    // one); false with 0144 when the database refuses it.
    bool Incluir();
    // Saves after editing; the key may have changed. The old responsible row is
    // deleted ('R') or kept as a plain establishment ('A' becomes 'E'); an
    // establishment with the new key takes the responsible role ('A'). All
    // statements run in one transaction.
    bool Alterar();
    bool GravarAbertura();

    bool ExcluirPorChave(int tipo, qint64 inscricao);
    bool AlterarEstado(int tipo, qint64 inscricao, const QString& estadoAntigo, const QString& estadoNovo);
    bool AlterarChaveAbertura(int tipo, qint64 inscricao);

    bool ValidarNomeContato();
    bool ValidarEmail();

    enum class CampoTela { Nenhum, Tipo, Inscricao, RazaoSocial, NomeContato, DDD, Telefone, Email, Logradouro, Bairro, CEP, Cidade, UF };
    bool Validar(CampoTela* campo = nullptr);

protected:
    void CarregarLinha() override;
    void LimparPropriedades() override;

private:
    void LigarColunas(TComandoPreparado& c);
    void InserirLinha(const QString& estado);
    void AtualizarColunas();
};

}  // namespace kdvl
