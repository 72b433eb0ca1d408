// Termination data: the rate in force, the input rules with their codes, and
// the clearing of the computed values.
#include "CadastroTeste.h"

#include <functional>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

class Rescisoes_ : public TCadastroTeste {
protected:
    void SetUp() override {
        TCadastroTeste::SetUp();
        // Minimum pay from May 2023: 1320.00 for the employee (8%) and the apprentice (2%);
        // category 3 gets a rate of 5% with a minimum that must not be enforced.
        Db().Executar(QStringLiteral("UPDATE SFGTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_REMUNERACAO_MINIMA = 1320, "
                                     "VR_SALDO_RESCISORIO_MINIMO = 50 WHERE AA_COMPETENCIA_ALIQUOTA = 2023 "
                                     "AND MM_COMPETENCIA_ALIQUOTA = 5 AND NU_CATEGORIA IN (1, 3, 7)"));
        Db().Executar(QStringLiteral("UPDATE SFGTBT14_ALIQUOTA_CALCULO_DPSTO SET PC_ALIQUOTA = 5 WHERE NU_CATEGORIA = 3 "
                                     "AND AA_COMPETENCIA_ALIQUOTA = 2023 AND MM_COMPETENCIA_ALIQUOTA = 5"));
    }
};

struct TCaso {
    const char* nome;
    std::function<void(TVinculo&, TRescisao&)> mudar;
    std::function<bool(TRescisao&)> regra;
    const char* codigo;
};

}  // namespace

TEST_F(Rescisoes_, RateInForce) {
    TTrabalhador t;
    PreencherValido(t);
    TRescisao& r = t.Vinculo().Rescisao();
    struct Caso {
        int categoria;
        double data;
        bool remuneracao;
        double minimo;
        double aliquota;
    } casos[] = {
        {1, Dia(2023, 5, 1), true, 1320, 8},   // the row of the month itself
        {1, Dia(2023, 5, 31), false, 50, 8},   // the minimum balance instead
        {1, Dia(2023, 4, 30), true, 0, 8},     // the row before
        {7, Dia(2023, 6, 15), true, 1320, 2},
        {4, Dia(1998, 3, 10), true, 0, 2},     // fixed-term contracts of 1998: 2%
        {1, Dia(1966, 12, 31), true, 0, 0},    // before every row
        {9, Dia(2023, 6, 15), true, 0, 0},     // no row for the category
        {1, DataNula, true, 0, 0},
    };
    for (const auto& c : casos) {
        t.Vinculo().Categoria = c.categoria;
        const TAliquotaVigente a = r.AliquotaVigente(c.remuneracao, c.data);
        EXPECT_EQ(a.Minimo, c.minimo) << c.categoria << " " << QDateDeData(c.data).toString().toStdString();
        EXPECT_EQ(a.Aliquota, c.aliquota) << c.categoria << " " << QDateDeData(c.data).toString().toStdString();
    }
}

TEST_F(Rescisoes_, InputRulesWithTheirCodes) {
    auto dataDissidio = [](TRescisao& r) { return r.ValidarDataDissidio(); };
    auto valorDissidio = [](TRescisao& r) { return r.ValidarValorDissidio(); };
    auto tipoPensao = [](TRescisao& r) { return r.ValidarTipoPensao(); };
    auto percentual = [](TRescisao& r) { return r.ValidarPensaoPercentual(); };
    auto percentualArquivo = [](TRescisao& r) { return r.ValidarPensaoPercentual(true); };
    auto valor = [](TRescisao& r) { return r.ValidarPensaoValor(); };
    auto avisoIndenizado = [](TRescisao& r) { return r.ValidarAvisoIndenizado(); };
    auto anterior = [](TRescisao& r) { return r.ValidarRemuneracaoAnterior(); };
    auto rescisao = [](TRescisao& r) { return r.ValidarRemuneracaoRescisao(); };
    auto i3 = [](TRescisao& r) { return r.ValidarRemuneracaoI3(false); };
    auto i3Participacao = [](TRescisao& r) { return r.ValidarRemuneracaoI3(true); };
    auto participacao = [](TRescisao& r) { return r.ValidarValoresParticipacao(); };
    auto semPagamento = [](TVinculo& v, TRescisao& r) {
        v.CodigoMovimentacao = QStringLiteral("I3");
        r.RemuneracaoAnterior = r.RemuneracaoRescisao = r.AvisoPrevioIndenizado = 0;
    };
    const double movimento = Dia(2023, 6, 15);
    const TCaso casos[] = {
        {"no dissídio", [](TVinculo&, TRescisao&) {}, dataDissidio, ""},
        {"dissídio 01/01/1900", [](TVinculo&, TRescisao& r) { r.DataDissidio = Dia(1900, 1, 1); }, dataDissidio, "0472"},
        {"dissídio unparsable", [](TVinculo&, TRescisao& r) { r.DataDissidio = DataNaoConvertida; }, dataDissidio, "0048"},
        {"dissídio before the admission", [](TVinculo&, TRescisao& r) { r.DataDissidio = Dia(2015, 3, 1); }, dataDissidio, "0047"},
        {"dissídio on the movement date", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento; }, dataDissidio, "0409"},
        {"dissídio before the movement", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento - 30; }, dataDissidio, "0409"},
        {"dissídio a day after the movement", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; }, dataDissidio, ""},
        {"dissídio value without a date", [](TVinculo&, TRescisao& r) { r.ValorDissidio = 10; }, valorDissidio, "0191"},
        {"negative dissídio value without a date", [](TVinculo&, TRescisao& r) { r.ValorDissidio = -10; }, valorDissidio, "0191"},
        {"dissídio date without a value", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; }, valorDissidio, "0136"},
        {"dissídio value with I3", [=](TVinculo& v, TRescisao& r) { r.DataDissidio = movimento + 1; r.ValorDissidio = 10;
                                                                   v.CodigoMovimentacao = QStringLiteral("I3"); },
         valorDissidio, "0444"},
        {"dissídio value with a bank balance", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; r.ValorDissidio = 10;
                                                                              r.OrigemSaldo = QStringLiteral("C"); },
         valorDissidio, "0482"},
        {"dissídio value and date", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; r.ValorDissidio = 10; }, valorDissidio, ""},
        {"alimony type empty", [](TVinculo&, TRescisao& r) { r.TipoPensao.clear(); }, tipoPensao, "0081"},
        {"alimony type X", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("X"); }, tipoPensao, "0082"},
        {"alimony type p", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("p"); }, tipoPensao, ""},
        {"percentage without a value", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("P"); }, percentual, "0183"},
        {"percentage of 100.01", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("P"); r.ValorPensao = 100.01; }, percentual, ""},
        {"percentage of 100.01, file", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("P"); r.ValorPensao = 100.01; },
         percentualArquivo, "0378"},
        {"percentage of 100, file", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("P"); r.ValorPensao = 100; },
         percentualArquivo, ""},
        {"alimony value without a value", [](TVinculo&, TRescisao& r) { r.TipoPensao = QStringLiteral("V"); }, valor, "0210"},
        {"notice 2 without its pay", [](TVinculo& v, TRescisao&) { v.AvisoPrevio = 2; }, avisoIndenizado, "0391"},
        {"notice 1 with pay", [](TVinculo&, TRescisao& r) { r.AvisoPrevioIndenizado = 2000; }, avisoIndenizado, "0392"},
        {"notice 3 with pay", [](TVinculo& v, TRescisao& r) { v.AvisoPrevio = 3; r.AvisoPrevioIndenizado = 2000; }, avisoIndenizado, "0392"},
        {"notice pay with I3", [](TVinculo& v, TRescisao& r) { v.CodigoMovimentacao = QStringLiteral("I3"); r.AvisoPrevioIndenizado = 2000; },
         avisoIndenizado, "0428"},
        {"notice pay below the minimum, 8%", [](TVinculo& v, TRescisao& r) { v.AvisoPrevio = 2; r.AvisoPrevioIndenizado = 1319.99; },
         avisoIndenizado, "0448"},
        {"notice pay at the minimum", [](TVinculo& v, TRescisao& r) { v.AvisoPrevio = 2; r.AvisoPrevioIndenizado = 1320; }, avisoIndenizado, ""},
        {"previous pay with a dissídio", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; }, anterior, "0186"},
        {"previous pay, admitted in the termination month", [](TVinculo& v, TRescisao&) { v.DataAdmissao = v.DataOpcao = Dia(2023, 6, 1); },
         anterior, "0425"},
        {"previous pay below the minimum of May", [](TVinculo&, TRescisao& r) { r.RemuneracaoAnterior = 1000; }, anterior, "0448"},
        {"previous pay below the minimum of April",
         [](TVinculo& v, TRescisao& r) { v.DataMovimentacao = Dia(2023, 5, 20); r.RemuneracaoAnterior = 1000; }, anterior, ""},
        {"no previous pay", [](TVinculo& v, TRescisao& r) { v.DataAdmissao = Dia(2023, 6, 1); r.RemuneracaoAnterior = 0; }, anterior, ""},
        {"termination pay with a dissídio", [=](TVinculo&, TRescisao& r) { r.DataDissidio = movimento + 1; }, rescisao, "0187"},
        {"termination pay below the minimum, 8%", [](TVinculo&, TRescisao& r) { r.RemuneracaoRescisao = 1319.99; }, rescisao, "0448"},
        {"termination pay below the minimum, 2%", [](TVinculo& v, TRescisao& r) { v.Categoria = 7; r.RemuneracaoRescisao = 1000; }, rescisao,
         "0447"},
        {"termination pay below the minimum, 5%", [](TVinculo& v, TRescisao& r) { v.Categoria = 3; r.RemuneracaoRescisao = 1000; }, rescisao, ""},
        {"termination pay at the minimum", [](TVinculo&, TRescisao& r) { r.RemuneracaoRescisao = 1320; }, rescisao, ""},
        {"I3 without pay", semPagamento, i3, "0225"},
        {"I3 without pay, marking participation", semPagamento, i3Participacao, "0455"},
        {"I3 with notice pay only", [&](TVinculo& v, TRescisao& r) { semPagamento(v, r); r.AvisoPrevioIndenizado = 0.01; }, i3Participacao, ""},
        {"nothing to compute", [](TVinculo&, TRescisao& r) { r.RemuneracaoAnterior = r.RemuneracaoRescisao = 0; }, participacao, "0225"},
        {"only a balance", [](TVinculo&, TRescisao& r) { r.RemuneracaoAnterior = r.RemuneracaoRescisao = 0; r.SaldoRescisorio = 0.01; },
         participacao, ""},
        {"only complement deposits", [](TVinculo&, TRescisao& r) { r.RemuneracaoAnterior = r.RemuneracaoRescisao = 0; r.DepositoComplemento = 1; },
         participacao, ""},
        {"I3 is not checked here", semPagamento, participacao, ""},
    };
    for (const auto& c : casos) {
        TTrabalhador t;
        PreencherValido(t);
        TVinculo& v = t.Vinculo();
        c.mudar(v, v.Rescisao());
        const bool passou = c.regra(v.Rescisao());
        EXPECT_EQ(v.Rescisao().CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
        EXPECT_EQ(passou, QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
    }
}

TEST_F(Rescisoes_, RulesThatResetTheValue) {
    TTrabalhador t;
    PreencherValido(t);
    TRescisao& r = t.Vinculo().Rescisao();
    r.DataDissidio = DataNula;
    r.ValorDissidio = 0;
    r.TipoPensao = QStringLiteral("N");
    r.ValorPensao = 30;
    EXPECT_TRUE(r.ValidarPensaoPercentual());
    EXPECT_EQ(r.ValorPensao, 0);
    r.ValorPensao = 30;
    EXPECT_TRUE(r.ValidarPensaoValor(true));  // the file form keeps it
    EXPECT_EQ(r.ValorPensao, 30);
    EXPECT_TRUE(r.ValidarPensaoValor());
    EXPECT_EQ(r.ValorPensao, 0);
}

// Withdrawing a closing clears the computed values of closed and collected
// links only, whatever the width of their category.
TEST_F(Rescisoes_, ClearingTheComputedValues) {
    const TChaveVinculo fechado = Incluir();
    const TChaveVinculo recolhido = Incluir(kPisB, kCnpj, 11);  // a category of two digits
    const TChaveVinculo aberto = Incluir(kPisC);
    const TChaveVinculo outraEmpresa = Incluir(kPisA, kCnpj2);
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 2"));
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 3 WHERE ") + recolhido.Condicao());
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 0 WHERE ") + aberto.Condicao());
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET DT_DEVIDA_RESCISAO = '2023-07-07', VR_DEPOSITO_RESCISAO = 120, "
                                 "VR_JAM_SALDO_RESCISORIO = 3, VR_MULTA_CNTRO_ANTERIOR_RSCSO = 4, VR_CNTRO_MULTA_RESCISORIA = 5, "
                                 "DT_DEVIDA_AVISO_PREVIO = '2023-07-07'"));

    TRescisao r;
    ASSERT_TRUE(r.Carregar(fechado.Tipo, fechado.Categoria, fechado.Admissao, fechado.Pis, fechado.Inscricao));
    EXPECT_EQ(r.ParcelaRescisao.Deposito, 120);
    EXPECT_EQ(r.ParcelaRescisao.DataDevida, Dia(2023, 7, 7));
    EXPECT_EQ(r.ParcelaAnterior.MultaContribuicao, 4);
    EXPECT_EQ(r.ParcelaMultaRescisoria.Contribuicao, 5);
    EXPECT_EQ(r.ParcelaAnterior.DataDevida, DataNula);
    EXPECT_EQ(r.JamSaldo, 3);

    auto limpo = [&](const TChaveVinculo& k) {
        return Valor(QStringLiteral("SELECT COALESCE(VR_DEPOSITO_RESCISAO, -1) || '|' || COALESCE(VR_JAM_SALDO_RESCISORIO, -1) || '|' || "
                                    "COALESCE(CAST(DT_DEVIDA_AVISO_PREVIO AS VARCHAR(10)), '-') FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                     k.Condicao()) == QStringLiteral("-1.00|-1.00|-");
    };
    // One link of one employer.
    ASSERT_TRUE(r.LimparCalculo(1, recolhido.Categoria, recolhido.Admissao, recolhido.Pis, kCnpj));
    EXPECT_TRUE(limpo(recolhido));
    EXPECT_FALSE(limpo(fechado));
    // One employer.
    ASSERT_TRUE(r.LimparCalculo(1, 0, DataNula, 0, kCnpj));
    EXPECT_TRUE(limpo(fechado));
    EXPECT_FALSE(limpo(aberto));  // not closed: its values stay
    EXPECT_FALSE(limpo(outraEmpresa));
    // Everything.
    ASSERT_TRUE(r.LimparCalculo(-1, 0, DataNula, 0, -1));
    EXPECT_TRUE(limpo(outraEmpresa));
    EXPECT_FALSE(limpo(aberto));
    // The input values are not touched.
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_REMUNERACAO_ANTERIOR_RSCSO || '' FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + fechado.Condicao()),
              QStringLiteral("3000.00"));
}
