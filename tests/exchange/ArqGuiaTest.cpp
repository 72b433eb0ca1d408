// The guia file layout (500-character records) and its reader.
#include "BancoTeste.h"

#include "slips/CodigoBarras.h"
#include "core/Datas.h"
#include "exchange/ArqGuia.h"
#include "exchange/Arquivo.h"
#include "exchange/LeiauteGuia.h"
#include "slips/GuiaTrabalhador.h"

#include <QDate>
#include <QFile>

namespace kdvl::teste {
namespace {

// The fixture folder comes from the KDVL_FIXTURES_DIR build definition.
const QString kPasta = QStringLiteral(KDVL_FIXTURES_DIR "/guia/retorno-processado/");

// An unreadable file gives an empty list, so the size checks fail instead of indexing past the
// end.
QStringList LinhasGolden() {
    QFile f(kPasta + QStringLiteral("GUIA.RET"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return DividirLinhas(f.readAll());
}

// The same day-to-double conversion the records and guia fields are compared with.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// The worker key shared by records 40, 42 and 44, so the three lines identify the same link;
// TipoInscricao is written as text here.
void ChaveTrabalhador(TEscritorRegistro& e) {
    e.Texto(QStringLiteral("TipoInscricao"), QStringLiteral("1"))
        .Numero(QStringLiteral("Inscricao"), 123456000199)
        .Numero(QStringLiteral("TipoInscricaoTomador"), 1)
        .Numero(QStringLiteral("InscricaoTomador"), 191)
        .Numero(QStringLiteral("Pis"), 1205641254)
        .Data(QStringLiteral("DataAdmissao"), Dia(2015, 3, 2))
        .Numero(QStringLiteral("Categoria"), 11);
}

}  // namespace

// Every record type written by field name gives the golden line built from the
// position table, character for character (the bank's fields included).
TEST(LeiauteGuia, WritesTheGoldenLines) {
    // Seven lines in order: 00, 10, 40, 42, 44, 80, 90.
    const QStringList golden = LinhasGolden();
    ASSERT_EQ(golden.size(), 7);

    TEscritorRegistro h(LeiauteGuiaCabecalho());
    h.Numero(QStringLiteral("TipoInscricao"), 1)
        .Numero(QStringLiteral("Inscricao"), 11222333000181)
        .Texto(QStringLiteral("RazaoSocial"), QStringLiteral("CONTABIL RESPONSAVEL LTDA"))
        .Texto(QStringLiteral("NomeContato"), QStringLiteral("MARIA CONTATO"))
        .Texto(QStringLiteral("Logradouro"), QStringLiteral("AV PAULISTA 1000"))
        .Texto(QStringLiteral("Bairro"), QStringLiteral("BELA VISTA"))
        .Texto(QStringLiteral("CEP"), QStringLiteral("01310100"))
        .Texto(QStringLiteral("Cidade"), QStringLiteral("SAO PAULO"))
        .Texto(QStringLiteral("UF"), QStringLiteral("SP"))
        .Numero(QStringLiteral("DDD"), 11)
        .Numero(QStringLiteral("Telefone"), 32123456)
        .Texto(QStringLiteral("Email"), QStringLiteral("contato@exemplo.com.br"))
        .Numero(QStringLiteral("VersaoSistema"), 310)
        .Data(QStringLiteral("DataPagamento"), Dia(2009, 3, 10))
        .Texto(QStringLiteral("MomentoGeracao"), QStringLiteral("05032009142530"))
        .Data(QStringLiteral("DataValidacao"), Dia(2009, 3, 6))
        .Texto(QStringLiteral("IdentificadorArquivo"), QStringLiteral("ID0000000000000000000000000001"))
        .Numero(QStringLiteral("Sequencia"), 1);
    // Every header field is written by name, and the line must equal the golden line character for
    // character.
    EXPECT_EQ(h.Linha(), golden[0]);

    TEscritorRegistro e(LeiauteGuiaEmpresa());
    e.Numero(QStringLiteral("TipoInscricao"), 1)
        .Numero(QStringLiteral("Inscricao"), 123456000199)
        .Texto(QStringLiteral("RazaoSocial"), QStringLiteral("COMERCIO AA LTDA"))
        .Texto(QStringLiteral("Logradouro"), QStringLiteral("RUA DAS FLORES 12"))
        .Texto(QStringLiteral("Bairro"), QStringLiteral("CENTRO"))
        .Texto(QStringLiteral("CEP"), QStringLiteral("1001000"))
        .Texto(QStringLiteral("Cidade"), QStringLiteral("SAO PAULO"))
        .Texto(QStringLiteral("UF"), QStringLiteral("SP"))
        .Numero(QStringLiteral("DDD"), 11)
        .Numero(QStringLiteral("Telefone"), 33334444)
        .Numero(QStringLiteral("Simples"), 1)
        .Numero(QStringLiteral("FPAS"), 515)
        .Numero(QStringLiteral("CNAE"), 4711302);
    // The program's own file: placeholder barcode, no bank fields.
    EXPECT_EQ(e.Linha().mid(216, 44), QString(44, u'9'));
    // mid counts from 0: characters 217 to 260 are the nines, and the 28 after them stay zeros
    // until the bank fields are set.
    EXPECT_EQ(e.Linha().mid(260, 28), QString(28, u'0'));
    const QString barras = QStringLiteral("85800000012345602392009031006993723001234562");
    // DigitosLinha is derived from the same barcode, so the two fields agree.
    e.Texto(QStringLiteral("CodigoBarras"), barras)
        .Numero(QStringLiteral("Banco"), 104)
        .Numero(QStringLiteral("Agencia"), 1234)
        .Data(QStringLiteral("DataQuitacao"), Dia(2009, 3, 11))
        .Data(QStringLiteral("DataProcessamento"), Dia(2009, 3, 12))
        .Texto(QStringLiteral("DigitosLinha"), DigitosDaLinha(barras))
        .Numero(QStringLiteral("Sequencia"), 2);
    // Once the bank fields are set, the record equals the processed-return golden line.
    EXPECT_EQ(e.Linha(), golden[1]);

    TEscritorRegistro t(LeiauteGuiaTrabalhador());
    ChaveTrabalhador(t);
    t.Texto(QStringLiteral("Nome"), QStringLiteral("JOSE DA SILVA"))
        .Texto(QStringLiteral("Ctps"), QStringLiteral("12345"))
        .Texto(QStringLiteral("SerieCtps"), QStringLiteral("12"))
        .Data(QStringLiteral("DataOpcao"), Dia(2015, 3, 2))
        .Data(QStringLiteral("DataNascimento"), Dia(1980, 5, 10))
        .Data(QStringLiteral("DataMovimentacao"), Dia(2023, 6, 15))
        .Texto(QStringLiteral("CodigoMovimentacao"), QStringLiteral("I1"))
        .Data(QStringLiteral("DataDissidio"), DataNula)
        .Numero(QStringLiteral("AvisoPrevio"), 2)
        .Texto(QStringLiteral("Cbo"), QStringLiteral("001111"))
        .Numero(QStringLiteral("Sexo"), 1)
        .Numero(QStringLiteral("GrauInstrucao"), 5)
        .Numero(QStringLiteral("HorasSemanais"), 44)
        .Texto(QStringLiteral("CodigoSaque"), QStringLiteral("01"))
        .Data(QStringLiteral("DataInicioAviso"), Dia(2023, 5, 16))
        .Texto(QStringLiteral("ReposicaoVaga"), QStringLiteral("N"))
        .Valor(QStringLiteral("ValorDissidio"), 123.45)
        .Texto(QStringLiteral("TipoPensao"), QStringLiteral("P"))
        .Valor(QStringLiteral("PercentualPensao"), 15.5)
        .Texto(QStringLiteral("Cpf"), QStringLiteral("52998224725"))
        .Numero(QStringLiteral("Banco"), 1)
        .Numero(QStringLiteral("Agencia"), 123)
        .Numero(QStringLiteral("ContaCorrente"), 4567)
        .Data(QStringLiteral("DataDevidaAnterior"), Dia(2023, 6, 7))
        .Valor(QStringLiteral("RemuneracaoAnterior"), 3000)
        .Data(QStringLiteral("DataDevidaRescisao"), Dia(2023, 7, 7))
        .Valor(QStringLiteral("RemuneracaoRescisao"), 1500.5)
        .Data(QStringLiteral("DataDevidaAvisoPrevio"), Dia(2023, 6, 25))
        .Valor(QStringLiteral("AvisoPrevioIndenizado"), 700.01)
        .Data(QStringLiteral("DataDevidaMultaRescisoria"), Dia(2023, 6, 25))
        .Valor(QStringLiteral("SaldoRescisorio"), 9999.99)
        .Texto(QStringLiteral("Consignado"), QStringLiteral("N"))
        .Texto(QStringLiteral("VagaAplicativo"), QStringLiteral("N"))
        .Texto(QStringLiteral("VagaPne"), QStringLiteral("N"))
        .Numero(QStringLiteral("DDDCelular"), 11)
        .Numero(QStringLiteral("TelefoneCelular"), 987654321)
        .Numero(QStringLiteral("Sequencia"), 3);
    EXPECT_EQ(t.Linha(), golden[2]);

    TEscritorRegistro v(LeiauteGuiaValores());
    ChaveTrabalhador(v);
    // The index picks the occurrence of the repeated Valor field; value i is 101·i + 100 cents,
    // e.g. i = 2 gives 302.
    for (int i = 0; i < kValoresGuia; ++i) v.Centavos(QStringLiteral("Valor"), 100 * (i + 1) + i, i);
    v.Numero(QStringLiteral("Sequencia"), 4);
    EXPECT_EQ(v.Linha(), golden[3]);

    TEscritorRegistro c(LeiauteGuiaComplemento());
    ChaveTrabalhador(c);
    // Two complement months, filled through occurrences 0 and 1 of Ano, Mes and Remuneracao.
    c.Texto(QStringLiteral("TipoRegistro"), QStringLiteral("44"))
        .Numero(QStringLiteral("Ano"), 2023, 0)
        .Numero(QStringLiteral("Mes"), 5, 0)
        .Centavos(QStringLiteral("Remuneracao"), 250000, 0)
        .Numero(QStringLiteral("Ano"), 2023, 1)
        .Numero(QStringLiteral("Mes"), 6, 1)
        .Centavos(QStringLiteral("Remuneracao"), 125025, 1)
        .Numero(QStringLiteral("Sequencia"), 5);
    EXPECT_EQ(c.Linha(), golden[4]);

    // The totals repeat the cents of records 40, 42 and 44; the trailer below carries the same
    // totals.
    TEscritorRegistro te(LeiauteGuiaTotalEmpresa());
    te.Numero(QStringLiteral("TipoInscricao"), 1)
        .Numero(QStringLiteral("Inscricao"), 123456000199)
        .Centavos(QStringLiteral("TotalDeposito"), 3430)
        .Centavos(QStringLiteral("TotalJam"), 3834)
        .Centavos(QStringLiteral("TotalMulta"), 4238)
        .Centavos(QStringLiteral("TotalContribuicao"), 4642)
        .Centavos(QStringLiteral("TotalMultaContribuicao"), 5046)
        .Centavos(QStringLiteral("TotalRemuneracao"), 520051)
        .Centavos(QStringLiteral("TotalSaldoRescisorio"), 999999)
        .Numero(QStringLiteral("Quantidade40"), 1)
        .Numero(QStringLiteral("Quantidade42"), 1)
        .Numero(QStringLiteral("Quantidade44"), 1)
        .Numero(QStringLiteral("Sequencia"), 6);
    EXPECT_EQ(te.Linha(), golden[5]);

    TEscritorRegistro tr(LeiauteGuiaTrailer());
    tr.Centavos(QStringLiteral("TotalRemuneracao"), 520051)
        .Centavos(QStringLiteral("TotalDeposito"), 3430)
        .Centavos(QStringLiteral("TotalJam"), 3834)
        .Centavos(QStringLiteral("TotalMulta"), 4238)
        .Centavos(QStringLiteral("TotalContribuicao"), 4642)
        .Centavos(QStringLiteral("TotalMultaContribuicao"), 5046)
        .Numero(QStringLiteral("Quantidade40"), 1)
        .Numero(QStringLiteral("Quantidade42"), 1)
        .Numero(QStringLiteral("Quantidade44"), 1)
        .Numero(QStringLiteral("Sequencia"), 7);
    EXPECT_EQ(tr.Linha(), golden[6]);

    // Every known type is 500 characters long, with the sequence starting at position 495.
    for (const char* tipo : {"00", "10", "40", "42", "44", "45", "46", "80", "90"}) {
        const Registro* r = LeiauteGuia(QString::fromLatin1(tipo));
        ASSERT_NE(r, nullptr) << tipo;
        EXPECT_EQ(r->Tamanho(), 500);
        EXPECT_EQ(r->Localizar(kCampoSequencia).Posicao, 495);
    }
    // Types without a layout give nullptr.
    EXPECT_EQ(LeiauteGuia(QStringLiteral("43")), nullptr);
    EXPECT_EQ(LeiauteGuia(QStringLiteral("50")), nullptr);
}

class ArqGuia_ : public TBancoTeste {
protected:
    // Counts the logged rows carrying one message number.
    int Inconsistencias(int mensagem) {
        auto ds = Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_MENSAGEM = %1")
                                     .arg(mensagem));
        return ds->Campo(QStringLiteral("N")).Inteiro();
    }
};

TEST_F(ArqGuia_, ReadsTheGoldenReturnIntoGuias) {
    const QStringList linhas = LinhasGolden();
    ASSERT_EQ(linhas.size(), 7);
    // The import is driven by hand: read each line, accumulate, then load by record type.
    TArqGuia arq;
    for (int i = 0; i < linhas.size(); ++i) {
        ASSERT_TRUE(arq.LerRegistro(linhas[i], i)) << i;
        arq.Acumular();
        // Types 44, 80 and 90 are only accumulated.
        switch (arq.TipoRegistroAtual) {
            case 0: arq.CarregarResponsavel(); break;
            case 10: arq.CarregarGuiaEmpresa(); break;
            case 40: arq.CarregarGuiaTrabalhador(); break;
            case 42: arq.CarregarValores(); break;
            default: break;
        }
    }
    EXPECT_TRUE(arq.ImportacaoValida);
    EXPECT_EQ(arq.IdentificadorArquivo, QStringLiteral("ID0000000000000000000000000001"));

    const TResponsavel& p = arq.Responsavel;
    EXPECT_EQ(p.TipoInscricao, 1);
    EXPECT_EQ(p.Inscricao, QStringLiteral("11222333000181"));
    EXPECT_EQ(p.RazaoSocial, QStringLiteral("CONTABIL RESPONSAVEL LTDA"));
    EXPECT_EQ(p.NomeContato, QStringLiteral("MARIA CONTATO"));
    EXPECT_EQ(p.EmailContato, QStringLiteral("contato@exemplo.com.br"));
    EXPECT_EQ(p.DataPagamento, Dia(2009, 3, 10));
    EXPECT_EQ(p.EstadoEmpresa, QStringLiteral("R"));

    // The guia: its key is the line of the record's barcode; settlement and
    // processing dates come from the record (yyyymmdd), collection from the header (ddmmyyyy).
    TGuiaEmpresa& g = arq.GuiaEmpresa;
    // CodigoBarras holds the 48-digit line, not the 44-digit barcode the golden record carries.
    EXPECT_EQ(g.CodigoBarras, QStringLiteral("858000000127345602392003903100699377230012345622"));
    EXPECT_EQ(g.DataRecolhimento, Dia(2009, 3, 10));
    EXPECT_EQ(g.DataQuitacao, Dia(2009, 3, 11));
    EXPECT_EQ(g.DataProcessamento, Dia(2009, 3, 12));
    EXPECT_EQ(g.Banco, QStringLiteral("104"));
    // Read back as zero-padded text: agency to 5 digits, inscription to 14, PIS to 11.
    EXPECT_EQ(g.Agencia, QStringLiteral("01234"));
    EXPECT_EQ(g.IdentificadorArquivo, arq.IdentificadorArquivo);
    EXPECT_EQ(g.Empresa().Inscricao, QStringLiteral("00123456000199"));
    EXPECT_EQ(g.Empresa().RazaoSocial, QStringLiteral("COMERCIO AA LTDA"));
    EXPECT_EQ(g.Empresa().CNAE, QStringLiteral("4711302"));
    EXPECT_EQ(g.Empresa().FPAS, QStringLiteral("515"));
    EXPECT_EQ(g.Empresa().Simples, 1);
    EXPECT_EQ(g.Empresa().Endereco().Logradouro, QStringLiteral("RUA DAS FLORES 12"));

    TGuiaTrabalhador& t = arq.GuiaTrabalhador;
    EXPECT_EQ(t.CodigoBarras, g.CodigoBarras);
    EXPECT_EQ(t.Trabalhador().Pis, QStringLiteral("01205641254"));
    EXPECT_EQ(t.Trabalhador().Nome, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(t.Trabalhador().DataNascimento, Dia(1980, 5, 10));
    EXPECT_EQ(t.Vinculo().Categoria, 11);
    EXPECT_EQ(t.Vinculo().DataAdmissao, Dia(2015, 3, 2));
    EXPECT_EQ(t.Vinculo().DataMovimentacao, Dia(2023, 6, 15));
    EXPECT_EQ(t.Vinculo().InscricaoTomador, 191);
    EXPECT_EQ(t.Vinculo().AvisoPrevio, 2);
    EXPECT_EQ(t.Rescisao().DataDissidio, DataNula);
    EXPECT_EQ(t.Rescisao().TipoPensao, QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(t.Rescisao().ValorPensao, 15.5);
    EXPECT_DOUBLE_EQ(t.Rescisao().SaldoRescisorio, 9999.99);
    EXPECT_DOUBLE_EQ(t.Rescisao().RemuneracaoRescisao, 1500.5);
    const auto valores = ValoresGuia(t.Rescisao());
    // Values come back in reais, e.g. i = 1 gives 201 cents, that is 2.01.
    for (int i = 0; i < kValoresGuia; ++i) EXPECT_DOUBLE_EQ(*valores[static_cast<size_t>(i)], (100 * (i + 1) + i) / 100.0) << i;

    // Accumulators agree with the totals of records 80 and 90.
    EXPECT_EQ(arq.AcumuladorEmpresa.Registros10, 1);
    // The accumulators hold cents and equal the totals written into records 80 and 90.
    EXPECT_EQ(arq.AcumuladorArquivo.Registros10, 1);
    EXPECT_EQ(arq.AcumuladorArquivo.Registros40, 1);
    EXPECT_EQ(arq.AcumuladorArquivo.Registros42, 1);
    EXPECT_EQ(arq.AcumuladorArquivo.Registros44, 1);
    EXPECT_EQ(arq.AcumuladorArquivo.Deposito, 3430);
    EXPECT_EQ(arq.AcumuladorArquivo.Jam, 3834);
    EXPECT_EQ(arq.AcumuladorArquivo.Multa, 4238);
    EXPECT_EQ(arq.AcumuladorArquivo.Contribuicao, 4642);
    EXPECT_EQ(arq.AcumuladorArquivo.MultaContribuicao, 5046);
    EXPECT_EQ(arq.AcumuladorArquivo.Remuneracao, 520051);
    // SaldoRescisorio is checked only on the company accumulator.
    EXPECT_EQ(arq.AcumuladorEmpresa.SaldoRescisorio, 999999);

    // Summaries for the inconsistency rows.
    ASSERT_EQ(arq.Registros.size(), 7u);
    // A 42 summary carries both the company name and the worker's.
    EXPECT_EQ(arq.Registros[3].TipoRegistro, QStringLiteral("42"));
    EXPECT_EQ(arq.Registros[3].Nome, QStringLiteral("COMERCIO AA LTDA"));
    EXPECT_EQ(arq.Registros[3].NomeEmpregado, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(arq.Registros[3].Pis, QStringLiteral("01205641254"));
    EXPECT_EQ(arq.PisDaEmpresa, QStringList{QStringLiteral("01205641254")});

    // What was read can be stored and read back.
    ASSERT_TRUE(g.GravarProcessamento()) << g.CodigoMensagem.toStdString();
    ASSERT_TRUE(t.Gravar()) << t.CodigoMensagem.toStdString();
    TGuiaTrabalhador lida;
    lida.CodigoBarras = g.CodigoBarras;
    ASSERT_TRUE(lida.CarregarPorGuia({{1205641254, Dia(2015, 3, 2), 11}}));
    ASSERT_EQ(lida.Quantidade(), 1);
    // 2019 cents is value index 19 (101·19 + 100), so the rescission fine's MultaContribuicao is
    // read from that slot.
    EXPECT_DOUBLE_EQ(lida.Rescisao().ParcelaMultaRescisoria.MultaContribuicao, 20.19);
}

TEST_F(ArqGuia_, LinesOfAnyLengthAreSafe) {
    const QString boa = LinhasGolden().value(1);
    ASSERT_EQ(boa.size(), 500);
    struct Caso {
        const char* nome;
        QString linha;
        bool aceita;
    } casos[] = {
        {"499 characters", boa.left(499), false},
        {"501 characters", boa + u'X', false},
        {"500 and trailing blanks", boa + QStringLiteral("     "), true},
        {"empty", QString(), false},
        {"blanks only", QString(600, u' '), false},
        {"one megabyte", QString(1 << 20, u'7'), false},
        {"500 control characters", QString(500, QChar(1)), true},
    };
    // One refused line should give one 410 row, and the fixture's log is shared across the loop.
    int recusadas = 0;
    for (int i = 0; i < static_cast<int>(std::size(casos)); ++i) {
        const auto& c = casos[i];
        TArqGuia arq;
        // Exactly 500 characters are accepted, after trailing blanks; control characters still
        // count toward the 500.
        EXPECT_EQ(arq.LerRegistro(c.linha, i), c.aceita) << c.nome;
        EXPECT_EQ(arq.ImportacaoValida, c.aceita) << c.nome;
        if (!c.aceita) ++recusadas;
        // Loading from whatever was read never fails hard.
        arq.CarregarResponsavel();
        arq.CarregarGuiaEmpresa();
        arq.CarregarGuiaTrabalhador();
        arq.CarregarValores();
        arq.Acumular();
    }
    EXPECT_EQ(Inconsistencias(410), recusadas);
}

// A barcode with anything but a digit gives no line; such a guia is never stored.
TEST_F(ArqGuia_, BarcodeWithALetterGivesAGuiaThatIsNotStored) {
    QString linha = LinhasGolden().value(1);
    // Index 230 counted from 0 lies inside the barcode, which spans indexes 216 to 259.
    linha[230] = u'A';
    TArqGuia arq;
    ASSERT_TRUE(arq.LerRegistro(linha, 1));
    arq.CarregarGuiaEmpresa();
    EXPECT_TRUE(arq.GuiaEmpresa.CodigoBarras.isEmpty());
    // The guia is refused with 0533 and not written.
    EXPECT_FALSE(arq.GuiaEmpresa.GravarProcessamento());
    EXPECT_EQ(arq.GuiaEmpresa.CodigoMensagem, QStringLiteral("0533"));
}

}  // namespace kdvl::teste
