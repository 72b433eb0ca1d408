// Workers: the worker rules, saving and deleting a link with its dependent rows,
// the base balance, and the register changes reported by the bank.
#include "register/AlteracaoCadastral.h"
#include "CadastroTeste.h"
#include "register/ContaSaldoTrabalhador.h"

#include <functional>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Fixture helpers on top of TCadastroTeste: one writes an account-balance row for a link, the
// other reads termination columns of a link by its key.
class Trabalhadores_ : public TCadastroTeste {
protected:
    // The highest competence (5/2023) and the worker name are fixed; only the account, balance and
    // the two situations vary. Because the ASSERT sits inside a void helper, a failed
    // Incluir(false) ends only this helper, and the calling test goes on.
    void InserirConta(const TChaveVinculo& k, qint64 conta, double saldo, int situacaoPis = 1, int situacaoConta = 0) {
        TContaSaldoTrabalhador c;
        c.DefinirChave(k);
        c.ContaEmpregado = conta;
        c.Saldo = saldo;
        c.SituacaoPis = situacaoPis;
        c.SituacaoConta = situacaoConta;
        c.MesMaiorCompetencia = 5;
        c.AnoMaiorCompetencia = 2023;
        c.Trabalhador().Nome = QStringLiteral("JOSE DA SILVA");
        ASSERT_TRUE(c.Incluir(false)) << c.CodigoMensagem.toStdString();
    }
    // Pastes the column expression between SELECT and FROM and restricts the query to the link
    // with k.Condicao(). The caller can therefore pass a concatenation such as "A || '|' || B" and
    // get several columns back as one string.
    QString Rescisao(const TChaveVinculo& k, const QString& colunas) {
        return Valor(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") + k.Condicao());
    }
};

}  // namespace

// Each case carries its reason, which is printed next to the PIS when the verdict differs.
TEST(Pis, RegisterRule) {
    struct Caso {
        const char* pis;
        bool valido;
        const char* porque;
    } casos[] = {
        {"12056412545", true, "valid"},
        {"12056412547", false, "wrong check digit"},
        {"12345678900", false, "known fake number whose check digit holds"},
        {"19999999991", false, "known fake number whose check digit holds"},
        {"00000000000", false, "one repeated digit"},
        {"11111111111", false, "one repeated digit"},
        {"1205641254", false, "ten characters"},
        {"120564125450", false, "twelve characters"},
        {"1205641254A", false, "not digits"},
        {" 2056412545", false, "blank"},
    };
    for (const auto& c : casos) EXPECT_EQ(PisValido(QString::fromLatin1(c.pis)), c.valido) << c.pis << ": " << c.porque;
    // The first ten digits must lie between 1000000001 and 2999999999, check digit or not.
    EXPECT_FALSE(PisValido(ComDVPis(QStringLiteral("1000000000"))));
    EXPECT_TRUE(PisValido(ComDVPis(QStringLiteral("1000000001"))));
    EXPECT_TRUE(PisValido(ComDVPis(QStringLiteral("2999999999"))));
    EXPECT_FALSE(PisValido(ComDVPis(QStringLiteral("3000000000"))));
    EXPECT_FALSE(PisValido(ComDVPis(QStringLiteral("0999999999"))));
    // The two refused numbers really pass the check digit.
    EXPECT_EQ(ComDVPis(QStringLiteral("1234567890")), QStringLiteral("12345678900"));
    EXPECT_EQ(ComDVPis(QStringLiteral("1999999999")), QStringLiteral("19999999991"));
}

// Each case changes one field of a valid worker and runs one rule. The rule must return true
// exactly when the expected code is empty, and it must leave that same code in CodigoMensagem, so
// a passing rule leaves it empty.
TEST_F(Trabalhadores_, WorkerRulesWithTheirCodes) {
    struct Caso {
        const char* nome;
        std::function<void(TTrabalhador&)> mudar;
        // Member pointers such as &TTrabalhador::ValidarPis are stored in this std::function,
        // which calls them on the TTrabalhador passed in.
        std::function<bool(TTrabalhador&)> regra;
        const char* codigo;  // "" = passes
    } casos[] = {
        {"PIS fake", [](TTrabalhador& t) { t.Pis = QStringLiteral("12345678900"); }, &TTrabalhador::ValidarPis, "0109"},
        {"CPF empty", [](TTrabalhador& t) { t.Cpf.clear(); }, &TTrabalhador::ValidarCpf, ""},
        {"CPF blank", [](TTrabalhador& t) { t.Cpf = QStringLiteral("   "); }, &TTrabalhador::ValidarCpf, ""},
        {"CPF check digit", [](TTrabalhador& t) { t.Cpf = QStringLiteral("52998224724"); }, &TTrabalhador::ValidarCpf, "0038"},
        {"CPF zeros", [](TTrabalhador& t) { t.Cpf = QStringLiteral("00000000000"); }, &TTrabalhador::ValidarCpf, "0038"},
        {"CPF short", [](TTrabalhador& t) { t.Cpf = QStringLiteral("5299822472"); }, &TTrabalhador::ValidarCpf, "0038"},
        {"CPF with dots", [](TTrabalhador& t) { t.Cpf = QStringLiteral("529.982.247-25"); }, &TTrabalhador::ValidarCpf, "0038"},
        {"name empty", [](TTrabalhador& t) { t.Nome.clear(); }, &TTrabalhador::ValidarNome, "0093"},
        {"name leading space", [](TTrabalhador& t) { t.Nome = QStringLiteral(" JOSE"); }, &TTrabalhador::ValidarNome, "0093"},
        {"name digit", [](TTrabalhador& t) { t.Nome = QStringLiteral("JOSE 2"); }, &TTrabalhador::ValidarNome, "0093"},
        {"name accent", [](TTrabalhador& t) { t.Nome = QStringLiteral("JOSÉ"); }, &TTrabalhador::ValidarNome, "0093"},
        {"name three equal", [](TTrabalhador& t) { t.Nome = QStringLiteral("JOSE DA SSSILVA"); }, &TTrabalhador::ValidarNome, "0093"},
        {"name two spaces", [](TTrabalhador& t) { t.Nome = QStringLiteral("JOSE  SILVA"); }, &TTrabalhador::ValidarNome, "0093"},
        {"name lower case", [](TTrabalhador& t) { t.Nome = QStringLiteral("Jose da Silva"); }, &TTrabalhador::ValidarNome, ""},
        {"name two equal", [](TTrabalhador& t) { t.Nome = QStringLiteral("ANNA ISSA"); }, &TTrabalhador::ValidarNome, ""},
        {"sex 0", [](TTrabalhador& t) { t.Sexo = 0; }, &TTrabalhador::ValidarSexo, "0121"},
        {"sex 3", [](TTrabalhador& t) { t.Sexo = 3; }, &TTrabalhador::ValidarSexo, "0122"},
        {"sex 2", [](TTrabalhador& t) { t.Sexo = 2; }, &TTrabalhador::ValidarSexo, ""},
        {"schooling empty", [](TTrabalhador& t) { t.GrauInstrucao.clear(); }, &TTrabalhador::ValidarGrauInstrucao, "0071"},
        {"schooling 12", [](TTrabalhador& t) { t.GrauInstrucao = QStringLiteral("12"); }, &TTrabalhador::ValidarGrauInstrucao, "0072"},
        {"schooling text", [](TTrabalhador& t) { t.GrauInstrucao = QStringLiteral("5'"); }, &TTrabalhador::ValidarGrauInstrucao, "0072"},
        {"birth empty", [](TTrabalhador& t) { t.DataNascimento = DataNula; }, &TTrabalhador::ValidarDataNascimento, "0329"},
        {"birth read as NULL", [](TTrabalhador& t) { t.DataNascimento = 0; }, &TTrabalhador::ValidarDataNascimento, "0329"},
        {"birth unparsable", [](TTrabalhador& t) { t.DataNascimento = DataNaoConvertida; }, &TTrabalhador::ValidarDataNascimento, "0055"},
        {"birth 01/01/1900", [](TTrabalhador& t) { t.DataNascimento = Dia(1900, 1, 1); }, &TTrabalhador::ValidarDataNascimento, "0053"},
        {"birth 02/01/1900", [](TTrabalhador& t) { t.DataNascimento = Dia(1900, 1, 2); }, &TTrabalhador::ValidarDataNascimento, ""},
        {"mobile none", [](TTrabalhador& t) { t.DDDCelular = 0; t.TelefoneCelular = 0; }, &TTrabalhador::ValidarCelular, ""},
        {"mobile full", [](TTrabalhador& t) { t.DDDCelular = 11; t.TelefoneCelular = 987654321; }, &TTrabalhador::ValidarCelular, ""},
        {"mobile 8 digits", [](TTrabalhador& t) { t.DDDCelular = 11; t.TelefoneCelular = 87654321; }, &TTrabalhador::ValidarCelular, ""},
        {"mobile 7 digits", [](TTrabalhador& t) { t.DDDCelular = 11; t.TelefoneCelular = 7654321; }, &TTrabalhador::ValidarCelular, "0502"},
        {"mobile area code only", [](TTrabalhador& t) { t.DDDCelular = 11; t.TelefoneCelular = 0; }, &TTrabalhador::ValidarCelular, "0502"},
        {"mobile one-digit area", [](TTrabalhador& t) { t.DDDCelular = 1; t.TelefoneCelular = 987654321; }, &TTrabalhador::ValidarCelular, "0502"},
        {"mobile number only", [](TTrabalhador& t) { t.DDDCelular = 0; t.TelefoneCelular = 987654321; }, &TTrabalhador::ValidarCelular, "0502"},
    };
    // The table fixes these boundaries. An empty or blank CPF passes, but a dotted one fails.
    // Lower case passes, while a tripled letter or a double space fails and a doubled letter
    // passes. A birth date of 0 counts as empty (0329), unlike an unparsable one (0055), and
    // 01/01/1900 is refused while 02/01/1900 passes. A mobile passes with both parts zero, or with
    // a two-digit area code and an 8- or 9-digit number; any partial pair gives 0502.
    for (const auto& c : casos) {
        TTrabalhador t;
        // A fresh, valid worker per case keeps the changed field the only difference and stops a
        // code left by one case from reaching the next.
        PreencherValido(t);
        c.mudar(t);
        EXPECT_EQ(c.regra(t), QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
        EXPECT_EQ(t.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
    }
}

// The work card by category: category 5 has none; the revalidation pads the
// fields with zeros, so there a value of 0 means "none".
TEST_F(Trabalhadores_, WorkCardByCategory) {
    // Card number and series are checked one after the other on the same worker, with the same
    // "obrigatorio" flag. CodigoMensagem is compared after each call.
    struct Caso {
        const char* nome;
        int categoria;
        const char* ctps;
        const char* serie;
        // With the flag set, all-zero values count as missing (0098/0118). Without it, they are
        // just an invalid number (0099/0119), while a non-zero number padded with zeros, such as
        // 0001234, passes.
        bool obrigatorio;
        const char* codigoCtps;
        const char* codigoSerie;
    } casos[] = {
        {"valid", 1, "1234567", "12345", true, "", ""},
        {"category 5 without card", 5, "", "", true, "", ""},
        {"category 5 with a CTPS", 5, "1234567", "", false, "0100", ""},
        {"category 5 with a series", 5, "", "12345", false, "", "0120"},
        {"missing", 1, "", "", false, "0098", "0118"},
        {"one digit", 1, "5", "3", false, "0099", "0119"},
        {"repeated digit", 1, "7777777", "22222", false, "0099", "0119"},
        {"not digits", 1, "12A4567", "12-45", false, "0099", "0119"},
        {"zeros without the flag", 1, "0000000", "00000", false, "0099", "0119"},
        {"zeros with the flag", 1, "0000000", "00000", true, "0098", "0118"},
        {"zero-filled number", 1, "0001234", "00012", true, "", ""},
    };
    for (const auto& c : casos) {
        TTrabalhador t;
        PreencherValido(t);
        t.Vinculo().Categoria = c.categoria;
        t.Ctps = QString::fromLatin1(c.ctps);
        t.SerieCtps = QString::fromLatin1(c.serie);
        // In the case "category 5 with a CTPS", this call leaves 0100, and the series check after
        // it must leave an empty code. So ValidarSerieCtps sets or clears the code itself rather
        // than keeping the previous one.
        t.ValidarCtps(c.obrigatorio);
        EXPECT_EQ(t.CodigoMensagem, QString::fromLatin1(c.codigoCtps)) << c.nome << " (CTPS)";
        t.ValidarSerieCtps(c.obrigatorio);
        EXPECT_EQ(t.CodigoMensagem, QString::fromLatin1(c.codigoSerie)) << c.nome << " (series)";
    }
}

TEST_F(Trabalhadores_, InsertWritesWorkerLinkLoanAndTerminationData) {
    const TChaveVinculo k = Incluir([](TTrabalhador& t) {
        // Given in lower case, so the expected "N" below shows that the value is stored in upper
        // case.
        t.Vinculo().ReposicaoVaga = QStringLiteral("n");
        t.Vinculo().Consignado = QStringLiteral("S");
        t.Vinculo().InstituicaoConsignataria = QStringLiteral("00104");
        t.Vinculo().ContratoConsignado = QStringLiteral("CT-99");
        t.Vinculo().Rescisao().ValorDissidio = 0;
    });
    // Concatenating columns in SQL compares several values in one string. Because a NULL part
    // makes the whole concatenation NULL, the nullable columns in the next query are wrapped in
    // COALESCE.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO || '|' || NU_CTPS || '|' || NU_INSCRICAO_CPF FROM SFGTBG03_EMPREGADO")),
              QStringLiteral("JOSE DA SILVA|1234567|52998224725"));
    // "0|N|S|-|-1|-" means movement state 0, the upper-cased replacement flag and the loan flag.
    // Validation flag, service-taker type and bank are left NULL by the insert.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO || '|' || IC_REPOSICAO_VAGAS || '|' || IC_CONSIGNADO || '|' || "
                                   "COALESCE(IC_VALIDACAO_VINCULO, '-') || '|' || COALESCE(NU_TIPO_INSO_TMDR, -1) || '|' || "
                                   "COALESCE(NU_BANCO_CONTA, '-') FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                    k.Condicao()),
              QStringLiteral("0|N|S|-|-1|-"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CO_INSTITUICAO_CNSGTRA || '|' || NU_CONTRATO FROM SFGTBG22_EMPREGADO_CNSGTRA WHERE ") +
                    k.Condicao()),
              QStringLiteral("00104|CT-99"));
    // Only ValorDissidio is set in the lambda; the other amounts come from the fixture's Incluir.
    // A zero dissídio is stored as 0.00, and the two flags come back as "N".
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_REMUNERACAO_ANTERIOR_RSCSO || '|' || VR_REMUNERACAO_RESCISAO || '|' || VR_DISSIDIO || "
                                   "'|' || IC_TIPO_PNSO_ALMNA || '|' || IC_ORIGEM_SALDO_RESCISORIO FROM SFGTBG06_INFORMACAO_RESCISAO WHERE ") +
                    k.Condicao()),
              QStringLiteral("3000.00|1500.50|0.00|N|N"));

    // Reading it back: the worker with its link, the loan data and the termination data.
    TTrabalhador lido;
    // Reading by the full link key must find exactly one row, with the worker, link, loan and
    // termination parts filled from their separate tables.
    ASSERT_TRUE(lido.Carregar(k.Tipo, k.Inscricao, k.Pis, k.Categoria, k.Admissao));
    ASSERT_EQ(lido.Quantidade(), 1);
    EXPECT_EQ(lido.Pis, kPisA);
    EXPECT_EQ(lido.Vinculo().CodigoMovimentacao, QStringLiteral("I1"));
    EXPECT_EQ(lido.Vinculo().ContratoConsignado, QStringLiteral("CT-99"));
    EXPECT_EQ(lido.Vinculo().DataOpcao, Dia(2015, 3, 2));
    EXPECT_EQ(lido.Vinculo().DataInicioAviso, Dia(2023, 5, 16));
    EXPECT_EQ(lido.Vinculo().Rescisao().RemuneracaoRescisao, 1500.5);
    EXPECT_EQ(lido.Vinculo().Trabalhador().Nome, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(lido.NomeDoPis(k.Pis), QStringLiteral("JOSE DA SILVA"));
    // "DA SIL" lies in the middle of "JOSE DA SILVA" and still finds the worker, so the name
    // search matches a fragment at any position.
    EXPECT_TRUE(lido.ListarPorNome(QStringLiteral("DA SIL")));
    EXPECT_EQ(lido.Quantidade(), 1);
    // This listing also carries the employer's name as a field. It is trimmed before comparing, so
    // padding stored with the value does not matter.
    EXPECT_TRUE(lido.ListarComRescisao(1, kCnpj));
    EXPECT_EQ(lido.Quantidade(), 1);
    EXPECT_EQ(lido.Campo(QStringLiteral("NO_RAZAO_SOCIAL")).Texto().trimmed(), QStringLiteral("COMERCIO AA LTDA"));
}

// A second link of a registered worker updates the worker's columns; a link
// saved twice is refused with a code the screen can show, and nothing changes.
TEST_F(Trabalhadores_, SecondLinkAndDuplicateLink) {
    // Same PIS at a second employer: the worker row is shared, a second link is added, and the
    // worker's name takes the value saved last.
    Incluir();
    const TChaveVinculo outro = Incluir([](TTrabalhador& t) { t.Nome = QStringLiteral("JOSE DA SILVA SANTOS"); }, kPisA, kCnpj2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE DA SILVA SANTOS"));

    // Same PIS and employer as the second link. The insert is refused with 0359, and neither the
    // link and termination counts nor the worker's name ("OUTRO NOME" would overwrite it) change.
    TTrabalhador repetido;
    PreencherValido(repetido, kPisA, kCnpj2);
    repetido.Nome = QStringLiteral("OUTRO NOME");
    EXPECT_FALSE(repetido.Incluir());
    EXPECT_EQ(repetido.CodigoMensagem, QStringLiteral("0359"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE DA SILVA SANTOS"));
    (void)outro;
}

// The loan data belong to one link: a worker's second link gets a row of its
// own, and reading either link shows its own contract.
TEST_F(Trabalhadores_, LoanRowPerLink) {
    const TChaveVinculo a = Incluir([](TTrabalhador& t) { t.Vinculo().ContratoConsignado = QStringLiteral("CONTRATO A"); });
    const TChaveVinculo b = Incluir([](TTrabalhador& t) { t.Vinculo().ContratoConsignado = QStringLiteral("CONTRATO B"); }, kPisA, kCnpj2);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG22_EMPREGADO_CNSGTRA")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_CONTRATO FROM SFGTBG22_EMPREGADO_CNSGTRA WHERE ") + a.Condicao()), QStringLiteral("CONTRATO A"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_CONTRATO FROM SFGTBG22_EMPREGADO_CNSGTRA WHERE ") + b.Condicao()), QStringLiteral("CONTRATO B"));

    // One row per link when reading the worker's links, each with its own contract.
    TTrabalhador t;
    ASSERT_TRUE(t.CarregarPorPis(a.Pis));
    ASSERT_EQ(t.Quantidade(), 2);
    QStringList contratos;
    // The links come back with the second-saved one first. The expected list fixes that order, so
    // a change in how CarregarPorPis orders its rows fails here.
    for (t.Primeiro(); !t.Fim(); t.Proximo()) contratos << t.Vinculo().ContratoConsignado;
    EXPECT_EQ(contratos, QStringList({QStringLiteral("CONTRATO B"), QStringLiteral("CONTRATO A")}));

    // Changing the second link's loan touches only its own row.
    ASSERT_TRUE(t.Carregar(b.Tipo, b.Inscricao, b.Pis, b.Categoria, b.Admissao));
    // Only the loaded link b's contract changes. The two queries below show that link a's loan row
    // keeps its value.
    t.Vinculo().ContratoConsignado = QStringLiteral("CONTRATO B2");
    ASSERT_TRUE(t.Alterar());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_CONTRATO FROM SFGTBG22_EMPREGADO_CNSGTRA WHERE ") + a.Condicao()), QStringLiteral("CONTRATO A"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_CONTRATO FROM SFGTBG22_EMPREGADO_CNSGTRA WHERE ") + b.Condicao()), QStringLiteral("CONTRATO B2"));
    // Reading link a alone through TVinculo also shows its own contract, not the one just saved
    // for b.
    TVinculo v;
    ASSERT_TRUE(v.Carregar(a.Tipo, a.Inscricao, a.Pis, a.Categoria, a.Admissao));
    EXPECT_EQ(v.Quantidade(), 1);
    EXPECT_EQ(v.ContratoConsignado, QStringLiteral("CONTRATO A"));
}

TEST_F(Trabalhadores_, ChangeKeepsStateAndMarksValidated) {
    const TChaveVinculo k = Incluir();
    // Sets movement state 1 and validation 'S' directly, so the save below can be seen to keep the
    // first and reset the second.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1, IC_VALIDACAO_VINCULO = 'S'"));
    TTrabalhador t;
    ASSERT_TRUE(t.Carregar(k.Tipo, k.Inscricao, k.Pis, k.Categoria, k.Admissao));
    // The 'S' read from IC_VALIDACAO_VINCULO shows up as ValidacaoPendente.
    EXPECT_TRUE(t.Vinculo().ValidacaoPendente);
    t.Nome = QStringLiteral("JOSE DE SOUZA");
    t.Vinculo().HorasSemanais = 30;
    t.Vinculo().Rescisao().RemuneracaoRescisao = 999.99;
    // Alterar() with no argument saves the worker, link and termination data. The result "30|1|N"
    // shows the new hours, the state kept at 1, and validation reset to 'N'.
    ASSERT_TRUE(t.Alterar());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE DE SOUZA"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT QT_HORAS_TRBS_SMNA || '|' || IC_ESTADO_MOVIMENTO || '|' || IC_VALIDACAO_VINCULO FROM "
                                   "SFGTBG04_VINCULO_EMPREGATICIO")),
              QStringLiteral("30|1|N"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_REMUNERACAO_RESCISAO || '' FROM SFGTBG06_INFORMACAO_RESCISAO")), QStringLiteral("999.99"));

    // Worker only: the link stays as it is.
    t.Nome = QStringLiteral("JOSE DE SOUZA LIMA");
    t.Vinculo().HorasSemanais = 20;
    // Alterar(true) saves only the worker: the name changes, but the hours stay at 30 even though
    // the object now holds 20.
    ASSERT_TRUE(t.Alterar(true));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE DE SOUZA LIMA"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT QT_HORAS_TRBS_SMNA FROM SFGTBG04_VINCULO_EMPREGATICIO")), QStringLiteral("30"));

    // A category-5 link has no card: saving it keeps the card of the worker's other link.
    TTrabalhador diretor;
    // A category-5 link at the second employer for the same PIS, with no card. Its insert must not
    // blank the card that the worker row holds for the first link.
    PreencherValido(diretor, kPisA, kCnpj2, 5);
    diretor.Ctps.clear();
    diretor.SerieCtps.clear();
    ASSERT_TRUE(diretor.Incluir());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_CTPS || '/' || NU_SERIE_CTPS FROM SFGTBG03_EMPREGADO")), QStringLiteral("1234567/12345"));
    // Read back through a category-5 link, the card is not shown.
    TTrabalhador lido;
    // Read through the category-5 link, whose key has no admission date, the card fields come back
    // empty even though the worker row holds 1234567/12345.
    ASSERT_TRUE(lido.Carregar(1, kCnpj2, k.Pis, 5));
    EXPECT_TRUE(lido.Ctps.isEmpty());
    EXPECT_TRUE(lido.SerieCtps.isEmpty());
}

// A failing statement in the middle of an insert leaves nothing behind: the
// worker, link and loan rows written before it are rolled back with it.
TEST_F(Trabalhadores_, InsertIsOneTransaction) {
    TTrabalhador t;
    PreencherValido(t);
    // The worker, link and loan inserts succeed before the termination insert fails, so the empty
    // tables below prove that the earlier rows were rolled back.
    t.Vinculo().Rescisao().TipoPensao = QStringLiteral("NN");  // does not fit its column: the last insert fails
    EXPECT_ANY_THROW(t.Incluir());
    // After the failure, Incluir throws, leaves 0144 as its code, and leaves no transaction open.
    EXPECT_EQ(t.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_FALSE(Db().EmTransacao());
    for (const char* tabela : {"SFGTBG03_EMPREGADO", "SFGTBG04_VINCULO_EMPREGATICIO", "SFGTBG22_EMPREGADO_CNSGTRA",
                               "SFGTBG06_INFORMACAO_RESCISAO"})
        EXPECT_EQ(Contar(QString::fromLatin1(tabela)), 0) << tabela;

    // Inside the caller's transaction the caller decides: its rollback takes everything.
    Incluir(kPisB);
    // The caller opens the transaction, so Incluir must neither commit nor close it. The rollback
    // then removes u's worker and link, leaving only the kPisB rows saved before.
    Db().IniciarTransacao();
    TTrabalhador u;
    PreencherValido(u, kPisC);
    EXPECT_TRUE(u.Incluir());
    EXPECT_TRUE(Db().EmTransacao());
    Db().Desfazer();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 1);
}

// Two links of one worker each get an account, a balance complement and a type-406 change row.
// Together with the termination and loan rows from Incluir, each of the six tables below holds one
// row per link.
TEST_F(Trabalhadores_, DeleteCascadesInOrderAndKeepsWorkerWithOtherLinks) {
    const TChaveVinculo a = Incluir();
    const TChaveVinculo b = Incluir(kPisA, kCnpj2);
    for (const TChaveVinculo& k : {a, b}) {
        InserirConta(k, 777, 100);
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                     "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                                     "VALUES (%1, %2, %3, %4, %5, 1, 2020, 1, 1000, 80)")
                          .arg(k.Tipo)
                          .arg(k.Inscricao)
                          .arg(k.Pis)
                          .arg(k.Categoria)
                          .arg(DataOuNullSQL(k.Admissao)));
        // A change row keyed to the link and to account 777, the account inserted above, so
        // deleting the link must also remove it.
        TAlteracaoCadastral alt;
        alt.DefinirChave(k);
        alt.TipoAlteracao = 406;
        alt.ConteudoAnterior = QStringLiteral("JOSE DA SILVA");
        alt.ContaEmpregadoBanco = 777;
        ASSERT_TRUE(alt.Incluir());
    }
    // Each table here holds exactly one row for a and one for b before the deletions. Deleting a
    // must remove a's row and leave b's.
    const QStringList tabelas{QStringLiteral("SFGTBG10_CONTA_EMPREGADO_FGTS"), QStringLiteral("SFGTBG07_COMPLEMENTO_SALDO"),
                              QStringLiteral("SFGTBG06_INFORMACAO_RESCISAO"), QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL"),
                              QStringLiteral("SFGTBG22_EMPREGADO_CNSGTRA"), QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")};

    TTrabalhador t;
    ASSERT_TRUE(t.Carregar(a.Tipo, a.Inscricao, a.Pis, a.Categoria, a.Admissao));
    ASSERT_TRUE(t.ExcluirVinculos());
    for (const QString& tabela : tabelas) {
        EXPECT_EQ(Contar(tabela, a.Condicao()), 0) << tabela.toStdString();
        EXPECT_EQ(Contar(tabela, b.Condicao()), 1) << tabela.toStdString();
    }
    // The worker row stays because link b still points to it.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 1);  // the worker still has a link

    ASSERT_TRUE(t.Carregar(b.Tipo, b.Inscricao, b.Pis, b.Categoria, b.Admissao));
    ASSERT_TRUE(t.ExcluirVinculos());
    for (const QString& tabela : tabelas) EXPECT_EQ(Contar(tabela), 0) << tabela.toStdString();
    // Deleting the last link also removes the worker row.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG03_EMPREGADO")), 0);  // the last link took the worker

    // A whole employer: its links go, the workers without a link go, others stay.
    Incluir(kPisA);
    Incluir(kPisB);
    Incluir(kPisB, kCnpj2);
    TTrabalhador empregador;
    // Only the employer part of the key is set, so ExcluirVinculos(true) deletes every link of
    // kCnpj. kPisA loses its only link and its worker row; kPisB keeps its worker through the
    // kCnpj2 link, the one link left.
    empregador.Vinculo().TipoInscricao = 1;
    empregador.Vinculo().Inscricao = kCnpj;
    ASSERT_TRUE(empregador.ExcluirVinculos(true));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_PIS FROM SFGTBG03_EMPREGADO")), kPisB);
}

TEST_F(Trabalhadores_, BaseBalanceOfOneLink) {
    const TChaveVinculo k = Incluir();
    // A preset interest value, to check that a recount with accounts keeps it and one without
    // accounts clears it.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_JAM_SALDO_RESCISORIO = 12.34"));
    InserirConta(k, 1, 1000.10, 1);
    InserirConta(k, 2, 500.05, 2);  // PIS situation 2: counted for the origin only
    TTrabalhador t;
    // Only the situation-1 account, 1000.10, enters the balance; the 500.05 one does not. The
    // result is "1000.10|C|12.34", with origin C and the interest kept.
    ASSERT_TRUE(t.RecalcularSaldoVinculo(k.Tipo, k.Categoria, k.Admissao, k.Pis, k.Inscricao));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO || '|' || IC_ORIGEM_SALDO_RESCISORIO || '|' || VR_JAM_SALDO_RESCISORIO "
                                   "FROM SFGTBG06_INFORMACAO_RESCISAO")),
                    QStringLiteral("1000.10|C|12.34"));
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG10_CONTA_EMPREGADO_FGTS"));
    // With no accounts left, the balance and interest both become 0.00, and the origin becomes N.
    ASSERT_TRUE(t.RecalcularSaldoVinculo(k.Tipo, k.Categoria, k.Admissao, k.Pis, k.Inscricao));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO || '|' || IC_ORIGEM_SALDO_RESCISORIO || '|' || VR_JAM_SALDO_RESCISORIO "
                                   "FROM SFGTBG06_INFORMACAO_RESCISAO")),
                    QStringLiteral("0.00|N|0.00"));
    // Missing key values: nothing runs.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_SALDO_RESCISORIO = 5"));
    // Category 0 makes the key incomplete. The call still returns true but changes nothing, so the
    // balance set to 5 reads "5.00".
    ASSERT_TRUE(t.RecalcularSaldoVinculo(k.Tipo, 0, k.Admissao, k.Pis, k.Inscricao));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VR_SALDO_RESCISORIO || '' FROM SFGTBG06_INFORMACAO_RESCISAO")), QStringLiteral("5.00"));
}

// After a balance load or a deletion of accounts: open links take the sum of
// their accounts; closed and collected links keep the balance their values were
// computed with; links that do not take their balance from the accounts, and
// employer-informed balances without accounts, are left alone.
TEST_F(Trabalhadores_, AllBalancesLeaveClosedLinksAlone) {
    // Each case uses its own PIS, made valid by ComDVPis, so seven links coexist. One
    // RecalcularSaldos call then covers them all, and each result is checked separately.
    struct Caso {
        const char* nome;
        const QString pis;
        int estado;
        const char* movimento;
        const char* origem;
        const char* saldo;
        double conta;  // 0 = no account
        const char* esperado;
    } casos[] = {
        {"open with accounts", ComDVPis(QStringLiteral("1111111112")), 0, "I1", "N", "0", 250.25, "250.25|C"},
        {"participating, accounts gone", ComDVPis(QStringLiteral("1111111113")), 1, "I1", "C", "80", 0, "0.00|N"},
        {"closed", ComDVPis(QStringLiteral("1111111114")), 2, "I1", "C", "80", 250.25, "80.00|C"},
        {"collected", ComDVPis(QStringLiteral("1111111115")), 3, "I1", "C", "80", 0, "80.00|C"},
        {"employer balance without accounts", ComDVPis(QStringLiteral("1111111116")), 0, "I1", "E", "70", 0, "70.00|E"},
        {"employer balance, the bank has one", ComDVPis(QStringLiteral("1111111117")), 0, "I1", "E", "70", 30, "30.00|C"},
        {"movement I3", ComDVPis(QStringLiteral("1111111118")), 0, "I3", "N", "0", 250.25, "0.00|N"},
    };
    for (const auto& c : casos) {
        const TChaveVinculo k = Incluir(c.pis);
        // The state is substituted as a number and the movement code inside quotes. Both come from
        // this table, not from user input.
        Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = %1, CO_MOVIMENTACAO = '%2' WHERE ")
                          .arg(c.estado)
                          .arg(QLatin1String(c.movimento)) +
                      k.Condicao());
        // The two-argument arg() replaces %1 and %2 in a single pass, so a '%' inside a
        // substituted value is not taken as a later placeholder.
        Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET IC_ORIGEM_SALDO_RESCISORIO = '%1', VR_SALDO_RESCISORIO = %2 "
                                     "WHERE ")
                          .arg(QLatin1String(c.origem), QLatin1String(c.saldo)) +
                      k.Condicao());
        // An account value of 0 means no account is written for the case. Otherwise one account,
        // number 9, with situation 1.
        if (c.conta > 0) InserirConta(k, 9, c.conta);
    }
    TTrabalhador t;
    ASSERT_TRUE(t.RecalcularSaldos());
    for (const auto& c : casos) {
        // The key is rebuilt from the same employer, category and date Incluir(c.pis) used. If
        // they differ, Rescisao finds no row and returns a different value.
        const TChaveVinculo k{1, kCnpj, c.pis.toLongLong(), 1, Dia(2015, 3, 2)};
        // Open links take the account sum (250.25|C), and a participating link that lost its
        // accounts drops to 0.00|N. States 2 and 3 keep 80.00|C, even with an account present. An
        // employer balance stays 70.00|E with no account but becomes 30.00|C when the bank has
        // one. Movement I3 ends 0.00|N despite its account.
        EXPECT_EQ(Rescisao(k, QStringLiteral("VR_SALDO_RESCISORIO || '|' || IC_ORIGEM_SALDO_RESCISORIO")), QString::fromLatin1(c.esperado))
            << c.nome;
    }
}

TEST_F(Trabalhadores_, NameChangeReportedByTheBank) {
    const TChaveVinculo k = Incluir();
    InserirConta(k, 501, 10, 2);
    InserirConta(k, 502, 10, 2);
    // The two accounts of the link carry different bank names. Only 501 matches the name confirmed
    // below.
    Db().Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'JOSE SILVA' WHERE NU_EMPREGADO_NORVA = 501"));
    Db().Executar(QStringLiteral("UPDATE SFGTBG10_CONTA_EMPREGADO_FGTS SET NO_EMPREGADO = 'J DA SILVA' WHERE NU_EMPREGADO_NORVA = 502"));
    // Records one name change from the bank for the link and the given account. The ASSERT inside
    // the lambda returns only from the lambda.
    auto registrar = [&](qint64 conta) {
        TAlteracaoCadastral alt;
        alt.DefinirChave(k);
        alt.TipoAlteracao = TAlteracaoCadastral::kAlteracaoNome;
        alt.ConteudoAnterior = QStringLiteral("NOME NO ARQUIVO");
        alt.ContaEmpresaBanco = 42;
        alt.ContaEmpregadoBanco = conta;
        ASSERT_TRUE(alt.Incluir());
    };
    registrar(501);
    registrar(502);

    TAlteracaoCadastral alt;
    EXPECT_TRUE(alt.ExisteAlteracaoNome(k));
    // With an account given, only that account's change counts: 502 was recorded, 503 never was.
    EXPECT_TRUE(alt.ExisteAlteracaoNome(k, 502));
    EXPECT_FALSE(alt.ExisteAlteracaoNome(k, 503));
    // "jose da silva " matches the registered "JOSE DA SILVA" despite its case and trailing space,
    // while "JOSE SILVA" does not. The comparison ignores case and outer blanks but not missing
    // words.
    EXPECT_TRUE(alt.NomeIgualCadastro(QStringLiteral("jose da silva "), k.Pis));
    EXPECT_FALSE(alt.NomeIgualCadastro(QStringLiteral("JOSE SILVA"), k.Pis));

    // Changing one change row touches only it.
    ASSERT_TRUE(alt.Carregar(k.Tipo, k.Inscricao, k.Pis));
    ASSERT_EQ(alt.Quantidade(), 2);
    alt.ConteudoAnterior = QStringLiteral("OUTRO NOME");
    // Alterar rewrites only the row the object is on, so exactly one of the two change rows holds
    // the new previous content.
    ASSERT_TRUE(alt.Alterar());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL"), QStringLiteral("DE_CONTEUDO_ANTERIOR = 'OUTRO NOME'")), 1);

    // Keeping the register's name confirms the change of the account with that
    // name and drops the link's other pending changes.
    ASSERT_TRUE(alt.ConfirmarAlteracao(k.Tipo, k.Categoria, QStringLiteral("S"), QStringLiteral("JOSE SILVA"), k.Admissao, k.Pis,
                                       k.Inscricao));
    // Choice "S" with the name "JOSE SILVA" confirms the change of account 501, whose bank name it
    // is, and deletes the 502 change, leaving a single row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NU_EMPREGADO_NORVA_ALT_CDSTL || '|' || IC_CONFIRMACAO FROM SFGTBG05_ALTERACAO_CADASTRAL")),
              QStringLiteral("501|S"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")), 1);

    // Adopting the bank's name renames the worker and drops every change of the link.
    ASSERT_TRUE(alt.ConfirmarAlteracao(k.Tipo, k.Categoria, QStringLiteral("N"), QStringLiteral("JOSE SILVA"), k.Admissao, k.Pis,
                                       k.Inscricao));
    // Choice "N" writes the given name into the worker row and deletes the link's remaining
    // change.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO")), QStringLiteral("JOSE SILVA"));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")), 0);

    // Delete by employer and account; delete all.
    registrar(501);
    registrar(502);
    TAlteracaoCadastral porConta;
    porConta.TipoInscricao = k.Tipo;
    porConta.Inscricao = k.Inscricao;
    porConta.ContaEmpregadoBanco = 502;
    // Excluir(false) filters by employer and account, removing only the 502 row. Excluir(true)
    // then removes the remaining 501 row despite account 502 still being set, so it does not
    // filter by account.
    ASSERT_TRUE(porConta.Excluir(false));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")), 1);
    ASSERT_TRUE(porConta.Excluir(true));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG05_ALTERACAO_CADASTRAL")), 0);
}
