// kdvl-cli calculate on a prepared register.
#include "../calculation/RegistroCalculo.h"
#include "BancoTeste.h"
#include "core/Sistema.h"

#include <QProcess>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

class CliCalculo_ : public TBancoTeste {
protected:
    using TSaida = teste::TSaidaCli;
    TSaida Executar(const QStringList& args) { return ExecutarCli(args); }

    // A link paid late with contribution and one whose termination-month parcel comes out negative
    // (the values are worked out in the calculation tests).
    void Preparar() {
        TIbxUtils& db = Db();
        IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
        IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
        IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
        IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
        IndiceGuia(db, "2005-06-01", "2005-03-23", "2005-06-10", 0.0500, 0.5200);
        Abertura(db, "2005-06-10");
        bom.anterior = bom.rescisao = 1000.00;
        bom.saldo = 10000.00;
        InserirVinculo(db, bom);
        ruim.pis = bom.pis + 1;
        ruim.movimentacao = "2005-03-22";
        ruim.rescisao = 1000.00;
        InserirVinculo(db, ruim);
    }

    // The stored termination fine, in cents.
    QString DepositoMulta(const TVinculoTeste& v) {
        auto ds = Db().Consultar(QStringLiteral("SELECT VR_DEPOSITO_MULTA_RESCISORIA FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + v.Onde());
        ds->Primeiro();
        return ds->Campo(0).Nulo() ? QStringLiteral("NULL") : QString::number(ds->Campo(0).Centavos());
    }

    TVinculoTeste bom;
    TVinculoTeste ruim;
};

}  // namespace

TEST_F(CliCalculo_, PrintsTheFourParcelsAndTheTotal) {
    Preparar();
    const TSaida s = Executar({QStringLiteral("calculate"), bom.Chave()});
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.linhas,
              QStringList({
                  "406\tdevida=07/03/2005\tdeposito=80.00\tjam=0.32\tmulta=7.56\tcontribuicao=5.00\tmulta_contribuicao=0.49\t"
                  "base=1000.00\tbase_multa=80.32\tcalculada=S",
                  "407\tdevida=16/03/2005\tdeposito=80.00\tjam=0.24\tmulta=4.76\tcontribuicao=5.00\tmulta_contribuicao=0.31\t"
                  "base=1000.00\tbase_multa=80.24\tcalculada=S",
                  "408\tdevida=00/00/0000\tdeposito=0.00\tjam=0.00\tmulta=0.00\tcontribuicao=0.00\tmulta_contribuicao=0.00\t"
                  "base=0.00\tbase_multa=0.00\tcalculada=S",
                  "400\tdevida=16/03/2005\tdeposito=4064.22\tjam=12.19\tmulta=150.39\tcontribuicao=1016.05\t"
                  "multa_contribuicao=40.64\tbase=10000.00\tbase_multa=10160.56\tcalculada=S",
                  "total=5467.17\tjam_saldo=0.00\tcodigo_erro=0",
              }));
    EXPECT_TRUE(s.erro.isEmpty());
    EXPECT_EQ(DepositoMulta(bom), QStringLiteral("NULL"));  // a calculation only

    const TSaida g = Executar({QStringLiteral("calculate"), bom.Chave(), QStringLiteral("--gravar")});
    EXPECT_EQ(g.codigo, 0) << g.erro.toStdString();
    EXPECT_EQ(g.linhas, s.linhas);
    EXPECT_EQ(DepositoMulta(bom), QStringLiteral("406422"));
}

TEST_F(CliCalculo_, FailureAndMissingInputs) {
    Preparar();
    const TSaida f = Executar({QStringLiteral("calculate"), ruim.Chave(), QStringLiteral("--gravar")});
    EXPECT_EQ(f.codigo, 1);
    ASSERT_EQ(f.linhas.size(), 5);
    EXPECT_TRUE(f.linhas[1].endsWith(QStringLiteral("calculada=N"))) << f.linhas[1].toStdString();
    EXPECT_EQ(f.linhas[4], QStringLiteral("total=53.12\tjam_saldo=0.00\tcodigo_erro=475"));
    EXPECT_EQ(f.erro, QStringLiteral("O cálculo resultou em valor negativo."));
    EXPECT_EQ(DepositoMulta(ruim), QStringLiteral("NULL"));

    TVinculoTeste ausente = bom;
    ausente.pis = 99999999999LL;
    const TSaida a = Executar({QStringLiteral("calculate"), ausente.Chave()});
    EXPECT_EQ(a.codigo, 2);
    EXPECT_TRUE(a.linhas.isEmpty());

    EXPECT_EQ(Executar({QStringLiteral("calculate"), QStringLiteral("1:2:3")}).codigo, 2);
    EXPECT_EQ(Executar({QStringLiteral("calculate"), QStringLiteral("1:11222333000181:12345678919:1:31/02/2000")}).codigo, 2);

    Abertura(Db(), nullptr);
    const TSaida n = Executar({QStringLiteral("calculate"), bom.Chave()});
    EXPECT_EQ(n.codigo, 2);
    EXPECT_TRUE(n.linhas.isEmpty());
    EXPECT_EQ(n.erro, QStringLiteral("Data de recolhimento não informada."));
}
