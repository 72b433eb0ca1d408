// The register rules, each against one change of a valid worker record, run
// through both reference lookups: the database and the memory loaded once.
#include "BancoTeste.h"
#include "register/RegrasCadastro.h"

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// A worker with a stored link admitted before 1980, for the admission rule.
const qint64 kPisAntigo = 10000000001LL;

TValoresVinculo Valido() {
    TValoresVinculo v;
    v.Pis = QStringLiteral("12056412545");
    v.PisNumero = v.Pis.toLongLong();
    v.Nome = QStringLiteral("MARIA DA SILVA");
    v.Ctps = QStringLiteral("0012345");
    v.SerieCtps = QStringLiteral("00123");
    v.Sexo = 2;
    v.GrauInstrucao = QStringLiteral("1");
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
    v.RemuneracaoAnterior = 300000;
    v.RemuneracaoRescisao = 150000;
    v.TipoPensao = QStringLiteral("N");
    v.FpasEmpresa = QStringLiteral("507");
    return v;
}

class RegrasCadastro_ : public TBancoTeste {
protected:
    void SetUp() override {
        TBancoTeste::SetUp();
        // A minimum pay for two categories: rate 8 (employee) and rate 2 (apprentice).
        Db().Executar(QStringLiteral("UPDATE SFGTBT14_ALIQUOTA_CALCULO_DPSTO SET VR_REMUNERACAO_MINIMA = 1000.00 WHERE NU_CATEGORIA IN (1, 7)"));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'X')").arg(kPisAntigo));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (1, 11222333000181, %1, 1, '1979-01-02')")
                          .arg(kPisAntigo));
        banco_ = std::make_unique<TReferenciasBanco>(&Db());
        memoria_.Carregar(Db());
    }
    // Both lookups, named for the trace.
    std::vector<std::pair<const char*, const TReferenciasCadastro*>> Caminhos() const {
        return {{"database", banco_.get()}, {"memory", &memoria_}};
    }
    std::unique_ptr<TReferenciasBanco> banco_;
    TReferenciasMemoria memoria_;
};

}  // namespace

TEST_F(RegrasCadastro_, EachRuleAgainstOneChangeOfAValidRecordThroughBothLookups) {
    using R = const TRegrasCadastro&;
    using D = const TValoresVinculo&;
    using Regra = std::function<QString(R, D)>;
    auto todas = [](R g, D v) {
        for (const QString& c :
             {g.ValidarPis(v.Pis), g.ValidarCpf(v.Cpf), g.ValidarNome(v.Nome), g.ValidarSexo(v.Sexo),
              g.ValidarGrauInstrucao(v.GrauInstrucao), g.ValidarCtps(v.Ctps, v.Categoria), g.ValidarSerieCtps(v.SerieCtps, v.Categoria),
              g.ValidarDataNascimento(v.DataNascimento), g.ValidarCategoria(v),
              g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador),
              g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador), g.ValidarCbo(v), g.ValidarCodigoMovimentacao(v),
              g.ValidarMovimentacaoI5I6(v), g.ValidarDataAdmissao(v, true), g.ValidarDataOpcao(v), g.ValidarDataMovimentacao(v),
              g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio), g.ValidarDataAviso(v), g.ValidarHoras(v.HorasSemanais),
              g.ValidarReposicao(v.ReposicaoVaga), g.ValidarSaque(v), g.ValidarBanco(v), g.ValidarAgencia(v), g.ValidarConta(v),
              g.ValidarDataDissidio(v), g.ValidarValorDissidio(v), g.ValidarTipoPensao(v.TipoPensao),
              g.ValidarPensaoPercentual(v.TipoPensao, v.ValorPensao, true), g.ValidarPensaoValor(v.TipoPensao, v.ValorPensao),
              g.ValidarAvisoIndenizado(v), g.ValidarRemuneracaoAnterior(v), g.ValidarRemuneracaoRescisao(v),
              g.ValidarRemuneracaoI3(v.CodigoMovimentacao, v.RemuneracaoAnterior + v.RemuneracaoRescisao + v.AvisoPrevioIndenizado, false),
              g.PodeIncluirComplemento(v.DataDissidio, v.CodigoMovimentacao)})
            if (!c.isEmpty()) return c;
        return QString();
    };

    struct Caso {
        const char* nome;
        std::function<void(TValoresVinculo&)> mudar;
        Regra regra;
        const char* codigo;
    };
    const Caso casos[] = {
        {"PIS with a wrong check digit", [](auto& v) { v.Pis[10] = v.Pis[10] == u'0' ? u'1' : u'0'; }, [](R g, D v) { return g.ValidarPis(v.Pis); }, "0109"},
        {"PIS known to be fake", [](auto& v) { v.Pis = QStringLiteral("12345678900"); }, [](R g, D v) { return g.ValidarPis(v.Pis); }, "0109"},
        {"PIS below the first valid number", [](auto& v) { v.Pis = QStringLiteral("09999999990"); }, [](R g, D v) { return g.ValidarPis(v.Pis); }, "0109"},
        {"CPF with wrong digits", [](auto& v) { v.Cpf = QStringLiteral("12345678901"); }, [](R g, D v) { return g.ValidarCpf(v.Cpf); }, "0038"},
        {"CPF of a real rule", [](auto& v) { v.Cpf = QStringLiteral("12345678909"); }, [](R g, D v) { return g.ValidarCpf(v.Cpf); }, ""},
        {"name with two spaces", [](auto& v) { v.Nome = QStringLiteral("MARIA  SILVA"); }, [](R g, D v) { return g.ValidarNome(v.Nome); }, "0093"},
        {"name with a letter three times", [](auto& v) { v.Nome = QStringLiteral("MARIAAA SILVA"); }, [](R g, D v) { return g.ValidarNome(v.Nome); }, "0093"},
        {"name with an accent", [](auto& v) { v.Nome = QStringLiteral("JOSÉ SILVA"); }, [](R g, D v) { return g.ValidarNome(v.Nome); }, "0093"},
        {"name beginning with a space", [](auto& v) { v.Nome = QStringLiteral(" MARIA"); }, [](R g, D v) { return g.ValidarNome(v.Nome); }, "0093"},
        {"sex 0", [](auto& v) { v.Sexo = 0; }, [](R g, D v) { return g.ValidarSexo(v.Sexo); }, "0121"},
        {"sex 3", [](auto& v) { v.Sexo = 3; }, [](R g, D v) { return g.ValidarSexo(v.Sexo); }, "0122"},
        {"schooling 00 as a file carries it", [](auto& v) { v.GrauInstrucao = CampoInformado(QStringLiteral("00")); }, [](R g, D v) { return g.ValidarGrauInstrucao(v.GrauInstrucao); }, "0071"},
        {"schooling unknown", [](auto& v) { v.GrauInstrucao = QStringLiteral("99"); }, [](R g, D v) { return g.ValidarGrauInstrucao(v.GrauInstrucao); }, "0072"},
        {"work card zeros as a file carries them", [](auto& v) { v.Ctps = CampoInformado(QStringLiteral("0000000")); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, "0098"},
        {"work card of one repeated digit", [](auto& v) { v.Ctps = QStringLiteral("1111111"); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, "0099"},
        {"director with a work card", [](auto& v) { v.Categoria = 5; }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, "0100"},
        {"director without work card", [](auto& v) { v.Categoria = 5; v.Ctps = CampoInformado(QStringLiteral("0000000")); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, ""},
        {"series zeros as a file carries them", [](auto& v) { v.SerieCtps = CampoInformado(QStringLiteral("00000")); }, [](R g, D v) { return g.ValidarSerieCtps(v.SerieCtps, v.Categoria); }, "0118"},
        {"series of one repeated digit", [](auto& v) { v.SerieCtps = QStringLiteral("22222"); }, [](R g, D v) { return g.ValidarSerieCtps(v.SerieCtps, v.Categoria); }, "0119"},
        {"director with a series", [](auto& v) { v.Categoria = 5; }, [](R g, D v) { return g.ValidarSerieCtps(v.SerieCtps, v.Categoria); }, "0120"},
        {"no birth date", [](auto& v) { v.DataNascimento = DataNula; }, [](R g, D v) { return g.ValidarDataNascimento(v.DataNascimento); }, "0329"},
        {"birth before 1900", [](auto& v) { v.DataNascimento = Dia(1899, 12, 31); }, [](R g, D v) { return g.ValidarDataNascimento(v.DataNascimento); }, "0053"},
        {"category 0", [](auto& v) { v.Categoria = 0; }, [](R g, D v) { return g.ValidarCategoria(v); }, "0015"},
        {"category unknown", [](auto& v) { v.Categoria = 9; }, [](R g, D v) { return g.ValidarCategoria(v); }, "0336"},
        {"domestic under a CNPJ", [](auto& v) { v.Categoria = 6; }, [](R g, D v) { return g.ValidarCategoria(v); }, "0412"},
        {"I4 for an employee", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I4"); }, [](R g, D v) { return g.ValidarCategoria(v); }, "0406"},
        {"domestic without FPAS 868", [](auto& v) { v.TipoInscricao = 2; v.Categoria = 6; v.CodigoMovimentacao = QStringLiteral("I4"); }, [](R g, D v) { return g.ValidarCategoria(v); }, "0424"},
        {"FPAS 868 with an employee", [](auto& v) { v.TipoInscricao = 2; v.FpasEmpresa = QStringLiteral("868"); }, [](R g, D v) { return g.ValidarCategoria(v); }, "0431"},
        {"domestic with I1", [](auto& v) { v.TipoInscricao = 2; v.Categoria = 6; v.FpasEmpresa = QStringLiteral("868"); }, [](R g, D v) { return g.ValidarCategoria(v); }, "0433"},
        {"service taker type 3", [](auto& v) { v.TipoInscricaoTomador = 3; }, [](R g, D v) { return g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador); }, "0148"},
        {"service taker number without type", [](auto& v) { v.InscricaoTomador = 5; }, [](R g, D v) { return g.ValidarTipoTomador(v.TipoInscricaoTomador, v.InscricaoTomador); }, "0148"},
        {"service taker CNPJ wrong", [](auto& v) { v.TipoInscricaoTomador = 1; v.InscricaoTomador = 11222333000180LL; }, [](R g, D v) { return g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador); }, "0069"},
        {"service taker CEI wrong", [](auto& v) { v.TipoInscricaoTomador = 2; v.InscricaoTomador = 123456789011LL; }, [](R g, D v) { return g.ValidarInscricaoTomador(v.TipoInscricaoTomador, v.InscricaoTomador); }, "0054"},
        {"domestic without the domestic occupation", [](auto& v) { v.Categoria = 6; }, [](R g, D v) { return g.ValidarCbo(v); }, "0016"},
        {"domestic occupation for an employee", [](auto& v) { v.Cbo = QStringLiteral("005121"); }, [](R g, D v) { return g.ValidarCbo(v); }, "0390"},
        {"no occupation", [](auto& v) { v.Cbo.clear(); }, [](R g, D v) { return g.ValidarCbo(v); }, "0017"},
        {"occupation unknown", [](auto& v) { v.Cbo = QStringLiteral("999999"); }, [](R g, D v) { return g.ValidarCbo(v); }, "0337"},
        {"no movement code", [](auto& v) { v.CodigoMovimentacao.clear(); }, [](R g, D v) { return g.ValidarCodigoMovimentacao(v); }, "0027"},
        {"I3 with a balance", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.SaldoRescisorio = 1; }, [](R g, D v) { return g.ValidarCodigoMovimentacao(v); }, "0483"},
        {"movement code unknown", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("X9"); }, [](R g, D v) { return g.ValidarCodigoMovimentacao(v); }, "0338"},
        {"I5 on 10/11/2017", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); v.CodigoSaque = QStringLiteral("07"); v.DataMovimentacao = Dia(2017, 11, 10); }, [](R g, D v) { return g.ValidarMovimentacaoI5I6(v); }, "0509"},
        {"I5 on 11/11/2017", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); v.CodigoSaque = QStringLiteral("07"); v.DataMovimentacao = Dia(2017, 11, 11); }, [](R g, D v) { return g.ValidarMovimentacaoI5I6(v); }, ""},
        {"I6 for an employee", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I6"); v.CodigoSaque = QStringLiteral("07"); }, [](R g, D v) { return g.ValidarMovimentacaoI5I6(v); }, "0510"},
        {"I5 without withdrawal 07", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I5"); }, [](R g, D v) { return g.ValidarMovimentacaoI5I6(v); }, "0511"},
        {"no admission", [](auto& v) { v.DataAdmissao = DataNula; }, [](R g, D v) { return g.ValidarDataAdmissao(v, true); }, "0039"},
        {"fixed term admitted before 22/01/1998", [](auto& v) { v.Categoria = 4; v.DataAdmissao = Dia(1998, 1, 21); }, [](R g, D v) { return g.ValidarDataAdmissao(v, true); }, "0041"},
        {"apprentice admitted before 20/12/2000", [](auto& v) { v.Categoria = 7; v.DataAdmissao = Dia(2000, 12, 19); }, [](R g, D v) { return g.ValidarDataAdmissao(v, true); }, "0040"},
        {"born on the admission day", [](auto& v) { v.DataNascimento = v.DataAdmissao; }, [](R g, D v) { return g.ValidarDataAdmissao(v, true); }, "0044"},
        {"another worker record of the PIS admitted before the birth", [](auto&) {},
         [](R g, D v) { return g.ValidarDataAdmissao(v, true, Dia(1979, 1, 2)); }, "0443"},
        {"option before admission", [](auto& v) { v.DataOpcao = v.DataAdmissao - 1; }, [](R g, D v) { return g.ValidarDataOpcao(v); }, "0059"},
        {"option a day after admission", [](auto& v) { v.DataOpcao = v.DataAdmissao + 1; }, [](R g, D v) { return g.ValidarDataOpcao(v); }, "0056"},
        {"director's option a day after admission", [](auto& v) { v.Categoria = 5; v.DataOpcao = v.DataAdmissao + 1; }, [](R g, D v) { return g.ValidarDataOpcao(v); }, ""},
        {"no movement date", [](auto& v) { v.DataMovimentacao = DataNula; }, [](R g, D v) { return g.ValidarDataMovimentacao(v); }, "0050"},
        {"movement before the option", [](auto& v) { v.DataMovimentacao = v.DataOpcao - 1; }, [](R g, D v) { return g.ValidarDataMovimentacao(v); }, "0426"},
        {"movement before 16/02/1998", [](auto& v) { v.DataAdmissao = v.DataOpcao = Dia(1990, 1, 2); v.DataMovimentacao = Dia(1998, 2, 15); }, [](R g, D v) { return g.ValidarDataMovimentacao(v); }, "0393"},
        {"I3 with indemnified notice", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); }, [](R g, D v) { return g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio); }, "0423"},
        {"notice type 4", [](auto& v) { v.AvisoPrevio = 4; }, [](R g, D v) { return g.ValidarAvisoPrevio(v.CodigoMovimentacao, v.AvisoPrevio); }, "0080"},
        {"indemnified notice with a start date", [](auto& v) { v.DataInicioAviso = v.DataMovimentacao - 10; }, [](R g, D v) { return g.ValidarDataAviso(v); }, "0145"},
        {"notice starting after the movement", [](auto& v) { v.AvisoPrevio = 1; v.DataInicioAviso = v.DataMovimentacao + 1; }, [](R g, D v) { return g.ValidarDataAviso(v); }, "0399"},
        {"no weekly hours", [](auto& v) { v.HorasSemanais = 0; }, [](R g, D v) { return g.ValidarHoras(v.HorasSemanais); }, "0111"},
        {"no job replacement", [](auto& v) { v.ReposicaoVaga.clear(); }, [](R g, D v) { return g.ValidarReposicao(v.ReposicaoVaga); }, "0114"},
        {"job replacement X", [](auto& v) { v.ReposicaoVaga = QStringLiteral("X"); }, [](R g, D v) { return g.ValidarReposicao(v.ReposicaoVaga); }, "0115"},
        {"no withdrawal code", [](auto& v) { v.CodigoSaque.clear(); }, [](R g, D v) { return g.ValidarSaque(v); }, "0029"},
        {"withdrawal unknown: the combination wins", [](auto& v) { v.CodigoSaque = QStringLiteral("99"); }, [](R g, D v) { return g.ValidarSaque(v); }, "0480"},
        {"withdrawal not for this movement", [](auto& v) { v.CodigoSaque = QStringLiteral("04"); }, [](R g, D v) { return g.ValidarSaque(v); }, "0480"},
        {"branch without bank", [](auto& v) { v.Agencia = QStringLiteral("1234"); }, [](R g, D v) { return g.ValidarBanco(v); }, "0031"},
        {"bank without branch", [](auto& v) { v.Banco = QStringLiteral("104"); }, [](R g, D v) { return g.ValidarAgencia(v); }, "0022"},
        {"bank and branch without account", [](auto& v) { v.Banco = QStringLiteral("104"); v.Agencia = QStringLiteral("1234"); }, [](R g, D v) { return g.ValidarConta(v); }, "0150"},
        {"account without branch", [](auto& v) { v.Banco = QStringLiteral("104"); v.ContaBancaria = QStringLiteral("0000000012345"); }, [](R g, D v) { return g.ValidarConta(v); }, "0023"},
        {"dissidio on the movement day", [](auto& v) { v.DataDissidio = v.DataMovimentacao; }, [](R g, D v) { return g.ValidarDataDissidio(v); }, "0409"},
        {"dissidio a day after the movement", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, [](R g, D v) { return g.ValidarDataDissidio(v); }, ""},
        {"dissidio before admission", [](auto& v) { v.DataDissidio = v.DataAdmissao - 1; }, [](R g, D v) { return g.ValidarDataDissidio(v); }, "0047"},
        {"dissidio value without date", [](auto& v) { v.ValorDissidio = 100; }, [](R g, D v) { return g.ValidarValorDissidio(v); }, "0191"},
        {"dissidio value with I3", [](auto& v) { v.ValorDissidio = 100; v.DataDissidio = v.DataMovimentacao + 1; v.CodigoMovimentacao = QStringLiteral("I3"); }, [](R g, D v) { return g.ValidarValorDissidio(v); }, "0444"},
        {"dissidio value with an employer balance", [](auto& v) { v.ValorDissidio = 100; v.DataDissidio = v.DataMovimentacao + 1; v.OrigemSaldo = QStringLiteral("E"); }, [](R g, D v) { return g.ValidarValorDissidio(v); }, "0482"},
        {"dissidio date with value 0", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, [](R g, D v) { return g.ValidarValorDissidio(v); }, "0136"},
        {"no alimony type", [](auto& v) { v.TipoPensao.clear(); }, [](R g, D v) { return g.ValidarTipoPensao(v.TipoPensao); }, "0081"},
        {"alimony type X", [](auto& v) { v.TipoPensao = QStringLiteral("X"); }, [](R g, D v) { return g.ValidarTipoPensao(v.TipoPensao); }, "0082"},
        {"percentage alimony of 0", [](auto& v) { v.TipoPensao = QStringLiteral("P"); }, [](R g, D v) { return g.ValidarPensaoPercentual(v.TipoPensao, v.ValorPensao, true); }, "0183"},
        {"percentage alimony above 100", [](auto& v) { v.TipoPensao = QStringLiteral("P"); v.ValorPensao = 10001; }, [](R g, D v) { return g.ValidarPensaoPercentual(v.TipoPensao, v.ValorPensao, true); }, "0378"},
        {"percentage alimony of exactly 100", [](auto& v) { v.TipoPensao = QStringLiteral("P"); v.ValorPensao = 10000; }, [](R g, D v) { return g.ValidarPensaoPercentual(v.TipoPensao, v.ValorPensao, true); }, ""},
        {"value alimony of 0", [](auto& v) { v.TipoPensao = QStringLiteral("V"); }, [](R g, D v) { return g.ValidarPensaoValor(v.TipoPensao, v.ValorPensao); }, "0210"},
        {"indemnified notice without value", [](auto& v) { v.AvisoPrevioIndenizado = 0; }, [](R g, D v) { return g.ValidarAvisoIndenizado(v); }, "0391"},
        {"worked notice with an indemnified value", [](auto& v) { v.AvisoPrevio = 1; }, [](R g, D v) { return g.ValidarAvisoIndenizado(v); }, "0392"},
        {"I3 with an indemnified value", [](auto& v) { v.AvisoPrevio = 1; v.CodigoMovimentacao = QStringLiteral("I3"); }, [](R g, D v) { return g.ValidarAvisoIndenizado(v); }, "0428"},
        {"notice below the minimum at rate 8", [](auto& v) { v.AvisoPrevioIndenizado = 99999; }, [](R g, D v) { return g.ValidarAvisoIndenizado(v); }, "0448"},
        {"termination pay below the minimum at rate 2", [](auto& v) { v.Categoria = 7; v.RemuneracaoRescisao = 50000; }, [](R g, D v) { return g.ValidarRemuneracaoRescisao(v); }, "0447"},
        {"termination pay at the minimum", [](auto& v) { v.RemuneracaoRescisao = 100000; }, [](R g, D v) { return g.ValidarRemuneracaoRescisao(v); }, ""},
        {"previous pay with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, [](R g, D v) { return g.ValidarRemuneracaoAnterior(v); }, "0186"},
        {"previous pay when admitted in the movement month", [](auto& v) { v.DataAdmissao = Dia(2024, 10, 1); }, [](R g, D v) { return g.ValidarRemuneracaoAnterior(v); }, "0425"},
        {"termination pay with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, [](R g, D v) { return g.ValidarRemuneracaoRescisao(v); }, "0187"},
        {"I3 without pay", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.RemuneracaoAnterior = v.RemuneracaoRescisao = v.AvisoPrevioIndenizado = 0; }, [](R g, D v) { return g.ValidarRemuneracaoI3(v.CodigoMovimentacao, v.RemuneracaoAnterior + v.RemuneracaoRescisao + v.AvisoPrevioIndenizado, false); }, "0225"},
        {"complements with a dissidio date", [](auto& v) { v.DataDissidio = v.DataMovimentacao + 1; }, [](R g, D v) { return g.PodeIncluirComplemento(v.DataDissidio, v.CodigoMovimentacao); }, "0489"},
        {"complements with I3", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); }, [](R g, D v) { return g.PodeIncluirComplemento(v.DataDissidio, v.CodigoMovimentacao); }, "0489"},
        // What a screen types is taken as typed; a file's zero-filled field is no value.
        {"work card of zeros typed", [](auto& v) { v.Ctps = QStringLiteral("0000000"); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, "0099"},
        {"work card 5 padded to the field's width", [](auto& v) { v.Ctps = QStringLiteral("0000005"); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, ""},
        {"work card 5 typed", [](auto& v) { v.Ctps = QStringLiteral("5"); }, [](R g, D v) { return g.ValidarCtps(v.Ctps, v.Categoria); }, "0099"},
        {"CPF of zeros typed", [](auto& v) { v.Cpf = QStringLiteral("00000000000"); }, [](R g, D v) { return g.ValidarCpf(v.Cpf); }, "0038"},
        {"CPF of zeros in a file", [](auto& v) { v.Cpf = CampoInformado(QStringLiteral("00000000000")); }, [](R g, D v) { return g.ValidarCpf(v.Cpf); }, ""},
        {"bank 000 typed", [](auto& v) { v.Banco = QStringLiteral("000"); }, [](R g, D v) { return g.ValidarBanco(v); }, "0032"},
        {"bank, branch and account of zeros in a file", [](auto& v) { v.Banco = CampoInformado(QStringLiteral("000")); v.Agencia = CampoInformado(QStringLiteral("0000")); v.ContaBancaria = CampoInformado(QStringLiteral("0000000000000")); }, [](R g, D v) { return g.ValidarBanco(v) + g.ValidarAgencia(v) + g.ValidarConta(v); }, ""},
        {"branch 0000 typed", [](auto& v) { v.Banco = QStringLiteral("104"); v.Agencia = QStringLiteral("0000"); }, [](R g, D v) { return g.ValidarAgencia(v); }, "0023"},
        {"a whole bank account", [](auto& v) { v.Banco = QStringLiteral("104"); v.Agencia = QStringLiteral("1234"); v.ContaBancaria = QStringLiteral("0000000012345"); }, [](R g, D v) { return g.ValidarBanco(v) + g.ValidarAgencia(v) + g.ValidarConta(v); }, ""},
        {"no category chosen on a screen", [](auto& v) { v.Categoria = 255; }, [](R g, D v) { return g.ValidarCategoria(v, true); }, "0014"},
        {"partial category check ignores the establishment", [](auto& v) { v.Categoria = 6; }, [](R g, D v) { return g.ValidarCategoria(v, true); }, ""},
        {"a stored link of the PIS admitted before the birth", [](auto& v) { v.Pis = QString::number(kPisAntigo); }, [](R g, D v) { return g.ValidarDataAdmissao(v, true); }, "0443"},
        {"the partial admission check leaves the birth alone", [](auto& v) { v.DataNascimento = v.DataAdmissao; }, [](R g, D v) { return g.ValidarDataAdmissao(v, false); }, ""},
        {"a stored complement after the movement month", [](auto& v) { v.UltimaCompetenciaComplemento = 202411; }, [](R g, D v) { return g.ValidarDataMovimentacao(v); }, "0441"},
        {"a stored complement in the movement month", [](auto& v) { v.UltimaCompetenciaComplemento = 202410; }, [](R g, D v) { return g.ValidarDataMovimentacao(v); }, ""},
        {"percentage alimony above 100 on a screen", [](auto& v) { v.TipoPensao = QStringLiteral("P"); v.ValorPensao = 10001; }, [](R g, D v) { return g.ValidarPensaoPercentual(v.TipoPensao, v.ValorPensao, false); }, ""},
        {"I3 without pay when marking participation", [](auto& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.RemuneracaoAnterior = v.RemuneracaoRescisao = v.AvisoPrevioIndenizado = 0; }, [](R g, D v) { return g.ValidarRemuneracaoI3(v.CodigoMovimentacao, 0, true); }, "0455"},
        {"employer registration type 3", [](auto&) {}, [](R g, D) { return g.ValidarTipoInscricao(3); }, "0129"},
        {"employer CNPJ wrong", [](auto&) {}, [](R g, D) { return g.ValidarInscricao(1, 11222333000180LL); }, "0021"},
        {"employer CEI wrong", [](auto&) {}, [](R g, D) { return g.ValidarInscricao(2, 123456789011LL); }, "0018"},
        {"employer CNPJ right", [](auto&) {}, [](R g, D v) { return g.ValidarInscricao(1, v.Inscricao); }, ""},
    };
    for (const auto& [caminho, referencias] : Caminhos()) {
        SCOPED_TRACE(caminho);
        const TRegrasCadastro r(*referencias);
        ASSERT_EQ(todas(r, Valido()), QString());
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            TValoresVinculo v = Valido();
            c.mudar(v);
            v.PisNumero = v.Pis.toLongLong();
            EXPECT_EQ(c.regra(r, v), QLatin1String(c.codigo));
        }
    }
}

TEST_F(RegrasCadastro_, BothLookupsGiveTheSameRateInForce) {
    struct Caso {
        int categoria;
        double data;
        bool remuneracaoMinima;
    } casos[] = {
        {1, Dia(2024, 10, 15), true}, {7, Dia(2024, 10, 15), true}, {4, Dia(2003, 1, 31), false}, {4, Dia(2003, 2, 1), false},
        {4, Dia(1997, 12, 1), true},  {1, DataNula, true},          {1, DataNaoConvertida, true}, {99, Dia(2020, 1, 1), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("category %1 day %2").arg(c.categoria).arg(c.data).toStdString());
        const TAliquotaCadastro b = banco_->AliquotaVigente(c.categoria, c.data, c.remuneracaoMinima);
        const TAliquotaCadastro m = memoria_.AliquotaVigente(c.categoria, c.data, c.remuneracaoMinima);
        EXPECT_EQ(b.Aliquota, m.Aliquota);
        EXPECT_EQ(b.Minimo, m.Minimo);
    }
    EXPECT_EQ(memoria_.AliquotaVigente(1, Dia(2024, 10, 15), true).Minimo, 1000.0);
    EXPECT_EQ(memoria_.AliquotaVigente(1, DataNula, true).Aliquota, 0);
}

TEST_F(RegrasCadastro_, ComplementMonths) {
    const double opcao = Dia(2015, 3, 2), movimento = Dia(2024, 10, 15);
    struct Caso {
        const char *mes, *ano;
        bool permitirVazio;
        const char* codigo;
    } casos[] = {
        {"00", "0000", true, ""},      {"00", "0000", false, "0034"}, {"03", "2015", true, ""},      {"10", "2024", true, ""},
        {"13", "2020", true, "0034"},  {"00", "2020", true, "0034"},  {"05", "1966", true, "0102"},  {"02", "2015", true, "0395"},
        {"11", "2024", true, "0411"},  {"1A", "2020", true, "0034"},  {"5", "20", false, "0034"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mes) + "/" + c.ano);
        EXPECT_EQ(TRegrasCadastro::ValidarCompetencia(QLatin1String(c.mes), QLatin1String(c.ano), opcao, movimento, c.permitirVazio),
                  QLatin1String(c.codigo));
    }
    // A link without an option or a movement date is not held to them.
    EXPECT_EQ(TRegrasCadastro::ValidarCompetencia(QStringLiteral("01"), QStringLiteral("1990"), 0, 0, false), QString());
    EXPECT_EQ(TRegrasCadastro::ValidarRemuneracaoCompetencia(0, 0, 100), QStringLiteral("0355"));
    EXPECT_EQ(TRegrasCadastro::ValidarRemuneracaoCompetencia(5, 2020, 0), QStringLiteral("0356"));
    EXPECT_EQ(TRegrasCadastro::ValidarRemuneracaoCompetencia(0, 0, 0), QString());
}
