/*
 * Builds the SQL of the guia consultation and reads its results into plain rows. SqlConsultaGuias
 * and SqlTrabalhadoresGuia produce the statements that ConsultarGuias and
 * ConsultarTrabalhadoresGuia run and map, and QuantidadeTrabalhadores wraps the worker statement
 * to count it. ListaImpressaoGuias picks the guias of a print run, splitting long selections
 * through ConsultarEmPartes, then attaches worker counts from QuantidadesTrabalhadores.
 * ExcluirGuias deletes guias through TGuiaEmpresa and, inside one transaction on the BancoDados
 * connection, returns the collected links of their establishments to closed.
 */
#include "slips/ConsultaGuias.h"
#include "register/EstadoMovimento.h"

#include "core/DBUtils.h"
#include "core/LiteraisSQL.h"
#include "core/LogErro.h"
#include "core/Transacao.h"
#include "slips/ConsultaEmPartes.h"
#include "slips/GuiaImpressa.h"
#include "slips/GuiaTrabalhador.h"

#include <QSet>

namespace kdvl {
namespace {

// The same list is both selected and grouped, so the GROUP BY collapses identical rows. The caller
// appends the alias that names the last column VALOR_TOTAL.
const QString kColunasGuia = QStringLiteral(
    "TOT.CO_BARRAS, TOT.NU_TIPO_INSCRICAO_GUIA, TOT.NU_INSCRICAO_GUIA, TOT.NO_RAZAO_SOCIAL, TOT.DT_QUITACAO, "
    "TOT.DT_RECOLHIMENTO, TOT.VR_TOTAL_RECOLHIDO");

// Returns empty for Todas, and every caller reads empty as no condition at all.
QString CondicaoTipo(TTipoGuias tipo) {
    switch (tipo) {
        case TTipoGuias::Processadas: return QStringLiteral("TOT.DT_PROCESSAMENTO IS NOT NULL");
        case TTipoGuias::Informativas: return QStringLiteral("TOT.DT_PROCESSAMENTO IS NULL");
        case TTipoGuias::Todas: break;
    }
    return QString();
}

// A date column as whole days; DataNula when empty or not positive.
double DiaDoCampo(const TCampo& c) {
    return c.Nulo() || c.Data() <= 0 ? DataNula : DataDeQDate(QDateDeData(c.Data()));
}

// An empty list gives an empty string, so no bare WHERE is emitted.
QString Onde(const QStringList& condicoes) {
    return condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
}

}  // namespace

QString TextoTipoGuias(TTipoGuias tipo) {
    switch (tipo) {
        case TTipoGuias::Processadas: return QStringLiteral("Processadas");
        case TTipoGuias::Informativas: return QStringLiteral("Informativas");
        case TTipoGuias::Todas: break;
    }
    return QString();
}

// This is the inverse of TextoTipoGuias. The empty text and any unknown text both give Todas.
TTipoGuias TipoGuiasDoTexto(const QString& texto) {
    if (texto == u"Processadas") return TTipoGuias::Processadas;
    if (texto == u"Informativas") return TTipoGuias::Informativas;
    return TTipoGuias::Todas;
}

QString SqlConsultaGuias(TTipoGuias tipo, const QString& identificador, bool somenteEnviadas) {
    const QString selecao = QStringLiteral("SELECT ") + kColunasGuia +
                            QStringLiteral(" AS VALOR_TOTAL FROM SFGTBG08_GUIA_TOTALIZADORA TOT");
    const QString agrupamento = QStringLiteral(" GROUP BY ") + kColunasGuia;
    // The file filter is kept apart because the UNION arm for Todas repeats it.
    const QString doArquivo =
        identificador.trimmed().isEmpty() ? QString() : QStringLiteral("TOT.NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(identificador.trimmed());

    QString sql = selecao;
    QStringList condicoes;
    // Only informative guias depend on their file being acknowledged, so the join to the file
    // table is skipped for Processadas. For Todas this first arm then holds only guias of
    // acknowledged files, and the UNION below adds the processed ones.
    if (somenteEnviadas && tipo != TTipoGuias::Processadas) {
        sql += QStringLiteral(" JOIN SFGTBG13_ARQUIVO ARQ ON ARQ.NU_IDENTIFICADOR_ARQUIVO = TOT.NU_IDENTIFICADOR_ARQUIVO");
        condicoes << QStringLiteral("ARQ.CO_PROTOCOLO IS NOT NULL AND ARQ.CO_PROTOCOLO <> ''");
    }
    if (!CondicaoTipo(tipo).isEmpty()) condicoes << CondicaoTipo(tipo);
    if (!doArquivo.isEmpty()) condicoes << doArquivo;
    sql += Onde(condicoes) + agrupamento;
    if (tipo == TTipoGuias::Todas) {
        // The processed guias too, whatever became of their file.
        QStringList processadas{QStringLiteral("TOT.DT_PROCESSAMENTO IS NOT NULL")};
        if (!doArquivo.isEmpty()) processadas << doArquivo;
        // UNION drops duplicate rows, so a processed guia of an acknowledged file, which both arms
        // find, is listed once.
        sql += QStringLiteral(" UNION ") + selecao + Onde(processadas) + agrupamento;
    }
    // The positional ORDER BY applies to the whole UNION. Column 4 is NO_RAZAO_SOCIAL and column 1
    // is CO_BARRAS.
    return sql + QStringLiteral(" ORDER BY 4, 1");
}

QString SqlTrabalhadoresGuia(const QString& linha) {
    QStringList soma;
    // COALESCE turns a NULL amount into 0, since otherwise a single NULL would make the whole SUM
    // NULL.
    for (const char* c : kColunasValoresGuia) soma << QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(c));
    return QStringLiteral("SELECT NU_PIS_GUIA, NO_EMPREGADO, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA, CO_BARRAS, SUM(") +
           soma.join(QStringLiteral(" + ")) +
           QStringLiteral(") AS VALOR_TOTAL FROM SFGTBG09_GUIA_INDIVIDUAL WHERE CO_BARRAS = ") + TextoSQL(linha) +
           QStringLiteral(" GROUP BY NU_PIS_GUIA, NO_EMPREGADO, DT_ADMISSAO_GUIA, NU_CATEGORIA_GUIA, CO_BARRAS"
                          " ORDER BY NO_EMPREGADO");
}

std::vector<TLinhaConsultaGuia> ConsultarGuias(TDBUtils& db, TTipoGuias tipo, const QString& identificador,
                                               bool somenteEnviadas) {
    auto ds = db.Consultar(SqlConsultaGuias(tipo, identificador, somenteEnviadas));
    std::vector<TLinhaConsultaGuia> linhas;
    // std::max guards against a negative count before the cast to size_t.
    linhas.reserve(static_cast<size_t>(std::max(ds->Quantidade(), 0)));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TLinhaConsultaGuia l;
        l.CodigoBarras = ds->Campo(QStringLiteral("CO_BARRAS")).Texto().trimmed();
        l.TipoInscricao = ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_GUIA")).Inteiro();
        l.Inscricao = ds->Campo(QStringLiteral("NU_INSCRICAO_GUIA")).Inteiro64();
        l.RazaoSocial = ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed();
        const TCampo quitacao = ds->Campo(QStringLiteral("DT_QUITACAO"));
        // A guia counts as paid only when its payment date is non-null and positive.
        l.Quitada = !quitacao.Nulo() && quitacao.Data() > 0;
        l.DataRecolhimento = DiaDoCampo(ds->Campo(QStringLiteral("DT_RECOLHIMENTO")));
        const TCampo valor = ds->Campo(QStringLiteral("VALOR_TOTAL"));
        // A NULL stored total is passed as 0, which leaves TotalGuiaCentavos to work from the
        // barcode.
        l.TotalCentavos = TotalGuiaCentavos(valor.Nulo() ? 0 : valor.Centavos(), l.CodigoBarras);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::vector<TLinhaTrabalhadorGuia> ConsultarTrabalhadoresGuia(TDBUtils& db, const QString& linha) {
    auto ds = db.Consultar(SqlTrabalhadoresGuia(linha));
    std::vector<TLinhaTrabalhadorGuia> linhas;
    linhas.reserve(static_cast<size_t>(std::max(ds->Quantidade(), 0)));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TLinhaTrabalhadorGuia l;
        // The positions follow the SELECT of SqlTrabalhadoresGuia: 0 is PIS, 1 the name, 2 the
        // admission, 3 the category and 4 the line.
        l.Pis = ds->Campo(0).Inteiro64();
        l.Nome = ds->Campo(1).Texto().trimmed();
        l.DataAdmissao = DiaDoCampo(ds->Campo(2));
        l.Categoria = ds->Campo(3).Inteiro();
        l.CodigoBarras = ds->Campo(4).Texto().trimmed();
        l.TotalCentavos = ds->Campo(QStringLiteral("VALOR_TOTAL")).Centavos();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// The PIS goes in as an unquoted number. Because of the LEFT JOIN, a worker line whose guia is not
// stored has NULL TOT columns. Such a line passes the Informativas condition (DT_PROCESSAMENTO IS
// NULL) and fails the Processadas one.
QString SqlGuiasDoPis(qint64 pis, TTipoGuias tipo) {
    QString sql = QStringLiteral(
                      "SELECT IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, IND.CO_BARRAS "
                      "FROM SFGTBG09_GUIA_INDIVIDUAL IND "
                      "LEFT JOIN SFGTBG08_GUIA_TOTALIZADORA TOT ON TOT.CO_BARRAS = IND.CO_BARRAS "
                      "WHERE IND.NU_PIS_GUIA = ") +
                  QString::number(pis);
    if (!CondicaoTipo(tipo).isEmpty()) sql += QStringLiteral(" AND ") + CondicaoTipo(tipo);
    return sql + QStringLiteral(
                     " GROUP BY IND.NU_PIS_GUIA, IND.NO_EMPREGADO, IND.DT_ADMISSAO_GUIA, IND.NU_CATEGORIA_GUIA, IND.CO_BARRAS");
}

QHash<QString, int> QuantidadesTrabalhadores(TDBUtils& db) {
    QHash<QString, int> n;
    auto ds = db.Consultar(QStringLiteral("SELECT CO_BARRAS, COUNT(*) AS N FROM SFGTBG09_GUIA_INDIVIDUAL GROUP BY CO_BARRAS"));
    // Keys are trimmed so they match the trimmed lines that ListaImpressaoGuias looks up.
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
        n.insert(ds->Campo(0).Texto().trimmed(), ds->Campo(1).Inteiro());
    return n;
}

int QuantidadeTrabalhadores(TDBUtils& db, const QString& linha) {
    // Counting over the grouped statement counts distinct worker lines (PIS, name, admission,
    // category), not raw rows. For example, two rows of the same worker count once.
    auto ds = db.Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM (") + SqlTrabalhadoresGuia(linha) + QStringLiteral(")"));
    return ds->Quantidade() > 0 ? ds->Campo(0).Inteiro() : 0;
}

TListaDadoEmpresa ListaImpressaoGuias(TDBUtils& db, const QString& identificador, const QStringList& linhas,
                                      QStringList* ausentes) {
    const QString base = QStringLiteral(
        "SELECT CO_BARRAS, NO_RAZAO_SOCIAL, NU_INSCRICAO_GUIA, NU_TIPO_INSCRICAO_GUIA, VR_TOTAL_RECOLHIDO "
        "FROM SFGTBG08_GUIA_TOTALIZADORA");
    std::unique_ptr<TConjuntoDados> ds;
    QStringList unicas;
    QSet<QString> vistas;
    // Each trimmed line is kept once, in first-seen order, and unicas also drives the report of
    // absent lines.
    for (const QString& l : linhas) {
        const QString t = l.trimmed();
        if (!vistas.contains(t)) {
            vistas.insert(t);
            unicas << t;
        }
    }
    if (identificador.trimmed().isEmpty() && unicas.isEmpty()) {
        // With nothing selected, every guia is returned, already sorted by the engine.
        ds = db.Consultar(base + QStringLiteral(" ORDER BY NO_RAZAO_SOCIAL, CO_BARRAS"));
    } else {
        // The file's guias and the lines, each part of the lines on its own (a long
        // IN list would exceed the statement length); sorted here as the engine would.
        QStringList condicoes;
        if (!identificador.trimmed().isEmpty())
            condicoes << QStringLiteral("NU_IDENTIFICADOR_ARQUIVO = ") + TextoSQL(identificador.trimmed());
        for (const QString& l : unicas) condicoes << QStringLiteral("CO_BARRAS = ") + TextoSQL(l);
        // Each part's conditions are OR-joined, so a part returns the file's guias or the lines it
        // names. No sort column is passed because the list is sorted after reading.
        ds = ConsultarEmPartes(db, condicoes, [&base](const QStringList& parte) {
            return base + QStringLiteral(" WHERE ") + parte.join(QStringLiteral(" OR "));
        });
    }
    TListaDadoEmpresa lista;
    QSet<QString> presentes;
    lista.reserve(static_cast<size_t>(ds->Quantidade()));
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        TDadoEmpresa d;
        d.CodigoBarras = ds->Campo(0).Texto().trimmed();
        if (presentes.contains(d.CodigoBarras)) continue;  // a line of the file named again
        presentes.insert(d.CodigoBarras);
        d.RazaoSocial = ds->Campo(1).Texto();
        // The inscription is padded to 14 digits, the same form TGuiaEmpresa::CarregarLinha gives
        // it.
        d.Inscricao = QString::number(ds->Campo(2).Inteiro64()).rightJustified(14, u'0');
        d.TipoInscricao = ds->Campo(3).Inteiro();
        d.TotalCentavos = TotalGuiaCentavos(ds->Campo(4).Nulo() ? 0 : ds->Campo(4).Centavos(), d.CodigoBarras);
        lista.push_back(std::move(d));
    }
    // Only the partial path needs this sort, since the full query already came back ordered by
    // name and line.
    if (!identificador.trimmed().isEmpty() || !unicas.isEmpty())
        std::stable_sort(lista.begin(), lista.end(), [](const TDadoEmpresa& a, const TDadoEmpresa& b) {
            if (a.RazaoSocial != b.RazaoSocial) return a.RazaoSocial < b.RazaoSocial;
            return a.CodigoBarras < b.CodigoBarras;
        });
    const QHash<QString, int> contagem = QuantidadesTrabalhadores(db);
    // QHash::value yields 0 for a guia with no worker lines.
    for (TDadoEmpresa& d : lista) d.QuantidadeTrabalhadores = contagem.value(d.CodigoBarras);
    if (ausentes) {
        ausentes->clear();
        // Only lines given by the caller can be reported; guias reached through the file never
        // are.
        for (const QString& l : unicas)
            if (!presentes.contains(l)) *ausentes << l;
    }
    return lista;
}

bool ExcluirGuias(const QStringList& linhas, std::vector<TChaveVinculo>* devolvidos, QString* codigoMensagem) {
    // All reads and updates below run on the global BancoDados connection.
    TIbxUtils& db = *BancoDados;
    std::vector<TChaveVinculo> voltas;
    try {
        TTransacao transacao(db);
        // The establishments of the guias, before they are gone.
        QSet<QPair<int, qint64>> empresas;
        for (const QString& l : linhas) {
            auto ds = db.Consultar(QStringLiteral("SELECT NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA FROM SFGTBG08_GUIA_TOTALIZADORA "
                                                  "WHERE CO_BARRAS = ") +
                                   TextoSQL(l.trimmed()));
            // A line with no stored guia adds no establishment, but it is still passed to the
            // delete.
            if (ds->Quantidade() > 0) empresas.insert({ds->Campo(0).Inteiro(), ds->Campo(1).Inteiro64()});
            TGuiaEmpresa guia;
            guia.CodigoBarras = l.trimmed();
            // Throwing leaves the block before Confirmar, so the deletes done so far are not
            // confirmed and the function returns false.
            if (!guia.ExcluirPorCodigoBarras()) throw FalhaBanco(QStringLiteral("Falha ao excluir a guia ") + l);
        }
        // A collected link goes back to closed once no processed guia of it is left.
        for (const auto& [tipo, inscricao] : empresas) {
            // Only links of the establishment in the Recolhido state are candidates to go back.
            auto ds = db.Consultar(QStringLiteral("SELECT NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                                  "WHERE NU_TIPO_INSO_EMPRA = ") +
                                   QString::number(tipo) + QStringLiteral(" AND NU_INSCRICAO = ") + QString::number(inscricao) +
                                   QStringLiteral(" AND ") + SqlEstado::Igual(TEstadoMovimento::Recolhido));
            for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
                // The key is built from the establishment and the link's PIS, category and
                // admission date, and it later supplies the UPDATE's WHERE through Condicao().
                TChaveVinculo chave{tipo, inscricao, ds->Campo(0).Inteiro64(), ds->Campo(1).Inteiro(), ds->Campo(2).Data()};
                TGuiaTrabalhador gt;
                TVinculo& v = gt.Vinculo();
                v.TipoInscricao = chave.Tipo;
                v.Inscricao = chave.Inscricao;
                v.Pis = chave.Pis;
                v.Categoria = chave.Categoria;
                v.DataAdmissao = chave.Admissao;
                // The PIS is padded to 11 digits for the worker's text field.
                gt.Trabalhador().Pis = QString::number(chave.Pis).rightJustified(11, u'0');
                if (!gt.CarregarPorVinculo()) throw FalhaBanco(QStringLiteral("Falha ao consultar as guias do vínculo"));
                // Any guia still left for the link keeps it in the collected state.
                if (gt.Quantidade() > 0) continue;
                // Collected without a guia left: back to closed (the screen shows it).
                db.Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET ") +
                            SqlEstado::Atribuir(TEstadoMovimento::Fechado) + QStringLiteral(" WHERE ") + chave.Condicao());
                // The key is recorded for the caller but handed over only after the commit.
                voltas.push_back(chave);
            }
        }
        transacao.Confirmar();
    } catch (const std::exception& e) {
        const QString falha = CodigoDaFalha(e);  // logged even when no code is asked for
        if (codigoMensagem) *codigoMensagem = falha;
        return false;
    }
    // Success clears the message code. devolvidos is written only here, so a failed call leaves it
    // as it was.
    if (codigoMensagem) codigoMensagem->clear();
    if (devolvidos) *devolvidos = std::move(voltas);
    return true;
}

}  // namespace kdvl
