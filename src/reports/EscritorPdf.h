#pragma once
// A lean PDF writer for the listings: text, lines, simple paths and pictures
// on A4 pages, written page by page. A long listing is mostly text: QPdfWriter
// shapes every string and writes every glyph with its own positioning
// operator, which makes a 2,000-page listing slow and its streams huge. Here a
// string is one run of glyph codes placed by the font's own widths, set for
// each size to the advances Qt lays the same text out with, so that the page
// reads and looks as a QPdfWriter page does.
//
// The fonts are embedded as TrueType subsets (only the glyphs used, keeping
// their numbers) with a ToUnicode map, so that the text can be read back.
//
// TDispositivoPdf puts the writer behind a QPainter, so that the report's
// drawing code serves the preview, the printer and this writer alike; the
// report's text helper asks for the writer (TMotorPdf::De) and hands it the
// strings straight, without a text layout.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QStringView>
#include <QTransform>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;

namespace kdvl {

// Whether the lean writer lays a character out as Qt does with the report's
// font alone: printable Latin and a few common signs (dashes, quotes, bullet,
// ellipsis, euro). Controls, the soft hyphen, combining marks, right-to-left
// scripts and the rest are left to QPdfWriter, which takes fallback fonts,
// reorders and positions marks.
inline bool CaractereDireto(char16_t u) {
    if (u >= 0x20 && u < 0x250) return !(u >= 0x7F && u < 0xA0) && u != 0xAD;
    switch (u) {
        case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2022: case 0x2026:
        case 0x20AC: return true;
        default: return false;
    }
}

// Advances of one font at one size, as Qt lays the text out (no kerning,
// no shaping: the report fonts ask for none), from a cache per character.
class TMetricaFonte {
public:
    explicit TMetricaFonte(const QFont& fonte);
    const QFont& Fonte() const { return fonte_; }
    const QRawFont& Bruta() const { return bruta_; }
    // Glyph and advance (1/64 of a unit) of a character.
    struct TGlifo {
        quint32 glifo = 0;
        qint32 avanco = 0;  // 26.6 fixed point
    };
    const TGlifo& Glifo(char16_t c) {
        if (c < latinos_.size() && latinos_[c].avanco >= 0) return latinos_[c];
        return GlifoLido(c);
    }
    // The width of a text in units, as QFontMetricsF::horizontalAdvance gives it.
    double Largura(QStringView texto);
    double Altura() const { return altura_; }
    double Ascendente() const { return ascendente_; }

private:
    const TGlifo& GlifoLido(char16_t c);
    QFont fonte_;
    QRawFont bruta_;
    double altura_ = 0, ascendente_ = 0;
    TGlifo Ler(char16_t c) const;
    std::vector<TGlifo> latinos_;  // characters below 0x250; avanco < 0: not read yet
    QHash<char16_t, TGlifo> outros_;
};

class TEscritorPdf {
public:
    // Pages of `tamanho` points; throws std::runtime_error when the device fails.
    TEscritorPdf(QIODevice& saida, QSizeF tamanho, const QString& titulo, const QString& criador);
    ~TEscritorPdf();
    TEscritorPdf(const TEscritorPdf&) = delete;
    TEscritorPdf& operator=(const TEscritorPdf&) = delete;

    // Whether the font can be written here: TrueType outlines whose licence
    // allows embedding. Otherwise the report goes through QPdfWriter.
    static bool FonteEmbutivel(const QFont& fonte);
    // The metrics of a font, kept while the writer lives.
    TMetricaFonte& Metrica(const QFont& fonte);
    void NovaPagina();
    // Coordinates in points from the top-left corner of the page; the
    // transform maps them (scale and translation).
    void Texto(const QFont& fonte, QPointF base, QStringView texto, const QColor& cor, const QTransform& t = {});
    // A text in the rectangle: vertically centred, aligned as asked, cut with
    // "…" when wider (as TRelPadrao::DesenharTexto does on any device).
    void TextoNoRetangulo(const QFont& fonte, const QRectF& r, QStringView texto, Qt::Alignment alinhamento,
                          const QColor& cor, const QTransform& t);
    void Linha(QPointF a, QPointF b, double espessura, const QColor& cor, Qt::PenCapStyle ponta = Qt::SquareCap);
    // A path in page coordinates: filled with `preenchimento` (invalid: not
    // filled), stroked when espessura >= 0.
    void Caminho(const QPainterPath& caminho, const QColor& preenchimento, double espessura, const QColor& traco);
    void Imagem(const QRectF& r, const QImage& imagem);
    // Writes the fonts, the page tree and the trailer. Throws std::runtime_error on a write failure.
    void Terminar();
    int Paginas() const { return static_cast<int>(paginas_.size()); }

private:
    struct TFace;
    struct TFonteUsada;
    TFonteUsada& Fonte(const QFont& fonte);
    TFonteUsada& FonteDoTexto(const QFont& fonte);
    void EscreverGlifos(TFonteUsada& f, QPointF base, const QColor& cor, const QTransform& t);
    int NovoObjeto();
    void IniciarObjeto(int id);
    void Gravar(const QByteArray& dados);
    void GravarStream(int id, const QByteArray& dicionario, const QByteArray& dados, bool comprimir = true);
    void FecharPagina();
    void SairTexto();
    void DefinirCor(const QColor& cor, bool traco);
    void GravarFace(TFace& face);

    QIODevice& saida_;
    QSizeF tamanho_;
    qint64 posicao_ = 0;
    std::vector<qint64> offsets_;  // by object id - 1
    std::vector<int> paginas_;     // page object ids
    QByteArray conteudo_;          // the open page's content
    bool paginaAberta_ = false;
    bool emTexto_ = false;
    const TFonteUsada* fonteAtual_ = nullptr;
    QColor corTexto_, corTraco_;
    double espessuraAtual_ = -1;
    int pontaAtual_ = -1;
    int idPaginas_ = 0, idRecursos_ = 0, idInfo_ = 0, idCatalogo_ = 0;
    QString titulo_, criador_;
    std::vector<std::unique_ptr<TFace>> faces_;
    std::vector<std::unique_ptr<TFonteUsada>> fontes_;
    QHash<QString, TFonteUsada*> porChave_;
    std::vector<std::pair<QByteArray, int>> imagens_;  // resource name, object id
    TFonteUsada* ultimaFonte_ = nullptr;
    struct TGlifoTexto {
        char16_t caractere;
        TMetricaFonte::TGlifo glifo;
    };
    std::vector<TGlifoTexto> glifos_;  // of the text being written
    std::vector<std::unique_ptr<TMetricaFonte>> metricas_;
    std::vector<std::pair<QFont, TMetricaFonte*>> apelidosMetrica_;
    std::vector<std::pair<QFont, TFonteUsada*>> apelidosFonte_;
    TMetricaFonte* ultimaMetrica_ = nullptr;
};

// A paint engine over the writer, for whatever a report draws with QPainter:
// texts, lines, paths filled with a plain colour, pictures. No clipping,
// opacity or gradients: the listings draw none.
class TMotorPdf : public QPaintEngine {
public:
    static constexpr Type kTipo = static_cast<Type>(QPaintEngine::User + 17);
    explicit TMotorPdf(TEscritorPdf& escritor);
    // The engine behind a painter, or null when it paints elsewhere.
    static TMotorPdf* De(QPainter& p);
    TEscritorPdf& Escritor() { return escritor_; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& estado) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    void drawLines(const QLineF* linhas, int quantidade) override;
    void drawPath(const QPainterPath& caminho) override;
    void drawPolygon(const QPointF* pontos, int quantidade, PolygonDrawMode modo) override;
    void drawImage(const QRectF& r, const QImage& imagem, const QRectF& origem, Qt::ImageConversionFlags) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& origem) override;
    Type type() const override { return kTipo; }

private:
    TEscritorPdf& escritor_;
    QTransform transformacao_;
    QPen pen_;
    QBrush pincel_;
};

// A paint device of the size of a page, 72 units per inch, painting into the writer.
class TDispositivoPdf : public QPaintDevice {
public:
    TDispositivoPdf(TEscritorPdf& escritor, QSizeF tamanho);
    ~TDispositivoPdf() override;
    QPaintEngine* paintEngine() const override { return motor_.get(); }

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    std::unique_ptr<TMotorPdf> motor_;
    QSizeF tamanho_;
};

}  // namespace kdvl
