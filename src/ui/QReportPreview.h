#pragma once
// TQReportPreview: the report preview of every listing. Page navigation, zoom
// steps, printing with progress and export to PDF.
#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace kdvl {

class TRelPadrao;
class TVisaoPagina;

// ---- Zoom steps (no widget needed) ----

// The zoom box's items, in percent: 10 ... 500.
const QList<int>& ItensZoom();

struct TEstadoZoom {
    int zoom = 100;  // percent
    int item = -1;   // index in ItensZoom(), -1 when the zoom was typed
};

// One step up ("Mais Zoom") or down: from an item to the next or previous one,
// stopping at the ends; from a typed zoom up to 100% to the first item above
// it (or, down, the one before that); from a typed zoom above 100%, down to
// 100% and up nowhere.
TEstadoZoom PassoZoom(TEstadoZoom atual, bool mais);

// ---- The preview window ----

class TfrmPreview;

class TQReportPreview : public QObject {
    Q_OBJECT
public:
    enum TBotao {
        Printer = 0x1,
        ExportPDF = 0x2,
        FirstPage = 0x4,
        PriorPage = 0x8,
        NextPage = 0x10,
        LastPage = 0x20,
        ZoomIn = 0x40,
        ZoomOut = 0x80,
        Zoom = 0x100,
        Todos = 0x1ff,
    };

    explicit TQReportPreview(TRelPadrao* relatorio = nullptr, QObject* parent = nullptr);

    TRelPadrao* Relatorio;
    QString TituloPreview = QStringLiteral("Relatório");
    int DefaultZoom = 70;
    int EnabledButtons = Todos;
    std::function<void()> OnOpenQuery, BeforePreview, AfterPreview, BeforePrint, AfterPrint;

    // Builds the window (pages prepared, page 1 in view) without showing it.
    std::unique_ptr<TfrmPreview> CriarJanela(QWidget* pai = nullptr);
    // Builds and shows the window, maximised and modal; the prepared pages
    // are released when it closes.
    void Visualizar(QWidget* pai = nullptr);
};

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    TfrmPreview(TQReportPreview& componente, QWidget* pai = nullptr);

    int Pagina() const { return pagina_; }
    int Paginas() const;
    void IrParaPagina(int pagina);
    int Zoom() const { return zoom_.zoom; }
    TEstadoZoom EstadoZoom() const { return zoom_; }
    // Applies an item of the zoom box, or a typed percentage (item -1).
    void AplicarZoom(TEstadoZoom zoom);
    // The step of the menu items and of a click on the page, in the direction
    // of the pressed button.
    void PassoDeZoom();
    bool MaisZoomPressionado() const;
    QString TextoStatus() const;

    void Imprimir();
    void ExportarPDF();

    QAction* acImprimir;
    QAction* acMaisZoom;
    QAction* acMenosZoom;
    QComboBox* cbZoom;

private:
    void Atualizar();
    void ZoomDigitado();

    TQReportPreview& componente_;
    TRelPadrao& relatorio_;
    int pagina_ = 1;
    TEstadoZoom zoom_;
    TVisaoPagina* visao_;
    QScrollArea* rolagem_;
    QStatusBar* status_;
    QLabel* painelStatus_;
    QToolButton* btMaisZoom_;
    QToolButton* btMenosZoom_;
    QList<QAction*> navegacao_;  // first, prior, next, last
};

}  // namespace kdvl
