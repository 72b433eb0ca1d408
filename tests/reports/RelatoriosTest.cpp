// The listings as the user reads them: the text of their PDFs against golden
// files, one page per base as an image, the worker listing's order and
// selection, and kdvl-cli report.
#include "BancoTeste.h"

#include "core/Sistema.h"
#include "core/Utilitarios.h"
#include "reports/Listagens.h"
#include "reports/Relatorios.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Every fixture lives under this folder: cadastro.sql, the golden .txt texts and the golden page
// images. Its root comes from KDVL_FIXTURES_DIR at build time.
const QString kGolden = QStringLiteral(KDVL_FIXTURES_DIR "/relatorios");
// Fixed emission moment, assigned to every report before it is prepared, so headers print the same
// date and time on every run and the golden texts stay comparable.
const QDateTime kEmissao(QDate(2026, 12, 1), QTime(9, 30));

// With KDVL_ATUALIZAR_GOLDEN set, each comparison first rewrites its golden file from the current
// output, so it passes. The rewritten text or image can then be inspected and kept.
bool AtualizarGolden() { return qEnvironmentVariableIsSet("KDVL_ATUALIZAR_GOLDEN"); }

// Reads a whole file as UTF-8. A file that cannot be opened gives an empty string, so a missing
// golden file shows up as a mismatch rather than an error.
QString Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Truncates before writing. ASSERT_TRUE inside a void helper only returns from this helper, so a
// failure to open is reported but the calling test carries on.
void Gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

// The PDF's text laid out as on the page; pages separated by a marked line,
// trailing blanks dropped.
QString TextoPdf(const QString& pdf) {
    // Runs pdftotext from the search path with -layout and "-" as output, so the text arrives on
    // standard output with columns kept at their page positions.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 60 seconds. If the tool is missing or hangs, the expectation fails and the text
    // read below is empty.
    EXPECT_TRUE(p.waitForFinished(60000));
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed. Turning it into a "<página>" line makes page
    // breaks part of the golden text, and lets the fifteen-page test count them.
    texto.replace(u'\f', QStringLiteral("\n<página>\n"));
    QStringList linhas = texto.split(u'\n');
    // How far the layout padded a line varies, so trailing spaces are chopped to keep the golden
    // files stable.
    for (QString& l : linhas) {
        while (l.endsWith(u' ')) l.chop(1);
    }
    return linhas.join(u'\n');
}

// Fixture over TBancoTeste, whose Db() and Pasta() give the database and the folder where the PDFs
// and the SQL log are written.
class RelatoriosTest : public TBancoTeste {
protected:
    // DataEdital is set to 1 Nov 2026 before the register is loaded. cadastro.sql is read as one
    // statement per line, skipping blank lines and lines that start with "--". All statements run
    // in one transaction, committed at the end.
    void CarregarCadastro() {
        DataEdital = DataDeQDate(QDate(2026, 11, 1));
        const QStringList linhas = Ler(kGolden + QStringLiteral("/cadastro.sql")).split(u'\n');
        Db().IniciarTransacao();
        for (const QString& l : linhas)
            if (!l.trimmed().isEmpty() && !l.startsWith(QStringLiteral("--"))) Db().Executar(l);
        Db().Confirmar();
    }

    // A case name becomes a PDF path in the fixture folder, e.g. "quinze" gives
    // "<Pasta()>/quinze.pdf".
    QString Pdf(const QString& nome) const { return QDir(Pasta()).filePath(nome + QStringLiteral(".pdf")); }

    // The report written as PDF with a fixed moment; its text with the
    // version replaced by a mark (a new version is not a layout change).
    QString Gerar(const QString& nome, const TOpcoesRelatorio& opcoes, const QString& arquivo) {
        // A null report means nothing to print, and the text "<sem dados>" is returned and
        // compared like any other output. Otherwise Emissao is set before Preparar and the export,
        // and the written PDF is read back as text.
        auto rel = CriarRelatorio(Db(), nome, opcoes);
        if (!rel) return QStringLiteral("<sem dados>");
        rel->Emissao = kEmissao;
        rel->Preparar();
        rel->ExportarPDF(Pdf(arquivo));
        return TextoPdf(Pdf(arquivo)).replace(Utilitarios.VersaoSistema(true), QStringLiteral("<versão>"));
    }

    // The golden path is "<fixtures>/relatorios/<arquivo>.txt". Comparing as std::string makes
    // gtest print both texts in full on a mismatch.
    void CompararGolden(const QString& texto, const QString& arquivo) {
        const QString caminho = kGolden + u'/' + arquivo + QStringLiteral(".txt");
        if (AtualizarGolden()) Gravar(caminho, texto.toUtf8());
        EXPECT_EQ(texto.toStdString(), Ler(caminho).toStdString()) << "golden " << caminho.toStdString();
    }
};

// ---- Golden text, per report ----

struct TCasoGolden {
    // arquivo names both the PDF and the golden .txt; relatorio is the name passed to
    // CriarRelatorio; opcoes are passed unchanged. An empty {} means the whole listing with no
    // filter.
    const char* arquivo;
    const char* relatorio;
    TOpcoesRelatorio opcoes;
};

std::vector<TCasoGolden> CasosGolden() {
    TOpcoesRelatorio porInscricao;
    // The selection sorted by "Inscrição", then "Categoria": every CNPJ before every CEI.
    porInscricao.ordem = OrdemListagemTrabalhadores(QStringLiteral("NU_TIPO_INSO_EMPRA,NU_INSCRICAO"), TOrdemTrabalhadores::Categoria);
    TOpcoesRelatorio soObra;
    // A selection holding one establishment, given as {type, registration}: type 2 with
    // registration 10001234567.
    soObra.estabelecimentos = {{2, 10001234567}};
    TOpcoesRelatorio folha;
    // The inconsistencies report is asked for with tipo 1 here, while the empty-register test uses
    // tipo 2.
    folha.tipo = 1;
    TOpcoesRelatorio umArquivo;
    // Restricts the sent-files listing to the one file with this identifier.
    umArquivo.identificador = QStringLiteral("112223330001812026111812000001");
    return {
        {"empresas", "empresas", {}},
        // Workers without a link under an empty establishment; names by PIS inside each establishment.
        {"trabalhadores", "trabalhadores", {}},
        {"trabalhadores-por-inscricao", "trabalhadores", porInscricao},
        {"trabalhadores-selecao", "trabalhadores", soObra},
        {"alteracoes", "alteracoes", {}},
        // 30/12/1899 as 00000000; message 372 filled in; a PIS that is not a number shown as read.
        {"inconsistencias-folha", "inconsistencias", folha},
        // Without an establishment registration: no "EMPRESA:" header.
        {"fechamento", "fechamento", {}},
        // Name differs (0233) and situation 2 (0236); same names in another case: no line.
        {"ocorrencias-saldo", "ocorrencias-saldo", {}},
        // An interest-credit date that is the zero date prints empty.
        {"saldo-empresa", "saldo-empresa", {}},
        {"saldo-trabalhador", "saldo-trabalhador", {}},
        {"arquivos-enviados", "arquivos-enviados", {}},
        {"arquivos-enviados-um", "arquivos-enviados", umArquivo},
        {"reenvio", "reenvio", {}},
        {"solicitacao-saldo", "solicitacao-saldo", {}},
    };
}

// Every case runs over one loaded register. SCOPED_TRACE names the case in each failure, and a
// failing case does not stop the ones after it.
TEST_F(RelatoriosTest, TextOfEveryReportMatchesItsGoldenFile) {
    CarregarCadastro();
    for (const TCasoGolden& c : CasosGolden()) {
        SCOPED_TRACE(c.arquivo);
        CompararGolden(Gerar(QString::fromLatin1(c.relatorio), c.opcoes, QString::fromLatin1(c.arquivo)),
                       QString::fromLatin1(c.arquivo));
    }
}

// ---- Page numbers ----

TEST_F(RelatoriosTest, FifteenPagesAreNumberedFrom001To015) {
    // Fifteen establishments of one worker each: the worker listing gives a page to each.
    Db().IniciarTransacao();
    // Registrations 10000000000001 to 10000000000015 and PIS 40000000001 to 40000000015, one link
    // each with category 1. Names are padded to two digits ("EMPRESA 01" to "EMPRESA 15"), so text
    // order matches number order.
    for (int i = 1; i <= 15; ++i) {
        const QString insc = QString::number(10000000000000LL + i);
        const QString pis = QString::number(40000000000LL + i);
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, "
                                     "IC_ESTADO_EMPRESA) VALUES (1, %1, 'EMPRESA %2', 'E')")
                          .arg(insc, QString::number(i).rightJustified(2, u'0')));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'TRABALHADOR %2')").arg(pis).arg(i));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (1, %1, %2, 1, '2020-01-01')")
                          .arg(insc, pis));
    }
    Db().Confirmar();
    // Empty options: the whole worker listing, written as quinze.pdf.
    const QString texto = Gerar(QStringLiteral("trabalhadores"), {}, QStringLiteral("quinze"));
    QStringList paginas;
    // Captures the "n/total" after "PAG:", e.g. "PAG:   003/015" gives "003/015". The captures are
    // collected in page order.
    static const QRegularExpression pag(QStringLiteral(R"(PAG:\s+(\d+/\d+))"));
    for (auto it = pag.globalMatch(texto); it.hasNext();) paginas << it.next().captured(1);
    QStringList esperadas;
    // Expected numbers are padded to three digits with the total fixed at 015: i = 3 gives
    // "003/015".
    for (int i = 1; i <= 15; ++i) esperadas << QStringLiteral("%1/015").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(paginas, esperadas);
    // Each page belongs to its own establishment, in name order.
    EXPECT_LT(texto.indexOf(QStringLiteral("EMPRESA 01")), texto.indexOf(QStringLiteral("EMPRESA 02")));
    // TextoPdf turns each form feed into a "<página>" line, one per page here, so exactly 15.
    EXPECT_EQ(texto.count(QStringLiteral("<página>")), 15);
}

// ---- The worker listing ----

TEST(OrdemTrabalhadores, EstablishmentColumnsAreQualifiedAndTheChoiceComesLast) {
    // Each case gives the establishment ordering as passed, the worker-level choice and the
    // expected ORDER list. Establishment columns get the EMP. prefix, and the choice's column
    // comes last, e.g. Categoria after "NU_TIPO_INSO_EMPRA,NU_INSCRICAO" gives
    // "EMP.NU_TIPO_INSO_EMPRA,EMP.NU_INSCRICAO,CATEGORIA".
    const struct {
        const char* ordenacao;
        TOrdemTrabalhadores escolha;
        const char* esperada;
    } casos[] = {
        {"NO_RAZAO_SOCIAL", TOrdemTrabalhadores::Pis, "EMP.NO_RAZAO_SOCIAL,PIS_EMPREGADO"},
        {"NO_RAZAO_SOCIAL", TOrdemTrabalhadores::Nome, "EMP.NO_RAZAO_SOCIAL,NO_EMPREGADO"},
        {"NU_TIPO_INSO_EMPRA,NU_INSCRICAO", TOrdemTrabalhadores::Categoria, "EMP.NU_TIPO_INSO_EMPRA,EMP.NU_INSCRICAO,CATEGORIA"},
        {"NU_TIPO_INSO_EMPRA,NU_INSCRICAO", TOrdemTrabalhadores::Admissao, "EMP.NU_TIPO_INSO_EMPRA,EMP.NU_INSCRICAO,DT_ADMISSAO"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(OrdemListagemTrabalhadores(QString::fromLatin1(c.ordenacao), c.escolha), QString::fromLatin1(c.esperada))
            << c.ordenacao;
}

TEST_F(RelatoriosTest, ASelectionIsFilteredInTheQueryWithTheSameLinesAsTheWholeListing) {
    CarregarCadastro();
    // Two establishments of the register, one of type 1 and one of type 2.
    const std::vector<TEstabelecimentoSelecionado> selecao{{1, 45723174000110}, {2, 10001234567}};
    // Only the SQL text is checked here, for a WHERE clause: the selection filters in the query,
    // not after reading every row.
    const QString sql = SqlListagemTrabalhadores(selecao, QString());
    EXPECT_TRUE(sql.contains(QStringLiteral("WHERE"))) << sql.toStdString();

    // The expected rows are those of the whole listing whose kTrabChave column
    // ("type:registration") is one of the two chosen, in the listing's order. The register has
    // three.
    const TListagem todas = ListarTrabalhadores(Db(), {}, QString());
    const TListagem filtradas = ListarTrabalhadores(Db(), selecao, QString());
    std::vector<QStringList> esperadas;
    for (const QStringList& l : todas.linhas)
        if (l[kTrabChave] == QStringLiteral("1:45723174000110") || l[kTrabChave] == QStringLiteral("2:10001234567"))
            esperadas.push_back(l);
    EXPECT_EQ(filtradas.linhas, esperadas);
    EXPECT_EQ(filtradas.linhas.size(), 3u);
    // The same registration under the other type is not chosen.
    EXPECT_TRUE(ListarTrabalhadores(Db(), {{2, 45723174000110}}, QString()).Vazia());
}

TEST_F(RelatoriosTest, ALongSelectionIsSplitIntoListsTheEngineAccepts) {
    CarregarCadastro();
    std::vector<TEstabelecimentoSelecionado> selecao;
    // 2501 establishments: 2500 registrations absent from the register plus one present. Despite
    // the list's length, only the one worker of 98765432000198 must come back.
    for (qint64 i = 0; i < 2500; ++i) selecao.push_back({1, 50000000000000LL + i});
    selecao.push_back({1, 98765432000198});
    const TListagem l = ListarTrabalhadores(Db(), selecao, QString());
    ASSERT_EQ(l.linhas.size(), 1u);
    // Column 0 of a worker row holds the name.
    EXPECT_EQ(l.linhas[0][0], QStringLiteral("CARLA DIAS"));
}

// ---- Message texts ----

TEST_F(RelatoriosTest, BalanceOccurrencesReadTheMessageTextsOnce) {
    CarregarCadastro();
    // Both the global LogSQL and the database's logging are switched on, so the statements run by
    // ListarOcorrenciasSaldo go to PSMNBD.log in the fixture folder. Logging is switched off again
    // before the checks.
    LogSQL = true;
    Db().DefinirLogSQL(true);
    const TListagem l = ListarOcorrenciasSaldo(Db());
    Db().DefinirLogSQL(false);
    ASSERT_EQ(l.linhas.size(), 2u);
    // Column 3 starts with the message code: 0236 on the first row, 0233 on the second.
    EXPECT_TRUE(l.linhas[0][3].startsWith(QStringLiteral("0236 - ")));
    EXPECT_TRUE(l.linhas[1][3].startsWith(QStringLiteral("0233 - ")));
    const QString log = Ler(QDir(Pasta()).filePath(QStringLiteral("PSMNBD.log")));
    // The messages table is named once in the log, so both rows' texts came from a single read.
    EXPECT_EQ(log.count(QStringLiteral("SFGTBT13_MENSAGEM_SISTEMA")), 1) << log.toStdString();
}

// ---- No rows ----

TEST_F(RelatoriosTest, AnEmptyRegisterGivesEachReportsNoRowsAnswer) {
    // Each report with the code and message type of its no-rows answer. An empty code means the
    // fixed text checked below is used instead.
    const struct {
        const char* nome;
        const char* codigo;
        int tipo;
    } casos[] = {
        {"empresas", "RE0086", 2},          {"trabalhadores", "RE0086", 2},     {"alteracoes", "RE0086", 2},
        {"inconsistencias", "RE0086", 2},   {"fechamento", "RE0086", 2},        {"ocorrencias-saldo", "RE0086", 2},
        {"saldo-empresa", "RE0086", 2},     {"saldo-trabalhador", "RE0086", 2}, {"arquivos-enviados", "RE0086", 1},
        {"reenvio", "", 2},                 {"solicitacao-saldo", "", 2},
    };
    // No register is loaded, so every report meets an empty database, with tipo 2 for all.
    TOpcoesRelatorio opcoes;
    opcoes.tipo = 2;
    for (const auto& c : casos) {
        TSemDados sem;
        // Nothing to print gives a null report and a filled TSemDados, not an exception.
        EXPECT_EQ(CriarRelatorio(Db(), QString::fromLatin1(c.nome), opcoes, &sem), nullptr) << c.nome;
        EXPECT_EQ(sem.codigo, QString::fromLatin1(c.codigo)) << c.nome;
        EXPECT_EQ(sem.tipoMensagem, c.tipo) << c.nome;
        if (sem.codigo.isEmpty()) {
            EXPECT_EQ(sem.texto, QStringLiteral("Não há dados para gerar o relatório"));
        }
    }
    // An unknown report name is the one case that throws, with std::invalid_argument.
    EXPECT_THROW(CriarRelatorio(Db(), QStringLiteral("nenhum"), opcoes), std::invalid_argument);
}

// ---- One page per base as an image ----

TEST_F(RelatoriosTest, FirstPageOfEachBaseLooksAsBefore) {
    CarregarCadastro();
    // Only these two reports' first pages are compared as images.
    for (const char* nome : {"empresas", "ocorrencias-saldo"}) {
        SCOPED_TRACE(nome);
        Gerar(QString::fromLatin1(nome), {}, QString::fromLatin1(nome));
        const QString prefixo = QDir(Pasta()).filePath(QStringLiteral("pagina-") + QString::fromLatin1(nome));
        QProcess p;
        // Renders page 1 only (-f 1, -singlefile) in grey PNG at 40 dpi, to "<prefixo>.png".
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"),
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                             QStringLiteral("1"), Pdf(QString::fromLatin1(nome)), prefixo});
        ASSERT_TRUE(p.waitForFinished(60000));
        QImage atual(prefixo + QStringLiteral(".png"));
        ASSERT_FALSE(atual.isNull());
        // Both images are converted to 8-bit grey, so each scan line can be read as one byte per
        // pixel.
        atual = atual.convertToFormat(QImage::Format_Grayscale8);
        const QString golden = kGolden + QStringLiteral("/pagina-") + QString::fromLatin1(nome) + QStringLiteral(".png");
        if (AtualizarGolden()) atual.save(golden);
        const QImage esperada = QImage(golden).convertToFormat(QImage::Format_Grayscale8);
        // A size change fails at once, and the pixel loop below relies on both images being the
        // same size.
        ASSERT_EQ(atual.size(), esperada.size());
        // Within a small tolerance: anti-aliasing may move a grey level, a
        // layout change moves whole words.
        qint64 diferentes = 0;
        for (int y = 0; y < atual.height(); ++y) {
            const uchar* a = atual.constScanLine(y);
            const uchar* b = esperada.constScanLine(y);
            // A pixel counts only when its grey level moves by more than 96 out of 255.
            for (int x = 0; x < atual.width(); ++x) diferentes += std::abs(int(a[x]) - int(b[x])) > 96;
        }
        // Fewer than one pixel in 500 may count. For a 320×450 image that is under 288 pixels.
        EXPECT_LT(diferentes, qint64(atual.width()) * atual.height() / 500) << diferentes << " pixels differ";
    }
}

// ---- kdvl-cli report ----

TEST_F(RelatoriosTest, CliWritesAReportAndRefusesWhatItCannotPrint) {
    // ExecutarCli runs the command-line tool and returns its exit code, output lines and error
    // text.
    const TSaidaCli lista = ExecutarCli({QStringLiteral("report"), QStringLiteral("--list")});
    EXPECT_EQ(lista.codigo, 0);
    // Twelve reports listed, one per line, each name followed by a tab; empresas comes first.
    ASSERT_EQ(lista.linhas.size(), 12);
    EXPECT_TRUE(lista.linhas[0].startsWith(QStringLiteral("empresas\t")));

    // Nothing to print: exit 1 with the message, no file.
    const QString vazio = Pdf(QStringLiteral("vazio"));
    const TSaidaCli semDados = ExecutarCli({QStringLiteral("report"), QStringLiteral("alteracoes"), vazio});
    EXPECT_EQ(semDados.codigo, 1);
    EXPECT_TRUE(semDados.erro.contains(QStringLiteral("RE0086 - Não há dados para gerar o relatório"))) << semDados.erro.toStdString();
    EXPECT_FALSE(QFile::exists(vazio));

    // The register is loaded only from here on, so the empty case above meets no rows.
    CarregarCadastro();
    const QString saida = Pdf(QStringLiteral("cli-trabalhadores"));
    // --establishment takes "type:registration", the same form as the listing's key column.
    const TSaidaCli ok = ExecutarCli({QStringLiteral("report"), QStringLiteral("trabalhadores"), saida,
                                      QStringLiteral("--establishment"), QStringLiteral("1:45723174000110")});
    EXPECT_EQ(ok.codigo, 0) << ok.erro.toStdString();
    ASSERT_EQ(ok.linhas.size(), 1);
    // The single output line sums up the PDF: one page and two lines for this establishment.
    EXPECT_TRUE(ok.linhas[0].contains(QStringLiteral("1 página(s), 2 linha(s)"))) << ok.linhas[0].toStdString();
    const QString texto = TextoPdf(saida);
    EXPECT_TRUE(texto.contains(QStringLiteral("EMPRESA: 45.723.174/0001-10 - PADARIA BOM GOSTO LTDA")));
    // The register's other establishment stays out of the file.
    EXPECT_FALSE(texto.contains(QStringLiteral("OBRA RESIDENCIAL IPE")));

    // Exit code 2 in these cases: inconsistencias without --kind or with --kind 9, an unknown
    // report, establishment type 3, and no output path. Exit code 1 for an output folder that does
    // not exist and for a reenvio with nothing to print.
    const struct {
        QStringList args;
        int codigo;
    } recusas[] = {
        {{QStringLiteral("report"), QStringLiteral("inconsistencias"), Pdf(QStringLiteral("x"))}, 2},
        {{QStringLiteral("report"), QStringLiteral("inconsistencias"), Pdf(QStringLiteral("x")), QStringLiteral("--kind"), QStringLiteral("9")}, 2},
        {{QStringLiteral("report"), QStringLiteral("nenhum"), Pdf(QStringLiteral("x"))}, 2},
        {{QStringLiteral("report"), QStringLiteral("trabalhadores"), Pdf(QStringLiteral("x")), QStringLiteral("--establishment"), QStringLiteral("3:1")}, 2},
        {{QStringLiteral("report"), QStringLiteral("empresas")}, 2},
        {{QStringLiteral("report"), QStringLiteral("empresas"), QStringLiteral("/sem/pasta/x.pdf")}, 1},
        {{QStringLiteral("report"), QStringLiteral("reenvio"), Pdf(QStringLiteral("x")), QStringLiteral("--establishment"), QStringLiteral("1:1")}, 1},
    };
    for (const auto& r : recusas) {
        const TSaidaCli s = ExecutarCli(r.args);
        EXPECT_EQ(s.codigo, r.codigo) << r.args.join(u' ').toStdString() << ": " << s.erro.toStdString();
        // No refusal may leave x.pdf behind. The check is repeated after each run.
        EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("x")))) << r.args.join(u' ').toStdString();
    }
}

}  // namespace
