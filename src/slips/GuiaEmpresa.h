#pragma once
// A stored guia: one row of SFGTBG08_GUIA_TOTALIZADORA, the totalizing guia of
// one establishment, keyed by its digitable line (CO_BARRAS).
#include "core/Datas.h"
#include "core/Negocio.h"
#include "register/Empresa.h"

#include <memory>
#include <vector>

namespace kdvl {

// A guia selected for printing; the line is its key. The total and the worker
// count are what its page prints.
struct TDadoEmpresa {
    QString CodigoBarras;
    QString RazaoSocial;
    QString Inscricao;
    int TipoInscricao = 0;
    qint64 TotalCentavos = 0;
    int QuantidadeTrabalhadores = 0;
};
using TListaDadoEmpresa = std::vector<TDadoEmpresa>;

class TGuiaEmpresa : public TNegocio {
public:
    TGuiaEmpresa();
    ~TGuiaEmpresa() override;

    QString CodigoBarras;  // the 48-digit digitable line
    QString IdentificadorArquivo;
    QString Banco;    // digits; empty until processed
    QString Agencia;  // digits; empty until processed
    double DataProcessamento = DataNula;
    double DataQuitacao = DataNula;
    double DataRecolhimento = DataNula;
    double ValorTotalRecolhido = 0;

    // The payer fields.
    TEmpresa& Empresa() { return *empresa_; }

    bool CarregarPorCodigoBarras();
    // The guias of the list, sorted by one of the guia's columns (empty: no
    // order). Any number of guias; an empty list or an unknown column fails.
    bool CarregarPorLista(const TListaDadoEmpresa& lista, const QString& colunaOrdem);
    // True only when the file carried at least one guia (the first is loaded).
    bool CarregarPorIdentificadorArquivo();
    // The stored lines of a generated file, in order; nothing for an empty
    // identifier. Database errors reach the caller.
    std::unique_ptr<TConjuntoDados> ObterLinhasArquivo(const QString& identificador);

    // Insert, or full update of a stored line. An empty line fails (0533).
    bool Gravar();
    // Bank, agency and the three dates of a processed guia; the payer data and
    // the total of a stored guia are kept. An empty line fails (0533), an
    // empty bank or agency too (0442).
    bool GravarProcessamento();
    bool AtualizarCodigoBarras(const QString& linhaAtual, const QString& linhaNova, double total);

    // Deletes the guias chosen by the WHERE clause (built with the SQL literal
    // functions) together with their worker lines, in one transaction (the
    // caller's when one is open).
    bool Excluir(const QString& clausulaWhere);
    bool ExcluirPorCodigoBarras();
    bool ExcluirPorIdentificadorArquivo(const QString& identificador);

    // The columns a list may be sorted by.
    static const QStringList& Colunas();

protected:
    void DefinirConsulta() override;
    void CarregarLinha() override;

private:
    bool Existe(bool* existe);
    QString ValoresPagador() const;
    std::unique_ptr<TEmpresa> empresa_;
};

}  // namespace kdvl
