#pragma once
// The report of the identification-key occurrence files: per load the
// responsible party and the bank's verdict, per establishment its message, per
// worker the key under which the deposit is withdrawn (accepted) or the bank's
// code and text (rejected).
#include "reports/Relatorios.h"

#include <vector>

namespace kdvl {

class TDBUtils;

// What to print: every load, one load, some establishments of one load, or
// some workers of one establishment.
struct TFiltroOcorrenciaChave {
    QString importacao{};               // empty: every load
    std::vector<int> linhasEmpresa{};   // establishments (sequence numbers) of the load; empty: all
    std::vector<int> linhasEmpregado{}; // workers of the one establishment given; empty: all
    QString ordem{};                    // the order of establishments and workers, as the screen's grids are sorted
};

class TRelOcorrenciaChaveIdentificacao : public TRelListagem {
public:
    TRelOcorrenciaChaveIdentificacao();

    // Reads the rows of the selection and sets the title; empty when there is
    // nothing to print.
    TListagem Listar(TDBUtils& db, const TFiltroOcorrenciaChave& filtro);

    // The responsible party and its message, a line each.
    QStringList CabecalhoPagina(int linha) const override;
    void DesenharCabecalhoPagina(QPainter& p, const QRectF& area, int pagina, int total, int linha) const override;
    // An establishment row is one block across the page; workers use the columns.
    double AlturaDetalhe(int linha) const override;
    void DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const override;
};

// The key as the report prints it (see ChaveIdentificacaoImpressa).
inline constexpr int kOcoChaveTipo = 6;  // cell: "E" establishment, "T" worker

}  // namespace kdvl
