// The lean PDF writer of the listings against QPdfWriter: the same page must
// read back (pdftotext) and look (pdftoppm) the same through both; and the
// compact row store gives back every row as it went in.
#include "reports/Relatorios.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kdvl;

namespace {

QString Executar(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page `pagina` at 40 dpi in grey.
QImage Pagina(const QString& pdf, int pagina) {
    const QString prefixo = pdf + QStringLiteral("-p") + QString::number(pagina);
    Executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), pdf, prefixo});
    return QImage(prefixo + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Pixels that differ by more than anti-aliasing moves a grey level.
qint64 PixelsDiferentes(const QImage& a, const QImage& b) {
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) n += std::abs(int(pa[x]) - int(pb[x])) > 96;
    }
    return n;
}

// Whether the file came from the lean writer (its fonts carry its subset tag).
bool EscritoDireto(const QString& pdf) {
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("/KDVLAA+");
}

// A listing that also paints with the painter itself (a text, a box, a
// filled mark) besides the bands, so that the paint engine's own paths are
// drawn too.
class TRelComPintura : public TRelListagem {
public:
    TRelComPintura() : TRelListagem(QPageLayout::Landscape) {}
    void DesenharCabecalhoPagina(QPainter& p, const QRectF& area, int pagina, int total, int linha) const override {
        TRelListagem::DesenharCabecalhoPagina(p, area, pagina, total, linha);
        p.save();
        p.setFont(Fonte(9, true));
        p.drawText(QPointF(area.left() + 400, area.top() + 70), QStringLiteral("TEXTO DIRETO (ÁÉÍÓÚ) \\ ÇÃÕ"));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(area.right() - 60, area.top() + 60, 50, 14));
        p.fillRect(QRectF(area.right() - 120, area.top() + 60, 40, 14), Qt::black);
        p.restore();
    }
};

std::unique_ptr<TRelListagem> RelatorioDeTeste() {
    auto rel = std::make_unique<TRelComPintura>();
    rel->Titulo = QStringLiteral("RELATÓRIO DE TESTE DO ESCRITOR");
    rel->Subtitulo = QStringLiteral("TODAS AS LETRAS E SINAIS");
    rel->LinhaVersao = QStringLiteral("Versão do Aplicativo: 9.9.9 - 01/12/2026");
    rel->Emissao = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    QImage logo(80, 40, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter(&logo).fillRect(QRect(10, 5, 60, 30), Qt::black);
    rel->Logo = logo;
    rel->LinhasCabecalho = {QStringLiteral("RESPONSÁVEL: 11.222.333/0001-81 - ÁGUA & LUZ (FILIAL) LTDA")};
    auto col = [](const char* titulo, double mm, TTipoColuna tipo) {
        TColunaRelatorio c;
        c.Titulo = QString::fromUtf8(titulo);
        c.Largura = mm;
        c.Tipo = tipo;
        return c;
    };
    rel->Colunas = {col("NOME", 70, TTipoColuna::Texto), col("DATA", 25, TTipoColuna::Data),
                    col("QTDE", 18, TTipoColuna::Numero), col("VALOR", 30, TTipoColuna::Moeda),
                    col("OBSERVAÇÃO", 0, TTipoColuna::Texto)};
    rel->ColunasQuebradas = {0};
    rel->ColunaGrupo = 5;
    rel->NovaPaginaPorGrupo = true;
    rel->CelulasCabecalhoGrupo = {6};
    // Every printable character of Latin-1 and the ASCII signs a PDF string escapes.
    const QStringList textos{
        QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"),
        QStringLiteral("àáâãäåæçèéêëìíîï ðñòóôõö÷øùúûüýþÿ"),
        QStringLiteral("¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿"),
        QStringLiteral("()\\ [] {} <> %&#$@!?*+-=/:;,.'\"~^`|_"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789"),
    };
    for (int i = 0; i < 70; ++i) {
        const QString grupo = i < 40 ? QStringLiteral("1") : QStringLiteral("2");
        rel->Acrescentar({
            textos[i % textos.size()] + u' ' + QString::number(i),
            QStringLiteral("%1/12/2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
            QString::number(i * 7),
            QStringLiteral("%1,%2").arg(i * 1234).arg(i % 100, 2, 10, QLatin1Char('0')),
            // A cell wider than its column is cut; one with a line break takes two lines.
            i % 9 == 0 ? QStringLiteral("linha de cima\nlinha de baixo")
                       : QStringLiteral("OBSERVAÇÃO MUITO LONGA QUE NÃO CABE NA COLUNA E TEM DE SER CORTADA COM RETICÊNCIAS ") + textos[i % 5],
            grupo,
            QStringLiteral("GRUPO ") + grupo + QStringLiteral(" - ÇÃO (ESPECIAL)"),
        });
    }
    return rel;
}

TEST(EscritorPdf, AListingReadsAndLooksAsThroughQPdfWriter) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto rel = RelatorioDeTeste();
    const int paginas = rel->Preparar();
    ASSERT_GE(paginas, 3);
    const QString direto = pasta.filePath(QStringLiteral("direto.pdf"));
    const QString qt = pasta.filePath(QStringLiteral("qt.pdf"));
    ASSERT_TRUE(rel->PdfDireto);
    rel->ExportarPDF(direto);
    ASSERT_TRUE(EscritoDireto(direto));
    rel->PdfDireto = false;
    rel->ExportarPDF(qt);

    const QString texto = Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), direto, QStringLiteral("-")});
    EXPECT_EQ(texto.toStdString(), Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), qt, QStringLiteral("-")}).toStdString());
    for (const QString& esperado : {QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ"), QStringLiteral("ðñòóôõö÷øùúûüýþÿ"), QStringLiteral("()\\ [] {} <>"),
                                    QStringLiteral("TEXTO DIRETO (ÁÉÍÓÚ) \\ ÇÃÕ"), QStringLiteral("PAG:"), QStringLiteral("002/00")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    EXPECT_TRUE(Executar(QStringLiteral("pdfinfo"), {direto}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(paginas))));

    for (int pagina : {1, paginas}) {
        SCOPED_TRACE(pagina);
        const QImage a = Pagina(direto, pagina), b = Pagina(qt, pagina);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LT(PixelsDiferentes(a, b), qint64(a.width()) * a.height() / 500);
    }
    // The logo is drawn: its black box darkens the top-left corner.
    const QImage primeira = Pagina(direto, 1);
    EXPECT_LT(primeira.pixelColor(QPoint(30, 25)).value(), 64);
}

TEST(EscritorPdf, TextTheReportFontCannotDrawGoesThroughQPdfWriter) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Letters the font lacks (QPainter takes them from another font), a word
    // written right to left, a soft hyphen and a control character.
    for (const QString& incomum : {QStringLiteral("漢字"), QStringLiteral("שלום"), QStringLiteral("CON\u00ADTA"),
                                   QStringLiteral("A\tB")}) {
        SCOPED_TRACE(incomum.toStdString());
        auto rel = RelatorioDeTeste();
        rel->Acrescentar({incomum, QString(), QString(), QString(), QString(), QStringLiteral("2"), QStringLiteral("GRUPO 2")});
        rel->Preparar();
        const QString pdf = pasta.filePath(QStringLiteral("incomum.pdf"));
        rel->ExportarPDF(pdf);
        EXPECT_FALSE(EscritoDireto(pdf));
        EXPECT_TRUE(Executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ")));
    }
}

TEST(EscritorPdf, WidthsAreThoseQtLaysTheTextOutWith) {
    // Right-aligned and centred texts are placed by these widths, and the glyphs by these advances.
    QString latinos;
    for (char16_t c = 0x20; c < 0x2100; ++c)
        if (CaractereDireto(c)) latinos += QChar(c);
    const QStringList textos{latinos, QStringLiteral("AVATAR TOTAL Wave LTA fi ffi – “aspas” … 10 €"), QStringLiteral("1.234.567,89"),
                             QStringLiteral("RELATÓRIO PARA CONFERÊNCIA"), QStringLiteral("JOSÉ DA CONCEIÇÃO VAZ"),
                             QStringLiteral("001/015")};
    for (int pontos : {7, 8, 9, 10, 11})
        for (bool negrito : {false, true}) {
            const QFont fonte = TRelPadrao::Fonte(pontos, negrito);
            TMetricaFonte m(fonte);
            const QFontMetricsF qt(fonte);
            for (const QString& t : textos) EXPECT_EQ(m.Largura(t), qt.horizontalAdvance(t)) << pontos << negrito << t.toStdString();
            for (QChar c : latinos)
                ASSERT_EQ(m.Largura(QString(c)), qt.horizontalAdvance(QString(c))) << pontos << negrito << int(c.unicode());
        }
}

TEST(LinhasRelatorio, RowsComeBackAsTheyWentIn) {
    const QString longa = QStringLiteral("EMPRESA: 11.222.333/0001-81 - UMA EMPRESA DE NOME LONGO");
    std::vector<QStringList> linhas{
        {QString(), QStringLiteral("curta"), longa, QStringLiteral("x")},
        // The long cell equal to the one above is held once; the short one is written out.
        {QStringLiteral("a"), QStringLiteral("curta"), longa, QStringLiteral("y")},
        // The store's own separator inside a cell; letters beyond Latin-1; fewer cells.
        {QStringLiteral("separador \x1f no meio"), QStringLiteral("ação ÁÉ ✓ 😀"), longa},
        {},
        {QString()},
        // The same long text in another column is not the cell above it.
        {longa, QStringLiteral("z")},
    };
    // Enough rows to fill several blocks of the store.
    for (int i = 0; i < 12000; ++i)
        linhas.push_back({QStringLiteral("TRABALHADOR %1 COM UM NOME BEM COMPRIDO PARA OCUPAR ESPAÇO").arg(i), QString::number(i),
                          QStringLiteral("EMPRESA: %1").arg(i / 1000).repeated(3)});
    TLinhasRelatorio l;
    for (const QStringList& linha : linhas) l.Adicionar(linha);
    ASSERT_EQ(l.Quantidade(), static_cast<int>(linhas.size()));
    // In any order: the rows kept decoded for reuse never answer for another.
    for (int i : {5, 0, 3, 1, 2, 2, 0, 4, 5, 11005, 7, 11, 3, 6000, 6004, 6000})
        EXPECT_EQ(l.Linha(i), linhas[i]) << i;
    for (int i = 0; i < l.Quantidade(); ++i) ASSERT_EQ(l.Linha(i), linhas[i]) << i;
    EXPECT_TRUE(l.Linha(-1).isEmpty());
    EXPECT_TRUE(l.Linha(l.Quantidade()).isEmpty());
    l.Limpar();
    EXPECT_EQ(l.Quantidade(), 0);
}

}  // namespace
