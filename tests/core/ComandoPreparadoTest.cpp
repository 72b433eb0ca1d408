// Statements prepared once and run with parameters (the bulk writers' path).
#include "BancoTeste.h"
#include "core/Datas.h"

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {
// An empty fixture; it only provides the test database from TBancoTeste.
class ComandoPreparado_ : public TBancoTeste {};
}  // namespace

// One statement is prepared and bound by zero-based parameter index, then executed three times
// inside a transaction. Each Executar returns the number of rows written, which is 1 here.
TEST_F(ComandoPreparado_, WritesEveryKindOfValueAndRunsManyTimes) {
    Db().IniciarTransacao();
    TComandoPreparado c(Db(), QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                             "NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, "
                                             "VR_REMUNERACAO, VR_DEPOSITO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int mes = 1; mes <= 3; ++mes) {
        c.Inteiro(0, 1);
        // This value needs more than 32 bits. It is read back through CAST to CHAR(14), so the
        // comparison is on text and no numeric conversion hides lost digits.
        c.Inteiro(1, 99999999999999LL);  // 14 digits kept whole
        c.Inteiro(2, 12345678901LL);
        c.Inteiro(3, 7);
        c.Data(4, DataDeQDate(QDate(2001, 2, 3)));
        c.Inteiro(5, 1);
        c.Inteiro(6, 2024);
        c.Inteiro(7, mes);
        // Centavos(100099) and Decimal(8007, 2) both supply values with two decimal places:
        // 1000.99 and 80.07. Both read back as the same cent counts.
        c.Centavos(8, 100099);
        // On the third run the same parameter gets NULL instead of a number, so the value bound in
        // the earlier runs must not carry over.
        if (mes == 3) c.Nulo(9);
        else c.Decimal(9, 8007, 2);
        EXPECT_EQ(c.Executar(), 1);
    }
    Db().Confirmar();
    auto ds = Db().Consultar(QStringLiteral("SELECT CAST(NU_INSCRICAO AS CHAR(14)) AS I, DT_ADMISSAO_VINCULO, VR_REMUNERACAO, "
                                            "VR_DEPOSITO FROM SFGTBG07_COMPLEMENTO_SALDO ORDER BY MM_COMPETENCIA"));
    ASSERT_EQ(ds->Quantidade(), 3);
    EXPECT_EQ(ds->Campo(QStringLiteral("I")).Texto(), QStringLiteral("99999999999999"));
    EXPECT_EQ(QDateDeData(ds->Campo(QStringLiteral("DT_ADMISSAO_VINCULO")).Data()), QDate(2001, 2, 3));
    EXPECT_EQ(ds->Campo(QStringLiteral("VR_REMUNERACAO")).Centavos(), 100099);
    EXPECT_EQ(ds->Campo(QStringLiteral("VR_DEPOSITO")).Centavos(), 8007);
    // Rows are ordered by month, so marker 2 is the third row, the month-3 insert that bound NULL.
    ds->IrParaMarcador(2);
    EXPECT_TRUE(ds->Campo(QStringLiteral("VR_DEPOSITO")).Nulo());
}

// Executar throws EFalha in three cases: outside a transaction, for text longer than its column,
// and for a decimal that is not a whole number of cents.
TEST_F(ComandoPreparado_, RefusesWhatWouldNotBeStoredAsGiven) {
    TComandoPreparado semTransacao(Db(), QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = ? WHERE NU_PIS = ?"));
    semTransacao.Texto(0, QStringLiteral("X"));
    semTransacao.Inteiro(1, 1);
    EXPECT_THROW(semTransacao.Executar(), EFalha);

    Db().IniciarTransacao();
    TComandoPreparado texto(Db(), QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NU_CTPS) VALUES (?, ?)"));
    texto.Inteiro(0, 1);
    texto.Texto(1, QStringLiteral("12345678"));  // the column holds 7
    EXPECT_THROW(texto.Executar(), EFalha);
    // NU_PIS = 0 matches no row, so the failure comes from converting the bound value, not from
    // any data.
    TComandoPreparado centavos(Db(), QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DISSIDIO = ? WHERE NU_PIS = 0"));
    centavos.Decimal(0, 1005, 3);  // 1.005 has no exact cents
    EXPECT_THROW(centavos.Executar(), EFalha);
    // A failed run leaves the transaction usable.
    texto.Texto(1, QStringLiteral("1234567"));
    EXPECT_EQ(texto.Executar(), 1);
    Db().Desfazer();
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG03_EMPREGADO"))->Campo(0).Inteiro(), 0);
}
