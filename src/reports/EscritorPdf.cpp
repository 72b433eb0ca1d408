/*
 * Writes a PDF straight to a QIODevice from a report's drawing calls, embedding only the TrueType
 * glyphs that were actually drawn. TMetricaFonte caches each character's glyph number and advance
 * for one font, and TEscritorPdf turns text, lines, paths and images into page content streams
 * while recording, per face and per size, which glyphs were used. Object numbers are reserved up
 * front so pages can refer to fonts, resources and the page tree before those objects exist;
 * Terminar must be called once at the end to write them, the font subsets and the cross-reference
 * table. TMotorPdf is a QPaintEngine that keeps the painter's transform, pen and brush and
 * forwards each drawing call to the writer. TDispositivoPdf is a 72-dpi paint device, so one
 * device unit is one PDF point.
 */
#include "reports/EscritorPdf.h"

#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace kdvl {

namespace {

// Streams are compressed for speed: a listing is mostly repeated text,
// which the fastest level already packs well.
constexpr int kNivelCompressao = 1;
// Characters below this code get a slot in TMetricaFonte's fixed table, indexed by the code
// itself; any other character goes to its map.
constexpr char16_t kLatinos = 0x250;

// A number as PDF writes it: at most four decimals, no trailing zeros; at
// most 24 characters at w.
char* EscreverNumero(char* w, double v) {
    // Rounded once to ten-thousandths, so integer and fraction come from the same value: -3.14159
    // gives r = -31416, written "-3.1416", and -0.00001 rounds to 0 and is written "0" with no
    // sign.
    qint64 r = std::llround(v * 10000.0);
    if (r < 0) {
        *w++ = '-';
        r = -r;
    }
    qint64 inteiro = r / 10000;
    int fracao = static_cast<int>(r % 10000);
    char tmp[24];
    int t = 0;
    do {
        // Digits come out least significant first into tmp and are copied back reversed; the
        // do-while writes "0" for a zero integer part.
        tmp[t++] = char('0' + inteiro % 10);
        inteiro /= 10;
    } while (inteiro);
    while (t) *w++ = tmp[--t];
    if (fracao) {
        *w++ = '.';
        // Fraction digits are taken from the most significant end and stop once the rest is zero,
        // which drops trailing zeros: 5000 writes ".5", and 500 writes ".05" because 500 / 1000
        // yields a leading 0.
        int divisor = 1000;
        while (fracao) {
            *w++ = char('0' + fracao / divisor);
            fracao %= divisor;
            divisor /= 10;
        }
    }
    return w;
}

void Numero(QByteArray& saida, double v) {
    char buf[32];
    saida.append(buf, EscreverNumero(buf, v) - buf);
}

// Four uppercase hex digits of the low 16 bits, most significant first; the higher bits are
// ignored.
void Hex4(QByteArray& saida, quint32 v) {
    static const char digitos[] = "0123456789ABCDEF";
    const char b[4] = {digitos[(v >> 12) & 15], digitos[(v >> 8) & 15], digitos[(v >> 4) & 15], digitos[v & 15]};
    saida.append(b, 4);
}

QByteArray TextoPdf(const QString& texto) {
    // UTF-16BE with its mark, as a hex string: any text, no escaping.
    QByteArray r("<FEFF");
    // QString iterates UTF-16 units, so a character outside the BMP comes out as its surrogate
    // pair, which is already correct UTF-16BE.
    for (QChar c : texto) Hex4(r, c.unicode());
    r += '>';
    return r;
}

quint16 U16(const QByteArray& d, qsizetype o) {
    // Big-endian reads that yield 0 past the end of the data, so a short or missing table reads as
    // zeros rather than out of bounds.
    return o + 2 <= d.size() ? quint16((uchar(d[o]) << 8) | uchar(d[o + 1])) : 0;
}
quint32 U32(const QByteArray& d, qsizetype o) { return (quint32(U16(d, o)) << 16) | U16(d, o + 2); }
void P16(QByteArray& d, qsizetype o, quint16 v) {
    d[o] = char(v >> 8);
    d[o + 1] = char(v);
}
void P32(QByteArray& d, qsizetype o, quint32 v) {
    P16(d, o, quint16(v >> 16));
    P16(d, o + 2, quint16(v));
}
void A16(QByteArray& d, quint16 v) {
    d += char(v >> 8);
    d += char(v);
}
void A32(QByteArray& d, quint32 v) {
    A16(d, quint16(v >> 16));
    A16(d, quint16(v));
}

// TrueType table checksum: the sum of the table's big-endian 32-bit words, with a short last word
// padded with zeros, wrapping on overflow.
quint32 SomaTabela(const QByteArray& t) {
    quint32 soma = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? uchar(t[i + k]) : 0);
        soma += v;
    }
    return soma;
}

// The font's glyphs `usados` (and the parts of composite glyphs) kept under
// their own numbers, every other glyph emptied; the tables a PDF reader needs
// to draw a glyph by its number. Empty when the font's tables cannot be read.
QByteArray SubconjuntoTrueType(const QRawFont& fonte, const std::vector<char16_t>& usados) {
    QByteArray head = fonte.fontTable("head");
    const QByteArray maxp = fonte.fontTable("maxp");
    const QByteArray loca = fonte.fontTable("loca");
    const QByteArray glyf = fonte.fontTable("glyf");
    const QByteArray hhea = fonte.fontTable("hhea");
    const QByteArray hmtx = fonte.fontTable("hmtx");
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty() || hhea.isEmpty() || hmtx.isEmpty())
        return {};
    // maxp holds numGlyphs at offset 4, and head holds indexToLocFormat at offset 50, where 1
    // means 32-bit loca offsets and 0 means 16-bit offsets stored halved.
    const int quantidade = U16(maxp, 4);
    const bool locaLonga = qint16(U16(head, 50)) == 1;
    auto inicio = [&](int g) -> quint32 {
        return locaLonga ? U32(loca, 4 * qsizetype(g)) : quint32(U16(loca, 2 * qsizetype(g))) * 2;
    };
    std::vector<bool> manter(quantidade, false);
    std::vector<int> pilha;
    auto marcar = [&](int g) {
        if (g >= 0 && g < quantidade && !manter[g]) {
            manter[g] = true;
            pilha.push_back(g);
        }
    };
    // Glyph 0 is the missing-glyph glyph that readers draw for unknown codes, so it is always
    // kept.
    marcar(0);
    for (int g = 0; g < static_cast<int>(usados.size()); ++g)
        if (usados[g]) marcar(g);
    // Depth-first over a stack: marcar pushes each glyph only the first time, so a component
    // shared by many composites, or one that is cyclic, is scanned once.
    while (!pilha.empty()) {
        const int g = pilha.back();
        pilha.pop_back();
        const quint32 de = inicio(g), ate = std::min<quint32>(inicio(g + 1), quint32(glyf.size()));
        // A glyph shorter than its 10-byte header, empty ones included, has no components; a
        // non-negative numberOfContours marks a simple glyph.
        if (ate < de + 10 || qint16(U16(glyf, de)) >= 0) continue;
        // A composite glyph: its parts are glyphs too.
        qsizetype p = de + 10;
        // Each component record has flags and a glyph index; its arguments are two words when
        // ARG_1_AND_2_ARE_WORDS (0x0001) is set and two bytes otherwise. A scale follows as one,
        // two or four 16-bit values (0x0008, 0x0040, 0x0080), and MORE_COMPONENTS (0x0020) says
        // whether another record follows.
        while (p + 4 <= qsizetype(ate)) {
            const quint16 bandeiras = U16(glyf, p);
            marcar(U16(glyf, p + 2));
            p += 4 + ((bandeiras & 0x0001) ? 4 : 2);
            if (bandeiras & 0x0008) p += 2;
            else if (bandeiras & 0x0040) p += 4;
            else if (bandeiras & 0x0080) p += 8;
            if (!(bandeiras & 0x0020)) break;
        }
    }
    QByteArray novoGlyf, novaLoca;
    // Every glyph keeps its number and gets a loca entry; an unkept glyph has the same offset as
    // the next one, so its length is zero and it draws nothing.
    for (int g = 0; g < quantidade; ++g) {
        A32(novaLoca, quint32(novoGlyf.size()));
        if (!manter[g]) continue;
        const quint32 de = inicio(g), ate = std::min<quint32>(inicio(g + 1), quint32(glyf.size()));
        // Each kept glyph is copied whole and padded to four bytes, so every offset in the new
        // loca stays aligned.
        if (ate > de) novoGlyf += glyf.mid(de, ate - de);
        while (novoGlyf.size() % 4) novoGlyf += '\0';
    }
    // loca has numGlyphs + 1 entries; this last one closes the final glyph.
    A32(novaLoca, quint32(novoGlyf.size()));
    // The new loca is always written with 32-bit offsets, so head must declare the long format
    // whatever the source used.
    P16(head, 50, 1);  // long offsets
    P32(head, 8, 0);   // the file checksum no reader of an embedded font needs

    // std::map orders the tags bytewise, and that ascending order is the order the table directory
    // needs.
    std::map<QByteArray, QByteArray> tabelas{{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp},
                                             {"loca", novaLoca}, {"glyf", novoGlyf}};
    for (const char* extra : {"cvt ", "fpgm", "prep"}) {
        const QByteArray t = fonte.fontTable(extra);
        if (!t.isEmpty()) tabelas.emplace(QByteArray(extra), t);
    }
    const quint16 n = quint16(tabelas.size());
    quint16 potencia = 1, expoente = 0;
    while (potencia * 2 <= n) potencia *= 2, ++expoente;
    QByteArray r;
    A32(r, 0x00010000);
    A16(r, n);
    A16(r, quint16(potencia * 16));
    A16(r, expoente);
    A16(r, quint16(n * 16 - potencia * 16));
    // Table data starts after the 12-byte offset table and one 16-byte directory entry per table;
    // each table is padded to four bytes so the next offset stays aligned.
    quint32 deslocamento = 12 + 16 * n;
    QByteArray corpo;
    for (const auto& [etiqueta, dados] : tabelas) {
        r += etiqueta;
        A32(r, SomaTabela(dados));
        A32(r, deslocamento + quint32(corpo.size()));
        A32(r, quint32(dados.size()));
        corpo += dados;
        while (corpo.size() % 4) corpo += '\0';
    }
    return r + corpo;
}

}  // namespace

// ---- Metrics ----

TMetricaFonte::TMetricaFonte(const QFont& fonte)
    : fonte_(fonte), bruta_(QRawFont::fromFont(fonte)), latinos_(kLatinos, TGlifo{0, -1}) {
    // Line height and ascent come from QFontMetricsF and are kept for vertical centering in
    // TextoNoRetangulo.
    const QFontMetricsF m(fonte);
    altura_ = m.height();
    ascendente_ = m.ascent();
}

// Looks up the glyph for a single character through the raw font and stores its advance in 64ths,
// clamped at zero; a character the font cannot map leaves the default TGlifo.
TMetricaFonte::TGlifo TMetricaFonte::Ler(char16_t c) const {
    TGlifo g;
    const QList<quint32> indices = bruta_.glyphIndexesForString(QString(QChar(c)));
    if (!indices.isEmpty()) {
        g.glifo = indices.first();
        const QList<QPointF> avancos = bruta_.advancesForGlyphIndexes(indices, QRawFont::SeparateAdvances);
        if (!avancos.isEmpty()) g.avanco = std::max(qint32(0), qint32(std::lround(avancos.first().x() * 64)));
    }
    return g;
}

const TMetricaFonte::TGlifo& TMetricaFonte::GlifoLido(char16_t c) {
    // A code below kLatinos is read again and stored in its table slot on each call; any other
    // code is read once and kept in the map.
    if (c < kLatinos) return latinos_[c] = Ler(c);
    auto it = outros_.find(c);
    if (it == outros_.end()) it = outros_.insert(c, Ler(c));
    return *it;
}

// Advances are summed as integers in 64ths and divided once, so long strings gather no rounding
// error.
double TMetricaFonte::Largura(QStringView texto) {
    qint64 soma = 0;
    for (QChar c : texto) soma += Glifo(c.unicode()).avanco;
    return soma / 64.0;
}

// ---- Writer ----

struct TEscritorPdf::TFace {
    QString chave;
    QRawFont bruta;
    std::vector<char16_t> usados;  // the character each glyph stands for; 0: unused
    int idArquivo = 0, idDescritor = 0, idUnicode = 0;
    QByteArray nome;  // subset tag + PostScript-like name
};

struct TEscritorPdf::TFonteUsada {
    QFont fonte;
    QString chave;  // QFont::key()
    TMetricaFonte* metrica = nullptr;
    TFace* face = nullptr;
    double tamanho = 0;
    QByteArray recurso;  // "/F1"
    int idTipo0 = 0, idCid = 0;
    std::vector<qint32> avancos;  // by glyph; -1: unused at this size
};

// The catalog, page tree, shared resources and info get the first four object numbers here, so
// pages can refer to them although they are written only in Terminar.
TEscritorPdf::TEscritorPdf(QIODevice& saida, QSizeF tamanho, const QString& titulo, const QString& criador)
    : saida_(saida), tamanho_(tamanho), titulo_(titulo), criador_(criador) {
    idCatalogo_ = NovoObjeto();
    idPaginas_ = NovoObjeto();
    idRecursos_ = NovoObjeto();
    idInfo_ = NovoObjeto();
    Gravar("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

TEscritorPdf::~TEscritorPdf() = default;

// The font must be readable, must have every table SubconjuntoTrueType copies, and must allow
// embedding. U16 reads 0 when there is no OS/2 table, and 0 allows embedding.
bool TEscritorPdf::FonteEmbutivel(const QFont& fonte) {
    const QRawFont bruta = QRawFont::fromFont(fonte);
    if (!bruta.isValid()) return false;
    for (const char* tabela : {"head", "hhea", "hmtx", "maxp", "loca", "glyf"})
        if (bruta.fontTable(tabela).isEmpty()) return false;
    // fsType: 2 forbids embedding; 0x200 allows bitmaps only.
    const QByteArray os2 = bruta.fontTable("OS/2");
    // fsType sits at offset 8 of the OS/2 table.
    const quint16 tipo = U16(os2, 8);
    if (tipo == 2 || (tipo & 0x200)) return false;
    // Every character the writer takes, in this font itself (Qt would take a
    // missing one from another font).
    for (char16_t c = 0x20; c < 0x2100; ++c)
        if (CaractereDireto(c) && !bruta.supportsCharacter(QChar(c))) return false;
    return true;
}

// Lookups go first to the last metric used, then to the aliases by QFont equality, then to an
// existing metric with the same key, so one TMetricaFonte serves every QFont that shares a key.
// Each new QFont value found adds one alias.
TMetricaFonte& TEscritorPdf::Metrica(const QFont& fonte) {
    // A handful of fonts per report: a short list searched by equality, then by key.
    if (ultimaMetrica_ && ultimaMetrica_->Fonte() == fonte) return *ultimaMetrica_;
    for (const auto& [f, m] : apelidosMetrica_)
        if (f == fonte) return *(ultimaMetrica_ = m);
    const QString chave = fonte.key();
    TMetricaFonte* m = nullptr;
    for (auto& existente : metricas_)
        if (existente->Fonte().key() == chave) m = existente.get();
    if (!m) {
        metricas_.push_back(std::make_unique<TMetricaFonte>(fonte));
        m = metricas_.back().get();
    }
    apelidosMetrica_.emplace_back(fonte, m);
    return *(ultimaMetrica_ = m);
}

// Object numbers start at 1; offsets_[id - 1] stays -1 until IniciarObjeto writes the object, and
// Terminar refuses to finish while any entry is still -1.
int TEscritorPdf::NovoObjeto() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void TEscritorPdf::Gravar(const QByteArray& dados) {
    // A short write throws, so posicao_ only ever counts bytes that really reached the device, and
    // the xref offsets depend on that.
    if (saida_.write(dados) != dados.size()) throw std::runtime_error("Falha ao gravar o PDF.");
    posicao_ += dados.size();
}

void TEscritorPdf::IniciarObjeto(int id) {
    // The object's byte offset is recorded before its header is written, which is the position the
    // xref table needs.
    offsets_[id - 1] = posicao_;
    Gravar(QByteArray::number(id) + " 0 obj\n");
}

void TEscritorPdf::GravarStream(int id, const QByteArray& dicionario, const QByteArray& dados, bool comprimir) {
    IniciarObjeto(id);
    QByteArray corpo;
    QByteArray dic = "<<" + dicionario;
    if (comprimir) {
        // qCompress writes the length in four bytes before the zlib stream.
        corpo = qCompress(dados, kNivelCompressao).mid(4);
        dic += " /Filter /FlateDecode";
    } else {
        corpo = dados;
    }
    // /Length is the size of the bytes actually written, compressed or not.
    dic += " /Length " + QByteArray::number(corpo.size()) + " >>\nstream\n";
    Gravar(dic);
    Gravar(corpo);
    Gravar("\nendstream\nendobj\n");
}

// Pages open lazily: every drawing call starts one when none is open, and this also closes any
// page still open.
void TEscritorPdf::NovaPagina() {
    if (paginaAberta_) FecharPagina();
    paginaAberta_ = true;
    conteudo_.clear();
    conteudo_.reserve(1 << 16);
    // Points from the top-left corner, as the reports draw.
    conteudo_ += "1 0 0 -1 0 ";
    Numero(conteudo_, tamanho_.height());
    conteudo_ += " cm\n";
    emTexto_ = false;
    fonteAtual_ = nullptr;
    // A new content stream starts from the default graphics state, so the cached color, width and
    // cap are cleared; the invalid QColor and -1 values match no real request, so the first
    // request of each is written out again.
    corTexto_ = corTraco_ = QColor();
    espessuraAtual_ = -1;
    pontaAtual_ = -1;
}

void TEscritorPdf::SairTexto() {
    if (!emTexto_) return;
    conteudo_ += "ET\n";
    emTexto_ = false;
    // Clearing the current font makes the next text object select its font again with Tf.
    fonteAtual_ = nullptr;
}

void TEscritorPdf::FecharPagina() {
    SairTexto();
    const int idConteudo = NovoObjeto();
    // The content stream is written before the page object that refers to it. Every page points at
    // the same resource dictionary, which Terminar writes later.
    GravarStream(idConteudo, QByteArray(), conteudo_);
    const int idPagina = NovoObjeto();
    IniciarObjeto(idPagina);
    Gravar("<< /Type /Page /Parent " + QByteArray::number(idPaginas_) + " 0 R /Resources " +
           QByteArray::number(idRecursos_) + " 0 R /Contents " + QByteArray::number(idConteudo) + " 0 R >>\nendobj\n");
    paginas_.push_back(idPagina);
    paginaAberta_ = false;
    conteudo_.clear();
}

void TEscritorPdf::DefinirCor(const QColor& cor, bool traco) {
    QColor& atual = traco ? corTraco_ : corTexto_;
    if (atual == cor) return;
    atual = cor;
    // A gray color is written as a single component: QColor(128, 128, 128) gives redF 0.50196,
    // written "0.502 g", while a colored value uses three components with rg or RG.
    if (cor.red() == cor.green() && cor.green() == cor.blue()) {
        Numero(conteudo_, cor.redF());
        conteudo_ += traco ? " G\n" : " g\n";
        return;
    }
    Numero(conteudo_, cor.redF());
    conteudo_ += ' ';
    Numero(conteudo_, cor.greenF());
    conteudo_ += ' ';
    Numero(conteudo_, cor.blueF());
    conteudo_ += traco ? " RG\n" : " rg\n";
}

// Returns the font resource for a QFont, searching first by equality and then by key, and creating
// one when neither matches. Each new resource gets the next /F number and two reserved objects,
// and it shares a TFace with any resource whose raw font has the same family and style.
TEscritorPdf::TFonteUsada& TEscritorPdf::Fonte(const QFont& fonte) {
    for (const auto& [f, usada] : apelidosFonte_)
        if (f == fonte) return *usada;
    // The same font reached another way (a painter's copy for its device
    // compares unequal) is the same resource.
    const QString chave = fonte.key();
    for (auto& f : fontes_)
        if (f->chave == chave) {
            apelidosFonte_.emplace_back(fonte, f.get());
            return *f;
        }
    auto nova = std::make_unique<TFonteUsada>();
    nova->fonte = fonte;
    nova->chave = chave;
    // The alias is recorded before Metrica is called; the new font is found again through it on
    // the next call with an equal QFont.
    apelidosFonte_.emplace_back(fonte, nova.get());
    nova->metrica = &Metrica(fonte);
    // A font sized in pixels uses its pixel size, which at this device's 72 dpi equals points.
    nova->tamanho = fonte.pixelSize() > 0 ? fonte.pixelSize() : fonte.pointSizeF();
    const QRawFont& bruta = nova->metrica->Bruta();
    const QString chaveFace = bruta.familyName() + u'|' + bruta.styleName();
    for (auto& face : faces_)
        if (face->chave == chaveFace) nova->face = face.get();
    if (!nova->face) {
        auto face = std::make_unique<TFace>();
        face->chave = chaveFace;
        face->bruta = bruta;
        face->idArquivo = NovoObjeto();
        face->idDescritor = NovoObjeto();
        face->idUnicode = NovoObjeto();
        QByteArray nome;
        // The base name is the family plus "-style" unless the style is empty, Book or Regular.
        // Only letters, digits and '-' are kept, and any non-ASCII one becomes 'X'.
        for (QChar c : bruta.familyName() + (bruta.styleName().isEmpty() || bruta.styleName() == QStringLiteral("Book") ||
                                                     bruta.styleName() == QStringLiteral("Regular")
                                                 ? QString()
                                                 : u'-' + bruta.styleName()))
            if (c.isLetterOrNumber() || c == u'-') nome += char(c.unicode() < 128 ? c.unicode() : 'X');
        // A subset is named with six capitals of its own before the name.
        const int n = static_cast<int>(faces_.size());
        // The face index picks two letters that make each subset's tag differ: face 0 gets
        // "KDVLAA+", and face 27 gets "KDVLBB+".
        face->nome = QByteArray("KDVL") + char('A' + n / 26 % 26) + char('A' + n % 26) + '+' + nome;
        nova->face = face.get();
        faces_.push_back(std::move(face));
    }
    nova->recurso = "/F" + QByteArray::number(static_cast<int>(fontes_.size()) + 1);
    nova->idTipo0 = NovoObjeto();
    nova->idCid = NovoObjeto();
    fontes_.push_back(std::move(nova));
    return *fontes_.back();
}

TEscritorPdf::TFonteUsada& TEscritorPdf::FonteDoTexto(const QFont& fonte) {
    // The resource already selected in the open text object is checked first, then the last one
    // looked up, and only then the general search.
    if (fonteAtual_ && fonteAtual_->fonte == fonte) return const_cast<TFonteUsada&>(*fonteAtual_);
    if (ultimaFonte_ && ultimaFonte_->fonte == fonte) return *ultimaFonte_;
    return *(ultimaFonte_ = &Fonte(fonte));
}

void TEscritorPdf::Texto(const QFont& fonte, QPointF base, QStringView texto, const QColor& cor, const QTransform& t) {
    if (texto.isEmpty()) return;
    TFonteUsada& f = FonteDoTexto(fonte);
    glifos_.clear();
    // glifos_ is a member buffer reused by every call; EscreverGlifos writes whatever it holds at
    // that moment.
    for (QChar c : texto) glifos_.push_back({c.unicode(), f.metrica->Glifo(c.unicode())});
    EscreverGlifos(f, base, cor, t);
}

void TEscritorPdf::TextoNoRetangulo(const QFont& fonte, const QRectF& r, QStringView texto, Qt::Alignment alinhamento,
                                    const QColor& cor, const QTransform& t) {
    if (texto.isEmpty()) return;
    TFonteUsada& f = FonteDoTexto(fonte);
    TMetricaFonte& m = *f.metrica;
    // medir refills glifos_ as it measures, so the text measured last is the text written; after
    // eliding that is the cut string.
    auto medir = [&](QStringView v) {
        glifos_.clear();
        qint64 soma = 0;
        for (QChar c : v) {
            const TMetricaFonte::TGlifo& g = m.Glifo(c.unicode());
            glifos_.push_back({c.unicode(), g});
            soma += g.avanco;
        }
        return soma / 64.0;
    };
    double largura = medir(texto);
    if (largura > r.width()) {
        // Too wide: cut with "…" as the painter's metrics do.
        const QString cortado = QFontMetricsF(fonte).elidedText(texto.toString(), Qt::ElideRight, r.width());
        if (cortado.isEmpty()) return;
        largura = medir(cortado);
    }
    double x = r.left();
    if (alinhamento & Qt::AlignRight) x = r.right() - largura;
    else if (alinhamento & Qt::AlignHCenter) x = r.left() + (r.width() - largura) / 2;
    // Centers the line box vertically and moves down to the baseline: with top 100, height 20,
    // line height 14 and ascent 11, the baseline is at 100 + 3 + 11 = 114.
    const double y = r.top() + (r.height() - m.Altura()) / 2 + m.Ascendente();
    EscreverGlifos(f, QPointF(x, y), cor, t);
}

void TEscritorPdf::EscreverGlifos(TFonteUsada& f, QPointF base, const QColor& cor, const QTransform& t) {
    if (glifos_.empty()) return;
    if (!paginaAberta_) NovaPagina();
    if (!emTexto_) {
        conteudo_ += "BT\n";
        emTexto_ = true;
    }
    DefinirCor(cor, false);
    if (fonteAtual_ != &f) {
        conteudo_ += f.recurso;
        conteudo_ += ' ';
        Numero(conteudo_, f.tamanho);
        conteudo_ += " Tf\n";
        fonteAtual_ = &f;
    }
    // Written in place: four numbers, then two bytes (escaped: four) a glyph.
    const qsizetype inicio = conteudo_.size();
    // Enough room for four numbers of at most 24 characters each plus a sign, the 17 fixed
    // characters, and four bytes per glyph, which is the worst escaped case. The resize at the end
    // trims the buffer to what was written.
    conteudo_.resize(inicio + 4 * 26 + 16 + 4 * qsizetype(glifos_.size()));
    char* w = conteudo_.data() + inicio;
    const QPointF p = t.map(base);
    // Only the transform's two scale terms and the mapped base point set the text matrix. -m22
    // undoes the page's y flip, so an identity transform writes "1 0 0 -1 x y Tm" and the glyphs
    // stand upright.
    w = EscreverNumero(w, t.m11());
    memcpy(w, " 0 0 ", 5);
    w = EscreverNumero(w + 5, -t.m22());
    *w++ = ' ';
    w = EscreverNumero(w, p.x());
    *w++ = ' ';
    w = EscreverNumero(w, p.y());
    memcpy(w, " Tm (", 5);
    w += 5;
    std::vector<char16_t>& usados = f.face->usados;
    for (const TGlifoTexto& gt : glifos_) {
        const quint32 glifo = gt.glifo.glifo;
        if (glifo >= usados.size()) usados.resize(glifo + 1, 0);
        // Each glyph keeps the first character it was drawn for, which the ToUnicode map later
        // uses; character 0 is recorded as U+FFFD so that 0 can still mean unused.
        if (!usados[glifo]) usados[glifo] = gt.caractere ? gt.caractere : 0xFFFD;
        if (glifo >= f.avancos.size()) f.avancos.resize(glifo + 1, -1);
        // Widths are kept per glyph for this size, the last advance seen wins, and -1 marks a
        // glyph never drawn at this size.
        f.avancos[glifo] = gt.glifo.avanco;
        // The code as two bytes of a literal string; the string's own delimiters
        // and line ends escaped.
        for (const char b : {char(glifo >> 8), char(glifo)}) {
            switch (b) {
                case '(': case ')': case '\\': *w++ = '\\'; *w++ = b; break;
                case '\r': *w++ = '\\'; *w++ = 'r'; break;
                case '\n': *w++ = '\\'; *w++ = 'n'; break;
                default: *w++ = b;
            }
        }
    }
    memcpy(w, ") Tj\n", 5);
    w += 5;
    conteudo_.resize(w - conteudo_.constData());
}

void TEscritorPdf::Linha(QPointF a, QPointF b, double espessura, const QColor& cor, Qt::PenCapStyle ponta) {
    if (!paginaAberta_) NovaPagina();
    SairTexto();
    DefinirCor(cor, true);
    if (espessura != espessuraAtual_) {
        Numero(conteudo_, espessura);
        conteudo_ += " w\n";
        espessuraAtual_ = espessura;
    }
    // PDF line cap codes: 0 is butt, 1 is round, 2 is projecting square. Any other Qt style falls
    // to 2.
    const int codigoPonta = ponta == Qt::FlatCap ? 0 : ponta == Qt::RoundCap ? 1 : 2;
    if (codigoPonta != pontaAtual_) {
        conteudo_ += QByteArray::number(codigoPonta) + " J\n";
        pontaAtual_ = codigoPonta;
    }
    Numero(conteudo_, a.x());
    conteudo_ += ' ';
    Numero(conteudo_, a.y());
    conteudo_ += " m ";
    Numero(conteudo_, b.x());
    conteudo_ += ' ';
    Numero(conteudo_, b.y());
    conteudo_ += " l S\n";
}

// espessura below zero means no stroke, and an invalid preenchimento means no fill; with neither,
// nothing is written.
void TEscritorPdf::Caminho(const QPainterPath& caminho, const QColor& preenchimento, double espessura, const QColor& traco) {
    const bool preencher = preenchimento.isValid();
    const bool tracar = espessura >= 0;
    if (caminho.isEmpty() || (!preencher && !tracar)) return;
    if (!paginaAberta_) NovaPagina();
    SairTexto();
    if (preencher) DefinirCor(preenchimento, false);
    if (tracar) {
        DefinirCor(traco, true);
        if (espessura != espessuraAtual_) {
            Numero(conteudo_, espessura);
            conteudo_ += " w\n";
            espessuraAtual_ = espessura;
        }
    }
    auto ponto = [&](const QPointF& p) {
        Numero(conteudo_, p.x());
        conteudo_ += ' ';
        Numero(conteudo_, p.y());
        conteudo_ += ' ';
    };
    for (int i = 0; i < caminho.elementCount(); ++i) {
        const QPainterPath::Element e = caminho.elementAt(i);
        if (e.isMoveTo()) {
            ponto(e);
            conteudo_ += "m\n";
        } else if (e.isLineTo()) {
            ponto(e);
            conteudo_ += "l\n";
        } else if (e.isCurveTo() && i + 2 < caminho.elementCount()) {
            ponto(e);
            ponto(caminho.elementAt(i + 1));
            ponto(caminho.elementAt(i + 2));
            conteudo_ += "c\n";
            i += 2;
        }
    }
    // The path's fill rule chooses the even-odd operators (f*, B*) or the nonzero-winding ones.
    const bool parImpar = caminho.fillRule() == Qt::OddEvenFill;
    if (preencher && tracar) conteudo_ += parImpar ? "B*\n" : "B\n";
    else if (preencher) conteudo_ += parImpar ? "f*\n" : "f\n";
    else conteudo_ += "S\n";
}

void TEscritorPdf::Imagem(const QRectF& r, const QImage& imagem) {
    if (imagem.isNull() || r.isEmpty()) return;
    if (!paginaAberta_) NovaPagina();
    SairTexto();
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB888);
    QByteArray amostras;
    amostras.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Rows are copied one by one at width * 3 bytes because QImage pads each scanline to four
    // bytes: a 5-pixel row holds 15 samples in a 16-byte line.
    for (int y = 0; y < rgb.height(); ++y) amostras.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    const QByteArray medidas = " /Width " + QByteArray::number(rgb.width()) + " /Height " + QByteArray::number(rgb.height()) +
                               " /BitsPerComponent 8";
    QByteArray dicionario = " /Type /XObject /Subtype /Image" + medidas + " /ColorSpace /DeviceRGB";
    // Alpha goes into a separate grayscale soft-mask image, one byte per pixel, written before the
    // image that refers to it.
    if (imagem.hasAlphaChannel()) {
        const QImage alfa = imagem.convertToFormat(QImage::Format_ARGB32);
        QByteArray mascara;
        mascara.reserve(qsizetype(alfa.width()) * alfa.height());
        for (int y = 0; y < alfa.height(); ++y) {
            const QRgb* linha = reinterpret_cast<const QRgb*>(alfa.constScanLine(y));
            for (int x = 0; x < alfa.width(); ++x) mascara += char(qAlpha(linha[x]));
        }
        const int idMascara = NovoObjeto();
        GravarStream(idMascara, " /Type /XObject /Subtype /Image" + medidas + " /ColorSpace /DeviceGray", mascara);
        dicionario += " /SMask " + QByteArray::number(idMascara) + " 0 R";
    }
    const int id = NovoObjeto();
    GravarStream(id, dicionario, amostras);
    // Every call writes a new image object with its own /Im name, even when the same image is
    // drawn again.
    const QByteArray nome = "/Im" + QByteArray::number(static_cast<int>(imagens_.size()) + 1);
    imagens_.emplace_back(nome, id);
    // Maps the image's unit square onto r under the flipped page: r = (10, 20, 100 × 50) gives
    // "100 0 0 -50 10 70 cm", which puts the image's top row at y = 20.
    conteudo_ += "q ";
    Numero(conteudo_, r.width());
    conteudo_ += " 0 0 ";
    Numero(conteudo_, -r.height());
    conteudo_ += ' ';
    Numero(conteudo_, r.left());
    conteudo_ += ' ';
    Numero(conteudo_, r.bottom());
    conteudo_ += " cm " + nome + " Do Q\n";
}

void TEscritorPdf::GravarFace(TFace& face) {
    const QByteArray ttf = SubconjuntoTrueType(face.bruta, face.usados);
    const QByteArray head = face.bruta.fontTable("head");
    const QByteArray hhea = face.bruta.fontTable("hhea");
    // unitsPerEm sits at offset 18 of head; 2048 is used when head is short or the value is zero,
    // so escala never divides by zero.
    const double unidades = head.size() >= 54 && U16(head, 18) ? U16(head, 18) : 2048;
    auto escala = [&](qint16 v) { return v * 1000.0 / unidades; };
    QByteArray d = " /Type /FontDescriptor /FontName /" + face.nome + " /Flags 4 /FontBBox [";
    // head holds xMin, yMin, xMax and yMax at offsets 36 to 42, scaled here to the 1000-unit glyph
    // space PDF uses.
    for (int o : {36, 38, 40, 42}) {
        Numero(d, escala(qint16(U16(head, o))));
        d += ' ';
    }
    // hhea's ascender and descender sit at offsets 4 and 6; the ascender also serves as
    // /CapHeight.
    const double ascendente = escala(qint16(U16(hhea, 4))), descendente = escala(qint16(U16(hhea, 6)));
    d += "] /ItalicAngle 0 /Ascent ";
    Numero(d, ascendente);
    d += " /Descent ";
    Numero(d, descendente);
    d += " /CapHeight ";
    Numero(d, ascendente);
    d += " /StemV 80";
    if (!ttf.isEmpty()) {
        GravarStream(face.idArquivo, " /Length1 " + QByteArray::number(ttf.size()), ttf);
        d += " /FontFile2 " + QByteArray::number(face.idArquivo) + " 0 R";
    } else {
        // Nothing to embed: the object number stays in use with an empty stream.
        GravarStream(face.idArquivo, QByteArray(), QByteArray());
    }
    IniciarObjeto(face.idDescritor);
    Gravar("<<" + d + " >>\nendobj\n");

    // Glyph to character, so that the text reads back.
    std::vector<std::pair<quint32, char16_t>> pares;
    for (quint32 g = 0; g < face.usados.size(); ++g)
        if (face.usados[g]) pares.emplace_back(g, face.usados[g]);
    QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // bfchar blocks are limited to 100 entries each, so 250 pairs are written as blocks of 100,
    // 100 and 50.
    for (size_t i = 0; i < pares.size(); i += 100) {
        const size_t fim = std::min(pares.size(), i + 100);
        cmap += QByteArray::number(qulonglong(fim - i)) + " beginbfchar\n";
        for (size_t j = i; j < fim; ++j) {
            cmap += '<';
            Hex4(cmap, pares[j].first);
            cmap += "> <";
            Hex4(cmap, pares[j].second);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    GravarStream(face.idUnicode, QByteArray(), cmap);
}

void TEscritorPdf::Terminar() {
    // A document with nothing drawn still gets one empty page.
    if (!paginaAberta_ && paginas_.empty()) NovaPagina();
    if (paginaAberta_) FecharPagina();
    // Faces are written only now, once every glyph any page used has been recorded in usados.
    for (auto& face : faces_) GravarFace(*face);
    for (auto& f : fontes_) {
        QByteArray w = "[";
        for (quint32 g = 0; g < f->avancos.size(); ++g) {
            if (f->avancos[g] < 0) continue;
            w += QByteArray::number(g) + " [";
            // Converts an advance in 64ths at this size to 1000-unit glyph space: 416/64 = 6.5
            // points at size 13 gives 500. /DW 0 applies to glyphs left out of /W.
            Numero(w, f->avancos[g] / 64.0 / f->tamanho * 1000.0);
            w += "] ";
        }
        w += ']';
        IniciarObjeto(f->idCid);
        Gravar("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + f->face->nome +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
               QByteArray::number(f->face->idDescritor) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " + w + " >>\nendobj\n");
        IniciarObjeto(f->idTipo0);
        Gravar("<< /Type /Font /Subtype /Type0 /BaseFont /" + f->face->nome + " /Encoding /Identity-H /DescendantFonts [" +
               QByteArray::number(f->idCid) + " 0 R] /ToUnicode " + QByteArray::number(f->face->idUnicode) +
               " 0 R >>\nendobj\n");
    }
    // One resource dictionary lists every font and image of the document and is shared by all
    // pages.
    QByteArray recursos = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (auto& f : fontes_) recursos += ' ' + f->recurso + ' ' + QByteArray::number(f->idTipo0) + " 0 R";
    recursos += " >> /XObject <<";
    for (const auto& [nome, id] : imagens_) recursos += ' ' + nome + ' ' + QByteArray::number(id) + " 0 R";
    recursos += " >> >>";
    IniciarObjeto(idRecursos_);
    Gravar(recursos + "\nendobj\n");

    QByteArray kids;
    for (int id : paginas_) kids += QByteArray::number(id) + " 0 R ";
    QByteArray caixa = "[0 0 ";
    Numero(caixa, tamanho_.width());
    caixa += ' ';
    Numero(caixa, tamanho_.height());
    caixa += ']';
    IniciarObjeto(idPaginas_);
    Gravar("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(Paginas()) + " /MediaBox " + caixa +
           " >>\nendobj\n");
    IniciarObjeto(idInfo_);
    Gravar("<< /Title " + TextoPdf(titulo_) + " /Creator " + TextoPdf(criador_) + " /Producer " + TextoPdf(criador_) +
           " >>\nendobj\n");
    IniciarObjeto(idCatalogo_);
    Gravar("<< /Type /Catalog /Pages " + QByteArray::number(idPaginas_) + " 0 R >>\nendobj\n");

    const qint64 inicioXref = posicao_;
    // Each xref entry is exactly 20 bytes; entry 0 is the free-list head, so /Size counts the
    // objects plus one.
    QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(offsets_.size() + 1)) + "\n0000000000 65535 f \n";
    for (qint64 o : offsets_) {
        if (o < 0) throw std::runtime_error("PDF incompleto: objeto sem conteúdo.");
        xref += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    }
    xref += "trailer\n<< /Size " + QByteArray::number(qulonglong(offsets_.size() + 1)) + " /Root " +
            QByteArray::number(idCatalogo_) + " 0 R /Info " + QByteArray::number(idInfo_) + " 0 R >>\nstartxref\n" +
            QByteArray::number(inicioXref) + "\n%%EOF\n";
    Gravar(xref);
}

// ---- Paint engine and device ----

TMotorPdf::TMotorPdf(TEscritorPdf& escritor) : QPaintEngine(QPaintEngine::AllFeatures), escritor_(escritor) {}

TMotorPdf* TMotorPdf::De(QPainter& p) {
    QPaintEngine* motor = p.paintEngine();
    // The engine type is compared before the cast, so the result is null for any painter not
    // painting on this engine.
    return motor && motor->type() == kTipo ? static_cast<TMotorPdf*>(motor) : nullptr;
}

// Only the transform, pen and brush are kept; every other state change is ignored.
void TMotorPdf::updateState(const QPaintEngineState& estado) {
    const QPaintEngine::DirtyFlags f = estado.state();
    if (f & DirtyTransform) transformacao_ = estado.transform();
    if (f & DirtyPen) pen_ = estado.pen();
    if (f & DirtyBrush) pincel_ = estado.brush();
}

void TMotorPdf::drawTextItem(const QPointF& p, const QTextItem& item) {
    if (pen_.style() == Qt::NoPen) return;
    // The text takes the pen's color, and the painter's transform is handed to the writer, which
    // maps the base point and scales the text matrix.
    escritor_.Texto(item.font(), p, item.text(), pen_.color(), transformacao_);
}

namespace {
// The square root of the absolute determinant is the transform's average linear scale: doubling
// both axes gives det 4 and a scale of 2, which doubles a pen width.
double Escala(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }
}  // namespace

void TMotorPdf::drawLines(const QLineF* linhas, int quantidade) {
    if (pen_.style() == Qt::NoPen) return;
    // Line ends are mapped to device coordinates before they reach the writer, so the PDF content
    // holds no transform of its own.
    const double espessura = pen_.widthF() * Escala(transformacao_);
    for (int i = 0; i < quantidade; ++i)
        escritor_.Linha(transformacao_.map(linhas[i].p1()), transformacao_.map(linhas[i].p2()), espessura, pen_.color(),
                        pen_.capStyle());
}

void TMotorPdf::drawPath(const QPainterPath& caminho) {
    // Only the brush's color is passed; with NoBrush an invalid color tells Caminho not to fill,
    // and with NoPen a width of -1 tells it not to stroke.
    const QColor preenchimento = pincel_.style() == Qt::NoBrush ? QColor() : pincel_.color();
    const double espessura = pen_.style() == Qt::NoPen ? -1 : pen_.widthF() * Escala(transformacao_);
    escritor_.Caminho(transformacao_.map(caminho), preenchimento, espessura, pen_.color());
}

void TMotorPdf::drawPolygon(const QPointF* pontos, int quantidade, PolygonDrawMode modo) {
    if (quantidade < 2) return;
    QPainterPath caminho(pontos[0]);
    for (int i = 1; i < quantidade; ++i) caminho.lineTo(pontos[i]);
    // A polyline is stroked only: the brush is cleared for the one drawPath call and then
    // restored.
    if (modo == PolylineMode) {
        const QBrush guardado = pincel_;
        pincel_ = Qt::NoBrush;
        drawPath(caminho);
        pincel_ = guardado;
        return;
    }
    caminho.closeSubpath();
    caminho.setFillRule(modo == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    drawPath(caminho);
}

void TMotorPdf::drawImage(const QRectF& r, const QImage& imagem, const QRectF& origem, Qt::ImageConversionFlags) {
    const QRect o = origem.toAlignedRect();
    // mapRect gives the bounding rectangle of the transformed target. The image is cropped to the
    // source rectangle unless that rectangle covers it whole.
    escritor_.Imagem(transformacao_.mapRect(r), o == imagem.rect() ? imagem : imagem.copy(o));
}

void TMotorPdf::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& origem) {
    drawImage(r, pixmap.toImage(), origem, Qt::AutoColor);
}

TDispositivoPdf::TDispositivoPdf(TEscritorPdf& escritor, QSizeF tamanho)
    : motor_(std::make_unique<TMotorPdf>(escritor)), tamanho_(tamanho) {}

TDispositivoPdf::~TDispositivoPdf() = default;

// At 72 dpi one unit is one point, so millimetres are units × 25.4 / 72: a 595-unit width gives
// 210 mm.
int TDispositivoPdf::metric(PaintDeviceMetric m) const {
    switch (m) {
        case PdmWidth: return qRound(tamanho_.width());
        case PdmHeight: return qRound(tamanho_.height());
        case PdmWidthMM: return qRound(tamanho_.width() * 25.4 / 72);
        case PdmHeightMM: return qRound(tamanho_.height() * 25.4 / 72);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        // With a pixel ratio of 1 the scaled ratio equals the scale factor itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
    }
}

}  // namespace kdvl
