#pragma once
// TRelPadrao: the page base of every listing. A small banded report engine:
// page header (logo, title, DATA/HORA/PAG, version line, the report's own
// lines), group header and footer, column heads, detail rows and page footer,
// laid out on A4 and drawn with QPainter on a PDF writer, a printer or the
// preview. It is fed rows of text (or a result set) and knows nothing of the
// database.
//
// Coordinates are points (1/72 inch) from the top-left corner of the page.
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace kdvl {

class TConjuntoDados;

enum class TTipoColuna {
    Texto,   // left
    Data,    // dd/mm/yyyy, left
    Numero,  // right
    Moeda,   // 1.234,56, right
};

struct TColunaRelatorio {
    QString Titulo;
    double Largura = 0;  // millimetres; 0 = an equal share of what is left
    TTipoColuna Tipo = TTipoColuna::Texto;
    QString Campo;  // the result-set column it shows, when the rows come from one
    int Celula = -1;  // the row's cell it shows (rows of text); -1: the column's own index
};

// The rows of a report, kept compact: each row is one run of UTF-8 bytes, and
// a long cell equal to the one above it (an establishment line repeated on
// every row of its group) is held once. A 100,000-row listing holds a few
// bytes per cell instead of a string object for each.
class TLinhasRelatorio {
public:
    void Limpar();
    void Adicionar(const QStringList& linha);
    int Quantidade() const { return static_cast<int>(posicoes_.size()); }
    // The cells of row i; the last rows read are kept decoded.
    QStringList Linha(int i) const;
    // Characters of the rows beyond plain Latin letters and signs (the line
    // break aside): whoever draws the rows with one font checks these.
    const QSet<char16_t>& CaracteresIncomuns() const { return incomuns_; }

private:
    struct TPosicao {
        quint32 bloco, inicio, tamanho;
    };
    std::vector<QByteArray> blocos_;
    std::vector<TPosicao> posicoes_;
    QStringList compartilhados_;  // cells held once, by number
    QStringList anterior_;        // the last row added
    std::vector<int> numeroAnterior_;  // of its cells held once; -1: written out
    std::vector<int> numerosNovos_;
    QByteArray codigo_;
    QSet<char16_t> incomuns_;
    struct TDecodificada {
        int indice = -1;
        QStringList celulas;
    };
    mutable TDecodificada recentes_[4];
};

class TRelPadrao {
public:
    explicit TRelPadrao(QPageLayout::Orientation orientacao = QPageLayout::Portrait);
    virtual ~TRelPadrao();
    TRelPadrao(const TRelPadrao&) = delete;
    TRelPadrao& operator=(const TRelPadrao&) = delete;

    // ---- What the standard page header shows ----
    QString Titulo;
    QString Subtitulo;
    QString LinhaVersao;  // "Versão do Aplicativo: ..."; empty prints nothing
    QImage Logo;
    QDateTime Emissao;        // DATA and HORA; the moment of preparation when not set
    QString TituloDocumento;  // print job and PDF title

    // ---- Layout ----
    std::vector<TColunaRelatorio> Colunas;
    bool NovaPaginaPorGrupo = false;
    bool UmaLinhaPorPagina = false;  // one page per row (slips, statements)
    // PDF through the lean writer (text, lines, pictures) rather than QPdfWriter.
    bool PdfDireto = false;

    QPageLayout::Orientation Orientacao() const { return orientacao_; }
    QSizeF TamanhoPagina() const;  // A4 in points, in the report's orientation
    QRectF AreaUtil() const;       // inside the margins

    // ---- Rows ----
    // Cell j of a row is column j (for columns without Campo).
    void DefinirLinhas(std::vector<QStringList> linhas);
    // Rows one at a time, as they are read.
    void LimparLinhas();
    void AdicionarLinha(const QStringList& linha);
    // One row per record: every field as text (money columns as 1.234,56,
    // date columns as dd/mm/yyyy, empty when there is no date); columns show
    // their Campo.
    void DefinirDados(TConjuntoDados& dados);
    int QuantidadeLinhas() const { return linhas_.Quantidade(); }
    QStringList Linha(int linha) const { return linhas_.Linha(linha); }
    QString Valor(int linha, const QString& campo) const;  // by result-set field
    QString TextoColuna(int linha, int coluna) const;

    // ---- Bands a report may change ----
    // Lines under the title block of every page; `linha` is the first row of
    // the page (-1 when there are no rows).
    virtual QStringList CabecalhoPagina(int linha) const;
    QStringList LinhasCabecalho;  // what CabecalhoPagina gives unless overridden
    // Rows with the same key form a group. An empty key everywhere: no groups.
    virtual QString ChaveGrupo(int linha) const;
    int ColunaGrupo = -1;  // the default key: this cell of the row (printed or not)
    QString CampoGrupo;    // or this result-set field
    // Lines printed before a group (and again at the top of a page the group
    // continues on); nothing when empty.
    virtual QStringList CabecalhoGrupo(int linha) const;
    virtual QStringList RodapeGrupo(int primeira, int ultima) const;
    virtual QStringList RodapePagina(int pagina, int total) const;
    virtual bool ImprimirTitulosColunas(int linha) const;
    // The detail band; the default prints the columns, a cell with line breaks
    // on several lines.
    virtual double AlturaDetalhe(int linha) const;
    virtual void DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const;
    // The standard page header; reports with a header of their own override both.
    virtual double AlturaCabecalhoPagina(int linha) const;
    virtual void DesenharCabecalhoPagina(QPainter& p, const QRectF& area, int pagina, int total, int linha) const;

    // ---- Pages ----
    int Preparar();  // lays the pages out; their count
    int Paginas() const { return static_cast<int>(paginas_.size()); }
    void Liberar();  // drops the prepared pages
    // Page 1..Paginas() on a painter whose unit is the point.
    void DesenharPagina(QPainter& p, int pagina) const;
    QImage ImagemPagina(int pagina, double pixelsPorPonto) const;
    // Throws std::runtime_error when the file cannot be written.
    void ExportarPDF(const QString& arquivo) const;
    // The same onto an open device (a QSaveFile, so that a failure leaves no file).
    void ExportarPDF(QIODevice& dispositivo) const;
    // Pages de..ate (1-based), `copias` times. aCadaPagina runs after every
    // printed page; answering false cancels the run (the result is then
    // false). Throws std::runtime_error when the printer fails.
    bool Imprimir(QPrinter& impressora, int de, int ate, int copias, bool agrupar,
                  const std::function<bool()>& aCadaPagina = {}) const;

    // ---- Helpers for the bands ----
    static QFont Fonte(int pontos, bool negrito = false);
    static double AlturaLinha(const QFont& fonte);
    // Column edges (x, width) in points within the useful area.
    std::vector<std::pair<double, double>> GeometriaColunas() const;
    static Qt::Alignment Alinhamento(TTipoColuna tipo);
    // Text cut with "…" to the width, drawn in the rectangle.
    static void DesenharTexto(QPainter& p, const QRectF& r, const QString& texto, Qt::Alignment alinhamento);

    static constexpr double kMargem = 28.35;  // 10 mm
    static constexpr int kFonteDetalhe = 8;

protected:
    const QFont& FonteDetalhe() const;  // Fonte(kFonteDetalhe), made once
    double AlturaLinhas(const QStringList& linhas, const QFont& fonte) const;
    void DesenharLinhas(QPainter& p, const QRectF& area, const QStringList& linhas, const QFont& fonte) const;

private:
    struct TItem {
        enum Tipo { CabecalhoGrupo, Titulos, Detalhe, RodapeGrupo } tipo;
        int linha;     // row (group header and detail), first row (group footer)
        int linhaFim;  // last row of the group (group footer)
        double y;
        double altura;
    };
    struct TPagina {
        int primeiraLinha = -1;
        std::vector<TItem> itens;
    };
    void DesenharTitulos(QPainter& p, const QRectF& area) const;
    bool EscritorDiretoServe() const;
    double AlturaTitulos() const;
    void Pintar(QPagedPaintDevice& dispositivo, QPainter& p, const std::vector<int>& sequencia,
                const std::function<bool()>& aCadaPagina, bool& cancelado) const;

    QPageLayout::Orientation orientacao_;
    TLinhasRelatorio linhas_;
    QHash<QString, int> campos_;
    std::vector<TPagina> paginas_;
    mutable std::vector<std::pair<double, double>> geometria_;  // of the columns, as laid out
    mutable std::optional<QFont> fonteDetalhe_;
    mutable double alturaDetalhe_ = 0;
    QDateTime emissao_;
};

class TRelPadraoPaisagem : public TRelPadrao {
public:
    TRelPadraoPaisagem() : TRelPadrao(QPageLayout::Landscape) {}
};

}  // namespace kdvl
