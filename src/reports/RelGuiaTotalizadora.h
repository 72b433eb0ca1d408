#pragma once
// The printed totalizing guia (company copy above, bank copy below, one A4
// page per guia, each copy with its Interleaved 2 of 5 barcode drawn as filled
// rectangles) and the worker statement (one page per worker line). Both fit
// the report base for the preview, and both stream to a PDF page by page.
#include "slips/GuiaImpressa.h"
#include "slips/GuiaTrabalhador.h"
#include "reports/RelPadrao.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace kdvl {

// Narrow module and height of the printed barcode, in points.
inline constexpr double kModuloBarras = 1.0;
inline constexpr double kAlturaBarras = 50.0;
inline constexpr double kRazaoViaEmpresa = 2.0;
inline constexpr double kRazaoViaBanco = 3.0;

// The bars of the digits at `origem` (the left edge of the quiet zone), as
// filled rectangles. Nothing for a text that is no barcode.
void DesenharIntercalado25(QPainter& p, const QPointF& origem, const QString& digitos, double razao,
                           double modulo = kModuloBarras, double altura = kAlturaBarras);

// What every page shows around the guia: the logo, the moment and the version line.
struct TCabecalhoGuia {
    QImage Logo;
    QString GeradaEm;     // "Gerada em dd/mm/yyyy hh:mm"
    QString LinhaVersao;  // "Versão do Aplicativo: ..." or empty
};
// The picture "PSMN/_img/FGTS.bmp" under the program folder when it can be
// read, else the built-in one; the version from the database (empty when it
// cannot be read); the current moment.
TCabecalhoGuia CabecalhoGuiaPadrao();

// One guia page in the rectangle of the A4 page (points).
void DesenharGuiaTotalizadora(QPainter& p, const QRectF& pagina, const TGuiaImpressa& guia, const TCabecalhoGuia& cabecalho);
// One worker statement page.
void DesenharDemonstrativo(QPainter& p, const QRectF& pagina, const TDemonstrativoImpresso& d, const TCabecalhoGuia& cabecalho);

// The pages of a set of already built items on the report base (preview, printer, PDF).
class TRelGuiaPadrao : public TRelPadrao {
public:
    TRelGuiaPadrao();
    TCabecalhoGuia Cabecalho;
    double AlturaCabecalhoPagina(int) const override { return 0; }
    void DesenharCabecalhoPagina(QPainter&, const QRectF&, int, int, int) const override {}
    double AlturaDetalhe(int) const override;
    bool ImprimirTitulosColunas(int) const override { return false; }
};

class TRelGuiaTotalizadora : public TRelGuiaPadrao {
public:
    void DefinirGuias(std::vector<TGuiaImpressa> guias);
    const std::vector<TGuiaImpressa>& Guias() const { return guias_; }
    void DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const override;

    // Loads the guias of the list (CarregarPorLista, sorted by the column) and
    // opens the preview. False with the message code when nothing could be loaded.
    bool ImprimirGuias(const TListaDadoEmpresa& lista, const QString& colunaOrdem, QString* codigoMensagem = nullptr);

private:
    std::vector<TGuiaImpressa> guias_;
};

class TREL_Padrao_Recolhimento : public TRelGuiaPadrao {
public:
    void DefinirPaginas(std::vector<TDemonstrativoImpresso> paginas);
    const std::vector<TDemonstrativoImpresso>& PaginasDemonstrativo() const { return paginas_; }
    void DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const override;

    // The worker statement of the guia of the line: the loaded worker when
    // given, else the guia's worker lines (only the keys given, when any),
    // sorted by the column; then the preview. False with the message code
    // when the guia or its lines cannot be loaded (0092 when there are none).
    bool ImprimirDemonstrativo(const QString& linha, const std::vector<TChaveGuiaTrabalhador>& chaves,
                               TGuiaTrabalhador* trabalhador, const QString& colunaOrdem, QString* codigoMensagem = nullptr);
    // The same pages without the preview.
    bool Montar(const QString& linha, const std::vector<TChaveGuiaTrabalhador>& chaves, TGuiaTrabalhador* trabalhador,
                const QString& colunaOrdem, QString* codigoMensagem = nullptr);

private:
    std::vector<TDemonstrativoImpresso> paginas_;
};

// How a report opens its preview; the screens' tests replace it.
extern std::function<void(TRelPadrao& relatorio, const QString& titulo)> AbrirPreviewGuias;

// Writes one page per guia of the list, in the list's order, to a PDF,
// loading the guias a part at a time so that memory does not grow with the
// count. aCadaPagina (pages done so far) may answer false to stop; the file is
// then not written. Throws std::runtime_error (nothing written) when a guia
// cannot be loaded or the file cannot be written. Returns the pages written.
int ExportarGuiasPDF(const QString& arquivo, const TListaDadoEmpresa& lista,
                     const std::function<bool(int)>& aCadaPagina = {});

}  // namespace kdvl
