#pragma once
// An establishment: rows of SFGTBG02_EMPRESA in state 'E' or 'A'.
#include "register/Estabelecimento.h"

namespace kdvl {

// What a new establishment's key finds in SFGTBG02_EMPRESA.
enum class TChaveNovaEmpresa {
    Livre,                // no row: a new establishment row
    PromoverResponsavel,  // the responsible party's row ('R'): saving makes it responsible and establishment ('A')
    Existente,            // an establishment already ('E' or 'A'): refused, 0207
    Falha,                // the query failed: 0144
};

class TEmpresa : public TEstabelecimento {
public:
    // The decision from the state of the row holding the key ("" for none).
    static TChaveNovaEmpresa DecidirChaveNova(const QString& estadoExistente);
    // Looks the key up and decides; the row found (its name and address, which a
    // promotion keeps) is loaded into this object. CodigoMensagem: 0207 or 0144.
    TChaveNovaEmpresa VerificarChaveNova(int tipo, const QString& inscricao);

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
    // The row's columns in the order of the insert and the update, the key last.
    void LigarColunas(TComandoPreparado& c);
    void LimparPropriedades() override;
};

}  // namespace kdvl
