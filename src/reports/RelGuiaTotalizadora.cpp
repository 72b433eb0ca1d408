/*
 * Draws the printed collection slips (guias) and the per-worker statements with QPainter, and
 * hands them to the report base either for preview or, for guias, straight into a PDF. The free
 * helpers lay out boxes top to bottom by a running y coordinate; each guia page holds two copies
 * separated by a dashed cut. The two report classes keep their built items in a vector and give
 * the base one single-cell row per item, so row N draws item N over the whole usable area of its
 * own page. ExportarGuiasPDF works without the report base: it loads guias in parts of 200, draws
 * one page per list entry in list order, and commits the output file only at the end. The header
 * (logo, generation time, version) comes from CabecalhoGuiaPadrao and is built once per print.
 */
#include "reports/RelGuiaTotalizadora.h"

#include "core/Saida.h"

#include "core/DBUtils.h"
#include "core/LogErro.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "slips/GuiaTrabalhador.h"
#include "slips/Intercalado25.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <stdexcept>

namespace kdvl {
namespace {

// Height in points of one box row; every Linha call is followed by y += kAlturaCaixa. In a guia
// copy the five box rows, the 34-point header and the 6 and 20 point gaps put the bars at top +
// 185.
constexpr double kAlturaCaixa = 25;
// Guias loaded per query while a PDF is written: memory stays that of one part.
constexpr size_t kGuiasPorParte = 200;
// The label sits in an 8-point strip at top + 1. The value area starts at top + 10 and is
// r.height() - 11 high, so a 25-point box leaves 14 points for the value.
constexpr double kRotulo = 6;  // label font, points
constexpr double kValor = 9;

// A box with its label at the top and its value below.
void Caixa(QPainter& p, const QRectF& r, const QString& rotulo, const QString& valor,
           Qt::Alignment alinhamento = Qt::AlignLeft) {
    // A thin outline with no brush, so the box frames its texts without filling over anything
    // drawn before it.
    p.setPen(QPen(Qt::black, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setFont(TRelPadrao::Fonte(kRotulo));
    TRelPadrao::DesenharTexto(p, QRectF(r.left() + 2, r.top() + 1, r.width() - 4, 8), rotulo, Qt::AlignLeft);
    p.setFont(TRelPadrao::Fonte(kValor, true));
    TRelPadrao::DesenharTexto(p, QRectF(r.left() + 3, r.top() + 10, r.width() - 6, r.height() - 11), valor, alinhamento);
}

// A row of boxes sharing the width by the given fractions.
void Linha(QPainter& p, double x, double y, double largura, const std::vector<std::pair<double, std::pair<QString, QString>>>& caixas,
           double altura = kAlturaCaixa) {
    // Each fraction is a share of largura, and x moves right by each box's width. With a width of
    // 500, fractions 0.68 and 0.32 give boxes of 340 and 160 points. Fractions that add up to less
    // than 1 leave the rest of the row free. Values are always left-aligned because no alignment
    // is passed.
    for (const auto& [fracao, textos] : caixas) {
        const double w = largura * fracao;
        Caixa(p, QRectF(x, y, w, altura), textos.first, textos.second);
        x += w;
    }
}

// The fallback logo, drawn in memory: a 180x90 white image with a rounded frame and the text
// centred in it.
QImage LogoEmbutido() {
    QImage img(180, 90, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 6));
    p.setBrush(QColor(230, 240, 250));
    p.drawRoundedRect(QRectF(4, 4, 172, 82), 14, 14);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 70, 140));
    p.drawText(QRectF(4, 4, 172, 82), Qt::AlignCenter, QStringLiteral("FGTS"));
    return img;
}

// The logo is scaled to fit 60x30 with its aspect kept; a 180x90 logo becomes 60x30. Text starts
// at left + 66 to clear it. The copy name goes in the last 130 points of the first line. At top +
// 18 a 7-point line shows the generation time on the left and the version on the right.
void DesenharCabecalhoVia(QPainter& p, const QRectF& r, const QString& via, const TCabecalhoGuia& c, const QString& titulo) {
    const double hLogo = 30;
    if (!c.Logo.isNull()) {
        const QSizeF cabe = QSizeF(c.Logo.size()).scaled(QSizeF(60, hLogo), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(r.left(), r.top()), cabe), c.Logo);
    }
    p.setPen(Qt::black);
    // The statement's long title takes the whole width; the guia's leaves room for the copy's name.
    p.setFont(TRelPadrao::Fonte(via.isEmpty() ? 11 : 13, true));
    TRelPadrao::DesenharTexto(p, QRectF(r.left() + 66, r.top(), r.width() - 66 - (via.isEmpty() ? 0 : 134), 18), titulo,
                              Qt::AlignLeft);
    p.setFont(TRelPadrao::Fonte(10, true));
    // For the statement `via` is empty, so this call draws no text.
    TRelPadrao::DesenharTexto(p, QRectF(r.right() - 130, r.top(), 130, 14), via, Qt::AlignRight);
    p.setFont(TRelPadrao::Fonte(7));
    TRelPadrao::DesenharTexto(p, QRectF(r.left() + 66, r.top() + 18, r.width() - 66, 9), c.GeradaEm, Qt::AlignLeft);
    TRelPadrao::DesenharTexto(p, QRectF(r.right() - 250, r.top() + 18, 250, 9), c.LinhaVersao, Qt::AlignRight);
}

// One copy of the guia in the rectangle; returns nothing, draws everything.
void DesenharVia(QPainter& p, const QRectF& r, const TGuiaImpressa& g, const TCabecalhoGuia& c, const QString& via,
                 double razao) {
    // The guia always carries the fixed title. The first box row starts 34 points down so it
    // clears the 30-point logo.
    DesenharCabecalhoVia(p, r, via, c, QStringLiteral("KDVL - Kadevela"));
    const double x = r.left(), w = r.width();
    double y = r.top() + 34;
    auto par = [](const char* rotulo, const QString& valor) { return std::make_pair(QString::fromUtf8(rotulo), valor); };
    Linha(p, x, y, w, {{0.68, par("01 - Razão social/Nome", g.RazaoSocial)}, {0.32, par("02 - CNPJ/CEI", g.Inscricao)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w,
          {{0.68, par("03 - Endereço (logradouro, nº, andar, apartamento)", g.Endereco)},
           {0.32, par("04 - Contato/DDD/telefone", g.Contato)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w,
          {{0.18, par("05 - CEP", g.CEP)}, {0.30, par("06 - Bairro/distrito", g.Bairro)},
           {0.40, par("07 - Município", g.Municipio)}, {0.12, par("08 - UF", g.UF)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w,
          {{0.15, par("09 - FPAS", g.FPAS)}, {0.15, par("10 - Simples", g.Simples)},
           {0.40, par("11- Identificador", g.Identificador)}, {0.30, par("12- Total a Recolher", g.Total)}});
    y += kAlturaCaixa;
    // This row fills only half the width (0.30 + 0.20). The notice drawn below uses the right
    // half, 6 points in.
    Linha(p, x, y, w,
          {{0.30, par("13- Data de Validade =", g.Validade)}, {0.20, par("14 - Qtde Trabalhadores", g.Trabalhadores)}});
    // The notice beside them, and the box the bank stamps.
    p.setFont(TRelPadrao::Fonte(8, true));
    p.setPen(Qt::black);
    TRelPadrao::DesenharTexto(p, QRectF(x + w * 0.5 + 6, y, w * 0.5 - 6, kAlturaCaixa),
                              QStringLiteral("Atenção: não receber após Validade"), Qt::AlignLeft);
    y += kAlturaCaixa + 6;

    // The digitable line in four groups of 12, and the bars under it beside
    // the box the bank stamps.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    mono.setBold(true);
    mono.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(mono);
    p.setPen(Qt::black);
    // The groups are joined with two spaces in a monospaced font, so every character takes the
    // same width.
    TRelPadrao::DesenharTexto(p, QRectF(x, y, w, 16), g.GruposLinha.join(QStringLiteral("  ")), Qt::AlignLeft);
    y += 20;
    const double larguraAutenticacao = 100;
    // The stamp box is 100 points wide at the right edge, at the same y and height as the bars,
    // which start at x.
    const QRectF autenticacao(x + w - larguraAutenticacao, y, larguraAutenticacao, kAlturaBarras);
    p.setPen(QPen(Qt::black, 0.6));
    p.drawRect(autenticacao);
    p.setFont(TRelPadrao::Fonte(kRotulo));
    TRelPadrao::DesenharTexto(p, QRectF(autenticacao.left() + 2, autenticacao.top() + 1, autenticacao.width() - 4, 8),
                              QStringLiteral("Autenticação mecânica"), Qt::AlignLeft);
    // Each copy passes its own ratio to the bar pattern; the module width and bar height are left
    // at their defaults.
    DesenharIntercalado25(p, QPointF(x, y), g.CodigoBarras, razao);
}

}  // namespace

// Bar start and width come in modules and are multiplied by `modulo`. A bar at Inicio 10 with
// Largura 3 and modulo 0.5 fills x + 5 with a width of 1.5. A pattern that the builder leaves
// empty draws nothing. save/restore keep the caller's pen and render hints.
void DesenharIntercalado25(QPainter& p, const QPointF& origem, const QString& digitos, double razao, double modulo,
                           double altura) {
    const TPadraoI25 padrao = PadraoIntercalado25(digitos, razao);
    if (padrao.Vazio()) return;
    p.save();
    // Antialiasing is turned off so bar edges are not blended into grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (const TBarraI25& b : padrao.Barras)
        p.fillRect(QRectF(origem.x() + b.Inicio * modulo, origem.y(), b.Largura * modulo, altura), Qt::black);
    p.restore();
}

// Loads the bitmap from the program folder when it exists. If the file is missing or does not
// load, the logo stays null and the built-in one is used. The version line is only read when
// BancoDados is set. A failure there is logged, and the header is returned without that line.
TCabecalhoGuia CabecalhoGuiaPadrao() {
    TCabecalhoGuia c;
    const QString arquivo = CaminhoPrograma(QStringLiteral("PSMN/_img/FGTS.bmp"));
    if (QFile::exists(arquivo)) c.Logo.load(arquivo);
    if (c.Logo.isNull()) c.Logo = LogoEmbutido();
    // The time of the call. Each print builds the header once, so all its pages show the same
    // time.
    c.GeradaEm = QStringLiteral("Gerada em ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    if (BancoDados) {
        try {
            const QString versao = Utilitarios.VersaoSistema(true).trimmed();
            if (!versao.isEmpty()) c.LinhaVersao = QStringLiteral("Versão do Aplicativo: ") + versao;
        } catch (const std::exception& e) {
            RegistrarErroTecnico(e);
        }
    }
    return c;
}

// The page is split in two. With a height of 800: the first copy covers 0 to 380, the cut is at
// 394, and the second copy runs from 406 to 800.
void DesenharGuiaTotalizadora(QPainter& p, const QRectF& pagina, const TGuiaImpressa& guia, const TCabecalhoGuia& c) {
    p.save();
    const double metade = pagina.height() / 2;
    DesenharVia(p, QRectF(pagina.left(), pagina.top(), pagina.width(), metade - 20), guia, c, QStringLiteral("Via Empresa"),
                kRazaoViaEmpresa);
    // The cut between the copies.
    p.setPen(QPen(Qt::black, 0.5, Qt::DashLine));
    p.drawLine(QPointF(pagina.left(), pagina.top() + metade - 6), QPointF(pagina.right(), pagina.top() + metade - 6));
    DesenharVia(p, QRectF(pagina.left(), pagina.top() + metade + 6, pagina.width(), metade - 6), guia, c,
                QStringLiteral("Via Banco"), kRazaoViaBanco);
    p.restore();
}

// The empty copy name gives the statement the 11-point title across the full width. Rows are drawn
// in order, each moving y down.
void DesenharDemonstrativo(QPainter& p, const QRectF& r, const TDemonstrativoImpresso& d, const TCabecalhoGuia& c) {
    p.save();
    DesenharCabecalhoVia(p, r, QString(), c, d.Titulo);
    const double x = r.left(), w = r.width();
    double y = r.top() + 36;
    auto par = [](const char* rotulo, const QString& valor) { return std::make_pair(QString::fromUtf8(rotulo), valor); };
    // Captures y by reference and moves it down 15, so a section title must be drawn before its
    // boxes.
    auto titulo = [&](const QString& t) {
        p.setPen(Qt::black);
        p.setFont(TRelPadrao::Fonte(9, true));
        TRelPadrao::DesenharTexto(p, QRectF(x, y, w, 14), t, Qt::AlignLeft);
        y += 15;
    };
    Linha(p, x, y, w, {{1.0, par("Identificador:", d.Identificador)}});
    y += kAlturaCaixa + 6;

    titulo(QStringLiteral("Dados do Empregador"));
    Linha(p, x, y, w, {{0.68, par("Razão Social/Nome", d.RazaoSocial)}, {0.32, par("CNPJ/CEI", d.Inscricao)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w,
          {{0.50, par("Endereço", d.Endereco)}, {0.15, par("CEP", d.CEP)}, {0.27, par("Município", d.Municipio)},
           {0.08, par("UF", d.UF)}});
    y += kAlturaCaixa;
    // The tomador box has an empty label.
    Linha(p, x, y, w, {{0.2, par("FPAS", d.FPAS)}, {0.2, par("SIMPLES", d.Simples)}, {0.2, par("CNAE", d.CNAE)},
                       {0.4, par("", d.Tomador)}});
    y += kAlturaCaixa + 6;

    titulo(QStringLiteral("Dados do Trabalhador"));
    Linha(p, x, y, w, {{0.60, par("Nome", d.Nome)}, {0.20, par("PIS/PASEP", d.Pis)}, {0.20, par("Admissão", d.Admissao)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w,
          {{0.20, par("Opção", d.Opcao)}, {0.20, par("CTPS:", d.Ctps)}, {0.20, par("Nascimento", d.Nascimento)},
           {0.15, par("Categoria", d.Categoria)}, {0.25, par("Movimentação:", d.Movimentacao)}});
    y += kAlturaCaixa;
    Linha(p, x, y, w, {{0.5, par("Aviso Prévio: ", d.AvisoPrevio)}, {0.5, par("Dissídio/Acordo:", d.Dissidio)}});
    y += kAlturaCaixa + 6;

    titulo(QStringLiteral("Informações Financeiras"));
    // Column 0 is the row-label column, so only headers 1 to 4 are drawn.
    const QStringList colunas{QString(), QStringLiteral("Mês Anterior a Rescisão"), QStringLiteral("Mês Rescisão"),
                              QStringLiteral("Aviso Prévio Indenizado"), QStringLiteral("Multa Rescisória")};
    const QStringList linhas{QStringLiteral("Remuneração/Saldo"), QStringLiteral("Depósito"), QStringLiteral("JAM"),
                             QStringLiteral("Encargos"), QStringLiteral("Contrib.Social")};
    const double wc = w / 5;
    p.setFont(TRelPadrao::Fonte(8, true));
    for (int c2 = 1; c2 < 5; ++c2) TRelPadrao::DesenharTexto(p, QRectF(x + c2 * wc, y, wc - 4, 12), colunas[c2], Qt::AlignRight);
    y += 13;
    // A 5x4 grid of values: d.Valores[l][c2] is read for l < 5 and c2 < 4. Each value column is
    // w/5 wide with a 4-point right gap.
    for (int l = 0; l < 5; ++l) {
        p.setFont(TRelPadrao::Fonte(8, true));
        TRelPadrao::DesenharTexto(p, QRectF(x, y, wc, 12), linhas[l], Qt::AlignLeft);
        p.setFont(TRelPadrao::Fonte(8));
        for (int c2 = 0; c2 < 4; ++c2)
            TRelPadrao::DesenharTexto(p, QRectF(x + (c2 + 1) * wc, y, wc - 4, 12), d.Valores[l][c2], Qt::AlignRight);
        y += 12;
    }
    y += 6;
    p.setFont(TRelPadrao::Fonte(9, true));
    TRelPadrao::DesenharTexto(p, QRectF(x, y, w / 2, 14), QStringLiteral("Valor Trabalhador: ") + d.ValorTrabalhador, Qt::AlignLeft);
    TRelPadrao::DesenharTexto(p, QRectF(x + w / 2, y, w / 2, 14), QStringLiteral("Valor Devido pela Empresa: ") + d.ValorEmpresa,
                              Qt::AlignRight);
    y += 15;
    p.setFont(TRelPadrao::Fonte(8));
    TRelPadrao::DesenharTexto(p, QRectF(x, y, w, 12), QStringLiteral("Cabe ao trabalhador os valores de Depósito e JAM"),
                              Qt::AlignLeft);
    y += 18;
    // The payment box is drawn only for a settled guia.
    if (d.Quitada) {
        titulo(QStringLiteral("Informações de Pagamento da Guia"));
        Linha(p, x, y, w, {{0.5, par("Banco/Agência:", d.BancoAgencia)}, {0.5, par("Data de Quitação:", d.DataQuitacao)}});
    }
    p.restore();
}

// ---- Report base ----

// The screens install the preview window (this library has no widgets).
std::function<void(TRelPadrao&, const QString&)> AbrirPreviewGuias;

// Together with AlturaDetalhe returning the full usable height, each row gets a page of its own.
TRelGuiaPadrao::TRelGuiaPadrao() { UmaLinhaPorPagina = true; }

double TRelGuiaPadrao::AlturaDetalhe(int) const { return AreaUtil().height(); }

// guias_ is stored before the rows are set, and each row's only cell is its guia's line.
// DesenharDetalhe reads guias_ by the same index, so both must stay in the same order.
void TRelGuiaTotalizadora::DefinirGuias(std::vector<TGuiaImpressa> guias) {
    guias_ = std::move(guias);
    std::vector<QStringList> linhas;
    linhas.reserve(guias_.size());
    for (const TGuiaImpressa& g : guias_) linhas.push_back({g.Linha});
    DefinirLinhas(std::move(linhas));
}

// Ignores the rectangle it is given and draws over the whole usable area. An index outside guias_
// draws nothing.
void TRelGuiaTotalizadora::DesenharDetalhe(QPainter& p, const QRectF&, int linha) const {
    if (linha < 0 || linha >= static_cast<int>(guias_.size())) return;
    DesenharGuiaTotalizadora(p, AreaUtil(), guias_[static_cast<size_t>(linha)], Cabecalho);
}

// If loading fails or finds no guias, *codigo gets the loader's message code, or "0092" when that
// code is empty, and false is returned. indice finds a guia's list entry by its trimmed line; a
// guia with no entry gets the lookup's default value.
bool TRelGuiaTotalizadora::ImprimirGuias(const TListaDadoEmpresa& lista, const QString& colunaOrdem, QString* codigo) {
    TGuiaEmpresa guia;
    if (!guia.CarregarPorLista(lista, colunaOrdem) || guia.Quantidade() == 0) {
        if (codigo) *codigo = guia.CodigoMensagem.isEmpty() ? QStringLiteral("0092") : guia.CodigoMensagem;
        return false;
    }
    const auto indice = IndicePorLinha(lista);
    std::vector<TGuiaImpressa> guias;
    for (guia.Primeiro(); !guia.Fim(); guia.Proximo())
        guias.push_back(MontarGuiaImpressa(guia, indice.value(guia.CodigoBarras.trimmed())));
    // Rebuilt on each print, so the generation time is that of this print.
    Cabecalho = CabecalhoGuiaPadrao();
    Titulo = TituloDocumento = QStringLiteral("KDVL - Kadevela");
    DefinirGuias(std::move(guias));
    if (AbrirPreviewGuias) AbrirPreviewGuias(*this, QStringLiteral("Guia de Recolhimento"));
    return true;
}

void TREL_Padrao_Recolhimento::DefinirPaginas(std::vector<TDemonstrativoImpresso> paginas) {
    paginas_ = std::move(paginas);
    std::vector<QStringList> linhas;
    linhas.reserve(paginas_.size());
    for (const TDemonstrativoImpresso& d : paginas_) linhas.push_back({d.Pis});
    DefinirLinhas(std::move(linhas));
}

void TREL_Padrao_Recolhimento::DesenharDetalhe(QPainter& p, const QRectF&, int linha) const {
    if (linha < 0 || linha >= static_cast<int>(paginas_.size())) return;
    DesenharDemonstrativo(p, AreaUtil(), paginas_[static_cast<size_t>(linha)], Cabecalho);
}

// Loads the guia of `linha`. A given worker gives a single page. Otherwise every worker line of
// `chaves` is loaded, and the guia is reloaded whenever a line belongs to another one. Lines for
// guias A, A and B load A once, then B once.
bool TREL_Padrao_Recolhimento::Montar(const QString& linha, const std::vector<TChaveGuiaTrabalhador>& chaves,
                                      TGuiaTrabalhador* trabalhador, const QString& colunaOrdem, QString* codigo) {
    auto falhar = [codigo](const QString& c) {
        if (codigo) *codigo = c.isEmpty() ? QStringLiteral("0092") : c;
        return false;
    };
    TGuiaEmpresa guia;
    guia.CodigoBarras = linha.trimmed();
    if (!guia.CarregarPorCodigoBarras() || guia.Quantidade() == 0) return falhar(guia.CodigoMensagem);
    std::vector<TDemonstrativoImpresso> paginas;
    if (trabalhador) {
        paginas.push_back(MontarDemonstrativo(guia, *trabalhador));
    } else {
        TGuiaTrabalhador linhas;
        linhas.CodigoBarras = guia.CodigoBarras;
        // "NU_PIS_GUIA ASC" names the column and its direction: the column is what counts.
        const QString coluna = colunaOrdem.trimmed().section(u' ', 0, 0);
        if (!linhas.CarregarPorGuia(chaves, coluna) || linhas.Quantidade() == 0) return falhar(linhas.CodigoMensagem);
        for (linhas.Primeiro(); !linhas.Fim(); linhas.Proximo()) {
            // Each page with the guia of its own line.
            if (linhas.CodigoBarras.trimmed() != guia.CodigoBarras.trimmed()) {
                guia.CodigoBarras = linhas.CodigoBarras.trimmed();
                if (!guia.CarregarPorCodigoBarras() || guia.Quantidade() == 0) return falhar(guia.CodigoMensagem);
            }
            paginas.push_back(MontarDemonstrativo(guia, linhas));
        }
    }
    Cabecalho = CabecalhoGuiaPadrao();
    // front() needs at least one page. The worker branch adds one, and the other branch returns
    // early when no line was loaded.
    Titulo = TituloDocumento = paginas.front().Titulo;
    DefinirPaginas(std::move(paginas));
    // On success the code is cleared, so the caller sees an empty code.
    if (codigo) codigo->clear();
    return true;
}

bool TREL_Padrao_Recolhimento::ImprimirDemonstrativo(const QString& linha, const std::vector<TChaveGuiaTrabalhador>& chaves,
                                                     TGuiaTrabalhador* trabalhador, const QString& colunaOrdem, QString* codigo) {
    if (!Montar(linha, chaves, trabalhador, colunaOrdem, codigo)) return false;
    if (AbrirPreviewGuias) AbrirPreviewGuias(*this, QStringLiteral("Demonstrativo do Trabalhador"));
    return true;
}

// ---- Streaming to a PDF ----

int ExportarGuiasPDF(const QString& arquivo, const TListaDadoEmpresa& lista, const std::function<bool(int)>& aCadaPagina) {
    // An empty list is refused before any output is opened.
    if (lista.empty()) throw std::runtime_error("Nenhuma guia para imprimir.");
    // The PDF is written into destino's device. The file only counts after Confirmar, which the
    // early return of 0 relies on.
    TArquivoSaida destino(arquivo);
    if (!destino.Abrir())
        throw std::runtime_error(("Não foi possível gravar " + arquivo + ": " + destino.Erro()).toStdString());
    QIODevice& saida = destino.Dispositivo();
    const TCabecalhoGuia cabecalho = CabecalhoGuiaPadrao();
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const double margem = TRelPadrao::kMargem;
    // The usable rectangle is the A4 page in points, about 595x842, minus kMargem on each side.
    const QRectF util(margem, margem, a4.width() - 2 * margem, a4.height() - 2 * margem);
    int feitas = 0;
    {
        QPdfWriter pdf(&saida);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Portrait);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 600 dpi the painter works in device pixels. The scale below, logicalDpiX/72 (about
        // 8.33), turns the point-based layout into those units: a 25-point box becomes about 208.
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("KDVL - Kadevela"));
        pdf.setCreator(QStringLiteral("KDVL Eletrônica"));
        QPainter p;
        if (!p.begin(&pdf)) throw std::runtime_error(("Não foi possível gravar " + arquivo).toStdString());
        const double escala = pdf.logicalDpiX() / 72.0;
        const auto indice = IndicePorLinha(lista);
        // The list is read in slices of kGuiasPorParte, each with its own query. For 450 entries
        // the slices are 0–199, 200–399 and 400–449.
        for (size_t inicio = 0; inicio < lista.size(); inicio += kGuiasPorParte) {
            const size_t fim = std::min(lista.size(), inicio + kGuiasPorParte);
            const TListaDadoEmpresa parte(lista.begin() + static_cast<qsizetype>(inicio), lista.begin() + static_cast<qsizetype>(fim));
            TGuiaEmpresa guia;
            if (!guia.CarregarPorLista(parte, QString())) {
                p.end();
                throw std::runtime_error(("Falha ao ler as guias (" + guia.CodigoMensagem + ").").toStdString());
            }
            // Guias are keyed by trimmed line, so pages follow the order of the list, not the
            // order of the query. A line listed twice maps to one entry but is drawn for each list
            // entry.
            QHash<QString, TGuiaImpressa> paginas;
            for (guia.Primeiro(); !guia.Fim(); guia.Proximo()) {
                const QString l = guia.CodigoBarras.trimmed();
                paginas.insert(l, MontarGuiaImpressa(guia, indice.value(l)));
            }
            for (const TDadoEmpresa& d : parte) {
                const auto it = paginas.constFind(d.CodigoBarras.trimmed());
                // One entry that the query did not return stops the whole export.
                if (it == paginas.cend()) {
                    p.end();
                    throw std::runtime_error(("Guia não encontrada: " + d.CodigoBarras).toStdString());
                }
                // The writer opens with its first page, so a new page is started only before the
                // second and later ones.
                if (feitas > 0 && !pdf.newPage()) throw std::runtime_error("Falha ao iniciar uma nova página.");
                p.save();
                // Scaling inside save/restore, so each page starts from the unscaled state.
                p.scale(escala, escala);
                DesenharGuiaTotalizadora(p, util, *it, cabecalho);
                p.restore();
                ++feitas;
                // The callback gets the number of pages drawn so far. Returning false ends the
                // painter and returns 0 without confirming the file.
                if (aCadaPagina && !aCadaPagina(feitas)) {
                    p.end();
                    return 0;  // not confirmed: nothing is written
                }
            }
        }
        // Ending the painter finishes the PDF. The writer is destroyed at the end of this block,
        // before the file is confirmed.
        if (!p.end()) throw std::runtime_error(("Não foi possível gravar " + arquivo).toStdString());
    }
    // Commits the file. The count returned equals the number of list entries drawn.
    if (!destino.Confirmar())
        throw std::runtime_error(("Não foi possível gravar " + arquivo + ": " + destino.Erro()).toStdString());
    return feitas;
}

}  // namespace kdvl
