#pragma once
// An establishment: rows of SFGTBG02_EMPRESA in state 'E' or 'A'.
#include "Estabelecimento.h"

namespace kdvl {

class TEmpresa : public TEstabelecimento {
public:
    TEmpresa() { TEmpresa::LimparPropriedades(); }

    QString CNAE;
    QString FPAS;
    int Simples = 0;
    double SaldoEmpresa = 0;

    bool Carregar(int tipo, const QString& inscricao);
    bool ListarTodas();
    bool ListarComVinculos();
    bool ListarPorNome(const QString& nome);
    // Establishments with the sum of their workers' balances (accounts in
    // situation 3 left out). With `todas`, the three filters are skipped.
    bool ListarComSaldos(int tipo, qint64 inscricao, qint64 pis, const QString& ordem = QString(), bool todas = false);
    bool LocalizarNaLista(const QString& inscricao);
    int ContarVinculosCategoria(int tipo, const QString& inscricao, int categoria, bool igual);
    // Any link of this establishment in one of the states (for the delete question).
    bool TemVinculosNosEstados(const QList<int>& estados);

    bool Incluir();
    bool Alterar();
    // Deletes the establishment's links with their dependent rows, then the
    // row ('E') or its establishment role ('A' becomes 'R'); one transaction.
    bool Excluir();

    bool ValidarCNAE();
    bool ValidarFPAS();
    bool ValidarSimples();

    // Which field a failed Validar points at, for the screen's focus.
    enum class CampoTela { Nenhum, Tipo, Inscricao, RazaoSocial, Logradouro, Bairro, CEP, Cidade, UF, DDD, Telefone, CNAE, FPAS, Simples };
    // The save checks in the screen's order; stops at the first failure.
    bool Validar(CampoTela* campo = nullptr);

protected:
    void CarregarLinha() override;
    void LimparPropriedades() override;
};

}  // namespace kdvl
