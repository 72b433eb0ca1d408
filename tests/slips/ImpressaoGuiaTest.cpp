// The bars of the printed barcode and what the printed guia and statement say,
// without a screen.
#include "BancoTeste.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "slips/ConsultaGuias.h"
#include "slips/GuiaImpressa.h"
#include "slips/GuiaTrabalhador.h"
#include "slips/Intercalado25.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>

namespace kdvl::teste {
namespace {

// The worked example: a 44-digit barcode and the 48-digit line it belongs to, shared by the
// barcode, field and total tests below.
const QString kBarras = QStringLiteral("85800000012345602392009031006993723001234562");
const QString kLinha = QStringLiteral("858000000127345602392003903100699377230012345622");

// The worked barcode, one character per narrow module, no quiet zones. Ratio 3
// as an independent generator draws it; ratio 2 the same with every wide
// element two modules wide.
const QString kModulos3 = QStringLiteral(
    "1010111000101000111010111010100011100010101011100011100010101011100011100010100010111011101000100011100010101110100010"
    "1110001011101011101110001000101000111000101011101011100010111010001010111000111000101011101000111000101110001110101010"
    "0010101110001110001010111000111010001010001110001011101010100010111011100011101110100010001010001011101110100010001110"
    "001010111010001011100010111010111000111010100011101");
// Each digit takes 3 narrow elements of one module and 2 wide ones of two modules, so 7 modules a
// digit against 9 at ratio 3.
const QString kModulos2 = QStringLiteral(
    "1010110010100110101101010011001010101100110010101011001100101001011011010010011001010110100101100101101011011001001010"
    "0110010101101011001011010010101100110010101101001100101100110101010010101100110010101100110100101001100101101010100101"
    "10110011011010010010100101101101001001100101011010010110010110101100110101001101");

// zint's Interleaved 2 of 5 (ratio 3) of the digits, as modules; empty when zint is absent.
QString ModulosZint(const QString& digitos) {
    // An empty result makes the comparison test skip rather than fail.
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty()) return QString();
    QProcess p;
    // "-b 3" picks zint's Interleaved 2 of 5 symbology, and "--dump" prints the rows as hex digits
    // instead of an image.
    p.start(QStringLiteral("zint"), {QStringLiteral("-b"), QStringLiteral("3"), QStringLiteral("--dump"), QStringLiteral("-d"), digitos});
    p.waitForFinished(30000);
    QString bits;
    // Each hex token becomes binary, left-padded to four bits per hex digit so leading light
    // modules are kept; for example "1A" gives 00011010.
    for (const QString& h : QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        bits += QString::number(h.trimmed().toInt(nullptr, 16), 2).rightJustified(h.trimmed().size() * 4, u'0');
    return bits;
}

TEST(Intercalado25, GoldenPatternsOfTheWorkedBarcode) {
    // Ratio 3 makes wide elements three modules and ratio 2 makes them two, so the same digits
    // give two different module strings.
    EXPECT_EQ(ModulosIntercalado25(kBarras, 3), kModulos3);
    EXPECT_EQ(ModulosIntercalado25(kBarras, 2), kModulos2);
    // Start 1010, stop 11101 (ratio 3) / 1101 (ratio 2); 44 digits of 3 narrow and 2 wide elements.
    EXPECT_EQ(kModulos3.size(), 4 + 44 * 9 + 5);
    // 4 + 308 + 4 = 316 modules at ratio 2.
    EXPECT_EQ(kModulos2.size(), 4 + 44 * 7 + 4);
    // Quiet zones of ten light modules on each side.
    const QString comZonas = ModulosIntercalado25(kBarras, 2, true);
    // 10 + 316 + 10 = 336 modules.
    EXPECT_EQ(comZonas, QString(10, u'0') + kModulos2 + QString(10, u'0'));
    const TPadraoI25 p = PadraoIntercalado25(kBarras, 2.0);
    // The pattern's width counts the quiet zones, so it equals the 336 modules above.
    EXPECT_EQ(p.Largura, comZonas.size());
    // Two start bars, 22 digit pairs of 5 bars each (the pair's first digit draws the bars) and
    // two stop bars: 2 + 110 + 2 = 114.
    EXPECT_EQ(p.Barras.size(), 2u + 44 / 2 * 5 + 2);
    // The first bar begins after the ten-module quiet zone.
    EXPECT_EQ(p.Barras.front().Inicio, 10.0);
}

TEST(Intercalado25, AgreesWithAnIndependentGenerator) {
    // The cases run from the smallest pair to all nines, and include a barcode rebuilt from the
    // stored line.
    const QStringList codigos{QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("0123456789"), kBarras,
                              QString(44, u'9'), CodigoBarrasDaLinha(kLinha)};
    // One short probe decides the skip, so a missing zint costs one lookup instead of one per
    // code.
    if (ModulosZint(QStringLiteral("12")).isEmpty()) GTEST_SKIP() << "zint ausente";
    for (const QString& c : codigos) {
        SCOPED_TRACE(c.toStdString());
        const QString nossos = ModulosIntercalado25(c, 3);
        // zint pads its last hex digit with light modules.
        EXPECT_EQ(ModulosZint(c).left(nossos.size()), nossos);
    }
}

TEST(Intercalado25, RefusesWhatIsNoBarcode) {
    struct Caso {
        const char* digitos;
        double razao;
    } casos[] = {{"", 3}, {"123", 3}, {"12a4", 3}, {"1234", 1.5}, {"1234", 3.5}, {"12 4", 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitos);
        EXPECT_TRUE(ElementosIntercalado25(QString::fromLatin1(c.digitos), c.razao).empty());
        EXPECT_TRUE(PadraoIntercalado25(QString::fromLatin1(c.digitos), c.razao).Vazio());
    }
    // Any ratio in between is drawn as given.
    const std::vector<double> e = ElementosIntercalado25(QStringLiteral("30"), 2.5);
    // Start is four narrow elements. The pair "30" interleaves bars of 3 (wide, wide, narrow,
    // narrow, narrow) with spaces of 0 (narrow, narrow, wide, wide, narrow), giving
    // 2.5,1,2.5,1,1,2.5,1,2.5,1,1. Stop is wide, narrow, narrow.
    EXPECT_EQ(e, (std::vector<double>{1, 1, 1, 1, 2.5, 1, 2.5, 1, 1, 2.5, 1, 2.5, 1, 1, 2.5, 1, 1}));
}

TEST(GuiaImpressa, FieldsFromTheStoredLine) {
    // The identifier is the 17 digits that follow the line's first 31.
    EXPECT_EQ(IdentificadorDaLinha(kLinha), QStringLiteral("06993723001234562"));
    // Each of the four groups is 12 digits, keeping its check digit.
    EXPECT_EQ(GruposDaLinha(kLinha), (QStringList{QStringLiteral("858000000127"), QStringLiteral("345602392003"),
                                                  QStringLiteral("903100699377"), QStringLiteral("230012345622")}));
    // The barcode's value field gives the amount in cents, here 123456.
    EXPECT_EQ(CentavosDoCodigoBarras(kBarras), 123456);
    // A line that is not 48 digits has no identifier and no groups.
    for (const QString& ruim : {QString(), kLinha.left(47), kLinha.left(47) + u'x', kLinha + u'0'}) {
        EXPECT_TRUE(IdentificadorDaLinha(ruim).isEmpty());
        EXPECT_TRUE(GruposDaLinha(ruim).isEmpty());
    }
}

TEST(GuiaImpressa, TotalIsTheStoredOneElseTheBarcodes) {
    struct Caso {
        qint64 armazenado;
        QString linha;
        qint64 esperado;
    } casos[] = {
        {500, kLinha, 500},       // stored wins
        {0, kLinha, 123456},      // a processed guia stored without total: the barcode's
        {0, QStringLiteral("x"), 0},
        {0, QString(48, u'9'), 99999999999},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        EXPECT_EQ(TotalGuiaCentavos(c.armazenado, c.linha), c.esperado);
    }
}

TEST(GuiaImpressa, InscriptionAndBankAgency) {
    // Kind 1 is printed with the company-number mask.
    EXPECT_EQ(InscricaoImpressa(1, QStringLiteral("00123456000199")), QStringLiteral("00.123.456/0001-99"));
    // Kind 2 drops the first two digits and keeps the last 12 unmasked.
    EXPECT_EQ(InscricaoImpressa(2, QStringLiteral("00123456789012")), QStringLiteral("123456789012"));
    struct Caso {
        const char* banco;
        const char* agencia;
        const char* esperado;
    } casos[] = {
        {"104", "1234", "104/0123-4"}, {"1", "5", "001/0000-5"}, {"1040", "123456", "104/12345-"}, {"", "", "000/000000"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(BancoAgenciaImpresso(QString::fromLatin1(c.banco), QString::fromLatin1(c.agencia)), QString::fromLatin1(c.esperado))
            << c.banco << "/" << c.agencia;
}

class ConsultaGuias_ : public TBancoTeste {
protected:
    // Only the 17-digit identifier (n zero-padded) and the total vary, so each call yields a
    // distinct line for the same due date.
    QString Gravar(int n, const QString& nome, const QString& arquivo, bool processada, qint64 totalCentavos = 1000) {
        const QString linha = GerarLinhaDigitavel(
            MontarCodigoBarras(DataDeQDate(QDate(2009, 3, 31)), totalCentavos, QStringLiteral("%1").arg(n, 17, 10, QLatin1Char('0'))));
        TGuiaEmpresa g;
        g.CodigoBarras = linha;
        g.IdentificadorArquivo = arquivo;
        g.Empresa().TipoInscricao = 1;
        g.Empresa().Inscricao = QStringLiteral("00123456000199");
        g.Empresa().RazaoSocial = nome;
        // A processed guia is stored without a total, as the totals test expects, so its amount
        // must come from the barcode.
        g.ValorTotalRecolhido = processada ? 0 : static_cast<double>(totalCentavos) / 100;
        EXPECT_TRUE(g.Gravar());
        if (processada) {
            g.Banco = QStringLiteral("1");
            g.Agencia = QStringLiteral("2");
            g.DataProcessamento = g.DataQuitacao = DataDeQDate(QDate(2009, 4, 1));
            // The processing data is written in a second step, after the guia row exists.
            EXPECT_TRUE(g.GravarProcessamento());
        }
        return linha;
    }
    QStringList Linhas(const QString& sql) {
        QStringList l;
        auto ds = Db().Consultar(sql);
        // Only the first column of each row is collected, as text.
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) l << ds->Campo(0).Texto();
        return l;
    }
};

TEST_F(ConsultaGuias_, KindsOnlySentAndFile) {
    const QString enviada = Gravar(1, QStringLiteral("A ENVIADA"), QStringLiteral("ARQ1"), false);
    const QString naoEnviada = Gravar(2, QStringLiteral("B NAO ENVIADA"), QStringLiteral("ARQ2"), false);
    const QString processada = Gravar(3, QStringLiteral("C PROCESSADA"), QStringLiteral("ARQ3"), true);
    // ARQ1 has a protocol and ARQ2 has an empty one. ARQ3 has no file row at all.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, CO_PROTOCOLO) VALUES ('ARQ1', 'P1')"));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG13_ARQUIVO (NU_IDENTIFICADOR_ARQUIVO, CO_PROTOCOLO) VALUES ('ARQ2', '')"));
    struct Caso {
        TTipoGuias tipo;
        const char* arquivo;
        bool somenteEnviadas;
        QStringList esperadas;  // by name
    } casos[] = {
        {TTipoGuias::Todas, "", true, {enviada, processada}},
        {TTipoGuias::Todas, "", false, {enviada, naoEnviada, processada}},
        {TTipoGuias::Informativas, "", true, {enviada}},
        {TTipoGuias::Informativas, "", false, {enviada, naoEnviada}},
        {TTipoGuias::Processadas, "", true, {processada}},
        {TTipoGuias::Todas, "ARQ2", false, {naoEnviada}},
        {TTipoGuias::Todas, "ARQ3", true, {processada}},
        {TTipoGuias::Informativas, "ARQ3", false, {}},
        {TTipoGuias::Todas, "X' OR ''='", false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(TextoTipoGuias(c.tipo).toStdString() + " " + c.arquivo + (c.somenteEnviadas ? " enviadas" : ""));
        // The expected lines are ordered by company name, which the names' leading letters A, B
        // and C make equal to creation order.
        EXPECT_EQ(Linhas(SqlConsultaGuias(c.tipo, QString::fromLatin1(c.arquivo), c.somenteEnviadas)), c.esperadas);
    }
    EXPECT_EQ(TipoGuiasDoTexto(QStringLiteral("Processadas")), TTipoGuias::Processadas);
    // An empty text falls back to all guias.
    EXPECT_EQ(TipoGuiasDoTexto(QString()), TTipoGuias::Todas);
}

TEST_F(ConsultaGuias_, PrintListCountsWorkersOnceAndMendsTheTotal) {
    // Names are chosen opposite to creation order, so the by-name ordering below is visible.
    const QString a = Gravar(1, QStringLiteral("B"), QStringLiteral("ARQ1"), false, 2500);
    const QString b = Gravar(2, QStringLiteral("A"), QStringLiteral("ARQ1"), true, 7700);  // processed: no stored total
    for (qint64 pis : {10000000001LL, 10000000002LL}) {
        TGuiaTrabalhador t;
        t.CodigoBarras = a;
        t.Trabalhador().Pis = QString::number(pis);
        t.Vinculo().Categoria = 1;
        t.Vinculo().DataAdmissao = DataDeQDate(QDate(2010, 1, 1));
        ASSERT_TRUE(t.Gravar());
    }
    QStringList ausentes;
    const TListaDadoEmpresa todas = ListaImpressaoGuias(Db(), QString(), {}, &ausentes);
    ASSERT_EQ(todas.size(), 2u);
    // Guia b, named "A", comes first.
    EXPECT_EQ(todas[0].CodigoBarras, b);
    // Its 7700 is recovered from the barcode, since nothing was stored.
    EXPECT_EQ(todas[0].TotalCentavos, 7700);
    EXPECT_EQ(todas[0].QuantidadeTrabalhadores, 0);
    EXPECT_EQ(todas[1].TotalCentavos, 2500);
    // Each of the two workers is counted once.
    EXPECT_EQ(todas[1].QuantidadeTrabalhadores, 2);
    EXPECT_EQ(QuantidadeTrabalhadores(Db(), a), 2);

    // A line requested twice appears once. A line with no guia is reported in ausentes, once.
    const TListaDadoEmpresa escolhidas = ListaImpressaoGuias(Db(), QString(), {a, QString(48, u'1'), a}, &ausentes);
    ASSERT_EQ(escolhidas.size(), 1u);
    EXPECT_EQ(ausentes, QStringList{QString(48, u'1')});
    // The file and one of its lines again: each guia once, by name.
    const TListaDadoEmpresa doArquivo = ListaImpressaoGuias(Db(), QStringLiteral("ARQ1"), {a}, &ausentes);
    ASSERT_EQ(doArquivo.size(), 2u);
    EXPECT_EQ(doArquivo[0].CodigoBarras, b);
    // Each call replaces ausentes, so the entry from the previous call is gone.
    EXPECT_TRUE(ausentes.isEmpty());
}

}  // namespace
}  // namespace kdvl::teste
