// kdvl-cli print-guias, print-statement, find and delete-guias on a real
// register. The printed barcodes are read back by an independent reader
// (zbarimg over the page rendered by pdftoppm at 300 dpi) and the page text
// (pdftotext) is checked for the line, the identifier and the total.
#include "BancoTeste.h"

#include "core/Configuracao.h"
#include "core/Sistema.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "slips/GuiaEmpresa.h"
#include "slips/GuiaTrabalhador.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kdvl;
using kdvl::teste::TBancoTeste;
using kdvl::teste::TSaidaCli;

namespace {

// A date as the double day value DataDeQDate returns, the form the guia fields take.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

QString LerTexto(const QString& caminho) {
    QFile f(caminho);
    // A failed open is reported but yields empty text, and the test goes on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Runs a tool; its standard output, or a null string when it failed.
QString Ferramenta(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    // Null on a timeout of 120 seconds, on a crash or on a non-zero exit.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return QString();
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    // A successful run with no output becomes an empty but non-null string, so callers can test
    // isNull() for failure alone.
    return p.exitCode() == 0 ? (saida.isNull() ? QStringLiteral("") : saida) : QString();
}

// All three must be found on PATH; the tests that read the PDF skip otherwise.
bool TemFerramentas() {
    for (const char* f : {"pdftoppm", "pdftotext", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(f)).isEmpty()) return false;
    return true;
}

// The barcodes read in the upper or lower half of a page (A4 at 300 dpi).
QStringList LerBarras(const QString& pdf, int pagina, bool metadeDeBaixo, const QString& pasta) {
    // The image prefix is, for example, p1c for the upper half of page 1 or p1b for its lower
    // half. -singlefile makes pdftoppm write exactly prefix.png.
    const QString prefixo = pasta + QStringLiteral("/p%1%2").arg(pagina).arg(metadeDeBaixo ? u'b' : u'c');
    const QString n = QString::number(pagina);
    // An A4 page at 300 dpi is 2480 by 3508 pixels. Each half is 2480 by 1754, cropped from y 0 or
    // y 1754, so each scan sees one copy's barcode.
    if (Ferramenta(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                    QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), metadeDeBaixo ? QStringLiteral("1754") : QStringLiteral("0"),
                    QStringLiteral("-W"), QStringLiteral("2480"), QStringLiteral("-H"), QStringLiteral("1754"),
                    QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefixo})
            .isNull())
        return {QStringLiteral("<pdftoppm falhou>")};
    QProcess p;
    // -Sdisable turns every symbology off and -Si25.enable turns interleaved 2 of 5 back on, so
    // only that kind is decoded. --raw prints each code's digits alone.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                        QStringLiteral("-Si25.enable"), prefixo + QStringLiteral(".png")});
    p.waitForFinished(60000);
    // Each decoded barcode is one output line; a half with no readable code gives an empty list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString TextoPdf(const QString& pdf, int pagina) {
    const QString n = QString::number(pagina);
    // -layout keeps the page's column positions, and - sends the text of the one page to standard
    // output.
    return Ferramenta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                                   QStringLiteral("-")});
}


// A stored guia's 48-digit typed line and its 44-digit barcode.
struct TGuiaTeste {
    QString linha;
    QString barras;
};

class CliImpressao_ : public TBancoTeste {
protected:
    // The demo register of the tree tests: establishments, workers, links in every state.
    void CarregarRegistro() {
        // Runs the fixture's SQL one statement at a time. Lines starting with -- and blank lines
        // are skipped. Lines accumulate until one ends with ';', and that ';' is removed before
        // executing, so each statement must end at the end of a line.
        QString comando;
        for (const QString& l : LerTexto(QStringLiteral(KDVL_FIXTURES_DIR "/arvore/completo/registro.sql")).split(u'\n')) {
            if (l.trimmed().startsWith(QStringLiteral("--")) || l.trimmed().isEmpty()) continue;
            comando += l + u'\n';
            if (l.trimmed().endsWith(u';')) {
                comando = comando.trimmed();
                comando.chop(1);
                Db().Executar(comando);
                comando.clear();
            }
        }
    }

    // A guia stored as the closing or the processed-guias import stores it,
    // with a barcode from the barcode generator (one second apart each).
    TGuiaTeste Gravar(const QString& nome, int tipo, qint64 inscricao, qint64 totalCentavos, bool guardarTotal,
                      bool processada, const QList<qint64>& pis, double admissao = Dia(2008, 7, 7)) {
        // The clock returns 10/03/2009 10:20:30 plus one more second per call, so guias made in
        // one test get distinct moments and barcodes. The second callback ignores its argument.
        TEmissorIdentificadorGuia emissor([this] { return QDateTime(QDate(2009, 3, 10), QTime(10, 20, 30)).addSecs(segundos_++); },
                                          [](int) {});
        TGuiaTeste r;
        // The barcode is built from the due date 31/03/2009, the total in cents and the
        // inscription, and the typed line is derived from it.
        r.barras = emissor.GerarCodigoBarras(Dia(2009, 3, 31), totalCentavos, inscricao);
        r.linha = GerarLinhaDigitavel(r.barras);
        TGuiaEmpresa g;
        g.CodigoBarras = r.linha;
        g.IdentificadorArquivo = QStringLiteral("ARQ1");
        g.DataRecolhimento = Dia(2009, 3, 31);
        // With guardarTotal false the stored total is 0, and the printed total must come from the
        // barcode: 98.765.432,10 in the print test.
        g.ValorTotalRecolhido = guardarTotal ? static_cast<double>(totalCentavos) / 100.0 : 0;
        TEmpresa& e = g.Empresa();
        e.TipoInscricao = tipo;
        // Inscriptions are zero-padded to 14 digits, so the 12-digit inscription of the third
        // print-test guia is stored as 00123456789012.
        e.Inscricao = QString::number(inscricao).rightJustified(14, u'0');
        e.RazaoSocial = nome;
        e.DDD = QStringLiteral("11");
        e.Telefone = QStringLiteral("33334444");
        e.FPAS = QStringLiteral("515");
        e.Simples = 1;
        e.Endereco().Logradouro = QStringLiteral("RUA A 10");
        e.Endereco().CEP = QStringLiteral("01001000");
        e.Endereco().Cidade = QStringLiteral("SAO PAULO");
        e.Endereco().UF = QStringLiteral("SP");
        EXPECT_TRUE(g.Gravar()) << g.CodigoMensagem.toStdString();
        // Processed guias also get a bank, an agency and processing and settlement dates. The
        // statement test expects the bank block only on the settled guia.
        if (processada) {
            g.Banco = QStringLiteral("104");
            g.Agencia = QStringLiteral("1234");
            g.DataProcessamento = Dia(2009, 4, 2);
            g.DataQuitacao = Dia(2009, 4, 1);
            EXPECT_TRUE(g.GravarProcessamento()) << g.CodigoMensagem.toStdString();
        }
        for (qint64 p : pis) {
            TGuiaTrabalhador t;
            t.CodigoBarras = r.linha;
            // The PIS is zero-padded to 11 digits. Every worker gets the same parcels, which give
            // the worker and company values that the statement test checks.
            t.Trabalhador().Pis = QString::number(p).rightJustified(11, u'0');
            t.Trabalhador().Nome = QStringLiteral("TRABALHADOR %1").arg(p);
            t.Vinculo().Categoria = 1;
            t.Vinculo().DataAdmissao = admissao;
            t.Rescisao().ParcelaRescisao.Deposito = 100.25;
            t.Rescisao().ParcelaRescisao.Jam = 1.5;
            t.Rescisao().ParcelaMultaRescisoria.Deposito = 40;
            t.Rescisao().ParcelaRescisao.Contribuicao = 5;
            EXPECT_TRUE(t.Gravar()) << t.CodigoMensagem.toStdString();
        }
        return r;
    }

    int EstadoVinculo(qint64 pis) {
        auto ds = Db().Consultar(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS = %1").arg(pis));
        // Gives -1 when the PIS has no link; with several links only the first row is read.
        return ds->Quantidade() ? ds->Campo(0).Inteiro() : -1;
    }

    // A per-test counter feeding the clock in Gravar; each fixture instance starts at 0.
    int segundos_ = 0;
};

}  // namespace

// Every page: both copies decode to the stored barcode; the text carries the
// line in four groups of 12, the identifier (barcode 28-44) and the total. A
// guia stored without a total prints the barcode's value.
TEST_F(CliImpressao_, PrintedGuiasScanAndCarryTheirLineIdentifierAndTotal) {
    if (!TemFerramentas()) GTEST_SKIP() << "pdftoppm, pdftotext ou zbarimg ausente";
    // Totals are in cents. 123456 prints as 1.234,56. 9876543210 is stored without a total and
    // prints 98.765.432,10 from the barcode. 1 cent prints 0,01. The third guia has type 2 and a
    // 12-digit inscription, printed without punctuation.
    const TGuiaTeste comTotal = Gravar(QStringLiteral("ALFA COMERCIO LTDA"), 1, 44555666000181, 123456, true, false, {10000000001, 10000000002});
    const TGuiaTeste semTotal = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 9876543210, false, true, {10000000004});
    const TGuiaTeste cei = Gravar(QStringLiteral("DELTA OBRAS"), 2, 123456789012, 1, true, false, {});
    const QString pdf = Pasta() + QStringLiteral("/guias.pdf");
    const TSaidaCli s = ExecutarCli({QStringLiteral("print-guias"), pdf});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // One summary line, starting with the number of guias printed.
    ASSERT_EQ(s.linhas.size(), 1);
    EXPECT_TRUE(s.linhas[0].startsWith(QStringLiteral("3 guia(s) impressa(s)"))) << s.linhas[0].toStdString();

    struct Caso {
        const TGuiaTeste* guia;
        const char* total;
        const char* inscricao;
        const char* trabalhadores;
    } casos[] = {
        // In the order of the consultation: by name.
        {&comTotal, "1.234,56", "44.555.666/0001-81", "2"},
        {&semTotal, "98.765.432,10", "33.222.111/0001-00", "1"},
        {&cei, "0,01", "123456789012", "0"},
    };
    // Page i+1 holds guia i in name order, and each page carries two copies.
    for (int i = 0; i < 3; ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.guia->linha.toStdString());
        // The upper half is checked as the company copy and the lower half as the bank copy.
        EXPECT_EQ(LerBarras(pdf, i + 1, false, Pasta()), QStringList{c.guia->barras}) << "via empresa";
        EXPECT_EQ(LerBarras(pdf, i + 1, true, Pasta()), QStringList{c.guia->barras}) << "via banco";
        const QString texto = TextoPdf(pdf, i + 1);
        const QString l = c.guia->linha;
        // The line split into four groups of 12, the way the page prints it.
        const QString grupos = l.mid(0, 12) + u' ' + l.mid(12, 12) + u' ' + l.mid(24, 12) + u' ' + l.mid(36, 12);
        // simplified collapses the layout spacing, so the groups match with single spaces. Each
        // expected text is then counted once per copy, two per page.
        const QString simples = texto.simplified();
        EXPECT_EQ(simples.count(grupos), 2) << simples.toStdString();
        EXPECT_EQ(simples.count(c.guia->barras.mid(27, 17)), 2);
        EXPECT_EQ(simples.count(QString::fromUtf8(c.total)), 2) << simples.toStdString();
        EXPECT_EQ(simples.count(QString::fromUtf8(c.inscricao)), 2);
        EXPECT_TRUE(simples.contains(QStringLiteral("Via Empresa")) && simples.contains(QStringLiteral("Via Banco")));
        EXPECT_TRUE(simples.contains(QStringLiteral("KDVL - Kadevela")));
        EXPECT_TRUE(simples.contains(QStringLiteral("Versão do Aplicativo:")));
        EXPECT_TRUE(simples.contains(QStringLiteral("13- Data de Validade =")) && simples.contains(QStringLiteral("31/03/2009")));
    }
}

TEST_F(CliImpressao_, PrintGuiasSelectsByLineAndFileAndRefusesUnknownLines) {
    const TGuiaTeste a = Gravar(QStringLiteral("ALFA COMERCIO LTDA"), 1, 44555666000181, 100, true, false, {});
    const TGuiaTeste b = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 200, true, false, {});
    const QString pdf = Pasta() + QStringLiteral("/sel.pdf");
    // A line typed in its four groups is the same line.
    const QString agrupada = a.linha.mid(0, 12) + u' ' + a.linha.mid(12, 12) + u' ' + a.linha.mid(24, 12) + u' ' + a.linha.mid(36);
    TSaidaCli s = ExecutarCli({QStringLiteral("print-guias"), pdf, QStringLiteral("--line"), agrupada});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_TRUE(s.linhas.value(0).startsWith(QStringLiteral("1 guia(s)")));
    // ARQ1 selects both stored guias, and --line also names b. The result is still 2 guias, so a
    // guia chosen twice is printed once.
    s = ExecutarCli({QStringLiteral("print-guias"), pdf, QStringLiteral("--identifier"), QStringLiteral("ARQ1"),
                     QStringLiteral("--line"), b.linha});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_TRUE(s.linhas.value(0).startsWith(QStringLiteral("2 guia(s)")));

    // Refusals write nothing.
    const QString outro = Pasta() + QStringLiteral("/nada.pdf");
    // Forty-eight ones is no stored line. Although a is valid, the whole command exits 1, names
    // the unknown line and writes no PDF.
    const QString desconhecida = QString(48, u'1');
    s = ExecutarCli({QStringLiteral("print-guias"), outro, QStringLiteral("--line"), a.linha, QStringLiteral("--line"), desconhecida});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.contains(desconhecida)) << s.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outro));
    // An identifier with no guias is refused with GR0087, also without a PDF.
    s = ExecutarCli({QStringLiteral("print-guias"), outro, QStringLiteral("--identifier"), QStringLiteral("NENHUM")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("GR0087 - "))) << s.erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outro));
    // Without an output path the command is a usage error, exit 2.
    EXPECT_EQ(ExecutarCli({QStringLiteral("print-guias")}).codigo, 2);
}

// A settled guia prints the receipt with the payment block; an unsettled one
// the statement without it.
TEST_F(CliImpressao_, WorkerStatementTitleAndPaymentBlock) {
    if (!TemFerramentas()) GTEST_SKIP() << "pdftotext ausente";
    // The open guia has two workers and the settled one has one, so their statements have 2 pages
    // and 1 page. The title and the identifier appear once per page.
    const TGuiaTeste aberta = Gravar(QStringLiteral("ALFA COMERCIO LTDA"), 1, 44555666000181, 100, true, false, {10000000001, 10000000002});
    const TGuiaTeste quitada = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 200, true, true, {10000000004});
    struct Caso {
        const TGuiaTeste* guia;
        int paginas;
        const char* titulo;
        bool pagamento;
    } casos[] = {
        {&aberta, 2, "Demonstrativo do Trabalhador de Recolhimento FGTS Rescisório", false},
        {&quitada, 1, "Comprovante do Trabalhador de Recolhimento FGTS Rescisório", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // Both cases use the same path, so each run overwrites the previous PDF.
        const QString pdf = Pasta() + QStringLiteral("/dem.pdf");
        const TSaidaCli s = ExecutarCli({QStringLiteral("print-statement"), pdf, QStringLiteral("--line"), c.guia->linha});
        ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
        // Text of the whole document, not of one page.
        const QString todo = Ferramenta(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        EXPECT_EQ(todo.count(QString::fromUtf8(c.titulo)), c.paginas);
        EXPECT_EQ(todo.contains(QStringLiteral("Informações de Pagamento da Guia")), c.pagamento);
        EXPECT_EQ(todo.contains(QStringLiteral("104/0123-4")), c.pagamento) << todo.toStdString();
        EXPECT_EQ(todo.count(c.guia->barras.mid(27, 17)), c.paginas);
        // Deposit 100,25 + JAM 1,50 + fine deposit 40,00; the company adds the contribution 5,00.
        EXPECT_TRUE(todo.contains(QStringLiteral("Valor Trabalhador: 141,75"))) << todo.toStdString();
        EXPECT_TRUE(todo.contains(QStringLiteral("Valor Devido pela Empresa: 146,75")));
    }
    // Forty-eight twos is no stored line: exit 1 with GR0092.
    const TSaidaCli s = ExecutarCli({QStringLiteral("print-statement"), Pasta() + QStringLiteral("/x.pdf"), QStringLiteral("--line"),
                                     QString(48, u'2')});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erro.startsWith(QStringLiteral("GR0092 - "))) << s.erro.toStdString();
}

TEST_F(CliImpressao_, FindPrintsTreeNodes) {
    CarregarRegistro();
    // Adds a worker whose name holds % and _, with one link of inscription 77888999000181. Below
    // come the BETA guia and an ARQ1 file row holding a 28-character protocol.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (10000000009, 'ZECA 100%_OK')"));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, IC_ESTADO_MOVIMENTO) VALUES (1, 77888999000181, 10000000009, 1, '2019-01-01', 0)"));
    Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 200, true, false, {});
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, CO_PROTOCOLO) VALUES ('ARQ1', 'ABCDEFGH12345678ABCDEFGH1234')"));
    // Each hit prints a number and a name separated by a tab; here companies print 1 and workers
    // 2. Names and company names match as case-insensitive parts. The protocol in lower case with
    // dots matches the stored 28 characters, so dots and case are ignored; with its first group
    // changed it finds nothing. A non-numeric PIS is not found (exit 1) rather than a usage error.
    struct Caso {
        const char* tipo;
        const char* texto;
        int codigo;
        QStringList linhas;
    } casos[] = {
        {"inscricao", "44555666000181", 0, {QStringLiteral("1\tALFA COMERCIO LTDA")}},
        // A CNPJ and a CEI of the same number: both.
        {"inscricao", "123456789012", 0, {QStringLiteral("1\tDELTA OBRAS"), QStringLiteral("1\tDELTA OBRAS")}},
        {"razao", "industria", 0, {QStringLiteral("1\tBETA INDUSTRIA SA")}},
        {"nome", "souza", 0, {QStringLiteral("2\tBRUNO SOUZA")}},
        // Every link of the PIS.
        {"pis", "10000000007", 0, {QStringLiteral("2\tGABRIEL LIMA"), QStringLiteral("2\tGABRIEL LIMA")}},
        // "%" and "_" are searched as themselves, not as wildcards.
        {"nome", "100%_", 0, {QStringLiteral("2\tZECA 100%_OK")}},
        {"nome", "A%A", 1, {}},
        {"nome", "S_UZA", 1, {}},
        {"pis", "abc", 1, {}},
        {"protocolo", "abcdefgh.12345678.abcdefgh.1234", 0, {QStringLiteral("1\tBETA INDUSTRIA SA")}},
        {"protocolo", "XXXXXXXX.12345678.ABCDEFGH.1234", 1, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.texto);
        const TSaidaCli s = ExecutarCli({QStringLiteral("find"), QString::fromLatin1(c.tipo), QString::fromUtf8(c.texto)});
        EXPECT_EQ(s.codigo, c.codigo) << s.erro.toStdString();
        EXPECT_EQ(s.linhas, c.linhas);
        // Every miss gives exactly this message on standard error.
        if (c.codigo == 1) {
            EXPECT_EQ(s.erro, QStringLiteral("990092 - Registro não encontrado."));
        }
    }
    // An unknown search kind is a usage error, exit 2.
    EXPECT_EQ(ExecutarCli({QStringLiteral("find"), QStringLiteral("cpf"), QStringLiteral("1")}).codigo, 2);
}

// Deleting the only processed guia of a collected link puts it back in state
// 2; a link that still has another processed guia stays in state 3.
TEST_F(CliImpressao_, DeleteGuiasGivesLinksBackToClosed) {
    CarregarRegistro();
    // The link of PIS 10000000003 is set to state 3 by hand before its guias are stored.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3 WHERE NU_PIS = 10000000003"));
    const TGuiaTeste g1 = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 100, true, true, {10000000004});
    // g2 and g3 both belong to PIS 10000000003 with admission 04/05/2009. g1 belongs to PIS
    // 10000000004 with the default admission 07/07/2008.
    const TGuiaTeste g2 = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 200, true, true, {10000000003},
                                 Dia(2009, 5, 4));
    const TGuiaTeste g3 = Gravar(QStringLiteral("BETA INDUSTRIA SA"), 1, 33222111000100, 300, true, true, {10000000003},
                                 Dia(2009, 5, 4));
    TSaidaCli s = ExecutarCli({QStringLiteral("delete-guias"), QStringLiteral("--line"), g1.linha, QStringLiteral("--line"), g2.linha});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    // The link is printed as type, inscription, PIS, category and admission separated by colons:
    // 1, 33222111000100, 10000000004, 1 and 07/07/2008, the values Gravar stored for g1. Only one
    // link is listed, since PIS 10000000003 keeps g3.
    EXPECT_EQ(s.linhas, (QStringList{QStringLiteral("2 guia(s) excluída(s)"),
                                     QStringLiteral("Vínculo de volta ao estado 2: 1:33222111000100:10000000004:1:07/07/2008")}));
    EXPECT_EQ(EstadoVinculo(10000000004), 2);
    EXPECT_EQ(EstadoVinculo(10000000003), 3);  // g3 still holds it
    // One worker row is left: g3's.
    auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG09_GUIA_INDIVIDUAL"));
    EXPECT_EQ(ds->Campo(0).Inteiro(), 1);

    // An unknown line refuses the whole command.
    s = ExecutarCli({QStringLiteral("delete-guias"), QStringLiteral("--line"), g3.linha, QStringLiteral("--line"), g1.linha});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(EstadoVinculo(10000000003), 3);
    ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG08_GUIA_TOTALIZADORA"));
    // g3's guia remains the only one.
    EXPECT_EQ(ds->Campo(0).Inteiro(), 1);
}

// The whole road: a demo register, its links marked, the termination file
// generated (guias stored with their barcodes), and every guia printed; each
// copy of each page scans to the barcode of the guia stored for it, in the
// order of the consultation.
TEST(CliImpressaoDemo, EveryPrintedGuiaOfAClosingScans) {
    if (!TemFerramentas()) GTEST_SKIP() << "pdftoppm, pdftotext ou zbarimg ausente";
    // The program folder is a subfolder that does not exist yet; the demo command creates it.
    QTemporaryDir temporaria(QStringLiteral(KDVL_TEST_DIR "/demo-XXXXXX"));
    const QString pasta = temporaria.filePath(QStringLiteral("programa"));
    // Runs the CLI on the demo folder with a limit of 300 seconds. A crash gives -1, so it cannot
    // pass as exit 0.
    auto cli = [&pasta](const QStringList& args, QString* saida = nullptr) {
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), pasta} + args);
        p.waitForFinished(300000);
        if (saida) *saida = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    {
        QProcess demo;
        demo.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("demo"), pasta});
        ASSERT_TRUE(demo.waitForFinished(300000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    // Marks every link and writes the termination file, which stores the guias with their
    // barcodes.
    ASSERT_EQ(cli({QStringLiteral("participate"), QStringLiteral("--all"), QStringLiteral("--force")}), 0);
    ASSERT_EQ(cli({QStringLiteral("termination-file"), temporaria.filePath(QStringLiteral("saida.KDV"))}), 0);

    // The stored lines, in the order of the consultation.
    QStringList linhas;
    {
        // Connects this process to the demo database only to read the stored lines. It then
        // disconnects and clears the program folder so that the print run opens the database
        // itself.
        DefinirPastaPrograma(pasta);
        QString mensagem;
        ASSERT_EQ(ConectarBanco(&mensagem), ResultadoConexao::Ok) << mensagem.toStdString();
        // CO_BARRAS holds the typed line, as Gravar stores it in the other tests. Ordering by
        // company name and then by line gives the order the pages are expected in.
        auto ds = BancoDados->Consultar(QStringLiteral("SELECT CO_BARRAS FROM SFGTBG08_GUIA_TOTALIZADORA ORDER BY NO_RAZAO_SOCIAL, CO_BARRAS"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) linhas << ds->Campo(0).Texto().trimmed();
        DesconectarBanco();
        DefinirPastaPrograma(QString());
    }
    ASSERT_FALSE(linhas.isEmpty());
    const QString pdf = temporaria.filePath(QStringLiteral("guias.pdf"));
    QString saida;
    ASSERT_EQ(cli({QStringLiteral("print-guias"), pdf}, &saida), 0);
    // The summary starts with the number of stored guias, one page each.
    EXPECT_TRUE(saida.startsWith(QStringLiteral("%1 guia(s)").arg(linhas.size()))) << saida.toStdString();
    for (int i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(linhas[i].toStdString());
        // The scanner reads the 44-digit barcode, so each stored line is converted back before
        // comparing.
        const QString barras = CodigoBarrasDaLinha(linhas[i]);
        EXPECT_EQ(LerBarras(pdf, i + 1, false, temporaria.path()), QStringList{barras});
        EXPECT_EQ(LerBarras(pdf, i + 1, true, temporaria.path()), QStringList{barras});
        const QString texto = TextoPdf(pdf, i + 1).simplified();
        const QString& l = linhas[i];
        EXPECT_EQ(texto.count(l.mid(0, 12) + u' ' + l.mid(12, 12) + u' ' + l.mid(24, 12) + u' ' + l.mid(36, 12)), 2);
        EXPECT_EQ(texto.count(barras.mid(27, 17)), 2);
    }
}

