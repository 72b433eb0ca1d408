// The report preview: zoom steps, page navigation, the events around the
// preparation, and the pages released when the window closes.
#include "ui/QReportPreview.h"
#include "reports/RelPadrao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kdvl;

namespace {

// Builds a one-column text report whose rows are numbered 1 to linhas, enough to fill a chosen
// number of pages.
std::unique_ptr<TRelPadrao> RelatorioDe(int linhas) {
    auto r = std::make_unique<TRelPadrao>();
    r->Titulo = QStringLiteral("TESTE");
    r->Colunas = {{QStringLiteral("LINHA"), 0, TTipoColuna::Texto, {}}};
    std::vector<QStringList> l;
    for (int i = 0; i < linhas; ++i) l.push_back({QString::number(i + 1)});
    r->DefinirLinhas(std::move(l));
    return r;
}

// Finds a toolbar action by its visible text, or returns nullptr when no action has that text.
QAction* Botao(TfrmPreview& janela, const QString& texto) {
    for (QAction* a : janela.findChild<QToolBar*>()->actions())
        if (a->text() == texto) return a;
    return nullptr;
}

}  // namespace

class QReportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void ZoomSteps_data();
    void ZoomSteps();
    void ZoomWalksUpAndStops();
    void NavigatesPages();
    void ZoomFromMenuBoxAndPage();
    void DisabledButtons();
    void ShowsModallyAndReleasesThePages();
};

// Zoom stops: 10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500, at items 0 to 10. Item -1 marks a
// typed value, which moves to the nearest stop in the chosen direction. For example, typed 60 goes
// up to 70 (item 4) or down to 55 (item 3). The ends stay put, and typed 5 going down lands on 10.
// Typed 150 going up finds no higher stop in the table, so it stays 150 with item -1.
void QReportPreviewTest::ZoomSteps_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("mais");
    QTest::addColumn<int>("zoomDepois");
    QTest::addColumn<int>("itemDepois");
    QTest::newRow("item up") << 70 << 4 << true << 85 << 5;
    QTest::newRow("item down") << 70 << 4 << false << 55 << 3;
    QTest::newRow("first item stays") << 10 << 0 << false << 10 << 0;
    QTest::newRow("last item stays") << 500 << 10 << true << 500 << 10;
    QTest::newRow("typed 60 up") << 60 << -1 << true << 70 << 4;
    QTest::newRow("typed 60 down") << 60 << -1 << false << 55 << 3;
    QTest::newRow("typed 5 down stops at the first") << 5 << -1 << false << 10 << 0;
    QTest::newRow("typed 100 up") << 100 << -1 << true << 200 << 7;
    QTest::newRow("typed 150 down") << 150 << -1 << false << 100 << 6;
    QTest::newRow("typed 150 up changes nothing") << 150 << -1 << true << 150 << -1;
}

void QReportPreviewTest::ZoomSteps() {
    QFETCH(int, zoom);
    QFETCH(int, item);
    QFETCH(bool, mais);
    QFETCH(int, zoomDepois);
    QFETCH(int, itemDepois);
    const TEstadoZoom r = PassoZoom({zoom, item}, mais);
    QCOMPARE(r.zoom, zoomDepois);
    QCOMPARE(r.item, itemDepois);
}

void QReportPreviewTest::ZoomWalksUpAndStops() {
    // Ten steps up from 10 reach 500; the eleventh step stays at 500.
    TEstadoZoom z{10, 0};
    QList<int> visto{z.zoom};
    for (int i = 0; i < 11; ++i) visto << (z = PassoZoom(z, true)).zoom;
    QCOMPARE(visto, (QList<int>{10, 25, 40, 55, 70, 85, 100, 200, 300, 400, 500, 500}));
}

void QReportPreviewTest::NavigatesPages() {
    // 300 rows give at least three pages. Then first and previous are disabled on page 1, next and
    // last on the final page, and the middle moves can be checked.
    auto rel = RelatorioDe(300);
    TQReportPreview preview(rel.get());
    auto janela = preview.CriarJanela();
    // The status text is "Página n de m", and m is taken from the window, not assumed.
    const int m = janela->Paginas();
    QVERIFY(m >= 3);
    const QString de = QStringLiteral(" de %1").arg(m);
    QCOMPARE(janela->TextoStatus(), QStringLiteral("Página 1") + de);
    QVERIFY(!Botao(*janela, "Primeira Página")->isEnabled());
    QVERIFY(!Botao(*janela, "Página Anterior")->isEnabled());
    Botao(*janela, "Próxima Página")->trigger();
    QCOMPARE(janela->TextoStatus(), QStringLiteral("Página 2") + de);
    Botao(*janela, "Última Página")->trigger();
    QCOMPARE(janela->Pagina(), m);
    QVERIFY(!Botao(*janela, "Próxima Página")->isEnabled());
    QVERIFY(!Botao(*janela, "Última Página")->isEnabled());
    Botao(*janela, "Página Anterior")->trigger();
    QCOMPARE(janela->Pagina(), m - 1);
    Botao(*janela, "Primeira Página")->trigger();
    QCOMPARE(janela->TextoStatus(), QStringLiteral("Página 1") + de);
}

void QReportPreviewTest::ZoomFromMenuBoxAndPage() {
    auto rel = RelatorioDe(5);
    TQReportPreview preview(rel.get());
    auto janela = preview.CriarJanela();
    QCOMPARE(janela->Zoom(), 70);  // the default
    QCOMPARE(janela->cbZoom->currentText(), QStringLiteral("70%"));
    // The width of the page widget follows the zoom, so it shows whether a step really rescaled
    // the page.
    QWidget* pagina = janela->findChild<QScrollArea*>()->widget();
    const int largura70 = pagina->width();

    janela->acMaisZoom->trigger();
    QCOMPARE(janela->Zoom(), 85);
    QVERIFY(pagina->width() > largura70);

    janela->cbZoom->lineEdit()->selectAll();
    // The box accepts digits only, so "150x" becomes 150 and is shown back as "150%".
    QTest::keyClicks(janela->cbZoom->lineEdit(), QStringLiteral("150x"));  // only digits go in
    QTest::keyClick(janela->cbZoom->lineEdit(), Qt::Key_Return);
    QCOMPARE(janela->Zoom(), 150);
    QCOMPARE(janela->cbZoom->currentText(), QStringLiteral("150%"));

    janela->acMenosZoom->trigger();  // typed above 100%: down to 100%
    QCOMPARE(janela->Zoom(), 100);
    QVERIFY(!janela->MaisZoomPressionado());
    // Minus was the last button pressed, so a click steps down: 100 (item 6) goes to 85 (item 5).
    QTest::mouseClick(pagina, Qt::LeftButton);  // a click steps the way of the pressed button
    QCOMPARE(janela->Zoom(), 85);

    janela->cbZoom->lineEdit()->clear();  // a blank text keeps the zoom
    QTest::keyClick(janela->cbZoom->lineEdit(), Qt::Key_Return);
    QCOMPARE(janela->Zoom(), 85);
    QCOMPARE(janela->cbZoom->currentText(), QStringLiteral("85%"));
}

void QReportPreviewTest::DisabledButtons() {
    auto rel = RelatorioDe(5);
    TQReportPreview preview(rel.get());
    // A bit mask: all buttons except printing and zoom in. Both the menu action and its toolbar
    // button follow it.
    preview.EnabledButtons = TQReportPreview::Todos & ~(TQReportPreview::Printer | TQReportPreview::ZoomIn);
    preview.DefaultZoom = 100;
    auto janela = preview.CriarJanela();
    QVERIFY(!janela->acImprimir->isEnabled());
    QVERIFY(!Botao(*janela, "Imprimir")->isEnabled());
    QVERIFY(!janela->acMaisZoom->isEnabled());
    QVERIFY(Botao(*janela, "Exportar para PDF")->isEnabled());
    QCOMPARE(janela->Zoom(), 100);
    // A zoom step for a pressed button that is disabled changes nothing.
    janela->PassoDeZoom();  // "Mais Zoom" is pressed but not enabled
    QCOMPARE(janela->Zoom(), 100);
}

void QReportPreviewTest::ShowsModallyAndReleasesThePages() {
    auto rel = RelatorioDe(120);
    TQReportPreview preview(rel.get());
    preview.TituloPreview = QStringLiteral("Relatório de Teste");
    QStringList eventos;
    int paginasAntes = 0;
    preview.OnOpenQuery = [&] { eventos << "OnOpenQuery"; };
    preview.BeforePreview = [&] {
        eventos << "BeforePreview";
        paginasAntes = rel->Paginas();
    };
    preview.AfterPreview = [&] { eventos << "AfterPreview"; };
    QString titulo, status;
    // A zero-delay single shot runs inside the modal loop of Visualizar. It reads the title and
    // status, then accepts the dialog so Visualizar returns.
    QTimer::singleShot(0, this, [&] {
        auto* janela = qobject_cast<TfrmPreview*>(QApplication::activeModalWidget());
        if (!janela) return;
        titulo = janela->windowTitle();
        status = janela->TextoStatus();
        janela->accept();
    });
    preview.Visualizar();
    // Order kept: OnOpenQuery, then BeforePreview after the pages are laid out, then AfterPreview
    // once the window closes.
    QCOMPARE(eventos, (QStringList{"OnOpenQuery", "BeforePreview", "AfterPreview"}));
    QVERIFY(paginasAntes > 1);  // the page count is known before the preview shows
    QCOMPARE(titulo, QStringLiteral("Relatório de Teste"));
    QCOMPARE(status, QStringLiteral("Página 1 de %1").arg(paginasAntes));
    // The preview title is also set as the document title of the report.
    QCOMPARE(rel->TituloDocumento, QStringLiteral("Relatório de Teste"));
    // Closing the window releases the prepared pages, so the page count drops back to 0.
    QCOMPARE(rel->Paginas(), 0);  // released when the window closed
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(QReportPreviewTest)
#include "QReportPreviewTest.moc"
