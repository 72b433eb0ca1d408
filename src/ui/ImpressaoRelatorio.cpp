// Printing a report on a printer. Defined with the screens, because the
// printer classes bring in the widget library; the report library itself
// paints only on QtGui devices (PDF, images).
#include "reports/RelPadrao.h"

#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <stdexcept>

namespace kdvl {

bool TRelPadrao::Imprimir(QPrinter& impressora, int de, int ate, int copias, bool agrupar,
                          const std::function<bool()>& aCadaPagina) const {
    de = std::max(de, 1);
    ate = std::min(ate, Paginas());
    if (de > ate) return true;
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(orientacao_);
    impressora.setFullPage(true);  // the painter's origin is the corner of the sheet
    impressora.setDocName(TituloDocumento.isEmpty() ? Titulo : TituloDocumento);
    // The driver makes the copies when it can; otherwise we repeat the pages.
    int repeticoes = std::max(copias, 1);
    if (impressora.supportsMultipleCopies()) {
        impressora.setCopyCount(repeticoes);
        impressora.setCollateCopies(agrupar);
        repeticoes = 1;
    }
    std::vector<int> sequencia;
    if (agrupar) {
        for (int c = 0; c < repeticoes; ++c)
            for (int pg = de; pg <= ate; ++pg) sequencia.push_back(pg);
    } else {
        for (int pg = de; pg <= ate; ++pg)
            for (int c = 0; c < repeticoes; ++c) sequencia.push_back(pg);
    }
    QPainter p;
    if (!p.begin(&impressora)) throw std::runtime_error("Não foi possível iniciar a impressão.");
    bool cancelado = false;
    Pintar(impressora, p, sequencia, aCadaPagina, cancelado);
    if (cancelado) {
        impressora.abort();
        p.end();
        return false;
    }
    if (!p.end() || impressora.printerState() == QPrinter::Error)
        throw std::runtime_error("Falha ao enviar o relatório para a impressora.");
    return true;
}

}  // namespace kdvl
