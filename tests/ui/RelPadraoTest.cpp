// The report base: page layout (groups, page breaks, numbering), cell texts,
// and PDF output read back with pdftotext.
#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "reports/RelPadrao.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kdvl;

namespace {

// The text of a PDF, page by page (pdftotext separates pages with a form feed).
QStringList TextoPdf(const QString& arquivo) {
    QProcess p;
    // The "-" argument sends the text to stdout. Any timeout or nonzero exit gives an empty list,
    // which then fails the page-count comparisons.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // pdftotext ends the last page with a form feed. For example, "A\fB\f" splits into "A", "B"
    // and an empty piece, which is dropped so the list has one entry per page.
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty()) paginas.removeLast();
    return paginas;
}

QString InfoPdf(const QString& arquivo) {
    QProcess p;
    // The exit code is not checked. The output is only searched for the page-size line.
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Establishments with their workers: a group per establishment.
class TRelTeste : public TRelPadraoPaisagem {
public:
    TRelTeste() {
        Titulo = QStringLiteral("RELATÓRIO PARA CONFERÊNCIA");
        Subtitulo = QStringLiteral("RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE");
        LinhaVersao = QStringLiteral("Versão do Aplicativo: 3.3.9 - 01/02/2024");
        // A fixed emission date and time make the DATA and HORA checks on every page
        // deterministic.
        Emissao = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        Colunas = {{QStringLiteral("NOME TRABALHADOR"), 80, TTipoColuna::Texto, {}},
                   {QStringLiteral("ADMISSÃO"), 25, TTipoColuna::Data, {}},
                   {QStringLiteral("SALDO"), 35, TTipoColuna::Moeda, {}}};
        // Cell 3 of each row decides the groups and fills CabecalhoGrupo, while only cells 0 to 2
        // are printed as columns.
        ColunaGrupo = 3;  // the establishment: a cell of the row, not a printed column
    }
    QStringList CabecalhoGrupo(int linha) const override {
        return {QStringLiteral("EMPRESA: ") + Linha(linha).value(3)};
    }
    QStringList RodapeGrupo(int primeira, int ultima) const override {
        // Counts rows inclusively: a group from row 3 to row 5 reports 3 workers.
        return {QStringLiteral("TRABALHADORES: %1").arg(ultima - primeira + 1)};
    }
};

// Builds one row per worker in company order. The worker number is zero-padded to three digits, so
// company 2, worker 7 gives "TRABALHADOR 2-007", and cell 3 holds "EMPRESA 2".
std::vector<QStringList> Trabalhadores(const QList<int>& porEmpresa) {
    std::vector<QStringList> linhas;
    for (int e = 0; e < porEmpresa.size(); ++e)
        for (int t = 1; t <= porEmpresa[e]; ++t)
            linhas.push_back({QStringLiteral("TRABALHADOR %1-%2").arg(e + 1).arg(t, 3, 10, QLatin1Char('0')),
                              QStringLiteral("01/02/2005"), QStringLiteral("1.234,56"),
                              QStringLiteral("EMPRESA %1").arg(e + 1)});
    return linhas;
}

}  // namespace

class RelPadraoTest : public QObject {
    Q_OBJECT
private slots:
    void LaysOutPages_data();
    void LaysOutPages();
    void PdfShowsHeaderRowsAndPageNumbers();
    void RowsFromAResultSet();
    void LongTextIsCutToTheColumn();
    void PrintsARangeWithCopiesAndCancels_data();
    void PrintsARangeWithCopiesAndCancels();

private:
    // One temporary folder for every test of the class, removed when the test object is destroyed.
    QTemporaryDir pasta_;
};

void RelPadraoTest::LaysOutPages_data() {
    QTest::addColumn<QList<int>>("porEmpresa");
    QTest::addColumn<bool>("paginaPorGrupo");
    QTest::addColumn<bool>("umaPorPagina");
    QTest::addColumn<int>("paginas");
    // Even with no rows, one page is laid out to carry the header. Two companies of two rows with
    // one row per page give 4 pages.
    QTest::newRow("no rows: one page with the header") << QList<int>{} << false << false << 1;
    QTest::newRow("few rows, groups share the page") << QList<int>{2, 3, 1} << false << false << 1;
    QTest::newRow("a page per group") << QList<int>{2, 3, 1} << true << false << 3;
    QTest::newRow("a page per row") << QList<int>{2, 2} << false << true << 4;
}

void RelPadraoTest::LaysOutPages() {
    QFETCH(QList<int>, porEmpresa);
    QFETCH(bool, paginaPorGrupo);
    QFETCH(bool, umaPorPagina);
    QFETCH(int, paginas);
    TRelTeste r;
    r.DefinirLinhas(Trabalhadores(porEmpresa));
    r.NovaPaginaPorGrupo = paginaPorGrupo;
    r.UmaLinhaPorPagina = umaPorPagina;
    // Preparar returns the page count it laid out, and Paginas reports the same count until
    // Liberar resets it to 0.
    QCOMPARE(r.Preparar(), paginas);
    QCOMPARE(r.Paginas(), paginas);
    r.Liberar();
    QCOMPARE(r.Paginas(), 0);
}

void RelPadraoTest::PdfShowsHeaderRowsAndPageNumbers() {
    TRelTeste r;
    // 150 + 40 = 190 rows: a first group long enough to run over several pages, and a second group
    // that ends on the last page.
    r.DefinirLinhas(Trabalhadores({150, 40}));
    const int total = r.Preparar();
    QVERIFY(total >= 4);
    const QString arquivo = pasta_.filePath(QStringLiteral("grupos.pdf"));
    r.ExportarPDF(arquivo);
    QVERIFY(InfoPdf(arquivo).contains(QStringLiteral("842 x 595 pts (A4)")));  // landscape
    const QStringList paginas = TextoPdf(arquivo);
    QCOMPARE(paginas.size(), total);
    // Page numbers are zero-padded to three digits, so page 2 of 4 must read "PAG: 002/004".
    const QString totalTexto = QStringLiteral("%1").arg(total, 3, 10, QLatin1Char('0'));
    int linhas = 0;
    for (int i = 0; i < total; ++i) {
        const QString& p = paginas[i];
        QVERIFY2(p.contains(QStringLiteral("RELATÓRIO PARA CONFERÊNCIA")), qPrintable(p));
        QVERIFY(p.contains(QStringLiteral("RELAÇÃO DOS TRABALHADORES CONSTANTES NA BASE")));
        QVERIFY(p.contains(QRegularExpression(QStringLiteral("DATA:\\s+05/03/2024"))));
        QVERIFY(p.contains(QRegularExpression(QStringLiteral("HORA:\\s+14:07"))));
        QVERIFY2(p.contains(QRegularExpression(QStringLiteral("PAG:\\s+%1/%2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(totalTexto))),
                 qPrintable(p));
        QVERIFY(p.contains(QStringLiteral("Versão do Aplicativo: 3.3.9 - 01/02/2024")));
        // Every page carries the heads and the group it is in, also a continued one.
        QVERIFY(p.contains(QRegularExpression(QStringLiteral("NOME TRABALHADOR\\s+ADMISSÃO\\s+SALDO"))));
        QVERIFY(p.contains(QStringLiteral("EMPRESA: EMPRESA")));
        // Counts full detail lines per page. The sum over all pages must be 190, so no row is lost
        // or repeated at a page break.
        linhas += static_cast<int>(p.count(QRegularExpression(QStringLiteral("TRABALHADOR \\d-\\d{3}\\s+01/02/2005\\s+1.234,56"))));
    }
    QCOMPARE(linhas, 190);  // every row once
    QVERIFY(paginas.first().contains(QStringLiteral("TRABALHADOR 1-001")));
    QVERIFY(paginas.last().contains(QStringLiteral("TRABALHADOR 2-040")));
    QVERIFY(paginas.last().contains(QStringLiteral("TRABALHADORES: 40")));
    const QString todas = paginas.join(u'\n');
    // Counted over the whole document: the footer of the long group appears once, after its last
    // row, not on each page it spans.
    QCOMPARE(todas.count(QStringLiteral("TRABALHADORES: 150")), 1);
    // A row of a company must sit on a page whose group header names that company, including
    // continuation pages.
    for (const QString& p : paginas)
        for (int e : {1, 2})
            if (p.contains(QStringLiteral("TRABALHADOR %1-").arg(e)))
                QVERIFY(p.contains(QStringLiteral("EMPRESA: EMPRESA %1").arg(e)));
}

void RelPadraoTest::RowsFromAResultSet() {
    TConjuntoDados dados(QStringList{"NO_EMPREGADO", "DT_ADMISSAO", "VR_SALDO", "NU_INSCRICAO"});
    // Money values are integers with a scale of -2: 123456 becomes 1.234,56 and 5 becomes 0,05.
    // The empty TValor in the second row is a missing date.
    dados.AdicionarLinha({TValor::DeTexto("ANA"), TValor::DeData(static_cast<qint64>(DataDeQDate(QDate(2005, 1, 15)))), TValor::DeInteiro(123456, -2), TValor::DeTexto("1")});
    dados.AdicionarLinha({TValor::DeTexto("BETO"), TValor{}, TValor::DeInteiro(5, -2), TValor::DeTexto("2")});
    TRelPadrao r;  // portrait
    r.Titulo = QStringLiteral("LISTAGEM");
    r.Colunas = {{QStringLiteral("NOME"), 0, TTipoColuna::Texto, QStringLiteral("NO_EMPREGADO")},
                 {QStringLiteral("ADMISSÃO"), 30, TTipoColuna::Data, QStringLiteral("DT_ADMISSAO")},
                 {QStringLiteral("SALDO"), 30, TTipoColuna::Moeda, QStringLiteral("VR_SALDO")}};
    // Columns are filled from the dataset by field name. Fields that are not printed, such as
    // NU_INSCRICAO, can still be read through Valor.
    r.DefinirDados(dados);
    QCOMPARE(r.QuantidadeLinhas(), 2);
    QCOMPARE(r.TextoColuna(0, 1), QStringLiteral("15/01/2005"));
    QCOMPARE(r.TextoColuna(0, 2), QStringLiteral("1.234,56"));
    QCOMPARE(r.TextoColuna(1, 1), QString());  // no date: nothing printed
    QCOMPARE(r.TextoColuna(1, 2), QStringLiteral("0,05"));
    // The field name is matched regardless of case: "nu_inscricao" finds NU_INSCRICAO.
    QCOMPARE(r.Valor(1, QStringLiteral("nu_inscricao")), QStringLiteral("2"));
    QCOMPARE(r.Preparar(), 1);
    const QString arquivo = pasta_.filePath(QStringLiteral("retrato.pdf"));
    r.ExportarPDF(arquivo);
    // The plain TRelPadrao lays out in portrait, the reverse of the landscape 842 x 595 used for
    // TRelTeste.
    QVERIFY(InfoPdf(arquivo).contains(QStringLiteral("595 x 842 pts (A4)")));
    const QString texto = TextoPdf(arquivo).value(0);
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("ANA\\s+15/01/2005\\s+1.234,56"))), qPrintable(texto));
    QVERIFY(texto.contains(QRegularExpression(QStringLiteral("BETO\\s+0,05"))));
    QVERIFY(texto.contains(QRegularExpression(QStringLiteral("PAG:\\s+001/001"))));
}

void RelPadraoTest::LongTextIsCutToTheColumn() {
    TRelPadrao r;
    r.Titulo = QStringLiteral("CORTE");
    r.Colunas = {{QStringLiteral("NOME"), 30, TTipoColuna::Texto, {}}, {QStringLiteral("VALOR"), 30, TTipoColuna::Moeda, {}}};
    // The first name is about 72 characters in a 30-wide column, so its end must be cut behind an
    // ellipsis. The second name holds a line break.
    r.DefinirLinhas({{QStringLiteral("COMEÇO ") + QString(60, u'X') + QStringLiteral(" RABO"), QStringLiteral("9,99")},
                     {QStringLiteral("DUAS\nLINHAS"), QStringLiteral("1,00")}});
    r.Preparar();
    // The row with the line break must come out taller, and its second line must still print.
    QVERIFY(r.AlturaDetalhe(1) > r.AlturaDetalhe(0));  // a line break makes the row taller
    const QString arquivo = pasta_.filePath(QStringLiteral("corte.pdf"));
    r.ExportarPDF(arquivo);
    const QString texto = TextoPdf(arquivo).value(0);
    QVERIFY(texto.contains(QStringLiteral("COMEÇO XXX")));
    QVERIFY(!texto.contains(QStringLiteral("RABO")));
    QVERIFY(texto.contains(QStringLiteral("…")));
    QVERIFY(texto.contains(QStringLiteral("9,99")));
    QVERIFY(texto.contains(QStringLiteral("LINHAS")));
}

// A printer that writes PDF stands for a real one: range, copies, collation
// and the per-page notification that drives the progress window.
void RelPadraoTest::PrintsARangeWithCopiesAndCancels_data() {
    QTest::addColumn<bool>("agrupar");
    QTest::addColumn<int>("paraDepoisDe");  // cancel after this many pages; 0 never
    QTest::addColumn<QStringList>("paginasImpressas");
    QTest::newRow("collated") << true << 0 << QStringList{"002", "003", "002", "003"};
    QTest::newRow("not collated") << false << 0 << QStringList{"002", "002", "003", "003"};
    // Cancelling at the first notification must stop printing.
    QTest::newRow("cancelled") << true << 1 << QStringList{};
}

void RelPadraoTest::PrintsARangeWithCopiesAndCancels() {
    QFETCH(bool, agrupar);
    QFETCH(int, paraDepoisDe);
    QFETCH(QStringList, paginasImpressas);
    TRelTeste r;
    r.DefinirLinhas(Trabalhadores({200}));
    const int total = r.Preparar();
    QVERIFY(total >= 3);
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    const QString arquivo = pasta_.filePath(QStringLiteral("impresso.pdf"));
    // The folder is shared by every data row. Removing the file keeps a previous row's output from
    // being read back if this run writes nothing.
    QFile::remove(arquivo);
    impressora.setOutputFileName(arquivo);
    int avisos = 0;
    // Prints pages 2 to 3 in 2 copies. The callback runs once per page printed and returns false
    // when its running count reaches paraDepoisDe. With 0 it never does, because the count starts
    // at 1. A false return makes Imprimir stop and return false.
    const bool terminou = r.Imprimir(impressora, 2, 3, 2, agrupar, [&] { return ++avisos != paraDepoisDe; });
    QCOMPARE(terminou, paraDepoisDe == 0);
    if (!terminou) {
        QCOMPARE(avisos, paraDepoisDe);
        return;
    }
    const QStringList paginas = TextoPdf(arquivo);
    QStringList numeros;
    static const QRegularExpression pag(QStringLiteral("PAG:\\s+(\\d{3})/"));
    // Reads the number from "PAG: nnn/" on each printed page, to check page order and copies.
    for (const QString& p : paginas) numeros << pag.match(p).captured(1);
    // When the printer makes the copies itself, the file holds only one set of pages 2 and 3.
    // Otherwise both copies are printed here, as 2,3,2,3 when collated or 2,2,3,3 when not.
    if (impressora.supportsMultipleCopies()) {  // the driver makes the copies
        QCOMPARE(numeros, (QStringList{"002", "003"}));
    } else {
        QCOMPARE(numeros, paginasImpressas);
    }
    // One notification per page that reached the file, copies included.
    QCOMPARE(avisos, static_cast<int>(paginas.size()));
}

QTEST_MAIN(RelPadraoTest)
#include "RelPadraoTest.moc"
