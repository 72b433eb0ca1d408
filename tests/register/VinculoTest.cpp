// Employment links: each link rule with its codes and boundaries, the rule
// chain of the revalidation, and the validation mark.
#include "CadastroTeste.h"
#include "register/Empresa.h"
#include "core/Inconsistencia.h"

#include <functional>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

using TMudanca = std::function<void(TTrabalhador&)>;
using TRegra = std::function<bool(TVinculo&)>;

// One row of a rule table. Each row starts from a worker filled as valid, applies one change, runs
// one rule and names the message code that rule must leave on the link.
struct TCasoRegra {
    const char* nome;
    // Runs on the whole worker, so a row can change worker fields such as PIS, CPF or birth date,
    // and not only link fields.
    TMudanca mudar;
    // Receives the changed link, which must also receive the message code, and returns whether the
    // rule passed.
    TRegra regra;
    const char* codigo;  // "" = passes
};

// Turns a change to the link into a change to the worker by applying it to t.Vinculo(). The
// function is captured by value, so the returned lambda keeps working after this call returns.
TMudanca Vinc(std::function<void(TVinculo&)> f) {
    return [f](TTrabalhador& t) { f(t.Vinculo()); };
}

// Fixture for the link tests. The database set up by TCadastroTeste persists across Conferir calls
// inside one test, so a later row table sees every table update made earlier in that test.
class Vinculos_ : public TCadastroTeste {
protected:
    // Builds a fresh worker for each row, so a change made by one row never reaches the next one.
    // Only database state is shared between rows.
    void Conferir(const std::vector<TCasoRegra>& casos) {
        for (const auto& c : casos) {
            TTrabalhador t;
            PreencherValido(t);
            c.mudar(t);
            TVinculo& v = t.Vinculo();
            const bool passou = c.regra(v);
            // An empty code gives an empty QString. A rule that passes must therefore leave
            // CodigoMensagem empty, and a failing rule must leave exactly the expected code. The
            // row name is streamed into the failure output to show which row broke.
            EXPECT_EQ(v.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
            // Checks that the returned bool agrees with the code: true exactly when no code is
            // expected.
            EXPECT_EQ(passou, QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
        }
    }
};

// The partial flag changes the outcome. Category 6 on the default employer gives 0412 with false
// and passes with true.
TRegra Categoria(bool parcial) {
    return [parcial](TVinculo& v) { return v.ValidarCategoria(parcial); };
}
// Always passes true as the first argument. The "not complete" row calls
// ValidarDataAdmissao(false) directly and passes where the same data gives 0443 here. With the
// default null arquivo, only stored links are compared and no file lines are.
TRegra Admissao(const std::vector<TAdmissaoArquivo>* arquivo = nullptr) {
    return [arquivo](TVinculo& v) { return v.ValidarDataAdmissao(true, arquivo); };
}

}  // namespace

// Boundary and combination cases of the category rule: category against the employer's
// registration type and against the movement code.
TEST_F(Vinculos_, CategoryAgainstEmployerAndMovement) {
    // Switches the link to employer type 2 with kCei, then sets the category and movement under
    // test, so the employer lookup goes to that employer row.
    auto domestico = [](int categoria, const char* movimento) {
        return Vinc([=](TVinculo& v) {
            v.TipoInscricao = 2;
            v.Inscricao = kCei;
            v.Categoria = categoria;
            v.CodigoMovimentacao = QString::fromLatin1(movimento);
        });
    };
    // The valid row comes first so that the filled worker alone is shown to pass. Every other row
    // then differs from it by one change.
    Conferir({
        {"valid", [](TTrabalhador&) {}, Categoria(false), ""},
        {"none chosen", Vinc([](TVinculo& v) { v.Categoria = TVinculo::kSemCategoria; }), Categoria(false), "0014"},
        {"zero", Vinc([](TVinculo& v) { v.Categoria = 0; }), Categoria(false), "0015"},
        {"unknown", Vinc([](TVinculo& v) { v.Categoria = 9; }), Categoria(false), "0336"},
        {"two digits unknown", Vinc([](TVinculo& v) { v.Categoria = 11; }), Categoria(true), "0336"},
        {"CNPJ with category 6", Vinc([](TVinculo& v) { v.Categoria = 6; }), Categoria(false), "0412"},
        {"CNPJ with category 6, partial", Vinc([](TVinculo& v) { v.Categoria = 6; }), Categoria(true), ""},
        {"I4 for category 1", Vinc([](TVinculo& v) { v.CodigoMovimentacao = QStringLiteral("I4"); }), Categoria(false), "0406"},
        {"FPAS 868 with category 1", domestico(1, "I2"), Categoria(false), "0431"},
        {"category 6 with I1", domestico(6, "I1"), Categoria(false), "0433"},
        {"category 6 with I4", domestico(6, "I4"), Categoria(false), ""},
    });
    // Category 6 needs the domestic FPAS.
    Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NU_INSS = 515 WHERE NU_TIPO_INSO_EMPRA = 2"));
    // The domestic(6, "I4") change passed in the table above. After NU_INSS is changed for type 2
    // employers it gives 0424. This shows the rule reads the employer row from the database at
    // validation time and does not read it from the link.
    Conferir({{"category 6 without FPAS 868", domestico(6, "I4"), Categoria(false), "0424"}});
}

// Three rules that each check only their own field, so one change per row is enough to reach a
// given code.
TEST_F(Vinculos_, ServiceTakerOccupationAndMovementCode) {
    auto tomador = [](TVinculo& v) { return v.ValidarTomador(); };
    auto cbo = [](TVinculo& v) { return v.ValidarCbo(); };
    auto movimento = [](TVinculo& v) { return v.ValidarCodigoMovimentacao(); };
    // The occupation code the rows treat as domestic. It is rejected for category 1 with 0390 and
    // accepted for category 6.
    const QString domestico = QStringLiteral("005121");
    // For the taker, a type without a number, or a number without a type, fails with 0148. Adding
    // 1 to a valid CNPJ or CEI breaks its check digit and gives 0069 or 0054. A saldo of 0.01 with
    // I3 is enough to give 0483.
    Conferir({
        {"no taker", [](TTrabalhador&) {}, tomador, ""},
        {"taker type 3", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 3; }), tomador, "0148"},
        {"taker number without type", Vinc([](TVinculo& v) { v.InscricaoTomador = kCnpj; }), tomador, "0148"},
        {"taker CNPJ", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 1; v.InscricaoTomador = kCnpj; }), tomador, ""},
        {"taker CNPJ check digit", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 1; v.InscricaoTomador = kCnpj + 1; }), tomador, "0069"},
        {"taker CEI", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 2; v.InscricaoTomador = kCei; }), tomador, ""},
        {"taker CEI check digit", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 2; v.InscricaoTomador = kCei + 1; }), tomador, "0054"},
        {"CBO of category 6", Vinc([](TVinculo& v) { v.Categoria = 6; }), cbo, "0016"},
        {"CBO of domestic for category 1", Vinc([=](TVinculo& v) { v.Cbo = domestico; }), cbo, "0390"},
        {"CBO of domestic for category 6", Vinc([=](TVinculo& v) { v.Categoria = 6; v.Cbo = domestico; }), cbo, ""},
        {"CBO empty", Vinc([](TVinculo& v) { v.Cbo.clear(); }), cbo, "0017"},
        {"CBO unknown", Vinc([](TVinculo& v) { v.Cbo = QStringLiteral("999999"); }), cbo, "0337"},
        {"movement empty", Vinc([](TVinculo& v) { v.CodigoMovimentacao.clear(); }), movimento, "0027"},
        {"I3 with a balance", Vinc([](TVinculo& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.Rescisao().SaldoRescisorio = 0.01; }),
         movimento, "0483"},
        {"I3 without a balance", Vinc([](TVinculo& v) { v.CodigoMovimentacao = QStringLiteral("I3"); }), movimento, ""},
        {"movement unknown", Vinc([](TVinculo& v) { v.CodigoMovimentacao = QStringLiteral("ZZ"); }), movimento, "0338"},
    });
}

// Date and category limits of the I5 and I6 movements, checked together with the withdrawal code.
TEST_F(Vinculos_, AgreementAndIntermittentMovements) {
    auto regra = [](TVinculo& v) { return v.ValidarMovimentacaoI5I6(); };
    // Sets all four inputs of the rule in every row, so the outcome depends only on the arguments
    // and not on the filled defaults.
    auto mov = [](const char* codigo, double data, const char* saque, int categoria) {
        return Vinc([=](TVinculo& v) {
            v.CodigoMovimentacao = QString::fromLatin1(codigo);
            v.DataMovimentacao = data;
            v.CodigoSaque = QString::fromLatin1(saque);
            v.Categoria = categoria;
        });
    };
    // The I5 boundary lies between 2017-11-10, which gives 0509, and 2017-11-11, which passes.
    // Withdrawal 01 is refused with I5 for category 1 but accepted for category 2. An I1 movement
    // in 2010 passes because the rule does not apply to it.
    Conferir({
        {"I5 on 2017-11-10", mov("I5", Dia(2017, 11, 10), "07", 1), regra, "0509"},
        {"I5 on 2017-11-11", mov("I5", Dia(2017, 11, 11), "07", 1), regra, ""},
        {"I6 before the law", mov("I6", Dia(2017, 1, 2), "07", 4), regra, "0509"},
        {"I6 for category 1", mov("I6", Dia(2018, 1, 2), "07", 1), regra, "0510"},
        {"I6 for category 4", mov("I6", Dia(2018, 1, 2), "07", 4), regra, ""},
        {"I5 with withdrawal 01", mov("I5", Dia(2018, 1, 2), "01", 1), regra, "0511"},
        {"I5 category 2 with withdrawal 01", mov("I5", Dia(2018, 1, 2), "01", 2), regra, ""},
        {"I1 before the law", mov("I1", Dia(2010, 1, 4), "01", 1), regra, ""},
    });
}

// The admission date against fixed limits, the birth date and other admissions of the same PIS,
// whether stored in the database or read from a file being imported.
TEST_F(Vinculos_, AdmissionDate) {
    // Another stored link of the same PIS, admitted before the worker's birth.
    Incluir([](TTrabalhador& t) { t.Vinculo().DataAdmissao = Dia(1970, 1, 5); t.DataNascimento = Dia(1950, 1, 1); }, kPisB, kCnpj2);
    // Worker records of a payroll file being imported.
    const std::vector<TAdmissaoArquivo> arquivo{{kPisC.toLongLong(), Dia(1979, 1, 1)}, {kPisA.toLongLong(), Dia(2010, 1, 1)}};
    // Category defaults to 1. The empty-date rows show that only some categories require the date:
    // an empty date gives 0039 for category 1 and passes for category 2.
    auto adm = [](double data, int categoria = 1) {
        return Vinc([=](TVinculo& v) {
            v.DataAdmissao = data;
            v.Categoria = categoria;
        });
    };
    // Returns a worker change, not a link change, because the birth date belongs to the worker.
    auto nascimento = [](double data) { return [=](TTrabalhador& t) { t.DataNascimento = data; }; };
    // Sets the PIS both as worker text and as the link's number. That way a lookup by either one
    // finds the stored link or the file line of that PIS.
    auto pis = [](const QString& p) { return [=](TTrabalhador& t) { t.Pis = p; t.Vinculo().Pis = p.toLongLong(); }; };
    // Limits are exclusive on the early side. Category 4 fails on 1998-01-21 and passes on
    // 1998-01-22, and category 7 fails on 2000-12-19 and passes on 2000-12-20. Birth on the
    // admission day fails like a later birth, so the birth must come strictly before. The stored
    // kPisB link dates from 1970-01-05, so a birth in 1975 gives 0443 and a birth in 1960 passes.
    Conferir({
        {"01/01/1900", adm(Dia(1900, 1, 1)), Admissao(), "0043"},
        {"empty, category 1", adm(DataNula), Admissao(), "0039"},
        {"empty, category 2", adm(DataNula, 2), Admissao(), ""},
        {"unparsable", adm(DataNaoConvertida), Admissao(), "0046"},
        {"category 4 on 1998-01-21", adm(Dia(1998, 1, 21), 4), Admissao(), "0041"},
        {"category 4 on 1998-01-22", adm(Dia(1998, 1, 22), 4), Admissao(), ""},
        {"category 7 on 2000-12-19", adm(Dia(2000, 12, 19), 7), Admissao(), "0040"},
        {"category 7 on 2000-12-20", adm(Dia(2000, 12, 20), 7), Admissao(), ""},
        {"born on the admission day", nascimento(Dia(2015, 3, 2)), Admissao(), "0044"},
        {"born after the admission", nascimento(Dia(2016, 3, 2)), Admissao(), "0044"},
        {"valid", [](TTrabalhador&) {}, Admissao(), ""},
        {"stored link of the PIS before the birth", [&](TTrabalhador& t) { pis(kPisB)(t); nascimento(Dia(1975, 1, 1))(t); }, Admissao(), "0443"},
        {"stored link of the PIS, not complete", [&](TTrabalhador& t) { pis(kPisB)(t); nascimento(Dia(1975, 1, 1))(t); },
         [](TVinculo& v) { return v.ValidarDataAdmissao(false); }, ""},
        {"stored link of the PIS after the birth", [&](TTrabalhador& t) { pis(kPisB)(t); nascimento(Dia(1960, 1, 1))(t); }, Admissao(), ""},
        {"file line of the PIS before the birth", pis(kPisC), Admissao(&arquivo), "0443"},
        {"file line of the PIS after the birth", pis(kPisA), Admissao(&arquivo), ""},
    });
}

// The option date against the admission date, the empty and unparsable values, and per-category
// limits.
TEST_F(Vinculos_, OptionDate) {
    auto regra = [](TVinculo& v) { return v.ValidarDataOpcao(); };
    // Sets category, admission and option in every row, since each limit depends on all three.
    auto datas = [](int categoria, double admissao, double opcao) {
        return Vinc([=](TVinculo& v) {
            v.Categoria = categoria;
            v.DataAdmissao = admissao;
            v.DataOpcao = opcao;
        });
    };
    // The boundary day used below. With admission in 1985, an option on this day passes, while one
    // day later gives 0058.
    const double constituicao = Dia(1988, 10, 5);
    // An option one day after the admission gives 0056 for categories 1, 3, 4 and 7 but passes for
    // categories 5 and 6. Admission and option on the boundary day itself pass, while an option
    // one day later gives 0056.
    Conferir({
        {"unparsable", datas(1, Dia(2015, 3, 2), DataNaoConvertida), regra, "0060"},
        {"01/01/1900", datas(1, Dia(2015, 3, 2), Dia(1900, 1, 1)), regra, "0382"},
        {"empty, category 1", datas(1, Dia(2015, 3, 2), DataNula), regra, "0057"},
        {"empty, category 2", datas(2, Dia(2015, 3, 2), DataNula), regra, ""},
        {"before the admission", datas(1, Dia(2015, 3, 2), Dia(2015, 3, 1)), regra, "0059"},
        {"category 1 before 1967", datas(1, Dia(1960, 1, 4), Dia(1966, 12, 31)), regra, "0061"},
        {"category 5 before 1981-06-02", datas(5, Dia(1980, 1, 2), Dia(1981, 6, 1)), regra, "0394"},
        {"category 5 on 1981-06-02", datas(5, Dia(1980, 1, 2), Dia(1981, 6, 2)), regra, ""},
        {"admitted before 1988, option after it", datas(1, Dia(1985, 1, 2), constituicao + 1), regra, "0058"},
        {"admitted before 1988, option on it", datas(1, Dia(1985, 1, 2), constituicao), regra, ""},
        {"category 4 before 1998-01-22", datas(4, Dia(1997, 1, 2), Dia(1998, 1, 21)), regra, "0180"},
        {"category 6 before 2000-03-01", datas(6, Dia(1999, 1, 4), Dia(2000, 2, 29)), regra, "0182"},
        {"category 7 before 2000-12-20", datas(7, Dia(2000, 1, 3), Dia(2000, 12, 19)), regra, "0181"},
        {"equal to the admission on 1988-10-05", datas(1, constituicao, constituicao), regra, ""},
        {"a day after the admission on 1988-10-05", datas(1, constituicao, constituicao + 1), regra, "0056"},
        {"a day after, category 3", datas(3, Dia(2015, 3, 2), Dia(2015, 3, 3)), regra, "0056"},
        {"a day after, category 4", datas(4, Dia(2015, 3, 2), Dia(2015, 3, 3)), regra, "0056"},
        {"a day after, category 7", datas(7, Dia(2015, 3, 2), Dia(2015, 3, 3)), regra, "0056"},
        {"a day after, category 5", datas(5, Dia(2015, 3, 2), Dia(2015, 3, 3)), regra, ""},
        {"a day after, category 6", datas(6, Dia(2015, 3, 2), Dia(2015, 3, 3)), regra, ""},
    });
}

// Movement date, notice type and notice start date. It ends with a balance complement whose month
// is compared with the movement month.
TEST_F(Vinculos_, MovementAndNoticeDates) {
    // The stored link's key is reused for the complement row inserted below. For the last two
    // checks to change result, the filled link of each row must match that key.
    const TChaveVinculo k = Incluir();
    auto movimento = [](TVinculo& v) { return v.ValidarDataMovimentacao(); };
    auto aviso = [](TVinculo& v) { return v.ValidarAvisoPrevio(); };
    auto inicio = [](TVinculo& v) { return v.ValidarDataAviso(); };
    // Changes only the movement date. The option and admission dates stay as filled, so one day
    // before them gives 0426, and moving the option back as well gives 0175.
    auto mov = [](double data) { return Vinc([=](TVinculo& v) { v.DataMovimentacao = data; }); };
    // The rows show the filled link's notice start lies between admission and movement. A start on
    // the movement day passes, and one day later gives 0399, like a start before admission. An
    // indemnified notice (type 2) with a start date gives 0145, but passes when the start is
    // empty.
    Conferir({
        {"movement unparsable", mov(DataNaoConvertida), movimento, "0051"},
        {"movement 01/01/1900", mov(Dia(1900, 1, 1)), movimento, "0383"},
        {"movement empty", mov(DataNula), movimento, "0050"},
        {"movement before the option", mov(Dia(2015, 3, 1)), movimento, "0426"},
        {"movement before the admission",
         Vinc([](TVinculo& v) { v.DataOpcao = Dia(2015, 1, 2); v.DataMovimentacao = Dia(2015, 3, 1); }), movimento, "0175"},
        {"movement before 1998-02-16",
         Vinc([](TVinculo& v) { v.DataAdmissao = v.DataOpcao = Dia(1990, 1, 2); v.DataMovimentacao = Dia(1998, 2, 15); }), movimento,
         "0393"},
        {"movement on 1998-02-16",
         Vinc([](TVinculo& v) { v.DataAdmissao = v.DataOpcao = Dia(1990, 1, 2); v.DataMovimentacao = Dia(1998, 2, 16); }), movimento, ""},
        {"I3 with indemnified notice", Vinc([](TVinculo& v) { v.CodigoMovimentacao = QStringLiteral("I3"); v.AvisoPrevio = 2; }), aviso,
         "0423"},
        {"notice type 0", Vinc([](TVinculo& v) { v.AvisoPrevio = 0; }), aviso, "0080"},
        {"notice type 4", Vinc([](TVinculo& v) { v.AvisoPrevio = 4; }), aviso, "0080"},
        {"notice start unparsable", Vinc([](TVinculo& v) { v.DataInicioAviso = DataNaoConvertida; }), inicio, "0331"},
        {"notice start with indemnified notice", Vinc([](TVinculo& v) { v.AvisoPrevio = 2; }), inicio, "0145"},
        {"notice start 01/01/1900", Vinc([](TVinculo& v) { v.DataInicioAviso = Dia(1900, 1, 1); }), inicio, "0384"},
        {"notice start before the admission", Vinc([](TVinculo& v) { v.DataInicioAviso = Dia(2015, 3, 1); }), inicio, "0399"},
        {"notice start after the movement", Vinc([](TVinculo& v) { v.DataInicioAviso = Dia(2023, 6, 16); }), inicio, "0399"},
        {"notice start on the movement", Vinc([](TVinculo& v) { v.DataInicioAviso = Dia(2023, 6, 15); }), inicio, ""},
        {"no notice start", Vinc([](TVinculo& v) { v.AvisoPrevio = 2; v.DataInicioAviso = DataNula; }), inicio, ""},
    });
    // A balance complement of a month after the movement month.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG07_COMPLEMENTO_SALDO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                 "DT_ADMISSAO_VINCULO, NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO, VR_DEPOSITO) "
                                 "VALUES (%1, %2, %3, %4, %5, 1, 2023, 6, 1000, 80)")
                      .arg(k.Tipo)
                      .arg(k.Inscricao)
                      .arg(k.Pis)
                      .arg(k.Categoria)
                      .arg(DataOuNullSQL(k.Admissao)));
    // The complement row has month 6 of 2023, the same month as the filled movement date, so it
    // passes.
    Conferir({{"complement of the movement month", [](TTrabalhador&) {}, movimento, ""}});
    // The update has no WHERE clause. It moves every complement row to month 7, after the movement
    // month, and the next check expects 0441.
    Db().Executar(QStringLiteral("UPDATE SFGTBG07_COMPLEMENTO_SALDO SET MM_COMPETENCIA = 7"));
    Conferir({{"complement after the movement month", [](TTrabalhador&) {}, movimento, "0441"}});
}

// Field rules for hours, replacement, withdrawal and the bank, branch and account triple.
TEST_F(Vinculos_, HoursReplacementWithdrawalAndBankAccount) {
    auto horas = [](TVinculo& v) { return v.ValidarHoras(); };
    auto reposicao = [](TVinculo& v) { return v.ValidarReposicao(); };
    auto saque = [](TVinculo& v) { return v.ValidarSaque(); };
    // && stops at the first rule that fails, so the code left on the link is that of the first
    // failing rule in bank, branch, account order.
    auto conta = [](TVinculo& v) { return v.ValidarBanco() && v.ValidarAgencia() && v.ValidarConta(); };
    // Sets all three fields in every row, so an empty argument really clears the filled value.
    auto banco = [](const char* b, const char* a, const char* c) {
        return Vinc([=](TVinculo& v) {
            v.Banco = QString::fromLatin1(b);
            v.Agencia = QString::fromLatin1(a);
            v.ContaBancaria = QString::fromLatin1(c);
        });
    };
    // Replacement accepts lowercase "s". For withdrawal, an unknown code gives the same 0480 as a
    // known code with the wrong movement, because the combination check decides. A category 2 link
    // has no valid combination at all. Zero-valued fields ("000", "0") fail like missing ones.
    Conferir({
        {"hours 0", Vinc([](TVinculo& v) { v.HorasSemanais = 0; }), horas, "0111"},
        {"replacement empty", Vinc([](TVinculo& v) { v.ReposicaoVaga.clear(); }), reposicao, "0114"},
        {"replacement X", Vinc([](TVinculo& v) { v.ReposicaoVaga = QStringLiteral("X"); }), reposicao, "0115"},
        {"replacement s", Vinc([](TVinculo& v) { v.ReposicaoVaga = QStringLiteral("s"); }), reposicao, ""},
        {"withdrawal empty", Vinc([](TVinculo& v) { v.CodigoSaque.clear(); }), saque, "0029"},
        {"withdrawal unknown: the combination wins", Vinc([](TVinculo& v) { v.CodigoSaque = QStringLiteral("99"); }), saque, "0480"},
        {"withdrawal 02 with I1", Vinc([](TVinculo& v) { v.CodigoSaque = QStringLiteral("02"); }), saque, "0480"},
        {"withdrawal 04 with I3", Vinc([](TVinculo& v) { v.CodigoSaque = QStringLiteral("04"); v.CodigoMovimentacao = QStringLiteral("I3"); }),
         saque, ""},
        {"category 2 has no combination", Vinc([](TVinculo& v) { v.Categoria = 2; }), saque, "0480"},
        {"no account", banco("", "", ""), conta, ""},
        {"full account", banco("001", "1234", "123456"), conta, ""},
        {"bank of one digit", banco("1", "1234", "123456"), conta, "0032"},
        {"bank zero", banco("000", "1234", "123456"), conta, "0032"},
        {"branch without a bank", banco("", "1234", ""), conta, "0031"},
        {"branch zero", banco("001", "0", "123456"), conta, "0023"},
        {"bank without a branch", banco("001", "", ""), conta, "0022"},
        {"account zero", banco("001", "1234", "000"), conta, "0150"},
        {"bank and branch without an account", banco("001", "1234", ""), conta, "0150"},
    });
    // Each rule alone, for the focus the screen puts on the field.
    Conferir({
        {"account without a bank", banco("", "", "123456"), [](TVinculo& v) { return v.ValidarConta(); }, "0032"},
        {"account without a branch", banco("001", "", "123456"), [](TVinculo& v) { return v.ValidarConta(); }, "0023"},
    });
}

// Loan fields. The institution is checked against a table, the contract against repeated
// characters, and the recruiter e-mail is optional.
TEST_F(Vinculos_, LoanFields) {
    auto instituicao = [](TVinculo& v) { return v.ValidarInstituicao(); };
    auto contrato = [](TVinculo& v) { return v.ValidarContrato(); };
    auto email = [](TVinculo& v) { return v.ValidarEmailRecrutador(); };
    // Adds the only institution a row expects to be known. Any other code, such as 00999, gives
    // 0491.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT24_INSTITUICAO_CNSGTRA (CO_INSTITUICAO_CNSGTRA, DE_INSTITUICAO_CNSGTRA) "
                                 "VALUES ('00104', 'BANCO TESTE')"));
    // The filled worker has no institution and no contract, so those rules fail on the valid
    // defaults. A contract of one repeated character, including a single character, gives 0490. An
    // e-mail without a point after the at sign gives 0065.
    Conferir({
        {"institution empty", [](TTrabalhador&) {}, instituicao, "0495"},
        {"institution unknown", Vinc([](TVinculo& v) { v.InstituicaoConsignataria = QStringLiteral("00999"); }), instituicao, "0491"},
        {"institution known", Vinc([](TVinculo& v) { v.InstituicaoConsignataria = QStringLiteral("00104"); }), instituicao, ""},
        {"contract empty", [](TTrabalhador&) {}, contrato, "0494"},
        {"contract of one repeated character", Vinc([](TVinculo& v) { v.ContratoConsignado = QStringLiteral("AAAA"); }), contrato, "0490"},
        {"contract of one character", Vinc([](TVinculo& v) { v.ContratoConsignado = QStringLiteral("7"); }), contrato, "0490"},
        {"contract", Vinc([](TVinculo& v) { v.ContratoConsignado = QStringLiteral("CT-2023-0001"); }), contrato, ""},
        {"e-mail empty", [](TTrabalhador&) {}, email, ""},
        {"e-mail", Vinc([](TVinculo& v) { v.EmailRecrutador = QStringLiteral("rh@empresa.com.br"); }), email, ""},
        {"e-mail without a point", Vinc([](TVinculo& v) { v.EmailRecrutador = QStringLiteral("rh@empresa"); }), email, "0065"},
    });
}

// The whole chain, in its order: the first failing rule gives the code.
TEST_F(Vinculos_, RevalidationChainOrder) {
    // ValidarVinculoAtual runs the whole rule chain and stops at the first failure.
    auto cadeia = [](TVinculo& v) { return v.ValidarVinculoAtual(); };
    // Like Vinc, but reaches the termination data hanging off the link.
    auto resc = [](std::function<void(TRescisao&)> f) { return [f](TTrabalhador& t) { f(t.Vinculo().Rescisao()); }; };
    // Most rows break two rules, and the expected code is the one from the earlier rule in the
    // chain. Reordering the chain changes these codes. Single-change rows check rules that come
    // late in the chain.
    Conferir({
        {"valid", [](TTrabalhador&) {}, cadeia, ""},
        {"PIS before CPF", [](TTrabalhador& t) { t.Pis = QStringLiteral("12345678900"); t.Cpf = QStringLiteral("1"); }, cadeia, "0109"},
        {"CPF before category", [](TTrabalhador& t) { t.Cpf = QStringLiteral("1"); t.Vinculo().Categoria = 9; }, cadeia, "0038"},
        {"category before name", [](TTrabalhador& t) { t.Vinculo().Categoria = 9; t.Nome.clear(); }, cadeia, "0336"},
        {"name before sex", [](TTrabalhador& t) { t.Nome.clear(); t.Sexo = 0; }, cadeia, "0093"},
        {"CBO before CTPS", [](TTrabalhador& t) { t.Vinculo().Cbo.clear(); t.Ctps.clear(); }, cadeia, "0017"},
        {"CTPS empty is zero-filled: none", [](TTrabalhador& t) { t.Ctps.clear(); }, cadeia, "0098"},
        {"CTPS of one digit is zero-filled", [](TTrabalhador& t) { t.Ctps = QStringLiteral("5"); }, cadeia, ""},
        {"series missing", [](TTrabalhador& t) { t.SerieCtps.clear(); }, cadeia, "0118"},
        {"category 5 card is cleared", [](TTrabalhador& t) { t.Vinculo().Categoria = 5; t.Vinculo().CodigoMovimentacao = QStringLiteral("L");
                                                              t.Vinculo().CodigoSaque = QStringLiteral("03"); t.Vinculo().AvisoPrevio = 3; },
         cadeia, ""},
        {"birth before admission", [](TTrabalhador& t) { t.DataNascimento = DataNula; t.Vinculo().DataAdmissao = DataNula; }, cadeia, "0329"},
        {"admission before option", Vinc([](TVinculo& v) { v.DataAdmissao = DataNula; v.DataOpcao = DataNula; }), cadeia, "0039"},
        {"option before movement date", Vinc([](TVinculo& v) { v.DataOpcao = DataNula; v.DataMovimentacao = DataNula; }), cadeia, "0057"},
        {"movement date before code", Vinc([](TVinculo& v) { v.DataMovimentacao = DataNula; v.CodigoMovimentacao.clear(); }), cadeia, "0050"},
        {"code before notice", Vinc([](TVinculo& v) { v.CodigoMovimentacao.clear(); v.AvisoPrevio = 0; }), cadeia, "0027"},
        {"notice before its date", Vinc([](TVinculo& v) { v.AvisoPrevio = 0; v.DataInicioAviso = DataNaoConvertida; }), cadeia, "0080"},
        {"notice date before hours", Vinc([](TVinculo& v) { v.DataInicioAviso = DataNaoConvertida; v.HorasSemanais = 0; }), cadeia, "0331"},
        {"hours before replacement", Vinc([](TVinculo& v) { v.HorasSemanais = 0; v.ReposicaoVaga.clear(); }), cadeia, "0111"},
        {"replacement before withdrawal", Vinc([](TVinculo& v) { v.ReposicaoVaga.clear(); v.CodigoSaque.clear(); }), cadeia, "0114"},
        {"withdrawal before taker", Vinc([](TVinculo& v) { v.CodigoSaque.clear(); v.TipoInscricaoTomador = 3; }), cadeia, "0029"},
        {"taker type before number", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 3; v.Banco = QStringLiteral("1"); }), cadeia, "0148"},
        {"taker number", Vinc([](TVinculo& v) { v.TipoInscricaoTomador = 1; v.InscricaoTomador = 5; }), cadeia, "0069"},
        {"bank before termination data", [](TTrabalhador& t) { t.Vinculo().Banco = QStringLiteral("1"); t.Vinculo().Rescisao().TipoPensao.clear(); },
         cadeia, "0032"},
        {"dissídio date", resc([](TRescisao& r) { r.DataDissidio = Dia(2023, 6, 15); r.ValorDissidio = 10; }), cadeia, "0409"},
        {"dissídio value without date", resc([](TRescisao& r) { r.ValorDissidio = 10; }), cadeia, "0191"},
        {"I3 without pay", [](TTrabalhador& t) { t.Vinculo().CodigoMovimentacao = QStringLiteral("I3"); t.Vinculo().CodigoSaque = QStringLiteral("04");
                                                 // Both pays zero with I3 and withdrawal 04 gives
                                                 // 0225, the same code as the "nothing to compute"
                                                 // row.
                                                 t.Vinculo().Rescisao().RemuneracaoAnterior = 0; t.Vinculo().Rescisao().RemuneracaoRescisao = 0; },
         cadeia, "0225"},
        {"indemnified notice without value", Vinc([](TVinculo& v) { v.AvisoPrevio = 2; v.DataInicioAviso = DataNula; }), cadeia, "0391"},
        {"alimony type", resc([](TRescisao& r) { r.TipoPensao = QStringLiteral("X"); }), cadeia, "0082"},
        {"alimony percentage", resc([](TRescisao& r) { r.TipoPensao = QStringLiteral("P"); }), cadeia, "0183"},
        {"alimony value", resc([](TRescisao& r) { r.TipoPensao = QStringLiteral("V"); }), cadeia, "0210"},
        {"nothing to compute", resc([](TRescisao& r) { r.RemuneracaoAnterior = 0; r.RemuneracaoRescisao = 0; }), cadeia, "0225"},
    });
}

// A revalidation marks each link; a failing participating link leaves the
// collection, and each failure is logged as a closing inconsistency.
TEST_F(Vinculos_, RevalidationMarksLinksAndLogsFailures) {
    // Changes the row of the second employer, kCnpj2. The log checks below find it reported as the
    // responsible party.
    Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET IC_ESTADO_EMPRESA = 'A' WHERE NU_INSCRICAO = %1").arg(kCnpj2));
    // Three links: bom passes; ruim fails the name rule with 0093 for "JOSE 2"; codigoRuim fails
    // with 0338 for the unknown movement code.
    const TChaveVinculo bom = Incluir();
    const TChaveVinculo ruim = Incluir([](TTrabalhador& t) { t.Nome = QStringLiteral("JOSE 2"); }, kPisB);
    const TChaveVinculo codigoRuim = Incluir([](TTrabalhador& t) { t.Vinculo().CodigoMovimentacao = QStringLiteral("ZZ"); }, kPisC);
    // Marks all three links as participating, so a failure has a participating flag it can clear.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1"));

    TVinculo vinculos;
    ASSERT_TRUE(vinculos.CarregarTodos());
    ASSERT_EQ(vinculos.Quantidade(), 3);  // a movement code missing from its table is read too
    QStringList falhas;
    // The callback fires once for each failing link, with its key and code. The call returns false
    // as soon as any link fails, yet it still goes on to the later links, because both failures
    // are reported.
    EXPECT_FALSE(vinculos.ValidarVinculos(true, nullptr, [&](const TVinculo& v, const QString& codigo) {
        falhas << v.Chave().Texto() + u' ' + codigo;
    }));
    // The collection keeps only the code of the last failure. Earlier codes are available only
    // through the callback.
    EXPECT_EQ(vinculos.CodigoMensagem, QStringLiteral("0338"));  // the last failure
    // Failures arrive in the order the links were loaded: ruim before codigoRuim.
    EXPECT_EQ(falhas, QStringList({ruim.Texto() + QStringLiteral(" 0093"), codigoRuim.Texto() + QStringLiteral(" 0338")}));
    // No transaction is left open after the marks and log entries are written.
    EXPECT_FALSE(Db().EmTransacao());

    // Joins the validation mark and the participating flag into one text. A valid participating
    // link reads N1.
    auto estado = [&](const TChaveVinculo& k) {
        return Valor(QStringLiteral("SELECT IC_VALIDACAO_VINCULO || IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                     k.Condicao());
    };
    // The valid link keeps its N mark and stays participating. Each failing link is marked S and
    // leaves the collection with 0.
    EXPECT_EQ(estado(bom), QStringLiteral("N1"));
    EXPECT_EQ(estado(ruim), QStringLiteral("S0"));
    EXPECT_EQ(estado(codigoRuim), QStringLiteral("S0"));

    // The failures above are logged as closing inconsistencies, one per failing link.
    TInconsistencia log;
    ASSERT_TRUE(log.ListarFechamento());
    ASSERT_EQ(log.Quantidade(), 2);
    // The first entry belongs to ruim. This matches the callback order.
    log.Primeiro();
    EXPECT_EQ(log.NumeroMensagem, 93);
    EXPECT_EQ(log.TipoArquivo, static_cast<int>(iaFechamento));
    EXPECT_EQ(log.Pis, kPisB);
    // The admission date is written as ddmmyyyy text, so 2015-03-02 becomes "02032015".
    EXPECT_EQ(log.DataAdmissao, QStringLiteral("02032015"));
    EXPECT_EQ(log.Categoria, QStringLiteral("1"));
    EXPECT_EQ(log.NomeEmpregado, QStringLiteral("JOSE 2"));
    EXPECT_EQ(log.RazaoSocial, QStringLiteral("COMERCIO AA LTDA"));
    EXPECT_EQ(log.InscricaoEmpresa, QString::number(kCnpj));
    EXPECT_EQ(log.InscricaoResponsavel, QString::number(kCnpj2));  // the responsible party, loaded when none is given
    EXPECT_EQ(log.NomeResponsavel, QStringLiteral("INDUSTRIA BB LTDA"));

    // All valid now: true, no code, every mark 'N'.
    Db().Executar(QStringLiteral("UPDATE SFGTBG03_EMPREGADO SET NO_EMPREGADO = 'JOAO DOIS'"));
    // Fixes the movement code of every link, after the name update above fixed the other failure.
    // CarregarTodos then reloads from the database, because the loaded collection still holds the
    // old values.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'I1'"));
    ASSERT_TRUE(vinculos.CarregarTodos());
    // With false and no callback, the call returns true and clears the code. It also sets the mark
    // back to N on the two links that were S.
    EXPECT_TRUE(vinculos.ValidarVinculos(false));
    EXPECT_TRUE(vinculos.CodigoMensagem.isEmpty());
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"), QStringLiteral("IC_VALIDACAO_VINCULO = 'N'")), 3);
}

// Reading participating links and single values by key, and the MarcarValidacao flags that set the
// mark and the participating state.
TEST_F(Vinculos_, ValidationMarkAndReads) {
    const TChaveVinculo a = Incluir();
    const TChaveVinculo b = Incluir(kPisB);
    Incluir(kPisC);
    // Every link but kPisC becomes participating, so two links are expected in the list.
    Db().Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET IC_ESTADO_MOVIMENTO = 1 WHERE NU_PIS <> %1").arg(kPisC));
    // Gives only b a dissídio value. The value read back for b must be 12.5, and an unknown key
    // must give 0.
    Db().Executar(QStringLiteral("UPDATE SFGTBG06_INFORMACAO_RESCISAO SET VR_DISSIDIO = 12.5 WHERE ") + b.Condicao());

    TVinculo v;
    ASSERT_TRUE(v.ListarParticipantes(true));
    EXPECT_EQ(v.Quantidade(), 2);
    // Filters by employer type 1, CNPJ and PIS, leaving b as the current row. The later
    // LerCodigoMovimentacao and MarcarValidacao calls work on that row.
    ASSERT_TRUE(v.ListarParticipantes(false, 1, kCnpj, b.Pis));
    ASSERT_EQ(v.Quantidade(), 1);
    EXPECT_EQ(v.Pis, b.Pis);
    EXPECT_EQ(v.DescricaoMovimentacao.left(8), QStringLiteral("Rescisão"));
    EXPECT_EQ(v.LerCodigoMovimentacao(b), QStringLiteral("I1"));
    EXPECT_EQ(v.LerValorDissidio(b), 12.5);
    // No link has this key, and the read returns 0 instead of failing.
    EXPECT_EQ(v.LerValorDissidio(TChaveVinculo{1, kCnpj, 1, 1, Dia(2000, 1, 1)}), 0);

    // One link pending: it leaves the collection; the others stay.
    ASSERT_TRUE(v.MarcarValidacao(false, true));
    EXPECT_EQ(v.EstadoMovimento, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_VALIDACAO_VINCULO || IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                    b.Condicao()),
              QStringLiteral("S0"));
    // Link a is not current, so its flag stays 1.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") + a.Condicao()),
              QStringLiteral("1"));
    // Validated again: the mark only, it does not come back to the collection.
    ASSERT_TRUE(v.MarcarValidacao(false, false));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_VALIDACAO_VINCULO || IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE ") +
                    b.Condicao()),
              QStringLiteral("N0"));

    // The whole table (a restore that is not revalidated): every link pending, none participating.
    ASSERT_TRUE(v.MarcarValidacao(true, true));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"), QStringLiteral("IC_VALIDACAO_VINCULO = 'S'")), 3);
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO"), QStringLiteral("IC_ESTADO_MOVIMENTO = 1")), 0);
}
