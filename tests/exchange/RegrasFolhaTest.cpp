// The register rules of the payroll import, each against one change of a valid
// worker record, and the deposit of a complement month.
#include "BancoTeste.h"
#include "Configuracao.h"
#include "Sistema.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"
#include "exchange/RegrasFolha.h"

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

TVinculoFolha Valido() {
    TVinculoFolha v;
    v.Pis = CompletarPis(QStringLiteral("1203456789"));
    v.PisNumero = v.Pis.toLongLong();
    v.Nome = QStringLiteral("MARIA DA SILVA");
    v.Ctps = QStringLiteral("0012345");
    v.SerieCtps = QStringLiteral("00123");
    v.Sexo = 2;
    v.GrauInstrucao = 1;
    v.DataNascimento = Dia(1980, 5, 10);
    v.TipoInscricao = 1;
    v.Inscricao = 11222333000181LL;
    v.Categoria = 1;
    v.DataAdmissao = v.DataOpcao = Dia(2015, 3, 2);
    v.HorasSemanais = 44;
    v.Cbo = QStringLiteral("001111");
    v.CodigoMovimentacao = QStringLiteral("I1");
    v.DataMovimentacao = Dia(2024, 10, 15);
    v.CodigoSaque = QStringLiteral("01");
    v.AvisoPrevio = 2;
    v.AvisoPrevioIndenizado = 150000;
    v.ReposicaoVaga = QStringLiteral("N");
    v.Banco = QStringLiteral("000");
    v.Agencia = QStringLiteral("0000");
    v.ContaBancaria = QStringLiteral("0000000000000");
    v.RemuneracaoAnterior = 300000;
    v.RemuneracaoRescisao = 150000;
    v.TipoPensao = QStringLiteral("N");
    v.Cpf = QStringLiteral("00000000000");
    v.FpasEmpresa = QStringLiteral("507");
    return v;
}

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

TEST_F(RegrasFolha_, EachRuleAgainstOneChangeOfAValidRecord) {
    TRegrasFolha r(referencias_);
    using Regra = std::function<QString(const TRegrasFolha&, const TVinculoFolha&)>;
    const QHash<qint64, double> semArquivo;
    auto todas = [&](const TRegrasFolha& g, const TVinculoFolha& v) {
        for (const QString& c : {g.ValidarPis(v), g.ValidarCpf(v), g.ValidarNome(v), g.ValidarSexo(v), g.ValidarGrauInstrucao(v),
                                 g.ValidarCtps(v), g.ValidarSerieCtps(v), g.ValidarDataNascimento(v), g.ValidarCategoria(v),
                                 g.ValidarTipoTomador(v), g.ValidarInscricaoTomador(v), g.ValidarCbo(v), g.ValidarCodigoMovimentacao(v),
                                 g.ValidarMovimentacaoI5I6(v), g.ValidarDataAdmissao(v, semArquivo), g.ValidarDataOpcao(v),
                                 g.ValidarDataMovimentacao(v), g.ValidarAvisoPrevio(v), g.ValidarDataAviso(v), g.ValidarHoras(v),
                                 g.ValidarReposicao(v), g.ValidarSaque(v), g.ValidarBanco(v), g.ValidarAgencia(v), g.ValidarConta(v),
                                 g.ValidarDataDissidio(v), g.ValidarValorDissidio(v), g.ValidarTipoPensao(v), g.ValidarPensaoPercentual(v),
                                 g.ValidarPensaoValor(v), g.ValidarAvisoIndenizado(v), g.ValidarRemuneracaoAnterior(v),
                                 g.ValidarRemuneracaoRescisao(v), g.ValidarRemuneracaoI3(v), g.PodeIncluirComplemento(v)})
            if (!c.isEmpty()) return c;
        return QString();
    };
    ASSERT_EQ(todas(r, Valido()), QString());

    struct Caso {
        const char* nome;
        std::function<void(TVinculoFolha&)> mudar;
        Regra regra;
        const char* codigo;
    };
#define REGRA(f) [](const TRegrasFolha& g, const TVinculoFolha& v) { return g.f(v); }
    const Caso casos[] = {
        {"PIS with a wrong check digit", [](auto& v) { v.Pis[10] = v.Pis[10] == u'0' ? u'1' : u'0'; }, REGRA(ValidarPis), "0109"},
        {"PIS known to be fake", [](auto& v) { v.Pis = QStringLiteral("12345678900"); }, REGRA(ValidarPis), "0109"},
        {"PIS below the first valid number", [](auto& v) { v.Pis = CompletarPis(QStringLiteral("0999999999")); }, REGRA(ValidarPis), "0109"},
        {"CPF with wrong digits", [](auto& v) { v.Cpf = QStringLiteral("12345678901"); }, REGRA(ValidarCpf), "0038"},
        {"CPF of a real rule", [](auto& v) { v.Cpf = CompletarCpf(QStringLiteral("123456789")); }, REGRA(ValidarCpf), ""},
        {"name with two spaces", [](auto& v) { v.Nome = QStringLiteral("MARIA  SILVA"); }, REGRA(ValidarNome), "0093"},
        {"name with a letter three times", [](auto& v) { v.Nome = QStringLiteral("MARIAAA SILVA"); }, REGRA(ValidarNome), "0093"},
        {"name with an accent", [](auto& v) { v.Nome = QStringLiteral("JOSÉ SILVA"); }, REGRA(ValidarNome), "0093"},
        {"name beginning with a space", [](auto& v) { v.Nome = QStringLiteral(" MARIA"); }, REGRA(ValidarNome), "0093"},
        {"sex 0", [](auto& v) { v.Sexo = 0; }, REGRA(ValidarSexo), "0121"},
        {"sex 3", [](auto& v) { v.Sexo = 3; }, REGRA(ValidarSexo), "0122"},
        {"schooling 0", [](auto& v) { v.GrauInstrucao = 0; }, REGRA(ValidarGrauInstrucao), "0071"},
        {"schooling unknown", [](auto& v) { v.GrauInstrucao = 99; }, REGRA(ValidarGrauInstrucao), "0072"},
        {"work card zeros", [](auto& v) { v.Ctps = QStringLiteral("0000000"); }, REGRA(ValidarCtps), "0098"},
        {"work card of one repeated digit", [](auto& v) { v.Ctps = QStringLiteral("1111111"); }, REGRA(ValidarCtps), "0099"},
        {"director with a work card", [](auto& v) { v.Categoria = 5; }, REGRA(ValidarCtps), "0100"},
        {"director without work card", [](auto& v) { v.Categoria = 5; v.Ctps = QStringLiteral("0000000"); }, REGRA(ValidarCtps), ""},
        {"series zeros", [](auto& v) { v.SerieCtps = QStringLiteral("00000"); }, REGRA(ValidarSerieCtps), "0118"},
        {"series of one repeated digit", [](auto& v) { v.SerieCtps = QStringLiteral("22222"); }, REGRA(ValidarSerieCtps), "0119"},
        {"director with a series", [](auto& v) { v.Categoria = 5; }, REGRA(ValidarSerieCtps), "0120"},
        {"no birth date", [](auto& v) { v.DataNascimento = DataNula; }, REGRA(ValidarDataNascimento), "0329"},
        {"birth before 1900", [](auto& v) { v.DataNascimento = Dia(1899, 12, 31); }, REGRA(ValidarDataNascimento), "0053"},
        {"category 0", [](auto& v) { v.Categoria = 0; }, REGRA(ValidarCategoria), "0015"},
        {"category unknown", [](auto& v) { v.Categoria = 9; }, REGRA(ValidarCategoria), "0336"},
        {"domestic under a CNPJ", [](auto& v) { v.Categoria = 6; }, REGRA(ValidarCategoria), "0412"},
        {"I4 for an employee", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I4"); }, REGRA(ValidarCategoria), "0406"},
        {"domestic without FPAS 868", [](auto& v) { v.TipoInscricao = 2; v.Categoria = 6; v.CodigoMovimentacao = QStringLiteral("I4"); }, REGRA(ValidarCategoria), "0424"},
        {"FPAS 868 with an employee", [](auto& v) { v.TipoInscricao = 2; v.FpasEmpresa = QStringLiteral("868"); }, REGRA(ValidarCategoria), "0431"},
        {"domestic with I1", [](auto& v) { v.TipoInscricao = 2; v.Categoria = 6; v.FpasEmpresa = QStringLiteral("868"); }, REGRA(ValidarCategoria), "0433"},
        {"service taker type 3", [](auto& v) { v.TipoInscricaoTomador = 3; }, REGRA(ValidarTipoTomador), "0148"},
        {"service taker number without type", [](auto& v) { v.InscricaoTomador = 5; }, REGRA(ValidarTipoTomador), "0148"},
        {"service taker CNPJ wrong", [](auto& v) { v.TipoInscricaoTomador = 1; v.InscricaoTomador = 11222333000180LL; }, REGRA(ValidarInscricaoTomador), "0069"},
        {"service taker CEI wrong", [](auto& v) { v.TipoInscricaoTomador = 2; v.InscricaoTomador = 123456789011LL; }, REGRA(ValidarInscricaoTomador), "0054"},
        {"domestic without the domestic occupation", [](auto& v) { v.Categoria = 6; }, REGRA(ValidarCbo), "0016"},
        {"domestic occupation for an employee", [](auto& v) { v.Cbo = QStringLiteral("005121"); }, REGRA(ValidarCbo), "0390"},
        {"no occupation", [](auto& v) { v.Cbo.clear(); }, REGRA(ValidarCbo), "0017"},
        {"occupation unknown", [](auto& v) { v.Cbo = QStringLiteral("999999"); }, REGRA(ValidarCbo), "0337"},
        {"no movement code", [](auto& v) { v.CodigoMovimentacao.clear(); }, REGRA(ValidarCodigoMovimentacao), "0027"},
        {"I3 with a balance", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.SaldoRescisorio = 1; }, REGRA(ValidarCodigoMovimentacao), "0483"},
        {"movement code unknown", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("X9"); }, REGRA(ValidarCodigoMovimentacao), "0338"},
        {"I5 on 10/11/2017", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); v.CodigoSaque = QStringLiteral("07"); v.DataMovimentacao = Dia(2017, 11, 10); }, REGRA(ValidarMovimentacaoI5I6), "0509"},
        {"I5 on 11/11/2017", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); v.CodigoSaque = QStringLiteral("07"); v.DataMovimentacao = Dia(2017, 11, 11); }, REGRA(ValidarMovimentacaoI5I6), ""},
        {"I6 for an employee", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I6"); v.CodigoSaque = QStringLiteral("07"); }, REGRA(ValidarMovimentacaoI5I6), "0510"},
        {"I5 without withdrawal 07", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); }, REGRA(ValidarMovimentacaoI5I6), "0511"},
        {"no admission", [](auto& v) { v.DataAdmissao = DataNula; }, [&](const TRegrasFolha& g, const TVinculoFolha& v) { return g.ValidarDataAdmissao(v, semArquivo); }, "0039"},
        {"fixed term admitted before 22/01/1998", [](auto& v) { v.Categoria = 4; v.DataAdmissao = Dia(1998, 1, 21); }, [&](const TRegrasFolha& g, const TVinculoFolha& v) { return g.ValidarDataAdmissao(v, semArquivo); }, "0041"},
        {"apprentice admitted before 20/12/2000", [](auto& v) { v.Categoria = 7; v.DataAdmissao = Dia(2000, 12, 19); }, [&](const TRegrasFolha& g, const TVinculoFolha& v) { return g.ValidarDataAdmissao(v, semArquivo); }, "0040"},
        {"born on the admission day", [](auto& v) { v.DataNascimento = v.DataAdmissao; }, [&](const TRegrasFolha& g, const TVinculoFolha& v) { return g.ValidarDataAdmissao(v, semArquivo); }, "0044"},
        {"another worker record of the PIS admitted before the birth", [](auto&) {},
         [](const TRegrasFolha& g, const TVinculoFolha& v) { return g.ValidarDataAdmissao(v, {{v.PisNumero, Dia(1979, 1, 2)}}); }, "0443"},
        {"option before admission", [](auto& v) { v.DataOpcao = v.DataAdmissao - 1; }, REGRA(ValidarDataOpcao), "0059"},
        {"option a day after admission", [](auto& v) { v.DataOpcao = v.DataAdmissao + 1; }, REGRA(ValidarDataOpcao), "0056"},
        {"director's option a day after admission", [](auto& v) { v.Categoria = 5; v.DataOpcao = v.DataAdmissao + 1; }, REGRA(ValidarDataOpcao), ""},
        {"no movement date", [](auto& v) { v.DataMovimentacao = DataNula; }, REGRA(ValidarDataMovimentacao), "0050"},
        {"movement before the option", [](auto& v) { v.DataMovimentacao = v.DataOpcao - 1; }, REGRA(ValidarDataMovimentacao), "0426"},
        {"movement before 16/02/1998", [](auto& v) { v.DataAdmissao = v.DataOpcao = Dia(1990, 1, 2); v.DataMovimentacao = Dia(1998, 2, 15); }, REGRA(ValidarDataMovimentacao), "0393"},
        {"I3 with indemnified notice", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); }, REGRA(ValidarAvisoPrevio), "0423"},
        {"notice type 4", [](auto& v) { v.AvisoPrevio = 4; }, REGRA(ValidarAvisoPrevio), "0080"},
        {"indemnified notice with a start date", [](auto& v) { v.DataInicioAviso = v.DataMovimentacao - 10; }, REGRA(ValidarDataAviso), "0145"},
        {"notice starting after the movement", [](auto& v) { v.AvisoPrevio = 1; v.DataInicioAviso = v.DataMovimentacao + 1; }, REGRA(ValidarDataAviso), "0399"},
        {"no weekly hours", [](auto& v) { v.HorasSemanais = 0; }, REGRA(ValidarHoras), "0111"},
        {"no job replacement", [](auto& v) { v.ReposicaoVaga.clear(); }, REGRA(ValidarReposicao), "0114"},
        {"job replacement X", [](auto& v) { v.ReposicaoVaga = QStringLiteral("X"); }, REGRA(ValidarReposicao), "0115"},
        {"no withdrawal code", [](auto& v) { v.CodigoSaque.clear(); }, REGRA(ValidarSaque), "0029"},
        {"withdrawal unknown: the combination wins", [](auto& v) { v.CodigoSaque = QStringLiteral("99"); }, REGRA(ValidarSaque), "0480"},
        {"withdrawal not for this movement", [](auto& v) { v.CodigoSaque = QStringLiteral("04"); }, REGRA(ValidarSaque), "0480"},
        {"branch without bank", [](auto& v) { v.Agencia = QStringLiteral("1234"); }, REGRA(ValidarBanco), "0031"},
        {"bank without branch", [](auto& v) { v.Banco = QStringLiteral("104"); }, REGRA(ValidarAgencia), "0022"},
        {"bank and branch without account", [](auto& v) { v.Banco = QStringLiteral("104"); v.Agencia = QStringLiteral("1234"); }, REGRA(ValidarConta), "0150"},
        {"account without branch", [](auto& v) { v.Banco = QStringLiteral("104"); v.ContaBancaria = QStringLiteral("0000000012345"); }, REGRA(ValidarConta), "0023"},
        {"dissidio on the movement day", [](auto& v) { v.DataDissidio = v.DataMovimentacao; }, REGRA(ValidarDataDissidio), "0409"},
        {"dissidio a day after the movement", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, REGRA(ValidarDataDissidio), ""},
        {"dissidio before admission", [](auto& v) { v.DataDissidio = v.DataAdmissao - 1; }, REGRA(ValidarDataDissidio), "0047"},
        {"dissidio value without date", [](auto& v) { v.ValorDissidio = 100; }, REGRA(ValidarValorDissidio), "0191"},
        {"dissidio value with I3", [](auto& v) { v.ValorDissidio = 100; v.DataDissidio = v.DataMovimentacao + 1; v.CodigoMovimentacao = QStringLiteral("I3"); }, REGRA(ValidarValorDissidio), "0444"},
        {"dissidio value with an employer balance", [](auto& v) { v.ValorDissidio = 100; v.DataDissidio = v.DataMovimentacao + 1; v.OrigemSaldo = QStringLiteral("E"); }, REGRA(ValidarValorDissidio), "0482"},
        {"dissidio date with value 0", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, REGRA(ValidarValorDissidio), "0136"},
        {"no alimony type", [](auto& v) { v.TipoPensao.clear(); }, REGRA(ValidarTipoPensao), "0081"},
        {"alimony type X", [](auto& v) { v.TipoPensao = QStringLiteral("X"); }, REGRA(ValidarTipoPensao), "0082"},
        {"percentage alimony of 0", [](auto& v) { v.TipoPensao = QStringLiteral("P"); }, REGRA(ValidarPensaoPercentual), "0183"},
        {"percentage alimony above 100", [](auto& v) { v.TipoPensao = QStringLiteral("P"); v.ValorPensao = 10001; }, REGRA(ValidarPensaoPercentual), "0378"},
        {"percentage alimony of exactly 100", [](auto& v) { v.TipoPensao = QStringLiteral("P"); v.ValorPensao = 10000; }, REGRA(ValidarPensaoPercentual), ""},
        {"value alimony of 0", [](auto& v) { v.TipoPensao = QStringLiteral("V"); }, REGRA(ValidarPensaoValor), "0210"},
        {"indemnified notice without value", [](auto& v) { v.AvisoPrevioIndenizado = 0; }, REGRA(ValidarAvisoIndenizado), "0391"},
        {"worked notice with an indemnified value", [](auto& v) { v.AvisoPrevio = 1; }, REGRA(ValidarAvisoIndenizado), "0392"},
        {"I3 with an indemnified value", [](auto& v) { v.AvisoPrevio = 1; v.CodigoMovimentacao = QStringLiteral("I3"); }, REGRA(ValidarAvisoIndenizado), "0428"},
        {"notice below the minimum at rate 8", [](auto& v) { v.AvisoPrevioIndenizado = 99999; }, REGRA(ValidarAvisoIndenizado), "0448"},
        {"termination pay below the minimum at rate 2", [](auto& v) { v.Categoria = 7; v.RemuneracaoRescisao = 50000; }, REGRA(ValidarRemuneracaoRescisao), "0447"},
        {"termination pay at the minimum", [](auto& v) { v.RemuneracaoRescisao = 100000; }, REGRA(ValidarRemuneracaoRescisao), ""},
        {"previous pay with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, REGRA(ValidarRemuneracaoAnterior), "0186"},
        {"previous pay when admitted in the movement month", [](auto& v) { v.DataAdmissao = Dia(2024, 10, 1); }, REGRA(ValidarRemuneracaoAnterior), "0425"},
        {"termination pay with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, REGRA(ValidarRemuneracaoRescisao), "0187"},
        {"I3 without pay", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.RemuneracaoAnterior = v.RemuneracaoRescisao = v.AvisoPrevioIndenizado = 0; }, REGRA(ValidarRemuneracaoI3), "0225"},
        {"complements with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, REGRA(PodeIncluirComplemento), "0489"},
        {"complements with I3", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); }, REGRA(PodeIncluirComplemento), "0489"},
    };
#undef REGRA
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVinculoFolha v = Valido();
        c.mudar(v);
        v.PisNumero = v.Pis.toLongLong();
        EXPECT_EQ(c.regra(r, v), QLatin1String(c.codigo));
    }
}

TEST_F(RegrasFolha_, ComplementMonths) {
    TRegrasFolha r(referencias_);
    const double opcao = Dia(2015, 3, 2), movimento = Dia(2024, 10, 15);
    struct Caso {
        const char *mes, *ano;
        const char* codigo;
    } casos[] = {
        {"00", "0000", ""}, {"03", "2015", ""}, {"10", "2024", ""},   {"13", "2020", "0034"}, {"00", "2020", "0034"},
        {"05", "1966", "0102"}, {"02", "2015", "0395"}, {"11", "2024", "0411"}, {"1A", "2020", "0034"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mes) + "/" + c.ano);
        EXPECT_EQ(r.ValidarCompetencia(QLatin1String(c.mes), QLatin1String(c.ano), opcao, movimento), QLatin1String(c.codigo));
    }
    EXPECT_EQ(r.ValidarRemuneracaoCompetencia(0, 0, 100), QStringLiteral("0355"));
    EXPECT_EQ(r.ValidarRemuneracaoCompetencia(5, 2020, 0), QStringLiteral("0356"));
    EXPECT_EQ(r.ValidarRemuneracaoCompetencia(0, 0, 0), QString());
}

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
