// The deposit of a complement month of the payroll import.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"
#include "exchange/RegrasFolha.h"

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

class RegrasFolha_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // A minimum pay for two categories: rate 8 (employee) and rate 2 (apprentice).
        Db().Executar(QStringLiteral("UPDATE SFGTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_REMUNERACAO_MINIMA = 1000.00 WHERE NU_CATEGORIA IN (1, 7)"));
        referencias_.Carregar(Db());
    }
    TReferenciasFolha referencias_;
};

}  // namespace

TEST_F(RegrasFolha_, ComplementDepositsAreTruncatedAtEveryStep) {
    const double editalGuardado = DataEdital;
    DataEdital = DataNula;  // no JAM: only the rate and the currency changes
    struct Caso {
        int ano, mes;
        qint64 remuneracao;
        int categoria;
        double deposito;
    } casos[] = {
        {2024, 1, 100099, 1, 80.07},              // 1000.99 x 8% = 80.0792, cut to 80.07
        {1994, 7, 100000, 1, 80.00},              // the real: no conversion
        {1994, 6, 275000000, 1, 80.00},           // 2,750,000.00 x 8% / 2750
        {1994, 6, 100000, 1, 0.02},               // 80.00 / 2750 = 0.029
        {1993, 7, 275000000000LL, 1, 80.00},      // / 1000, then / 2750
        {1980, 5, 275000000000000LL, 1, 0.08},    // three times / 1000, then / 2750
        {2024, 1, 100000, 7, 20.00},              // apprentice: 2%
        {2003, 1, 100000, 4, 20.00},              // fixed term: 2% up to 01/2003
        {2003, 2, 100000, 4, 80.00},              // then 8%
        {1997, 12, 100000, 4, 0.00},              // before its first rate
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1-%2 cat %3").arg(c.ano).arg(c.mes).arg(c.categoria).toStdString());
        bool semJam = true;
        EXPECT_DOUBLE_EQ(CalcularDepositoComplemento(referencias_, c.categoria, Dia(1970, 1, 5), c.ano, c.mes, c.remuneracao, semJam),
                         c.deposito);
        EXPECT_FALSE(semJam);
    }
    bool semJam = false;
    EXPECT_EQ(CalcularDepositoComplemento(referencias_, 1, Dia(1970, 1, 5), 2024, 13, 100000, semJam), -1);

    // With the index table of an edital of 01/02/2025 (JAM 0.5% a month back from it).
    PreencherIndicesFicticios(Db(), Dia(2025, 2, 10), false);
    CarregarDataEdital();
    ASSERT_EQ(DataEdital, Dia(2025, 2, 1));
    TReferenciasFolha ref;
    ref.Carregar(Db());
    // December 2024, two months back: 240.00 + trunc(240.00 x 0.01).
    EXPECT_DOUBLE_EQ(CalcularDepositoComplemento(ref, 1, Dia(2015, 3, 2), 2024, 12, 300000, semJam), 242.40);
    // February 2025 falls due (10/03) after 01/03/2025: no JAM yet.
    EXPECT_DOUBLE_EQ(CalcularDepositoComplemento(ref, 1, Dia(2015, 3, 2), 2025, 2, 300000, semJam), 240.00);
    // A month without its row: the deposit without JAM, and the gap reported.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT17_INDICE_SIMPLIFICADO WHERE DT_COMPETENCIA_SIMPLIFICADO = '2024-11-01'"));
    TReferenciasFolha semLinha;
    semLinha.Carregar(Db());
    EXPECT_DOUBLE_EQ(CalcularDepositoComplemento(semLinha, 1, Dia(2015, 3, 2), 2024, 11, 300000, semJam), 240.00);
    EXPECT_TRUE(semJam);
    DataEdital = editalGuardado;
}
