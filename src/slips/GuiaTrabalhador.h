#pragma once
// A worker line of a stored guia: one row of SFGTBG09_GUIA_INDIVIDUAL, keyed by
// the guia's line, PIS, admission date and category. The worker, link and
// termination values live in the owned link and its worker and termination.
#include "core/Negocio.h"
#include "register/Rescisao.h"
#include "register/Trabalhador.h"
#include "register/Vinculo.h"

#include <array>
#include <memory>
#include <vector>

namespace kdvl {

// The 20 termination amounts a guia collects, in the order of the guia file:
// deposit, interest, late fine, contribution and fine on contribution, for the
// month before termination, the termination month, the notice and the
// termination fine. The columns have the same names in the termination table
// and in the worker line.
inline constexpr int kQuantidadeValoresGuia = 20;
extern const std::array<const char*, kQuantidadeValoresGuia> kColunasValoresGuia;
// The termination attributes that hold them, in the same order.
std::array<double*, kQuantidadeValoresGuia> ValoresGuia(TRescisao& rescisao);

// The key of a worker line within its guia, compared column by column.
struct TChaveGuiaTrabalhador {
    qint64 Pis = 0;
    double DataAdmissao = DataNula;
    int Categoria = 0;
};

class TComandoPreparado;

class TGuiaTrabalhador : public TNegocio {
public:
    TGuiaTrabalhador();
    ~TGuiaTrabalhador() override;

    QString CodigoBarras;

    TVinculo& Vinculo() { return *vinculo_; }
    TTrabalhador& Trabalhador() { return vinculo_->Trabalhador(); }
    TRescisao& Rescisao() { return vinculo_->Rescisao(); }

    // The line of a guia processed and settled by the bank for the link held in
    // Vinculo (establishment, PIS, category, admission).
    bool CarregarPorVinculo();
    // The worker lines of the guia CodigoBarras joined to their guia; with keys,
    // only those workers (any number of keys). With a sort column (one of
    // Colunas()), sorted by it; an unknown column fails.
    bool CarregarPorGuia(const std::vector<TChaveGuiaTrabalhador>& chaves = {}, const QString& colunaOrdem = QString());
    // Insert, or update of the line with the same key. An empty line fails (0533).
    bool Gravar();
    // The same through `gravacao`: a statement of SqlGravacao() that a writer
    // of many lines prepares once.
    bool Gravar(TComandoPreparado& gravacao);
    static QString SqlGravacao();
    // Insert only, through `inclusao`: a statement of SqlInclusao() that a
    // writer of many new lines prepares once. An empty line fails (0533).
    bool Incluir(TComandoPreparado& inclusao);
    static QString SqlInclusao();

    static const QStringList& Colunas();

protected:
    void DefinirConsulta() override;
    void CarregarLinha() override;

private:
    QString CondicaoChave(const QString& prefixo) const;
    // Binds the line's values in the order of Colunas() and runs `comando`.
    bool Executar(TComandoPreparado& comando);
    std::unique_ptr<TVinculo> vinculo_;
};

}  // namespace kdvl
