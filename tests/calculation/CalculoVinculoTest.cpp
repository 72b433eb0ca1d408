// The calculation of a link held by the register entities: it must see exactly
// what the calculation by key sees, and store and show the same values.
#include "BancoTeste.h"
#include "calculation/Calculo.h"
#include "calculation/EntradaCalculo.h"
#include "RegistroCalculo.h"
#include "register/Rescisao.h"
#include "register/Vinculo.h"

#include <cmath>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Converts a money value to whole cents, rounding half away from zero, so money compares exactly
// despite floating-point noise; for example, 80.24 becomes 8024.
qint64 Cent(double v) { return std::llround(v * 100.0); }

// Joins every field of a calculation input into one space-separated string, with money in cents.
// Two inputs then compare with a single EXPECT_EQ, and a mismatch prints all fields side by side.
std::string Campos(const TEntradaCalculo& e) {
    return QStringList{e.Chave.Texto(),
                       QString::number(e.Fpas),
                       QString::number(e.Simples),
                       e.CodigoMovimentacao,
                       QString::number(e.DataMovimentacao),
                       QString::number(e.DataOpcao),
                       QString::number(e.AvisoPrevio),
                       QString::number(e.DataDissidio),
                       QString::number(Cent(e.ValorDissidio)),
                       QString::number(Cent(e.RemuneracaoAnterior)),
                       QString::number(Cent(e.RemuneracaoRescisao)),
                       QString::number(Cent(e.AvisoPrevioIndenizado)),
                       QString::number(Cent(e.SaldoRescisorio)),
                       e.OrigemSaldo,
                       QString::number(Cent(e.DepositoComplemento)),
                       QString::number(e.DataCreditoJuros),
                       QString::number(e.DataPagamento)}
        .join(u' ')
        .toStdString();
}

// Renders the four parcels in a fixed order, eight fields each, with the calculated flag as S or
// N. The fields are joined by '|', so two calculations compare in full.
std::string Parcelas(const TCalculo& c) {
    QStringList r;
    for (const TParcelaCalculo* p :
         {&c.ParcelaAnterior, &c.ParcelaRescisao, &c.ParcelaAvisoPrevio, &c.ParcelaMultaRescisoria})
        r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(p->DataDevida)
                 .arg(Cent(p->Deposito))
                 .arg(Cent(p->Jam))
                 .arg(Cent(p->Multa))
                 .arg(Cent(p->Contribuicao))
                 .arg(Cent(p->MultaContribuicao))
                 .arg(Cent(p->BaseMulta))
                 .arg(p->Calculada ? 'S' : 'N');
    // The error code and the balance JAM are appended after the four parcels, so a difference in
    // either also fails the comparison.
    r << QString::number(c.CodigoErro.toInt()) << QString::number(Cent(c.JamSaldo));
    return r.join(u'|').toStdString();
}

class CalculoVinculo_ : public TBancoTeste {
protected:
    // The base SetUp runs first because Db() depends on it. The opening and the index rows fix the
    // payment at 2005-06-10, and every expected cent value in these tests depends on these exact
    // rates.
    void SetUp() override {
        TBancoTeste::SetUp();
        TIbxUtils& db = Db();
        // Payment 10/06/2005 (edital 01/06/2005): everything of 03/2005 is late.
        Abertura(db, "2005-06-10");
        IndiceProRata(db, "2005-06-01", "2005-06-10", 0.0868, 0.0855, 0.0851);
        IndiceSimplificado(db, "2005-06-01", "2005-02-01", 0.004, 1.0125, 1.0200);
        IndiceSimplificado(db, "2005-06-01", "2005-03-01", 0.003, 1.0110, 1.0210);
        // This guia index row is the one the second test deletes to make the 407 parcel fail.
        IndiceGuia(db, "2005-06-01", "2005-03-16", "2005-06-10", 0.0850, 0.5200);
    }
    // Loads the entity from the same key text the test record produces, so the entity path and the
    // key path start from one key. It returns false when the entity cannot be loaded.
    bool Carregar(TVinculo& v, const TVinculoTeste& t) {
        TChaveVinculo c;
        TChaveVinculo::LerTexto(t.Chave(), &c);
        return v.Carregar(c.Tipo, c.Inscricao, c.Pis, c.Categoria, c.Admissao);
    }
};

}  // namespace

TEST_F(CalculoVinculo_, SeesWhatTheCalculationByKeySees) {
    const TVinculoTeste casos[] = {
        {.movimentacao = "2005-03-15", .anterior = 1000.00, .rescisao = 1000.00, .saldo = 10000.00},
        // Balance from the bank with its interest credit date: the balance JAM of 03/2005.
        {.pis = 12345678900LL, .movimentacao = "2005-03-15", .rescisao = 1000.00, .saldo = 10000.00, .origem = "C",
         .complemento = 80.24, .fpas = 868, .simples = 2},
        // No option date, a dissídio after the termination, movement in lower case.
        {.pis = 12345678901LL, .movimento = "i2", .movimentacao = "2005-03-15", .opcao = nullptr, .aviso = 2,
         .dissidio = "2005-04-20", .valorDissidio = 5000.00, .rescisao = 1000.00},
    };
    // All records are inserted before any load. Only the second case gets an account row, which
    // matches its bank-origin balance "C".
    for (const TVinculoTeste& t : casos) InserirVinculo(Db(), t);
    InserirConta(Db(), casos[1], 777, 1, "2005-04-10");

    for (const TVinculoTeste& t : casos) {
        TVinculo v;
        ASSERT_TRUE(Carregar(v, t)) << v.CodigoMensagem.toStdString();
        TChaveVinculo chave;
        TChaveVinculo::LerTexto(t.Chave(), &chave);
        TEntradaCalculo porChave, porVinculo;
        // The key path must find its input; the entity path below has no result to check.
        ASSERT_TRUE(CarregarEntradaCalculo(chave, &porChave));
        CarregarEntradaVinculo(v, &porVinculo);
        EXPECT_EQ(Campos(porVinculo), Campos(porChave)) << t.Chave().toStdString();

        TCalculo a, b;
        // Both paths must agree on success as well as on every parcel, so a case that fails must
        // fail in both.
        EXPECT_EQ(a.CalcularParcelas(v), b.CalcularParcelas(porChave));
        EXPECT_EQ(Parcelas(a), Parcelas(b)) << t.Chave().toStdString();
    }

    // The worked case: 406 80.00 + 0.32 + 7.56 + 5.00 + 0.49, 407 80.00 + 0.24 + 4.76 + 5.00 + 0.31,
    // 400 4064.22 + 12.19 + 150.39 + 1016.05 + 40.64.
    TVinculo v;
    ASSERT_TRUE(Carregar(v, casos[0]));
    TCalculo c;
    ASSERT_TRUE(c.CalcularParcelas(v));
    // The expected 546717 is the sum of the parcels: 406 gives 93.37, 407 gives 90.31 and 400
    // gives 5283.49, a total of 5467.17.
    EXPECT_EQ(Cent(c.TotalCalculado()), 546717);
}

TEST_F(CalculoVinculo_, StoresAndShowsTheStoredValues) {
    const TVinculoTeste t{.movimentacao = "2005-03-15", .anterior = 1000.00, .rescisao = 1000.00, .saldo = 10000.00};
    InserirVinculo(Db(), t);
    TVinculo v;
    ASSERT_TRUE(Carregar(v, t));
    // Before any calculation, the stored deposit reads zero.
    EXPECT_EQ(Cent(v.Rescisao().ParcelaRescisao.Deposito), 0);

    {
        TCalculo c;
        // CalcularGravar returns the same total as the entity calculation and writes the parcels
        // into the link's termination record.
        EXPECT_EQ(Cent(c.CalcularGravar(v)), 546717);
        const TRescisao& r = v.Rescisao();
        // These values match the worked case: 80.00 deposit and 4.76 fine for 407, 150.39 for the
        // 400 fine, and a due date equal to the guia index date.
        EXPECT_EQ(Cent(r.ParcelaRescisao.Deposito), 8000);
        EXPECT_EQ(Cent(r.ParcelaRescisao.Multa), 476);
        EXPECT_EQ(Cent(r.ParcelaMultaRescisoria.Multa), 15039);
        EXPECT_EQ(r.ParcelaRescisao.DataDevida, Dt("2005-03-16"));
    }

    // A calculation that fails stores nothing: without the guia index the 407 parcel has no index
    // (a new run, after the engine above released its index tables).
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT16_INDICE_GUIA_RESCISORIA"));
    // The stored deposit is set to 1.00, so any write by the failing run would show up in the
    // check below.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DEPOSITO_RESCISAO = 1.00 WHERE ") + t.Onde());
    TCalculo d;
    // A return of -1 marks the failed calculation.
    EXPECT_EQ(d.CalcularGravar(v), -1);
    EXPECT_FALSE(d.Calculado());
    auto ds = Db().Consultar(QStringLiteral("SELECT VR_DEPOSITO_RESCISAO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + t.Onde());
    // The stored value is still 100 cents, so nothing was written.
    EXPECT_EQ(ds->Campo(0).Centavos(), 100);
}
