/*
 * Lays out and paints a paged A4 report from rows of text cells, for the preview image, a paged
 * device or a PDF. Rows enter through DefinirLinhas, AdicionarLinha or DefinirDados, which formats
 * each record by the columns' types, and TLinhasRelatorio packs them into large byte blocks that
 * are decoded on demand through a four-slot cache. Preparar walks the rows once, using the
 * overridable bands and their heights to build a list of pages of positioned items; DesenharPagina
 * paints any page from that list, and ImagemPagina, Pintar and ExportarPDF build on it. Every
 * change of rows clears the layout, so Preparar must run again before painting.
 */
#include "reports/RelPadrao.h"

#include "core/Saida.h"

#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "core/FormatoMoeda.h"
#include "reports/EscritorPdf.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kdvl {

namespace {

// Height of the top block holding the logo, the title and the three DATA/HORA/PAG lines.
constexpr double kAlturaBlocoTitulo = 40;  // logo, title and DATA/HORA/PAG
constexpr double kLarguraBlocoData = 100;
constexpr double kRespiro = 4;
// 72 points per inch over 25.4 mm per inch, about 2.835; a 26 mm column is about 73.7 points.
constexpr double kPontosPorMm = 72.0 / 25.4;

// Money columns are formatted from cents; a date column, or a date-typed value in any column,
// prints as dd/MM/yyyy, blank for zero or fewer days; everything else is the field's own text.
QString TextoDoValor(const TCampo& campo, const TColunaRelatorio* coluna) {
    if (campo.Nulo()) return QString();
    if (coluna && coluna->Tipo == TTipoColuna::Moeda) return FormatarCentesimos(campo.Centavos());
    const bool data = (coluna && coluna->Tipo == TTipoColuna::Data) || campo.Valor().tipo == TValor::Data;
    if (data) {
        const double dias = campo.Data();
        return dias > 0 ? QDateDeData(dias).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    return campo.Texto();
}

}  // namespace

TRelPadrao::TRelPadrao(QPageLayout::Orientation orientacao) : orientacao_(orientacao) {}

TRelPadrao::~TRelPadrao() = default;

QSizeF TRelPadrao::TamanhoPagina() const {
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    // Sorted so the width is the shorter side whatever order QPageSize gives, then transposed for
    // landscape.
    const QSizeF retrato(std::min(a4.width(), a4.height()), std::max(a4.width(), a4.height()));
    return orientacao_ == QPageLayout::Portrait ? retrato : retrato.transposed();
}

QRectF TRelPadrao::AreaUtil() const {
    const QSizeF t = TamanhoPagina();
    return QRectF(kMargem, kMargem, t.width() - 2 * kMargem, t.height() - 2 * kMargem);
}

// ---- Rows ----

void TLinhasRelatorio::Limpar() {
    blocos_.clear();
    posicoes_.clear();
    compartilhados_.clear();
    anterior_.clear();
    numeroAnterior_.clear();
    incomuns_.clear();
    // Clearing the cache slots keeps a slot from answering for an index that a new row will reuse.
    for (TDecodificada& d : recentes_) d = {};
}

namespace {
// Rows are appended into blocks of at least 1 MiB (1,048,576 bytes).
constexpr qsizetype kBlocoLinhas = 1 << 20;
constexpr qsizetype kCelulaCompartilhada = 8;  // shorter cells are cheaper written out
// A written cell is 'L', its bytes and 0x1f; a shared cell is 'C' followed by the raw bytes of an
// int index, with no terminator.
constexpr char kEscrita = 'L', kCompartilhada = 'C', kFimCelula = '\x1f';
}  // namespace

void TLinhasRelatorio::Adicionar(const QStringList& linha) {
    codigo_.clear();
    std::vector<int>& numeros = numerosNovos_;
    numeros.assign(linha.size(), -1);
    for (qsizetype c = 0; c < linha.size(); ++c) {
        const QString& t = linha[c];
        int numero = -1;
        // A long cell equal to the same column of the previous row is shared. Example: three rows
        // with the same 40-character header in column 8: row 1 is written out, row 2 matches and,
        // with no number yet, stores the text as shared index 0, and row 3 reuses 0.
        if (t.size() >= kCelulaCompartilhada && c < anterior_.size() && anterior_[c] == t) {
            numero = numeroAnterior_[c];
            if (numero < 0) {
                numero = static_cast<int>(compartilhados_.size());
                compartilhados_ << t;
            }
        } else if (t.contains(QChar(kFimCelula))) {
            numero = static_cast<int>(compartilhados_.size());
            compartilhados_ << t;
        }
        numeros[c] = numero;
        if (numero >= 0) {
            codigo_ += kCompartilhada;
            // The index is copied in host byte order; Linha reads it back with memcpy.
            codigo_.append(reinterpret_cast<const char*>(&numero), sizeof numero);
            continue;
        }
        codigo_ += kEscrita;
        // Plain ASCII (most of a listing) copied byte by byte; the rest as UTF-8.
        const qsizetype inicio = codigo_.size();
        codigo_.resize(inicio + t.size());
        char* w = codigo_.data() + inicio;
        bool ascii = true;
        for (QChar ch : t) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || u >= 0x80) {
                ascii = false;
                // Characters that are neither a newline nor accepted by CaractereDireto are
                // collected for EscritorDiretoServe, which then refuses the direct PDF writer.
                if (u != u'\n' && !CaractereDireto(u)) incomuns_.insert(u);
            }
            *w++ = char(u);
        }
        if (!ascii) {
            codigo_.resize(inicio);
            codigo_ += t.toUtf8();
        }
        codigo_ += kFimCelula;
    }
    anterior_ = linha;
    // The swap carries this row's shared numbers to the next row and recycles the old vector as
    // scratch for the next call.
    std::swap(numeroAnterior_, numerosNovos_);
    // A new block starts when the row would pass the larger of 1 MiB and the block's capacity; a
    // row longer than 1 MiB gets a block reserved at its own size.
    if (blocos_.empty() || blocos_.back().size() + codigo_.size() > std::max(kBlocoLinhas, blocos_.back().capacity())) {
        blocos_.emplace_back();
        blocos_.back().reserve(std::max(kBlocoLinhas, codigo_.size()));
    }
    QByteArray& bloco = blocos_.back();
    // Each row is found by block number, offset and byte length, all stored as 32-bit values.
    posicoes_.push_back({quint32(blocos_.size() - 1), quint32(bloco.size()), quint32(codigo_.size())});
    bloco += codigo_;
}

// An index outside the rows gives an empty list.
QStringList TLinhasRelatorio::Linha(int i) const {
    if (i < 0 || i >= Quantidade()) return {};
    // Rows 0, 4, 8... share slot 0, so up to four recent rows with different low bits stay
    // decoded.
    TDecodificada& d = recentes_[i & 3];
    if (d.indice == i) return d.celulas;
    const TPosicao& p = posicoes_[i];
    const char* c = blocos_[p.bloco].constData() + p.inicio;
    const char* const fim = c + p.tamanho;
    QStringList celulas;
    while (c < fim) {
        if (*c == kCompartilhada) {
            int numero = 0;
            memcpy(&numero, c + 1, sizeof numero);
            // An index outside the shared list yields an empty cell.
            celulas << compartilhados_.value(numero);
            c += 1 + sizeof numero;
            continue;
        }
        // Skips the 'L' marker; a missing terminator ends the cell at the row's end.
        ++c;
        const char* f = static_cast<const char*>(memchr(c, kFimCelula, fim - c));
        if (!f) f = fim;
        celulas << QString::fromUtf8(c, f - c);
        c = f + 1;
    }
    d.indice = i;
    d.celulas = celulas;
    return celulas;
}

void TRelPadrao::DefinirLinhas(std::vector<QStringList> linhas) {
    // Replaces the rows, the field map and the layout.
    LimparLinhas();
    for (const QStringList& l : linhas) linhas_.Adicionar(l);
}

void TRelPadrao::LimparLinhas() {
    linhas_.Limpar();
    campos_.clear();
    paginas_.clear();
}

void TRelPadrao::AdicionarLinha(const QStringList& linha) {
    linhas_.Adicionar(linha);
    paginas_.clear();
}

void TRelPadrao::DefinirDados(TConjuntoDados& dados) {
    campos_.clear();
    const QStringList nomes = dados.Colunas();
    std::vector<const TColunaRelatorio*> colunaDoCampo(nomes.size(), nullptr);
    for (int i = 0; i < nomes.size(); ++i) {
        // Field names are stored upper-cased so Valor finds them in any case.
        campos_.insert(nomes[i].toUpper(), i);
        for (const TColunaRelatorio& c : Colunas)
            if (c.Campo.compare(nomes[i], Qt::CaseInsensitive) == 0) colunaDoCampo[i] = &c;
    }
    linhas_.Limpar();
    // The cursor position is remembered before the walk and restored afterwards, unless the data
    // set is empty.
    const int marcador = dados.Marcador();
    for (dados.Primeiro(); !dados.Fim(); dados.Proximo()) {
        QStringList linha;
        for (int i = 0; i < nomes.size(); ++i) linha << TextoDoValor(dados.Campo(i), colunaDoCampo[i]);
        linhas_.Adicionar(linha);
    }
    if (!dados.Vazio()) dados.IrParaMarcador(marcador);
    paginas_.clear();
}

QString TRelPadrao::Valor(int linha, const QString& campo) const {
    const auto it = campos_.constFind(campo.toUpper());
    // An unknown field or a row outside the range gives an empty text.
    if (it == campos_.cend() || linha < 0 || linha >= QuantidadeLinhas()) return QString();
    return linhas_.Linha(linha).value(*it);
}

QString TRelPadrao::TextoColuna(int linha, int coluna) const {
    if (linha < 0 || linha >= QuantidadeLinhas() || coluna < 0 || coluna >= static_cast<int>(Colunas.size()))
        return QString();
    const QString& campo = Colunas[coluna].Campo;
    // A column reads its named field first, else its Celula index, else the cell at its own
    // position; e.g. column 2 with Celula 5 shows cell 5.
    if (!campo.isEmpty()) return Valor(linha, campo);
    const int celula = Colunas[coluna].Celula;
    return linhas_.Linha(linha).value(celula >= 0 ? celula : coluna);
}

// ---- Fonts and text ----

QFont TRelPadrao::Fonte(int pontos, bool negrito) {
    // Pixel sizes, because the painter's unit is the point on every device.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pontos);
    f.setBold(negrito);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a PDF read back as text must give the letters stored ("fi", not one glyph).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Rounded up after adding a point of leading, e.g. a font height of 9.3 gives ceil(10.3) = 11.
double TRelPadrao::AlturaLinha(const QFont& fonte) { return std::ceil(QFontMetricsF(fonte).height() + 1); }

const QFont& TRelPadrao::FonteDetalhe() const {
    // Asked for at every row: made once.
    if (!fonteDetalhe_) {
        fonteDetalhe_ = Fonte(kFonteDetalhe);
        // The cached height is filled only here, so AlturaDetalhe calls FonteDetalhe before
        // reading alturaDetalhe_.
        alturaDetalhe_ = AlturaLinha(*fonteDetalhe_);
    }
    return *fonteDetalhe_;
}

Qt::Alignment TRelPadrao::Alinhamento(TTipoColuna tipo) {
    // Money and number columns are right-aligned; every other type is left-aligned.
    return (tipo == TTipoColuna::Moeda || tipo == TTipoColuna::Numero) ? Qt::AlignRight : Qt::AlignLeft;
}

void TRelPadrao::DesenharTexto(QPainter& p, const QRectF& r, const QString& texto, Qt::Alignment alinhamento) {
    if (texto.isEmpty()) return;
    // When the painter targets the direct PDF engine, the text goes straight to the writer with
    // the painter's font, colour and transform.
    if (TMotorPdf* motor = TMotorPdf::De(p)) {
        // Straight into the PDF, with the same measures.
        motor->Escritor().TextoNoRetangulo(p.font(), r, texto, alinhamento, p.pen().color(), p.transform());
        return;
    }
    // Drawn at a point: a text drawn into a rectangle goes through a full
    // text layout, which dominates the time of a long report.
    const QFontMetricsF m(p.font());
    // A left-aligned text that fits even in the widest glyphs needs no measuring.
    const bool cabeSemMedir = !(alinhamento & (Qt::AlignRight | Qt::AlignHCenter)) && texto.size() * m.maxWidth() <= r.width();
    // The width is left at 0 only for left alignment, where x never uses it. Example: 10
    // characters with a widest glyph of 8 points fit a 100-point cell without measuring.
    double largura = cabeSemMedir ? 0 : m.horizontalAdvance(texto);
    QString cabe = texto;
    if (largura > r.width()) {
        // Too wide: cut with an ellipsis; when not even that fits, nothing is drawn.
        cabe = m.elidedText(texto, Qt::ElideRight, r.width());
        if (cabe.isEmpty()) return;
        largura = m.horizontalAdvance(cabe);
    }
    double x = r.left();
    if (alinhamento & Qt::AlignRight) x = r.right() - largura;
    else if (alinhamento & Qt::AlignHCenter) x = r.left() + (r.width() - largura) / 2;
    // The baseline centres the font's height within the rectangle.
    const double y = r.top() + (r.height() - m.height()) / 2 + m.ascent();
    p.drawText(QPointF(x, y), cabe);
}

double TRelPadrao::AlturaLinhas(const QStringList& linhas, const QFont& fonte) const {
    // Line count times line height; an empty list takes no height.
    return linhas.isEmpty() ? 0 : linhas.size() * AlturaLinha(fonte);
}

void TRelPadrao::DesenharLinhas(QPainter& p, const QRectF& area, const QStringList& linhas, const QFont& fonte) const {
    p.setFont(fonte);
    const double h = AlturaLinha(fonte);
    for (int i = 0; i < linhas.size(); ++i)
        DesenharTexto(p, QRectF(area.left(), area.top() + i * h, area.width(), h), linhas[i], Qt::AlignLeft);
}

std::vector<std::pair<double, double>> TRelPadrao::GeometriaColunas() const {
    const QRectF util = AreaUtil();
    double fixas = 0;
    int livres = 0;
    for (const TColunaRelatorio& c : Colunas) {
        // Fixed widths are in millimetres; a column with width 0 or less shares the space left
        // over.
        if (c.Largura > 0) fixas += c.Largura * kPontosPorMm;
        else ++livres;
    }
    const double resto = std::max(util.width() - fixas, 0.0);
    // Example: 500 points of room and 600 of fixed columns give a scale of about 0.833 and nothing
    // for the free columns.
    const double escala = fixas > util.width() ? util.width() / fixas : 1.0;  // too wide: shrink them all
    std::vector<std::pair<double, double>> g;
    double x = util.left();
    for (const TColunaRelatorio& c : Colunas) {
        const double w = c.Largura > 0 ? c.Largura * kPontosPorMm * escala : (livres ? resto / livres : 0);
        g.emplace_back(x, w);
        x += w;
    }
    return g;
}

// ---- Bands ----

QStringList TRelPadrao::CabecalhoPagina(int) const { return LinhasCabecalho; }

QString TRelPadrao::ChaveGrupo(int linha) const {
    // A named field wins over a cell index; with neither, every row has the same empty key and the
    // report is one group.
    if (!CampoGrupo.isEmpty()) return Valor(linha, CampoGrupo);
    return ColunaGrupo >= 0 ? Linha(linha).value(ColunaGrupo) : QString();
}

QStringList TRelPadrao::CabecalhoGrupo(int) const { return {}; }

QStringList TRelPadrao::RodapeGrupo(int, int) const { return {}; }

QStringList TRelPadrao::RodapePagina(int, int) const { return {}; }

bool TRelPadrao::ImprimirTitulosColunas(int) const { return !Colunas.empty(); }

double TRelPadrao::AlturaDetalhe(int linha) const {
    int linhas = 1;
    for (int c = 0; c < static_cast<int>(Colunas.size()); ++c)
        linhas = std::max(linhas, static_cast<int>(TextoColuna(linha, c).count(u'\n')) + 1);
    FonteDetalhe();
    return linhas * alturaDetalhe_;
}

void TRelPadrao::DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const {
    const QFont& fonte = FonteDetalhe();
    if (p.font() != fonte) p.setFont(fonte);
    const double h = alturaDetalhe_;
    // Geometry is cached and recomputed when the column count changes; Preparar also refreshes it.
    if (geometria_.size() != Colunas.size()) geometria_ = GeometriaColunas();
    const auto& g = geometria_;
    for (int c = 0; c < static_cast<int>(Colunas.size()); ++c) {
        const QString texto = TextoColuna(linha, c);
        if (!texto.contains(u'\n')) {
            // The 3-point inset on each side matches the widths other reports subtract when
            // wrapping column text.
            DesenharTexto(p, QRectF(g[c].first + 3, area.top(), g[c].second - 6, h), texto, Alinhamento(Colunas[c].Tipo));
            continue;
        }
        const QStringList partes = texto.split(u'\n');
        for (int i = 0; i < partes.size(); ++i)
            DesenharTexto(p, QRectF(g[c].first + 3, area.top() + i * h, g[c].second - 6, h), partes[i],
                          Alinhamento(Colunas[c].Tipo));
    }
}

// The bold line height plus room for the rule drawn under the titles.
double TRelPadrao::AlturaTitulos() const { return AlturaLinha(Fonte(kFonteDetalhe, true)) + 3; }

void TRelPadrao::DesenharTitulos(QPainter& p, const QRectF& area) const {
    const QFont fonte = Fonte(kFonteDetalhe, true);
    p.setFont(fonte);
    const double h = AlturaLinha(fonte);
    const auto g = GeometriaColunas();
    for (int c = 0; c < static_cast<int>(Colunas.size()); ++c)
        DesenharTexto(p, QRectF(g[c].first + 3, area.top(), g[c].second - 6, h), Colunas[c].Titulo,
                      Alinhamento(Colunas[c].Tipo));
    p.setPen(QPen(Qt::black, 0.5));
    p.drawLine(QPointF(area.left(), area.top() + h + 1), QPointF(area.right(), area.top() + h + 1));
}

// Must add up the same parts DesenharCabecalhoPagina draws, or the first detail would overlap the
// header or leave a gap.
double TRelPadrao::AlturaCabecalhoPagina(int linha) const {
    double h = kAlturaBlocoTitulo;
    if (!LinhaVersao.isEmpty()) h += AlturaLinha(Fonte(7));
    h += AlturaLinhas(CabecalhoPagina(linha), Fonte(kFonteDetalhe, true));
    return h + kRespiro + 2;
}

void TRelPadrao::DesenharCabecalhoPagina(QPainter& p, const QRectF& area, int pagina, int total, int linha) const {
    const double esquerda = area.left(), direita = area.right();
    double larguraLogo = 0;
    if (!Logo.isNull()) {
        // The logo is scaled to fit 90 by 36 points, keeping its aspect ratio.
        const QSizeF cabe = QSizeF(Logo.size()).scaled(QSizeF(90, kAlturaBlocoTitulo - 4), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(esquerda, area.top()), cabe), Logo);
        larguraLogo = cabe.width() + 6;
    }
    // DATA / HORA / PAG on the right, numbers of three digits: 002/015.
    const QFont pequena = Fonte(kFonteDetalhe);
    p.setFont(pequena);
    const double hl = AlturaLinha(pequena);
    const QRectF blocoData(direita - kLarguraBlocoData, area.top(), kLarguraBlocoData, hl);
    const QStringList rotulos{QStringLiteral("DATA:"), QStringLiteral("HORA:"), QStringLiteral("PAG:")};
    const QStringList valores{emissao_.toString(QStringLiteral("dd/MM/yyyy")), emissao_.toString(QStringLiteral("hh:mm")),
                              QStringLiteral("%1/%2").arg(pagina, 3, 10, QLatin1Char('0')).arg(total, 3, 10, QLatin1Char('0'))};
    for (int i = 0; i < 3; ++i) {
        const QRectF r = blocoData.translated(0, i * hl);
        DesenharTexto(p, r, rotulos[i], Qt::AlignLeft);
        DesenharTexto(p, r, valores[i], Qt::AlignRight);
    }
    // Title and subtitle centred on the page, clear of the logo and the date block.
    const double folga = std::max(larguraLogo, kLarguraBlocoData + 6);
    const QRectF faixa(esquerda + folga, area.top(), area.width() - 2 * folga, 0);
    // A title longer than the band is written smaller rather than cut.
    QFont fTitulo = Fonte(11, true);
    // Tries 10 down to 7 points; a title still too wide at 7 is then cut by DesenharTexto.
    for (int pontos = 10; pontos >= 7 && QFontMetricsF(fTitulo).horizontalAdvance(Titulo) > faixa.width(); --pontos)
        fTitulo = Fonte(pontos, true);
    const QFont fSub = Fonte(9, true);
    p.setFont(fTitulo);
    DesenharTexto(p, QRectF(faixa.left(), area.top() + 2, faixa.width(), AlturaLinha(fTitulo)), Titulo, Qt::AlignHCenter);
    if (!Subtitulo.isEmpty()) {
        p.setFont(fSub);
        DesenharTexto(p, QRectF(faixa.left(), area.top() + 2 + AlturaLinha(fTitulo), faixa.width(), AlturaLinha(fSub)),
                      Subtitulo, Qt::AlignHCenter);
    }
    double y = area.top() + kAlturaBlocoTitulo;
    if (!LinhaVersao.isEmpty()) {
        const QFont fv = Fonte(7);
        p.setFont(fv);
        DesenharTexto(p, QRectF(esquerda, y, area.width(), AlturaLinha(fv)), LinhaVersao, Qt::AlignLeft);
        y += AlturaLinha(fv);
    }
    const QStringList extras = CabecalhoPagina(linha);
    DesenharLinhas(p, QRectF(esquerda, y, area.width(), 0), extras, Fonte(kFonteDetalhe, true));
    y += AlturaLinhas(extras, Fonte(kFonteDetalhe, true)) + kRespiro / 2;
    p.setPen(QPen(Qt::black, 0.8));
    // The rule falls kRespiro/2 below the extra lines, inside the height AlturaCabecalhoPagina
    // reserved.
    p.drawLine(QPointF(esquerda, y), QPointF(direita, y));
}

// ---- Layout ----

int TRelPadrao::Preparar() {
    paginas_.clear();
    geometria_ = GeometriaColunas();
    // The emission moment is fixed at layout time, so every page prints the same date and hour.
    emissao_ = Emissao.isValid() ? Emissao : QDateTime::currentDateTime();
    const QRectF util = AreaUtil();
    const QFont fRodape = Fonte(7);
    // The footer's height is measured once, for page 1 of 1, and reserved at the bottom of every
    // page.
    const double base = util.bottom() - AlturaLinhas(RodapePagina(1, 1), fRodape);
    const QFont fGrupo = Fonte(kFonteDetalhe, true);
    double y = 0;

    auto novaPagina = [&](int linha) {
        TPagina pg;
        pg.primeiraLinha = linha;
        paginas_.push_back(std::move(pg));
        // The page's first row is handed to the page header, since headers can depend on the row.
        y = util.top() + AlturaCabecalhoPagina(linha);
    };
    auto colocar = [&](TItem::Tipo tipo, int linha, int linhaFim, double altura) {
        paginas_.back().itens.push_back({tipo, linha, linhaFim, y, altura});
        y += altura;
    };
    // Height of what opens a group, kept together with the group's first row.
    auto alturaGrupo = [&](int linha) {
        const QStringList cab = CabecalhoGrupo(linha);
        return (cab.isEmpty() ? 0.0 : AlturaLinhas(cab, fGrupo) + kRespiro) +
               (ImprimirTitulosColunas(linha) ? AlturaTitulos() : 0.0);
    };
    auto colocarGrupo = [&](int linha) {
        const QStringList cab = CabecalhoGrupo(linha);
        if (!cab.isEmpty()) colocar(TItem::CabecalhoGrupo, linha, linha, AlturaLinhas(cab, fGrupo) + kRespiro);
        if (ImprimirTitulosColunas(linha)) colocar(TItem::Titulos, linha, linha, AlturaTitulos());
    };
    auto fecharGrupo = [&](int primeira, int ultima) {
        const QStringList rod = RodapeGrupo(primeira, ultima);
        if (rod.isEmpty()) return;
        const double h = AlturaLinhas(rod, fGrupo) + kRespiro;
        // A footer that does not fit goes to a new page, unless the current page is still empty.
        if (y + h > base && !paginas_.back().itens.empty()) novaPagina(ultima);
        colocar(TItem::RodapeGrupo, primeira, ultima, h);
    };

    const int n = QuantidadeLinhas();
    // A report without rows still gets one page with its header and, when wanted, the column
    // titles, using row -1.
    if (n == 0) {
        novaPagina(-1);
        if (ImprimirTitulosColunas(-1)) colocar(TItem::Titulos, -1, -1, AlturaTitulos());
        return Paginas();
    }
    novaPagina(0);
    int inicioGrupo = 0;
    QString chaveAnterior;
    for (int i = 0; i < n; ++i) {
        // One row per page makes each row's index its own group key.
        const QString chave = UmaLinhaPorPagina ? QString::number(i) : ChaveGrupo(i);
        const bool novoGrupo = i == 0 || chave != chaveAnterior;
        if (novoGrupo && i > 0) {
            fecharGrupo(inicioGrupo, i - 1);
            inicioGrupo = i;
            if (NovaPaginaPorGrupo || UmaLinhaPorPagina) novaPagina(i);
        }
        const double hDetalhe = AlturaDetalhe(i);
        const double necessario = (novoGrupo ? alturaGrupo(i) : 0.0) + hDetalhe;
        const bool paginaNova = paginas_.back().itens.empty();
        // The page breaks only when it already holds something, so a row taller than the page is
        // placed anyway. Example: base 800, y 780 and 30 needed give a new page.
        if (y + necessario > base && !paginaNova) novaPagina(i);
        // A page that opens inside a group repeats its header and the heads.
        if (novoGrupo || paginas_.back().itens.empty()) colocarGrupo(novoGrupo ? i : inicioGrupo);
        colocar(TItem::Detalhe, i, i, hDetalhe);
        chaveAnterior = chave;
    }
    // The last group is closed after the loop, since no key change follows it.
    fecharGrupo(inicioGrupo, n - 1);
    return Paginas();
}

void TRelPadrao::Liberar() { paginas_.clear(); }

void TRelPadrao::DesenharPagina(QPainter& p, int pagina) const {
    // Pages are numbered from 1; any other number paints nothing.
    if (pagina < 1 || pagina > Paginas()) return;
    const TPagina& pg = paginas_[pagina - 1];
    const QRectF util = AreaUtil();
    // The painter's state is saved so the page's font and pen changes do not reach the caller.
    p.save();
    p.setPen(Qt::black);
    DesenharCabecalhoPagina(p, util, pagina, Paginas(), pg.primeiraLinha);
    const QFont fGrupo = Fonte(kFonteDetalhe, true);
    for (const TItem& it : pg.itens) {
        const QRectF area(util.left(), it.y, util.width(), it.altura);
        p.setPen(Qt::black);
        switch (it.tipo) {
        case TItem::CabecalhoGrupo:
            DesenharLinhas(p, area.adjusted(0, kRespiro, 0, 0), CabecalhoGrupo(it.linha), fGrupo);
            break;
        case TItem::Titulos:
            DesenharTitulos(p, area);
            break;
        case TItem::Detalhe:
            // The font is set only when it differs, since each row would otherwise reset it.
            if (p.font() != FonteDetalhe()) p.setFont(FonteDetalhe());
            DesenharDetalhe(p, area, it.linha);
            break;
        case TItem::RodapeGrupo:
            DesenharLinhas(p, area.adjusted(0, kRespiro / 2, 0, 0), RodapeGrupo(it.linha, it.linhaFim), fGrupo);
            break;
        }
    }
    const QStringList rodape = RodapePagina(pagina, Paginas());
    if (!rodape.isEmpty()) {
        const QFont f = Fonte(7);
        const double h = AlturaLinhas(rodape, f);
        p.setPen(Qt::black);
        DesenharLinhas(p, QRectF(util.left(), util.bottom() - h, util.width(), h), rodape, f);
    }
    p.restore();
}

QImage TRelPadrao::ImagemPagina(int pagina, double pixelsPorPonto) const {
    // Example: 2 pixels per point makes a portrait A4 image of about 1191 by 1684 pixels.
    const QSizeF t = TamanhoPagina() * pixelsPorPonto;
    QImage imagem(t.toSize(), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(pixelsPorPonto, pixelsPorPonto);
    DesenharPagina(p, pagina);
    return imagem;
}

// ---- Output ----

void TRelPadrao::Pintar(QPagedPaintDevice& dispositivo, QPainter& p, const std::vector<int>& sequencia,
                        const std::function<bool()>& aCadaPagina, bool& cancelado) const {
    cancelado = false;
    // Pages are drawn in points; at 600 dpi the scale is 600/72, about 8.33.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    bool primeira = true;
    for (int pagina : sequencia) {
        // Every page but the first needs newPage, and a failure aborts the output.
        if (!primeira && !dispositivo.newPage()) throw std::runtime_error("Falha ao iniciar uma nova página.");
        primeira = false;
        p.save();
        p.scale(escala, escala);
        DesenharPagina(p, pagina);
        p.restore();
        // Called after each page; false stops at once and sets cancelado.
        if (aCadaPagina && !aCadaPagina()) {
            cancelado = true;
            return;
        }
    }
}

bool TRelPadrao::EscritorDiretoServe() const {
    // The lean writer draws every text with the report's own font, in the
    // order written; anything else (a letter that font lacks, which QPainter
    // takes from another font, a right-to-left word, a control character)
    // sends the report through QPdfWriter.
    if (!linhas_.CaracteresIncomuns().isEmpty()) return false;
    // Headers are checked for row -1 only.
    for (const QString& t : QStringList{Titulo, Subtitulo, LinhaVersao} + LinhasCabecalho + CabecalhoPagina(-1))
        for (QChar c : t)
            if (!CaractereDireto(c.unicode())) return false;
    // Both detail fonts, regular and bold, must be embeddable for the direct writer.
    return TEscritorPdf::FonteEmbutivel(Fonte(kFonteDetalhe)) && TEscritorPdf::FonteEmbutivel(Fonte(kFonteDetalhe, true));
}

void TRelPadrao::ExportarPDF(QIODevice& dispositivo) const {
    if (PdfDireto && EscritorDiretoServe()) {
        TEscritorPdf escritor(dispositivo, TamanhoPagina(), TituloDocumento.isEmpty() ? Titulo : TituloDocumento,
                              QStringLiteral("KDVL Eletrônica"));
        TDispositivoPdf pagina(escritor, TamanhoPagina());
        QPainter p;
        if (!p.begin(&pagina)) throw std::runtime_error("Não foi possível gravar o PDF.");
        for (int i = 1; i <= Paginas(); ++i) {
            // The writer opens each page before the painter draws on it.
            escritor.NovaPagina();
            DesenharPagina(p, i);
        }
        p.end();
        escritor.Terminar();
        return;
    }
    QPdfWriter pdf(&dispositivo);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(orientacao_);
    // No printer margins: AreaUtil already applies kMargem inside the page.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
    pdf.setTitle(TituloDocumento.isEmpty() ? Titulo : TituloDocumento);
    pdf.setCreator(QStringLiteral("KDVL Eletrônica"));
    QPainter p;
    if (!p.begin(&pdf)) throw std::runtime_error("Não foi possível gravar o PDF.");
    // Pages are painted one at a time from the layout; the writer streams them out.
    std::vector<int> todas;
    // Every page in order, without a progress callback.
    for (int i = 1; i <= Paginas(); ++i) todas.push_back(i);
    bool cancelado = false;
    Pintar(pdf, p, todas, {}, cancelado);
    if (!p.end()) throw std::runtime_error("Não foi possível gravar o PDF.");
}

void TRelPadrao::ExportarPDF(const QString& arquivo) const {
    TArquivoSaida saida(arquivo);
    if (!saida.Abrir()) throw std::runtime_error(("Não foi possível gravar " + arquivo + ": " + saida.Erro()).toStdString());
    try {
        // Any failure while writing is reported with only the file name.
        ExportarPDF(saida.Dispositivo());
    } catch (const std::exception&) {
        throw std::runtime_error(("Não foi possível gravar " + arquivo).toStdString());
    }
    // An empty output or a failed Confirmar is also reported as a failure.
    if (saida.Dispositivo().size() <= 0 || !saida.Confirmar())
        throw std::runtime_error(("Não foi possível gravar " + arquivo).toStdString());
}

}  // namespace kdvl
