// kdvl-cli inconsistencies.
#include "BancoTeste.h"
#include "exchange/Arquivo.h"

#include <QProcess>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

class CliInconsistencias_ : public TBancoTeste {
protected:
    using TSaida = teste::TSaidaCli;
    TSaida Executar(const QStringList& args) { return ExecutarCli(args); }
};

}  // namespace

TEST_F(CliInconsistencias_, ListsRowsInRecordingOrder) {
    {
        TArquivo folha;
        folha.TipoArquivo = 1;
        folha.IncluirInconsistencia({.Mensagem = 11,
                                     .Linha = 3,
                                     .CodigoRegistro = QStringLiteral("40"),
                                     .Conteudo = QStringLiteral("PIS/PASEP: 1234567890A   "),
                                     .NomeEmpregado = QStringLiteral("JOSÉ DA SILVA"),
                                     .DataAdmissao = QStringLiteral("05032009"),
                                     .Categoria = QStringLiteral("1"),
                                     .Pis = QStringLiteral("10987654321"),
                                     .RazaoSocial = QStringLiteral("INDÚSTRIA"),
                                     .InscricaoEmpresa = QStringLiteral("12345678000190"),
                                     .TipoInscricaoEmpresa = QStringLiteral("1"),
                                     .NomeResponsavel = QStringLiteral("RESPONSÁVEL"),
                                     .InscricaoResponsavel = QStringLiteral("11222333000181"),
                                     .TipoInscricaoResponsavel = QStringLiteral("1")});
        TArquivo saldo;
        saldo.TipoArquivo = 2;
        saldo.IncluirInconsistencia({.Mensagem = 401, .CodigoRegistro = QStringLiteral("00"), .Conteudo = QStringLiteral("a\tb")});
        folha.IncluirInconsistencia({.Mensagem = 151, .CodigoRegistro = QStringLiteral("00"), .Conteudo = QStringLiteral("KDVL.re")});
    }

    const TSaida todas = Executar({QStringLiteral("inconsistencies")});
    ASSERT_EQ(todas.codigo, 0) << todas.erro.toStdString();
    ASSERT_EQ(todas.linhas.size(), 4);
    EXPECT_TRUE(todas.linhas[0].startsWith(QStringLiteral("TIPO\tREGISTRO\tLINHA\tMENSAGEM\tTEXTO\tCONTEUDO\t")));
    EXPECT_EQ(todas.linhas[1], QStringLiteral("1\t40\t3\t0011\tConteúdo não numérico.\tPIS/PASEP: 1234567890A\t1\t11222333000181\t"
                                              "RESPONSÁVEL\t1\t12345678000190\tINDÚSTRIA\t10987654321\t05/03/2009\t1\tJOSÉ DA SILVA"));
    // A tab inside a value would shift the columns.
    EXPECT_TRUE(todas.linhas[2].startsWith(QStringLiteral("2\t00\t\t0401\t"))) << todas.linhas[2].toStdString();
    EXPECT_EQ(todas.linhas[2].split(u'\t').size(), 16);
    EXPECT_EQ(todas.linhas[2].split(u'\t').value(5), QStringLiteral("a b"));
    EXPECT_TRUE(todas.linhas[3].startsWith(QStringLiteral("1\t00\t\t0151\t")));

    const TSaida folha = Executar({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("1")});
    ASSERT_EQ(folha.codigo, 0);
    ASSERT_EQ(folha.linhas.size(), 3);
    EXPECT_TRUE(folha.linhas[1].startsWith(QStringLiteral("1\t40\t3\t0011")));
    EXPECT_TRUE(folha.linhas[2].startsWith(QStringLiteral("1\t00\t\t0151")));

    const TSaida vazia = Executar({QStringLiteral("inconsistencies"), QStringLiteral("--kind=4")});
    EXPECT_EQ(vazia.codigo, 0);
    EXPECT_EQ(vazia.linhas.size(), 1);

    EXPECT_EQ(Executar({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("x")}).codigo, 2);
    EXPECT_EQ(Executar({QStringLiteral("inconsistencies"), QStringLiteral("--kind")}).codigo, 2);
}
