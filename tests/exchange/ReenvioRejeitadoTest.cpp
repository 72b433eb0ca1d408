// The bank's rejection notice of a resend request: notices written position by
// position here, read by TArqReeenvioRejeitado into the inconsistency log.
#include "BancoTeste.h"
#include "SolicitacaoTeste.h"
#include "core/Inconsistencia.h"
#include "exchange/CodigosRejeicao.h"
#include "exchange/ReenvioRejeitado.h"

using namespace kdvl;
using namespace kdvl::teste;

namespace {

class ReenvioRejeitado_ : public TBancoTeste {
public:
    // Rows of the processed-guias kind: "message@line" in recording order.
    QStringList Log() {
        // Only NU_ARQUIVO = 5 rows are read, ordered by NU_INCONSISTENCIA, which gives recording
        // order. A row with no line shows as, for example, "385@".
        QStringList l;
        auto ds = Db().Consultar(QStringLiteral("SELECT NU_MENSAGEM, NU_LINHA_ERRO FROM SFGTBG18_INCONSISTENCIA_ARQUIVO "
                                                "WHERE NU_ARQUIVO = 5 ORDER BY NU_INCONSISTENCIA"));
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            l << QStringLiteral("%1@%2").arg(ds->Campo(QStringLiteral("NU_MENSAGEM")).Texto(), ds->Campo(QStringLiteral("NU_LINHA_ERRO")).Texto());
        return l;
    }
};

// The list is taken by value, so the caller's lines stay as they are and several cases can be
// built from the same base notice.
QStringList Mudar(QStringList linhas, int indice, int posicao, const QString& texto) {
    Por(linhas[indice], posicao, texto);
    return linhas;
}

}  // namespace

TEST(CodigosRejeicao, EveryReasonHasItsMessage) {
    // Indexed by reason. For example, reason 1 gives 456 and 16 gives 470, reason 10 gives 296,
    // and reasons 0 and 17 give 0.
    const int esperado[] = {0, 456, 457, 458, 459, 460, 461, 462, 463, 464, 296, 465, 466, 467, 468, 469, 470, 0};
    for (int motivo = 0; motivo <= 17; ++motivo) EXPECT_EQ(CodigosRejeicao(motivo), esperado[motivo]) << motivo;
    // Reasons outside 0–17 also give 0 instead of reading past the table.
    EXPECT_EQ(CodigosRejeicao(-1), 0);
    EXPECT_EQ(CodigosRejeicao(99), 0);
}

// Each case: the notice, whether it is read, the code of a refusal, and the
// rows the log holds afterwards ("message@line"; no line for the whole file).
TEST_F(ReenvioRejeitado_, NoticesAsATableOfCases) {
    struct TCaso {
        const char* nome;
        QStringList linhas;
        bool lido;
        QString codigo;
        QStringList log;
    };
    const QStringList tres = Aviso({QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("03")});
    QStringList curta = tres, longa = tres, brancosDemais = tres, brancosNoFim = tres;
    // Dropping or adding one character, blank included, gives 499 or 501 characters, and each is
    // refused at its own line.
    curta[2].chop(1);
    longa[2] += u'0';
    brancosDemais[2] += u' ';  // a trailing blank is a character of the line
    const QList<TCaso> casos{
        {"reason 00 records nothing", Aviso({QStringLiteral("00")}), true, {}, {}},
        {"reason 10 records 0296", Aviso({QStringLiteral("10")}), true, {}, {QStringLiteral("296@2")}},
        {"reasons 01 and 16, one guia without", Aviso({QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("16")}), true, {},
         {QStringLiteral("456@2"), QStringLiteral("470@4")}},
        {"every guia refused", tres, true, {}, {QStringLiteral("296@3"), QStringLiteral("458@4")}},
        {"blanks up to 500 are the line's own", brancosNoFim, true, {}, {QStringLiteral("296@3"), QStringLiteral("458@4")}},
        {"a short name before the request's ICP", Mudar(Aviso({QStringLiteral("10")}), 0, 31, QStringLiteral("EMPRESA XYZ").leftJustified(21)),
         true, {}, {QStringLiteral("296@2")}},
        {"reason missing from the table: nothing stays", Aviso({QStringLiteral("10"), QStringLiteral("17")}), false,
         QStringLiteral("0396"), {}},
        {"a line of 499 characters", curta, false, QStringLiteral("0385"), {QStringLiteral("385@3")}},
        {"a line of 501 characters", longa, false, QStringLiteral("0385"), {QStringLiteral("385@3")}},
        {"a line of 501 characters ending in a blank", brancosDemais, false, QStringLiteral("0385"), {QStringLiteral("385@3")}},
        {"second line is a trailer", {CabecalhoAviso(), TrailerAviso(0, 2), TrailerAviso(0, 3)}, false,
         QStringLiteral("0385"), {QStringLiteral("385@")}},
        {"only two lines", {CabecalhoAviso(), TrailerAviso(0, 2)}, false, QStringLiteral("0385"), {QStringLiteral("385@")}},
        {"first line not a header", Mudar(tres, 0, 1, QStringLiteral("1")), false, QStringLiteral("0385"), {QStringLiteral("385@")}},
        {"empty notice", {}, false, QStringLiteral("0385"), {QStringLiteral("385@")}},
        {"unknown record type", Mudar(tres, 2, 1, QStringLiteral("5")), false, QStringLiteral("0113"), {QStringLiteral("113@3")}},
        {"trailer before the end", {CabecalhoAviso(), GuiaAviso(QStringLiteral("10"), 2), TrailerAviso(1, 3),
                                    GuiaAviso(QStringLiteral("10"), 4, kLinhaB), TrailerAviso(1, 5)},
         false, QStringLiteral("0135"), {QStringLiteral("135@3")}},
        {"second header", {CabecalhoAviso(), GuiaAviso(QStringLiteral("10"), 2), CabecalhoAviso(), TrailerAviso(1, 4)}, false,
         QStringLiteral("0135"), {QStringLiteral("135@3")}},
        {"establishment with wrong check digits", Mudar(tres, 1, 3, QStringLiteral("00000000000192")), false,
         QStringLiteral("0385"), {QStringLiteral("385@2")}},
        {"responsible type 3 and letters in its registration", Mudar(Mudar(tres, 0, 16, QStringLiteral("3")), 0, 17, QStringLiteral("A")),
         false, QStringLiteral("0385"), {QStringLiteral("385@1"), QStringLiteral("385@1")}},
        {"payment date not given", Mudar(tres, 2, 17, QStringLiteral("        ")), false, QStringLiteral("0385"), {QStringLiteral("385@3")}},
        {"payment date not a date", Mudar(tres, 2, 17, QStringLiteral("31022026")), false, QStringLiteral("0385"), {QStringLiteral("385@3")}},
        {"a letter in the bar code", Mudar(tres, 1, 30, QStringLiteral("X")), false, QStringLiteral("0385"), {QStringLiteral("385@2")}},
        {"reason not digits", Mudar(tres, 3, 91, QStringLiteral(" 1")), false, QStringLiteral("0385"), {QStringLiteral("385@4")}},
        {"count differs from the guias", Mudar(tres, 4, 2, QStringLiteral("00000002")), false, QStringLiteral("0385"), {QStringLiteral("385@5")}},
        {"blank identifier", Mudar(tres, 0, 55, QString(30, u' ')), false, QStringLiteral("0385"), {QStringLiteral("385@1")}},
        {"identifier of zeros", Mudar(tres, 0, 55, QString(30, u'0')), false, QStringLiteral("0385"), {QStringLiteral("385@1")}},
        {"responsible name blank", Mudar(tres, 0, 31, QString(21, u' ')), false, QStringLiteral("0385"), {QStringLiteral("385@1")}},
        {"header date not given", Mudar(tres, 0, 2, QStringLiteral("00000000")), false, QStringLiteral("0385"), {QStringLiteral("385@1")}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows of an earlier notice never mix with this one's.
        TArquivo anterior;
        anterior.TipoArquivo = iaRetornoGuia;
        anterior.IncluirInconsistencia({.Mensagem = 456, .Linha = 9, .CodigoRegistro = QStringLiteral("1")});

        TArqReeenvioRejeitado aviso;
        aviso.Linhas = c.linhas;
        EXPECT_EQ(aviso.Importar(), c.lido);
        EXPECT_EQ(aviso.CodigoMensagem, c.codigo);
        EXPECT_EQ(Log(), c.log);
        // The identifier is filled exactly when the notice is read, so a refused notice leaves it
        // empty.
        EXPECT_EQ(aviso.IdentificadorArquivo.isEmpty(), !c.lido);
    }
}

// The recorded reason names the responsible party of the header and the
// establishment of its line; the header repeats the request's "ICP" after the name.
TEST_F(ReenvioRejeitado_, ReasonRowCarriesTheKeysOfItsLine) {
    TArqReeenvioRejeitado aviso;
    aviso.Linhas = {CabecalhoAviso(), GuiaAviso(QStringLiteral("00"), 2),
                    GuiaAviso(QStringLiteral("12"), 3, kLinhaB, QStringLiteral("2"), QStringLiteral("00111111111118")),
                    TrailerAviso(2, 4)};
    ASSERT_TRUE(aviso.Importar()) << aviso.CodigoMensagem.toStdString();
    EXPECT_EQ(aviso.IdentificadorArquivo, QStringLiteral("202603051430151230000000012345"));
    // Both guia lines are counted, including the one whose reason is 00.
    EXPECT_EQ(aviso.QuantidadeDetalhes, 2);
    ASSERT_EQ(aviso.Rejeicoes.size(), 1u);
    EXPECT_EQ(aviso.Rejeicoes[0].Linha, 3);
    EXPECT_EQ(aviso.Rejeicoes[0].Mensagem, 466);
    // A single rejected guia is enough to make the import not valid, even though the notice itself
    // was read.
    EXPECT_FALSE(aviso.ImportacaoValida);

    auto ds = Db().Consultar(QStringLiteral(
        "SELECT NU_MENSAGEM, CO_REGISTRO, NU_LINHA_ERRO, NU_TIPO_INSCRICAO_RSPNL_INCNA, NU_INSCRICAO_RSPNL_INCNA, "
        "NO_RAZAO_SOCIAL_RSPNL_INCNA, NU_TIPO_INSCRICAO_EMPRESA, NU_INSCRICAO_EMPRESA FROM SFGTBG18_INCONSISTENCIA_ARQUIVO "
        "WHERE NU_ARQUIVO = 5"));
    ASSERT_EQ(ds->Quantidade(), 1);
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_MENSAGEM")).Inteiro(), 466);
    EXPECT_EQ(ds->Campo(QStringLiteral("CO_REGISTRO")).Texto(), QStringLiteral("1"));
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_LINHA_ERRO")).Inteiro(), 3);
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_RSPNL_INCNA")).Texto(), QStringLiteral("1"));
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_INSCRICAO_RSPNL_INCNA")).Texto(), QStringLiteral("11222333000181"));
    EXPECT_EQ(ds->Campo(QStringLiteral("NO_RAZAO_SOCIAL_RSPNL_INCNA")).Texto(), QStringLiteral("RESPONSAVEL DE TESTE"));
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_TIPO_INSCRICAO_EMPRESA")).Texto(), QStringLiteral("2"));
    EXPECT_EQ(ds->Campo(QStringLiteral("NU_INSCRICAO_EMPRESA")).Texto(), QStringLiteral("00111111111118"));
}

// A cancel while the reasons are written undoes them all.
TEST_F(ReenvioRejeitado_, CancelRollsBackTheReasons) {
    // Cancels as soon as the first reason is in the log (seen through the
    // connection's own open transaction).
    struct TCancelaAposPrimeira : TProgresso {
        // Points back to the fixture, so the hook can run Log() on the same connection that is
        // importing.
        ReenvioRejeitado_* teste;
        // AvancarProgresso is called while the reasons are written. The first time Log() sees a
        // row, the import is cancelled.
        void AvancarProgresso(bool) override {
            if (!teste->Log().isEmpty()) Cancelar();
        }
    } progresso;
    progresso.teste = this;
    TArqReeenvioRejeitado aviso;
    aviso.Progresso = &progresso;
    aviso.Linhas = Aviso({QStringLiteral("10"), QStringLiteral("11")});
    // The notice has two rejected guias, and the cancel comes after the first one is written. A
    // false return, an empty log and empty Rejeicoes show that the written reason was rolled back
    // and the in-memory list cleared.
    EXPECT_FALSE(aviso.Importar());
    EXPECT_TRUE(progresso.Cancelado());
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(aviso.Rejeicoes.empty());
}
