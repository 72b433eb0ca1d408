/*
 * Builds the landscape listing of identification-key occurrences from the responsible,
 * establishment and worker homologation tables joined per load, turning each query row into ten
 * text cells. Listar emits an establishment row ("E") each time the load-and-establishment pair
 * changes and a worker row ("T") for each worker with a message code and an accepted or rejected
 * state. Every row also carries the load number as group key, the wrapped responsible-party header
 * and the verdict title in its trailing cells. The base starts a new page per load; the overrides
 * below draw each page's own title and draw "E" rows as one bold block across the page.
 */
#include "reports/RelOcorrenciaChave.h"

#include "core/ConjuntoDados.h"
#include "core/DBUtils.h"
#include "core/Datas.h"
#include "core/LiteraisSQL.h"
#include "exchange/OcorrenciaChave.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kdvl {
namespace {

// Cells of a row: the five printed columns of a worker, its occurrence, then the bands.
constexpr int kCelOcorrencia = 5;
// Cell 6 is kOcoChaveTipo; cell 7 holds the load number and is the group key, so each load starts
// its own page.
constexpr int kCelGrupo = 7;
// The wrapped responsible-party header, repeated on every row of the load and given to the base as
// the page-header cell.
constexpr int kCelResponsavel = 8;
// The verdict title of the row's load, which DesenharCabecalhoPagina puts on that load's pages.
constexpr int kCelTitulo = 9;
// Every row is padded to this many cells before it is stored.
constexpr int kCelulas = 10;

// Chosen per row by IC_ESTADO_HMLGO: "1" gives the accepted title and any other value gives the
// rejected one.
const QString kAcatadas = QStringLiteral("RELATÓRIO DE MOVIMENTAÇÕES ACATADAS");
const QString kRejeitadas = QStringLiteral("RELATÓRIO DE MOVIMENTAÇÕES REJEITADAS");

// Trimmed, so the emptiness tests and comparisons below ignore padding around the stored value.
QString T(const TConjuntoDados& ds, const char* campo) { return ds.Campo(QLatin1String(campo)).Texto().trimmed(); }

// A null date or a day count of zero or less prints as an empty cell rather than a date.
QString Data(const TConjuntoDados& ds, const char* campo) {
    const TCampo c = ds.Campo(QLatin1String(campo));
    return c.Nulo() || c.Data() <= 0 ? QString() : FormatarDataHora(QStringLiteral("dd/mm/yyyy"), c.Data());
}

// Words on lines no wider than `largura` points.
QStringList Quebrar(const QString& texto, const QFont& fonte, double largura) {
    // Greedy wrap measured with the given font; the result always has at least one line, since an
    // empty text still yields one empty line.
    const QFontMetricsF m(fonte);
    QStringList linhas;
    for (const QString& paragrafo : texto.split(u'\n')) {
        QString atual;
        for (const QString& palavra : paragrafo.split(u' ', Qt::SkipEmptyParts)) {
            const QString tentativa = atual.isEmpty() ? palavra : atual + u' ' + palavra;
            // The first word of a line is always taken however wide, so no word is ever split.
            // Example: width 100 with "AAA" and "BBB" at 60 each: "AAA" is taken, "AAA BBB" at
            // about 125 exceeds 100, so "AAA" is pushed and "BBB" starts the next line.
            if (atual.isEmpty() || m.horizontalAdvance(tentativa) <= largura) atual = tentativa;
            else linhas << std::exchange(atual, palavra);
        }
        // Each paragraph adds its last line even when empty, so blank lines between paragraphs are
        // kept.
        linhas << atual;
    }
    return linhas;
}

// The bank's text with every "MOTIVO:" on a line of its own.
QString ComMotivos(const QString& texto) {
    QString t = texto;
    // trimmed() drops the newline this adds when the text itself starts with "MOTIVO:".
    t.replace(QStringLiteral("MOTIVO:"), QStringLiteral("\nMOTIVO:"));
    return t.trimmed();
}

QString Inscricao(const TConjuntoDados& ds, const char* tipo, const char* inscricao) {
    // The type code is read as an integer and the number as trimmed text, both passed to
    // InscricaoListagem.
    return InscricaoListagem(ds.Campo(QLatin1String(tipo)).Inteiro(), T(ds, inscricao));
}

}  // namespace

TRelOcorrenciaChaveIdentificacao::TRelOcorrenciaChaveIdentificacao() : TRelListagem(QPageLayout::Landscape) {
    Titulo = kAcatadas;
    auto col = [](const char* titulo, double mm) {
        TColunaRelatorio c;
        c.Titulo = QString::fromUtf8(titulo);
        c.Largura = mm;
        return c;
    };
    Colunas = {col("PIS/PASEP", 26), col("NOME", 62), col("ADMISSÃO", 20), col("CAT", 9), col("MOVIMENTAÇÃO", 30),
               col("OCORRÊNCIA", 0)};
    // ColunaGrupo makes the load number the group key, and NovaPaginaPorGrupo gives each load its
    // own page; the page header comes from the responsible-party cell, split into lines by
    // CabecalhoPagina.
    ColunasQuebradas = {1};
    ColunaGrupo = kCelGrupo;
    NovaPaginaPorGrupo = true;
    CelulasCabecalhoPagina = {kCelResponsavel};
}

TListagem TRelOcorrenciaChaveIdentificacao::Listar(TDBUtils& db, const TFiltroOcorrenciaChave& f) {
    QStringList condicoes;
    // The load identifier is text and goes through AspasSQL; the sequence-number lists are
    // integers written straight into IN clauses.
    if (!f.importacao.isEmpty()) condicoes << QStringLiteral("RESP.NU_IDENTIFICADOR_ARQUIVO = ") + AspasSQL(f.importacao);
    auto lista = [](const std::vector<int>& v) {
        QStringList t;
        for (int n : v) t << QString::number(n);
        return t.join(u',');
    };
    if (!f.linhasEmpresa.empty()) condicoes << QStringLiteral("EMP.NU_LINHA_ARQUIVO_EMPRESA IN (") + lista(f.linhasEmpresa) + u')';
    if (!f.linhasEmpregado.empty())
        condicoes << QStringLiteral("TRAB.NU_LINHA_ARQUIVO_EMPREGADO IN (") + lista(f.linhasEmpregado) + u')';
    // The load number is cast to BIGINT so that "10" sorts after "9"; the caller's order comes
    // next, and the two sequence numbers break any remaining ties.
    const QString ordem = QStringLiteral(" ORDER BY CAST(RESP.NU_IDENTIFICADOR_ARQUIVO AS BIGINT), ") +
                          (f.ordem.isEmpty() ? QString() : f.ordem + QStringLiteral(", ")) +
                          QStringLiteral("EMP.NU_LINHA_ARQUIVO_EMPRESA, TRAB.NU_LINHA_ARQUIVO_EMPREGADO");
    // LEFT JOINs keep a load with no establishments, and an establishment with no workers, as rows
    // with null columns, which the checks on the sequence numbers below detect.
    const auto ds = db.Consultar(
        QStringLiteral("SELECT RESP.NU_IDENTIFICADOR_ARQUIVO, RESP.NU_TIPO_INSCRICAO_RESPONSA, RESP.NU_INSCRICAO_RESPONSAVEL, "
                       "RESP.NO_RAZAO_SOCIAL AS NOME_RESP, RESP.IC_ESTADO_HMLGO, RESP.CO_MENSAGEM AS CO_RESP, "
                       "RESP.DE_MENSAGEM AS DE_RESP, EMP.NU_LINHA_ARQUIVO_EMPRESA, EMP.NU_TIPO_INSCRICAO_EMPRESA, "
                       "EMP.NU_INSCRICAO_EMPRESA, EMP.NO_RAZAO_SOCIAL AS NOME_EMP, EMP.CO_MENSAGEM AS CO_EMP, "
                       "EMP.DE_MENSAGEM AS DE_EMP, TRAB.NU_LINHA_ARQUIVO_EMPREGADO, TRAB.NU_PIS, TRAB.NO_EMPREGADO, "
                       "TRAB.DT_ADMISSAO, TRAB.NU_CATEGORIA, TRAB.CO_MOVIMENTACAO, TRAB.DT_MOVIMENTACAO, "
                       "TRAB.CO_HOMOLOGACAO_NORVA, TRAB.DT_VALIDADE_GUIA, TRAB.CO_MENSAGEM AS CO_TRAB, "
                       "TRAB.DE_MENSAGEM AS DE_TRAB FROM SFGTBG19_RESPONSAVEL_HMLGO RESP "
                       "LEFT JOIN SFGTBG20_EMPRESA_HMLGO EMP ON EMP.NU_IDENTIFICADOR_ARQUIVO = RESP.NU_IDENTIFICADOR_ARQUIVO "
                       "LEFT JOIN SFGTBG21_EMPREGADO_HMLGO TRAB ON TRAB.NU_IDENTIFICADOR_ARQUIVO = EMP.NU_IDENTIFICADOR_ARQUIVO "
                       "AND TRAB.NU_LINHA_ARQUIVO_EMPRESA = EMP.NU_LINHA_ARQUIVO_EMPRESA") +
        (condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "))) + ordem);

    TListagem l;
    bool primeira = true;
    // The occurrence column's width less the 3-point inset on each side that the base's
    // DesenharDetalhe uses.
    const double larguraOcorrencia = GeometriaColunas()[kCelOcorrencia].second - 6;
    QString empresaAnterior;
    const QFont fonte = Fonte(kFonteDetalhe, true);
    // Header and establishment blocks wrap 12 points short of the usable width.
    const double largura = AreaUtil().width() - 12;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const QString importacao = T(*ds, "NU_IDENTIFICADOR_ARQUIVO");
        const QString estado = T(*ds, "IC_ESTADO_HMLGO");
        const QString titulo = estado == u"1" ? kAcatadas : kRejeitadas;
        // Only the first row sets Titulo; each row keeps its own title in kCelTitulo for its page
        // header.
        if (primeira) Titulo = titulo;
        primeira = false;
        // Rebuilt for each query row; since consecutive rows repeat it in the same cell,
        // TLinhasRelatorio stores it once as a shared cell.
        QStringList responsavel{QStringLiteral("RESPONSÁVEL: ") + Inscricao(*ds, "NU_TIPO_INSCRICAO_RESPONSA", "NU_INSCRICAO_RESPONSAVEL") +
                                QStringLiteral(" - ") + T(*ds, "NOME_RESP")};
        const QString mensagem = ComMotivos(T(*ds, "DE_RESP"));
        // An accepted load shows only the bank's text; any other state prefixes the error code.
        if (estado == u"1") responsavel << Quebrar(mensagem, fonte, largura);
        else responsavel << Quebrar(QStringLiteral("CÓDIGO/MENSAGEM DE ERRO: ") + T(*ds, "CO_RESP") + QStringLiteral(" - ") + mensagem, fonte, largura);
        const QString cabecalho = responsavel.join(u'\n');
        // Pads the cells to ten and stamps the load number, header and title on every row it adds.
        auto linha = [&](QStringList celulas) {
            celulas.resize(kCelulas);
            celulas[kCelGrupo] = importacao;
            celulas[kCelResponsavel] = cabecalho;
            celulas[kCelTitulo] = titulo;
            l.linhas.push_back(std::move(celulas));
        };
        // A null establishment sequence can only come from a load the LEFT JOIN found without
        // establishments.
        if (ds->Campo(QStringLiteral("NU_LINHA_ARQUIVO_EMPRESA")).Nulo()) {
            if (empresaAnterior != importacao) linha({});  // a load without establishments still has its page
            empresaAnterior = importacao;
            continue;
        }
        // The load is part of the key so that the same establishment sequence in the next load
        // still opens a new block.
        const QString empresa = importacao + u'|' + T(*ds, "NU_LINHA_ARQUIVO_EMPRESA");
        if (empresa != empresaAnterior) {
            QStringList bloco{QStringLiteral("EMPRESA: ") + EmpresaListagem(ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_EMPRESA")).Inteiro(),
                                                                             T(*ds, "NU_INSCRICAO_EMPRESA"), T(*ds, "NOME_EMP"))};
            const QString textoEmpresa = T(*ds, "DE_EMP");
            // The message line appears only when the establishment has a code or a text.
            if (!textoEmpresa.isEmpty() || !T(*ds, "CO_EMP").isEmpty())
                bloco << Quebrar(QStringLiteral("MENSAGEM: ") + T(*ds, "CO_EMP") + QStringLiteral(" - ") + ComMotivos(textoEmpresa), fonte, largura);
            QStringList celulas;
            celulas.resize(kCelulas);
            celulas[0] = bloco.join(u'\n');
            // The block sits in cell 0; the type cell tells AlturaDetalhe and DesenharDetalhe to
            // draw it across the page.
            celulas[kOcoChaveTipo] = QStringLiteral("E");
            linha(celulas);
            empresaAnterior = empresa;
        }
        const QString codigo = T(*ds, "CO_TRAB");
        // Workers without a row, without a message code, or under a state other than "1" or "2"
        // are left out.
        if (ds->Campo(QStringLiteral("NU_LINHA_ARQUIVO_EMPREGADO")).Nulo() || codigo.isEmpty() || (estado != u"1" && estado != u"2"))
            continue;
        const QString chave = T(*ds, "CO_HOMOLOGACAO_NORVA");
        const QString texto = T(*ds, "DE_TRAB");
        // An accepted worker has a key; one the bank refused (in any file) has its code and text.
        const QString ocorrencia =
            Quebrar(estado == u"1" && !chave.isEmpty()
                        ? texto + QStringLiteral("\nCHAVE IDENTIFICAÇÃO: ") + ChaveIdentificacaoImpressa(chave) +
                              QStringLiteral("\nDATA PREV. PAGTO: ") + Data(*ds, "DT_VALIDADE_GUIA")
                        : codigo + QStringLiteral(" / ") + texto,
                    Fonte(kFonteDetalhe), larguraOcorrencia)
                .join(u'\n');
        const TCampo pis = ds->Campo(QStringLiteral("NU_PIS"));
        const TCampo categoria = ds->Campo(QStringLiteral("NU_CATEGORIA"));
        // PIS and category are padded with leading zeros, e.g. PIS 1234567890 becomes
        // "01234567890" and category 5 becomes "05".
        QStringList celulas{PisListagem(pis.Nulo() ? QString() : QString::number(pis.Inteiro64()).rightJustified(11, u'0')),
                            T(*ds, "NO_EMPREGADO"),
                            Data(*ds, "DT_ADMISSAO"),
                            categoria.Nulo() ? QString() : QString::number(categoria.Inteiro()).rightJustified(2, u'0'),
                            MovimentacaoListagem(Data(*ds, "DT_MOVIMENTACAO"), T(*ds, "CO_MOVIMENTACAO")),
                            ocorrencia};
        // Cells 6 to 9 are filled after padding: the type here and the bands in linha.
        celulas.resize(kCelulas);
        celulas[kOcoChaveTipo] = QStringLiteral("T");
        linha(celulas);
    }
    return l;
}

// The base measures the header by its line count, so each multi-line cell is split into separate
// lines.
QStringList TRelOcorrenciaChaveIdentificacao::CabecalhoPagina(int linha) const {
    QStringList linhas;
    for (const QString& t : TRelListagem::CabecalhoPagina(linha)) linhas << t.split(u'\n');
    return linhas;
}

void TRelOcorrenciaChaveIdentificacao::DesenharCabecalhoPagina(QPainter& p, const QRectF& area, int pagina, int total,
                                                               int linha) const {
    // Each load's page carries the title of its own verdict; the base draws Titulo.
    auto& eu = const_cast<TRelOcorrenciaChaveIdentificacao&>(*this);
    const QString titulo = Titulo;
    // Row -1 (the report with no rows) or a row without a title keeps the current Titulo.
    if (linha >= 0 && !Linha(linha).value(kCelTitulo).isEmpty()) eu.Titulo = Linha(linha).value(kCelTitulo);
    TRelListagem::DesenharCabecalhoPagina(p, area, pagina, total, linha);
    // Restored so Titulo stays the first load's title for the other pages and for the PDF document
    // title.
    eu.Titulo = titulo;
}

double TRelOcorrenciaChaveIdentificacao::AlturaDetalhe(int linha) const {
    const QStringList celulas = Linha(linha);
    // Worker rows use the base's height: the tallest column in lines times the detail line height.
    if (celulas.value(kOcoChaveTipo) == u"T") return TRelListagem::AlturaDetalhe(linha);
    const QString bloco = celulas.value(0);
    // The empty row of a load without establishments takes no height but still opens that load's
    // page.
    if (bloco.isEmpty()) return 0;
    // Bold lines plus 6 points, of which DesenharDetalhe uses 3 above the text.
    return AlturaLinhas(bloco.split(u'\n'), Fonte(kFonteDetalhe, true)) + 6;
}

void TRelOcorrenciaChaveIdentificacao::DesenharDetalhe(QPainter& p, const QRectF& area, int linha) const {
    const QStringList celulas = Linha(linha);
    if (celulas.value(kOcoChaveTipo) == u"T") {
        TRelListagem::DesenharDetalhe(p, area, linha);
        return;
    }
    const QString bloco = celulas.value(0);
    if (bloco.isEmpty()) return;
    DesenharLinhas(p, area.adjusted(0, 3, 0, 0), bloco.split(u'\n'), Fonte(kFonteDetalhe, true));
}

}  // namespace kdvl
