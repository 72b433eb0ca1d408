// Message texts by code and the error log.
#include "BancoTeste.h"
#include "core/LogErro.h"
#include "core/Mensagens.h"
#include "core/Negocio.h"
#include "core/Sistema.h"
#include "core/Win1252.h"

#include <QFile>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

// Resets the catalogue rows for 92, 999 and 9998 before each test. Afterwards 92 and 9998 hold
// known texts and 999 is known to be absent. Deleting first keeps the inserts from colliding with
// rows left earlier.
class Mensagens_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        Db().Executar(QStringLiteral("DELETE FROM SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM IN (92, 999, 9998)"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT13_MENSAGEM_SISTEMA VALUES (92, 'Texto noventa e dois.')"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT13_MENSAGEM_SISTEMA VALUES (9998, 'De & até &.')"));
    }
};

TEST_F(Mensagens_, CodeFormsAndPlaceholders) {
    // The last four digits select the message; a six-character code is shown before the text and a
    // four-digit code is not. Each value fills the first & still in the text, so a value that
    // holds & passes it on: &x and then B turn the text of 9998 into 'De Bx até &.'. Extra values
    // are ignored, missing ones leave the &, and an unknown code gives tmErro whatever type was
    // asked.
    struct Caso {
        const char* codigo;
        QStringList valores;
        int tipoPedido;
        const char* texto;
        int tipo;
    } casos[] = {
        {"990092", {}, tmInformacao, "990092 - Texto noventa e dois.", tmInformacao},
        {"0092", {}, tmAviso, "Texto noventa e dois.", tmAviso},
        {"FE0092", {}, tmConfirmacao, "FE0092 - Texto noventa e dois.", tmConfirmacao},
        {"9998", {QStringLiteral("A"), QStringLiteral("B")}, tmInformacao, "De A até B.", tmInformacao},
        {"9998", {QStringLiteral("A")}, tmInformacao, "De A até &.", tmInformacao},
        {"9998", {QStringLiteral("&x"), QStringLiteral("B")}, tmInformacao, "De Bx até &.", tmInformacao},
        {"9998", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, tmInformacao, "De A até B.", tmInformacao},
        {"0999", {}, tmConfirmacao, "Mensagem não encontrada - 0999", tmErro},
        {"RE0999", {}, tmInformacao, "Mensagem não encontrada - RE0999", tmErro},
    };
    for (const auto& c : casos) {
        const auto m = MontarMensagem(Db(), QString::fromLatin1(c.codigo), c.tipoPedido, c.valores);
        EXPECT_EQ(m.texto, QString::fromUtf8(c.texto)) << c.codigo;
        EXPECT_EQ(m.tipo, c.tipo) << c.codigo;
    }
}

TEST_F(Mensagens_, BlankCodeRaises) {
    // FAIL() is reached only if nothing is thrown; the empty quotes in the message show that the
    // code was trimmed before being reported.
    try {
        MontarMensagem(Db(), QStringLiteral("  "), tmErro);
        FAIL();
    } catch (const EFalha& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Código de mensagem inválida: ''"));
    }
}

TEST_F(Mensagens_, UnreachableDatabaseGivesItsOwnText) {
    // A TIbxUtils that was never connected yields a fixed text of type tmErro instead of an
    // exception.
    TIbxUtils desconectado;
    const auto m = MontarMensagem(desconectado, QStringLiteral("0092"), tmInformacao);
    EXPECT_EQ(m.texto, QStringLiteral("Não foi possível acessar a base de dados"));
    EXPECT_EQ(m.tipo, tmErro);
}

TEST_F(Mensagens_, StandardNoticesAndButtons) {
    // Pins the standard codes for prefix 10 and the button constants, so any change to those
    // tables shows up here.
    EXPECT_EQ(CodigoMensagemPadrao(QStringLiteral("10"), 0), QStringLiteral("100078"));
    EXPECT_EQ(CodigoMensagemPadrao(QStringLiteral("10"), 1), QStringLiteral("100001"));
    EXPECT_EQ(CodigoMensagemPadrao(QStringLiteral("10"), 2), QStringLiteral("100068"));
    EXPECT_EQ(kBotoesOK, 4u);
    EXPECT_EQ(kBotoesSimNao, 3u);
    EXPECT_EQ(kBotoesSimNaoCancelar, 11u);
    EXPECT_EQ(BotoesInfo()[bmNao].resposta, 7);
    EXPECT_EQ(BotoesInfo()[bmSimParaTodos].resposta, 10);
}

TEST_F(Mensagens_, ErrorLogBlock) {
    // The form hook returns nothing, so no Form line is written. The control hook is restored
    // after the call so later code sees no control name.
    NomeFormAtivo = [] { return QString(); };
    NomeControleFocado = [] { return QStringLiteral("edtCnpj"); };
    const QString mostrada = RegistrarExcecao(EFalha(QStringLiteral("falha técnica")));
    NomeControleFocado = [] { return QString(); };
    // The user is shown the generic text, while the technical text goes only to the log.
    EXPECT_EQ(mostrada, QStringLiteral("Ocorreu um erro ao tentar acessar o banco de dados."));
    QFile f(CaminhoPrograma(QStringLiteral("LogErro.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList l = QString::fromUtf8(f.readAll()).split(u'\n');
    // The file must hold only this one block.
    ASSERT_EQ(l.size(), 10);  // 9 lines (no Form line) and the final empty one
    EXPECT_EQ(l[0], QString());
    EXPECT_EQ(l[1], QString(68, u'-'));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("Data e Hora: ")));
    // The timestamp line is the 13-character label plus 19 characters of date and time.
    EXPECT_EQ(l[2].size(), 13 + 19);
    EXPECT_EQ(l[3], QStringLiteral("Erro: Ocorreu um erro ao tentar acessar o banco de dados."));
    EXPECT_EQ(l[4], QStringLiteral("Erro Técnico: falha técnica"));
    EXPECT_EQ(l[5], QStringLiteral("Tipo de Erro: ENegocio"));
    EXPECT_EQ(l[6], QStringLiteral("Controle: edtCnpj"));
    EXPECT_EQ(l[7], QString(68, u'-'));
    EXPECT_EQ(l[8], QString());
}

TEST(Win1252, EveryByteSurvivesTheRoundTrip) {
    // All 256 byte values decode and then encode back to the same bytes; a character outside the
    // code page is written as '?'.
    QByteArray todos;
    for (int i = 0; i < 256; ++i) todos.append(static_cast<char>(i));
    const QString s = DecodificarWin1252(todos);
    EXPECT_EQ(CodificarWin1252(s), todos);
    EXPECT_EQ(DecodificarWin1252(QByteArray("\x80\xE7\xC3", 3)), QStringLiteral("€çÃ"));
    EXPECT_EQ(CodificarWin1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}

TEST(Win1252, RepresentableTextIsWhatEncodesWithoutLoss) {
    QByteArray todos;
    for (int i = 0; i < 256; ++i) todos.append(static_cast<char>(i));
    EXPECT_TRUE(RepresentavelWin1252(DecodificarWin1252(todos)));
    const struct {
        const char* nome;
        QString texto;
        bool representavel;
    } casos[] = {
        {"vazio", QString(), true},
        {"ASCII", QStringLiteral("A1B2-C3"), true},
        {"acentos e euro", QStringLiteral("Ação € ‰ Ÿ"), true},
        {"ideograma", QStringLiteral("A\u4E2D"), false},
        {"cirílico parecido com A", QStringLiteral("\u0410BC"), false},
        {"ponto de interrogação de verdade", QStringLiteral("A?B"), true},
        {"par substituto (emoji)", QString::fromUtf8("A\xF0\x9F\x98\x80"), false},
        {"espaço largo", QStringLiteral("A\u3000B"), false},
    };
    // A genuine '?' counts as representable because it decodes back to itself, while an ideograph
    // also becomes '?' but then no longer matches the original.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(RepresentavelWin1252(c.texto), c.representavel);
        // Representable text is exactly the text that survives the encoding.
        EXPECT_EQ(DecodificarWin1252(CodificarWin1252(c.texto)) == c.texto, c.representavel);
    }
}
