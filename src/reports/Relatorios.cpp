/*
 * Builds the named listings on top of the listing class: each report constructor sets its title,
 * columns, the columns whose text is wrapped, and the cells that give grouping, group headers and
 * page headers. Col sizes a column from sample text in the detail font. Acrescentar wraps the
 * chosen cells to their column widths before the row is stored. CabecalhoPagina and CabecalhoGrupo
 * read cells of a row into header lines. CriarRelatorio picks a report by name, fetches its rows,
 * returns null with a no-data message when there are none, and otherwise sets the version line and
 * document title before loading the rows.
 */
#include "reports/Relatorios.h"

#include "core/DBUtils.h"
#include "core/Utilitarios.h"
#include "reports/EscritorPdf.h"
#include "reports/RelOcorrenciaChave.h"

#include <QFontMetricsF>
#include <QPainter>
#include <stdexcept>

namespace kdvl {

namespace {

const QString kConferencia = QStringLiteral("RELATÓRIO PARA CONFERÊNCIA");

// A column as wide as its head or its widest expected value (`modelo`),
// whichever is wider; without a model it shares what is left of the line.
TColunaRelatorio Col(const char* titulo, const char* modelo, TTipoColuna tipo = TTipoColuna::Texto, int celula = -1) {
    // Without a model, Largura stays 0, so the column takes an equal share of the width the sized
    // columns leave.
    TColunaRelatorio c;
    c.Titulo = QString::fromUtf8(titulo);
    c.Tipo = tipo;
    c.Celula = celula;
    if (modelo) {
        // The head is measured in the bold detail font and the model in the plain one, so the
        // column fits whichever of the two is wider.
        const double pontos = std::max(QFontMetricsF(TRelPadrao::Fonte(TRelPadrao::kFonteDetalhe, true)).horizontalAdvance(c.Titulo),
                                       QFontMetricsF(TRelPadrao::Fonte(TRelPadrao::kFonteDetalhe)).horizontalAdvance(QString::fromUtf8(modelo)));
        // Points plus 10 of padding, converted to millimetres; for example, a widest text of 62
        // points gives (62 + 10) × 25.4 / 72 = 25.4 mm.
        c.Largura = (pontos + 10) * 25.4 / 72.0;
    }
    return c;
}

// kLivre marks a free-width column; the other models are sample values whose width in the detail
// font sets the column.
constexpr const char* kLivre = nullptr;
constexpr const char* kData = "00/00/0000";
constexpr const char* kPis = "000.00000.00-0";
constexpr const char* kCnpj = "00.000.000/0000-00";

// Words of `texto` on lines no wider than `largura` points; a word longer
// than a line is cut.
QString Quebrar(const QString& texto, TMetricaFonte& m, double largura) {
    // Empty text, or text that already fits, comes back unchanged, so most cells skip the word
    // loop.
    if (texto.isEmpty() || m.Largura(texto) <= largura) return texto;
    QStringList linhas;
    QString atual;
    // Splitting skips empty pieces, so a run of spaces becomes a single space on the wrapped line.
    for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts)) {
        // Greedy fill: a word joins the current line while the joined text still fits.
        const QString tentativa = atual.isEmpty() ? palavra : atual + u' ' + palavra;
        if (m.Largura(tentativa) <= largura) {
            atual = tentativa;
            continue;
        }
        // A word that does not fit closes the current line and starts the next one.
        if (!atual.isEmpty()) linhas << atual;
        atual = palavra;
        // A word wider than a whole line is cut into pieces. n shrinks to the longest prefix that
        // fits, but never below 1, so each pass removes at least one character and the loop ends.
        // With 5-point letters and 30 points, "ABCDEFGH" gives "ABCDEF", then "GH".
        while (m.Largura(atual) > largura && atual.size() > 1) {
            qsizetype n = atual.size() - 1;
            while (n > 1 && m.Largura(atual.left(n)) > largura) --n;
            linhas << atual.left(n);
            atual = atual.mid(n);
        }
    }
    if (!atual.isEmpty()) linhas << atual;
    // The lines are joined with line breaks, which the detail band draws as one line each.
    return linhas.join(u'\n');
}

}  // namespace

// ---- The common listing ----

void TRelListagem::Carregar(TListagem listagem) {
    // The listing's own header lines; CabecalhoPagina puts them first on every page.
    fixas_ = std::move(listagem.cabecalho);
    // Earlier rows are dropped, so a second load replaces the rows rather than adding to them.
    LimparLinhas();
    // Every row goes through Acrescentar, so the wrapping applies to loaded rows as well as
    // streamed ones.
    for (QStringList& linha : listagem.linhas) Acrescentar(std::move(linha));
}

void TRelListagem::Acrescentar(QStringList linha) {
    if (!ColunasQuebradas.empty()) {
        // Metric and column geometry are cached on the first row. Colunas must therefore be final
        // before any row is added, because later changes are not seen.
        if (!metrica_) {
            metrica_ = std::make_unique<TMetricaFonte>(Fonte(kFonteDetalhe));
            geometria_ = GeometriaColunas();
        }
        for (int c : ColunasQuebradas) {
            // ColunasQuebradas holds column indices; the cell wrapped is the column's Celula, or
            // the same index when it has none.
            const int celula = Colunas[c].Celula >= 0 ? Colunas[c].Celula : c;
            // A row shorter than the cell index is left alone. Text wraps to 6 points less than
            // the column width.
            if (celula < linha.size()) linha[celula] = Quebrar(linha[celula], *metrica_, geometria_[c].second - 6);
        }
    }
    AdicionarLinha(linha);
}

QStringList TRelListagem::CabecalhoPagina(int linha) const {
    // Fixed lines first, then LinhasCabecalho, then the chosen cells of the page's first row. A
    // linha of -1 (no rows) gives only the first two.
    QStringList linhas = fixas_ + LinhasCabecalho;
    if (linha >= 0)
        for (int c : CelulasCabecalhoPagina) {
            const QString t = Linha(linha).value(c);
            // Empty cells add no line, so a blank value leaves no gap in the header.
            if (!t.isEmpty()) linhas << t;
        }
    return linhas;
}

QStringList TRelListagem::CabecalhoGrupo(int linha) const {
    // The same as the page header, without the fixed lines; an empty result prints no group
    // header.
    QStringList linhas;
    if (linha >= 0)
        for (int c : CelulasCabecalhoGrupo) {
            const QString t = Linha(linha).value(c);
            if (!t.isEmpty()) linhas << t;
        }
    return linhas;
}

bool TRelListagem::ImprimirTitulosColunas(int linha) const {
    // A report without columns, such as the one-page-per-row balance slip, never prints column
    // heads.
    if (Colunas.empty()) return false;
    // Without a flag cell, or without a row, the heads are printed.
    if (CelulaComTitulos < 0 || linha < 0) return true;
    // Only the exact text "S" in the flag cell prints the heads; any other value, empty included,
    // leaves them out on that page.
    return Linha(linha).value(CelulaComTitulos) == QStringLiteral("S");
}

// ---- The reports ----

TRelEmpresas::TRelEmpresas() : TRelListagem(QPageLayout::Landscape) {
    Titulo = kConferencia;
    Subtitulo = QStringLiteral("RELAÇÃO DAS EMPRESAS CONSTANTES NA BASE");
    Colunas = {Col("EMPRESA", kLivre),         Col("ENDEREÇO", kLivre),  Col("BAIRRO", "XXXXXXXXXXXXX"),
               Col("CIDADE", "XXXXXXXXXXXXX"), Col("UF", "XX"),          Col("CEP", "00.000-000"),
               Col("TELEFONE", "(0000) 000000000"), Col("INSCRIÇÃO", kCnpj), Col("CNAE", "0000000"),
               Col("FPAS", "000"),             Col("SIMPLES", "0")};
    // The four free-width text columns are the ones wrapped; the sized columns hold values no
    // wider than their models.
    ColunasQuebradas = {0, 1, 2, 3};
}

TRelTrabalhadores::TRelTrabalhadores() : TRelListagem(QPageLayout::Landscape) {
    // The trailing space stays in the printed title; CriarRelatorio trims it for the document
    // title.
    Titulo = kConferencia + u' ';
    Subtitulo = QStringLiteral("RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE");
    Colunas = {Col("NOME TRABALHADOR", kLivre), Col("PIS/PASEP", kPis),   Col("CATEGORIA", "00"),
               Col("ADMISSÃO", kData),          Col("CART  TRAB", "0000000/00000"), Col("DATA OPÇÃO", kData),
               Col("DATA NASC", kData),         Col("TOMADOR", kCnpj),   Col("MOVIMENTAÇÃO", "00/00/0000 - 00"),
               Col("AVISO PRÉVIO", "0")};
    ColunasQuebradas = {0};
    // Rows are grouped by the key cell, each group starts a page, and each page header shows the
    // establishment cell of the page's first row.
    ColunaGrupo = kTrabChave;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoPagina = {kTrabEmpresa};
}

TRelAlteracaoCadastral::TRelAlteracaoCadastral() : TRelListagem(QPageLayout::Landscape) {
    Titulo = QStringLiteral("RELATÓRIO DE ALTERAÇÕES CADASTRAIS DO TRABALHADOR");
    Colunas = {Col("EMPREGADO", kLivre), Col("PIS/PASEP", kPis), Col("CÓDIGO DO EMPREGADO NA NORVA", "00000000000"),
               Col("CONTEÚDO ALTERADO", kLivre), Col("NOVO CONTEÚDO DO CAMPO", kLivre)};
    ColunasQuebradas = {0, 3, 4};
    ColunaGrupo = kAltChave;
    NovaPaginaPorGrupo = true;
    // Groups are keyed by one cell, and the header before each group shows two other cells.
    CelulasCabecalhoGrupo = {kAltEmpresa, kAltCodigo};
}

TRelInconsistencia::TRelInconsistencia(int tipo) : TRelListagem(QPageLayout::Landscape), tipo_(tipo) {
    Titulo = QStringLiteral("RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE CARGA");
    // The subtitle names the file type passed in, which CriarRelatorio checks is 1 to 5.
    Subtitulo = LinhaTipoInconsistencia(tipo);
    Colunas = {Col("REGISTRO", "00"),      Col("CONTEÚDO DO CAMPO", "XXXXXXXXXXXXXXXXXX"), Col("LINHA DO ERRO", "00000"),
               Col("CÓDIGO - DESCRIÇÃO DO ERRO", kLivre), Col("TRABALHADOR", "XXXXXXXXXXXXXXXXXXXXXXX"),
               Col("PIS/PASEP", kPis),       Col("ADMISSÃO", kData),   Col("CAT", "00")};
    ColunasQuebradas = {1, 3, 4};
    ColunaGrupo = kIncChave;
    CelulasCabecalhoGrupo = {kIncEmpresa};
    CelulasCabecalhoPagina = {kIncResponsavel};
}

TRelInconsistenciaFechamento::TRelInconsistenciaFechamento() : TRelListagem(QPageLayout::Landscape) {
    Titulo = QStringLiteral("RELATÓRIO DE INCONSISTÊNCIAS DE VALIDAÇÃO DE FECHAMENTO");
    // No record code and no line number: the closing reads no file.
    Colunas = {Col("CONTEÚDO DO CAMPO", "XXXXXXXXXXXXXXXXXX", TTipoColuna::Texto, 1),
               Col("CÓDIGO - DESCRIÇÃO DO ERRO", kLivre, TTipoColuna::Texto, 3),
               Col("TRABALHADOR", "XXXXXXXXXXXXXXXXXXXXXXXXXXX", TTipoColuna::Texto, 4),
               Col("PIS/PASEP", kPis, TTipoColuna::Texto, 5),   Col("ADMISSÃO", kData, TTipoColuna::Texto, 6),
               Col("CAT", "00", TTipoColuna::Texto, 7)};
    // These are column indices. Through each column's Celula they wrap cells 1, 3 and 4, the same
    // cells the load-validation report wraps.
    ColunasQuebradas = {0, 1, 2};
    ColunaGrupo = kIncChave;
    CelulasCabecalhoGrupo = {kIncEmpresa};
    CelulasCabecalhoPagina = {kIncResponsavel};
}

TRelOcorrenciaSaldo::TRelOcorrenciaSaldo() : TRelListagem(QPageLayout::Portrait) {
    Titulo = QStringLiteral("RELATÓRIO OCORRÊNCIAS ARQUIVO SALDO RESCISÓRIO");
    Colunas = {Col("PIS/PASEP", kPis), Col("NOME", kLivre), Col("CÓDIGO DO TRABALHADOR NA NORVA", "00000000000"),
               Col("OCORRÊNCIA", kLivre)};
    ColunasQuebradas = {1, 3};
    ColunaGrupo = kOcoChave;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoPagina = {kOcoResponsavel, kOcoEmpresa, kOcoCodigo, kOcoOcorrencia};
    // The cell in CelulaComTitulos decides, page by page, whether column heads appear.
    CelulaComTitulos = kOcoTemTrabalhador;
}

TRelSaldoEmpresa::TRelSaldoEmpresa() : TRelListagem(QPageLayout::Landscape) {
    Titulo = QStringLiteral("INFORMAÇÃO DE SALDO PARA FINS RESCISÓRIOS - IS (LEI 8.036/90 - Art. 18)");
    Subtitulo = QStringLiteral("NORVA");
    Colunas = {Col("NOME TRABALHADOR", kLivre), Col("PIS/PASEP", kPis), Col("ADMISSÃO", kData), Col("CATEGORIA", "00"),
               Col("CÓDIGO TRABALHADOR NORVA", "00000000000"),
               Col("SALDO PARA FINS RESCISÓRIOS", "000.000.000,00", TTipoColuna::Moeda), Col("CRED. JUROS", kData)};
    ColunasQuebradas = {0};
    ColunaGrupo = kSalChave;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoGrupo = {kSalEmpresa, kSalCodigo};
}

TRelSaldoTrabalhador::TRelSaldoTrabalhador() : TRelListagem(QPageLayout::Portrait) {
    Titulo = QStringLiteral("INFORMAÇÃO DE SALDO RECISÓRIO (LEI 8.036/90 - Art. 18)");
    // No columns are set: the detail band below draws the whole page for each row.
    UmaLinhaPorPagina = true;
}

namespace {
// Label i is printed beside cell i of the row, so the row's cells must come in this order.
const char* const kRotulosSaldo[kCamposSaldoTrabalhador] = {
    "EMPRESA",   "INSCRIÇÃO", "CÓDIGO EMPRESA NORVA", "NOME TRABALHADOR", "CÓDIGO TRABALHADOR NORVA",
    "PIS/PASEP", "ADMISSÃO",  "CATEGORIA",            "SALDO EM",         "SALDO PARA FINS RESCISÓRIOS"};
}

double TRelSaldoTrabalhador::AlturaDetalhe(int) const {
    // Space for the fields plus four lines, each 1.5 × the 10-point line height. The drawing uses
    // fields + 3 of them: a blank line, the two rules and the fields.
    return (kCamposSaldoTrabalhador + 4) * AlturaLinha(Fonte(10)) * 1.5;
}

void TRelSaldoTrabalhador::DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const {
    const QFont rotulo = Fonte(10, true), valor = Fonte(10);
    const double h = AlturaLinha(valor) * 1.5;
    // Labels get the first 200 points of the area and values start there, running to the right
    // edge.
    const double xValor = area.left() + 200;
    // A rule of 90 underscores. DesenharTexto cuts it with "…" if the area is narrower.
    const QString separador(90, u'_');
    double y = area.top() + h;
    auto separar = [&] {
        p.setFont(valor);
        DesenharTexto(p, QRectF(area.left(), y, area.width(), h), separador, Qt::AlignLeft);
        y += h;
    };
    separar();
    for (int i = 0; i < kCamposSaldoTrabalhador; ++i) {
        p.setFont(rotulo);
        DesenharTexto(p, QRectF(area.left(), y, 200, h), QString::fromUtf8(kRotulosSaldo[i]), Qt::AlignLeft);
        p.setFont(valor);
        // value(i) gives an empty string when the row has fewer cells, so a short row prints
        // blanks rather than failing.
        DesenharTexto(p, QRectF(xValor, y, area.right() - xValor, h), Linha(linha).value(i), Qt::AlignLeft);
        y += h;
    }
    separar();
}

TRelArquivosEnviados::TRelArquivosEnviados(bool comProtocolo) : TRelListagem(QPageLayout::Landscape) {
    // The caller decides between "sent" and "to be sent" from the protocol data.
    Titulo = comProtocolo ? QStringLiteral("RELAÇÃO DOS ARQUIVOS RESCISÓRIOS ENVIADOS ")
                          : QStringLiteral("RELAÇÃO DOS ARQUIVOS RESCISÓRIOS A SEREM ENVIADOS ");
    Colunas = {Col("TRABALHADOR", kLivre), Col("PIS/PASEP", kPis), Col("ADMISSÃO", kData), Col("CAT", "00"),
               Col("MOVIMENTAÇÃO", "00/00/0000 - 00"), Col("TOTAL RECOLHIDO", "000.000.000,00", TTipoColuna::Moeda)};
    ColunasQuebradas = {0};
    ColunaGrupo = kEnvChave;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoGrupo = {kEnvEmpresa};
    CelulasCabecalhoPagina = {kEnvProtocolo};
}

TRelArqSolicitaReenvio::TRelArqSolicitaReenvio() : TRelListagem(QPageLayout::Landscape) {
    Titulo = kConferencia;
    // Sized columns only, with no wrapping and no groups. The page header shows the send-date
    // cell.
    Colunas = {Col("INSCRIÇÃO", kCnpj), Col("CÓDIGO DE BARRAS", "00000000000 0 00000000000 0 00000000000 0 00000000000 0"),
               Col("DATA PAGAMENTO", kData)};
    CelulasCabecalhoPagina = {kReeDataEnvio};
}

TRelArqSolicitaSaldo::TRelArqSolicitaSaldo() : TRelListagem(QPageLayout::Landscape) {
    Titulo = QStringLiteral("RELAÇÃO DOS ARQUIVOS DE SOLICITAÇÃO DE SALDO RESCISÓRIO ENVIADOS");
    Colunas = {Col("TRABALHADOR", kLivre), Col("PIS/PASEP", kPis), Col("ADMISSÃO", kData), Col("CAT", "00")};
    ColunasQuebradas = {0};
    ColunaGrupo = kSolChave;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoGrupo = {kSolEmpresa};
    CelulasCabecalhoPagina = {kSolProtocolo};
}

// ---- Factory ----

const std::vector<TInfoRelatorio>& RelatoriosDisponiveis() {
    // Built once on first call. The names listed are the ones CriarRelatorio accepts.
    static const std::vector<TInfoRelatorio> lista{
        {QStringLiteral("empresas"), QStringLiteral("Relação das empresas constantes na base")},
        {QStringLiteral("trabalhadores"), QStringLiteral("Relação dos trabalhadores constantes na base (--establishment escolhe empresas)")},
        {QStringLiteral("alteracoes"), QStringLiteral("Alterações cadastrais do trabalhador confirmadas")},
        {QStringLiteral("inconsistencias"), QStringLiteral("Inconsistências de validação de carga (--kind 1 folha, 2 saldo, 4 guias para recolhimento, 5 guias processadas)")},
        {QStringLiteral("fechamento"), QStringLiteral("Inconsistências de validação de fechamento")},
        {QStringLiteral("ocorrencias-saldo"), QStringLiteral("Ocorrências do arquivo de saldo rescisório")},
        {QStringLiteral("saldo-empresa"), QStringLiteral("Saldo para fins rescisórios por empresa (--establishment)")},
        {QStringLiteral("saldo-trabalhador"), QStringLiteral("Saldo rescisório de cada trabalhador, uma página por conta (--establishment)")},
        {QStringLiteral("arquivos-enviados"), QStringLiteral("Conteúdo dos arquivos rescisórios (--identifier escolhe um arquivo)")},
        {QStringLiteral("reenvio"), QStringLiteral("Solicitações de reenvio de guias processadas")},
        {QStringLiteral("solicitacao-saldo"), QStringLiteral("Solicitações de saldo rescisório enviadas")},
        {QStringLiteral("ocorrencias-chave"), QStringLiteral("Movimentações acatadas e rejeitadas do arquivo de ocorrência chave identificação (--import escolhe uma importação)")},
    };
    return lista;
}

std::unique_ptr<TRelListagem> CriarRelatorio(TDBUtils& db, const QString& nome, const TOpcoesRelatorio& o,
                                             TSemDados* semDados) {
    // The default no-data message code; some branches below clear or change it.
    TSemDados sem;
    sem.codigo = QStringLiteral("RE0086");
    std::unique_ptr<TRelListagem> rel;
    TListagem l;
    bool lidas = false;  // the rows already went into the report
    if (nome == QStringLiteral("empresas")) {
        rel = std::make_unique<TRelEmpresas>();
        l = ListarEmpresas(db);
    } else if (nome == QStringLiteral("trabalhadores")) {
        // The longest listing: its rows go into the report as they are fetched.
        rel = std::make_unique<TRelTrabalhadores>();
        // Rows are streamed into the report as fetched, so l stays empty and the emptiness check
        // counts the report's own rows.
        ListarTrabalhadores(db, o.estabelecimentos, o.ordem, [&](QStringList&& linha) { rel->Acrescentar(std::move(linha)); });
        lidas = true;
    } else if (nome == QStringLiteral("alteracoes")) {
        rel = std::make_unique<TRelAlteracaoCadastral>();
        l = ListarAlteracoes(db);
    } else if (nome == QStringLiteral("inconsistencias") || nome == QStringLiteral("fechamento")) {
        // "fechamento" always means type 3. "inconsistencias" takes the --kind value, and 3 there
        // also selects the closing report.
        const int tipo = nome == QStringLiteral("fechamento") ? 3 : o.tipo;
        // Values outside 1..5 reject the request before any query runs.
        if (tipo < 1 || tipo > 5) throw std::invalid_argument("Informe o tipo de arquivo (--kind 1, 2, 3, 4 ou 5).");
        if (tipo == 3) rel = std::make_unique<TRelInconsistenciaFechamento>();
        else rel = std::make_unique<TRelInconsistencia>(tipo);
        l = ListarInconsistencias(db, tipo);
    } else if (nome == QStringLiteral("ocorrencias-saldo")) {
        rel = std::make_unique<TRelOcorrenciaSaldo>();
        l = ListarOcorrenciasSaldo(db, o.vinculo);
        // One link's occurrences: the worker screen shows its own message.
        if (o.vinculo) sem.codigo.clear(), sem.texto.clear();
    } else if (nome == QStringLiteral("saldo-empresa")) {
        rel = std::make_unique<TRelSaldoEmpresa>();
        l = ListarSaldoEmpresa(db, o.estabelecimentos, o.ordem);
    } else if (nome == QStringLiteral("saldo-trabalhador")) {
        rel = std::make_unique<TRelSaldoTrabalhador>();
        l = ListarSaldoTrabalhador(db, o.estabelecimentos);
    } else if (nome == QStringLiteral("arquivos-enviados")) {
        TFiltroEnvio f{3, o.protocolo, o.identificador, o.ordem, o.estabelecimentos};
        l = ListarArquivosEnviados(db, f);
        // "to be sent" while the file has no protocol yet.
        bool comProtocolo = !o.protocolo.trimmed().isEmpty();
        for (const QStringList& linha : l.linhas)
            if (!linha.value(kEnvChave).section(u'|', 1, 1).isEmpty()) comProtocolo = true;
        rel = std::make_unique<TRelArquivosEnviados>(comProtocolo);
        sem.tipoMensagem = 1;  // error
    } else if (nome == QStringLiteral("reenvio")) {
        rel = std::make_unique<TRelArqSolicitaReenvio>();
        l = ListarReenvio(db, TFiltroEnvio{6, o.protocolo, QString(), o.ordem, o.estabelecimentos});
        sem.codigo.clear();
    } else if (nome == QStringLiteral("solicitacao-saldo")) {
        rel = std::make_unique<TRelArqSolicitaSaldo>();
        l = ListarSolicitacaoSaldo(db, TFiltroEnvio{7, o.protocolo, QString(), o.ordem, o.estabelecimentos});
        sem.codigo.clear();
    } else if (nome == QStringLiteral("ocorrencias-chave")) {
        auto ocorrencias = std::make_unique<TRelOcorrenciaChaveIdentificacao>();
        // Listing is done through the derived object before ownership moves into rel.
        l = ocorrencias->Listar(db, TFiltroOcorrenciaChave{.importacao = o.importacao});
        rel = std::move(ocorrencias);
    } else {
        throw std::invalid_argument(("Relatório desconhecido: " + nome).toStdString());
    }
    // No rows: the message is copied out only when the caller passed a place for it, and no report
    // is returned.
    if (lidas ? rel->QuantidadeLinhas() == 0 : l.Vazia()) {
        if (semDados) *semDados = sem;
        return nullptr;
    }
    const QString versao = Utilitarios.VersaoSistema(true);
    // Only objects of the load-validation inconsistency type get the company line; the
    // closing-inconsistency report derives from the listing class directly and gets the plain
    // version line.
    rel->LinhaVersao = dynamic_cast<TRelInconsistencia*>(rel.get())
                           ? QStringLiteral("KDVL ELETRÔNICA ") + versao
                           : QStringLiteral("Versão do Aplicativo: ") + versao;
    // Trimming drops the trailing space some titles carry, so the print job and PDF title have
    // none.
    rel->TituloDocumento = rel->Titulo.trimmed();
    // Rows are loaded last, after the constructor has fixed the columns that Acrescentar caches on
    // its first row.
    if (!lidas) rel->Carregar(std::move(l));
    return rel;
}

}  // namespace kdvl
