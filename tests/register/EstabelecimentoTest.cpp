// Establishments and the responsible party on a real database.
#include "BancoTeste.h"
#include "register/ChaveVinculo.h"
#include "register/Empresa.h"
#include "register/Responsavel.h"

#include <functional>
#include <memory>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Check digits computed here independently of the program.
QString ComDVCnpj(const QString& base12) {
    // Appends two check digits. Each is 11 minus the weighted sum mod 11, or 0 when the remainder
    // is below 2.
    QString s = base12;
    // The first pass weighs the 12 base digits with the last twelve weights, 5 down to 2 and then
    // 9 down to 2. The second pass weighs all 13 digits, starting at 6. For 112223330001 the first
    // sum is 102, remainder 3, digit 8. The second sum is 120, remainder 10, digit 1.
    for (int n : {12, 13}) {
        const int pesos13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int soma = 0;
        for (int i = 0; i < n; ++i) soma += s[i].digitValue() * pesos13[13 - n + i];
        const int r = soma % 11;
        s += QString::number(r < 2 ? 0 : 11 - r);
    }
    return s;
}

const QString kCnpjA = ComDVCnpj(QStringLiteral("112223330001"));  // 11222333000181
// A second valid CNPJ, so a test can keep an establishment and a responsible on different keys.
const QString kCnpjB = ComDVCnpj(QStringLiteral("045970160001"));

// Fills an establishment that Validar accepts with no code; every field case changes one value of
// it. The CEP starts with a zero so that loading can be checked against it.
void PreencherEmpresa(TEmpresa& e, const QString& cnpj) {
    e.TipoInscricao = 1;
    e.Inscricao = cnpj;
    e.RazaoSocial = QStringLiteral("COMERCIO AA 111 LTDA");
    e.Endereco().Logradouro = QStringLiteral("RUA DAS FLORES 100");
    e.Endereco().Bairro = QStringLiteral("CENTRO");
    e.Endereco().CEP = QStringLiteral("01310100");
    e.Endereco().Cidade = QStringLiteral("SAO PAULO");
    e.Endereco().UF = QStringLiteral("SP");
    e.DDD = QStringLiteral("11");
    e.Telefone = QStringLiteral("32223333");
    e.CNAE = QStringLiteral("4711302");
    e.FPAS = QStringLiteral("515");
    e.Simples = 1;
}

// Fills a responsible that Validar accepts, used as the base of the responsible cases and inserts.
void PreencherResponsavel(TResponsavel& r, const QString& cnpj) {
    r.TipoInscricao = 1;
    r.Inscricao = cnpj;
    r.RazaoSocial = QStringLiteral("ESCRITORIO CONTABIL");
    r.Endereco().Logradouro = QStringLiteral("AV PAULISTA 1000");
    r.Endereco().Bairro = QStringLiteral("BELA VISTA");
    r.Endereco().CEP = QStringLiteral("01310100");
    r.Endereco().Cidade = QStringLiteral("SAO PAULO");
    r.Endereco().UF = QStringLiteral("SP");
    r.DDD = QStringLiteral("11");
    r.Telefone = QStringLiteral("30304040");
    r.NomeContato = QStringLiteral("MARIA SILVA");
    r.EmailContato = QStringLiteral("maria@contabil.com.br");
}

class Estabelecimentos_ : public TBancoTeste {
protected:
    // One line per row of SFGTBG02_EMPRESA in registration order: registration, state, then
    // simples/IBGE/INSS. Empty columns print as nothing, so a row without establishment data ends
    // in '//'.
    QStringList Linhas() {
        auto ds = Db().Consultar(QStringLiteral(
            "SELECT NU_INSCRICAO, IC_ESTADO_EMPRESA, NU_SIMPLES, NU_IBGE, NU_INSS FROM SFGTBG02_EMPRESA ORDER BY NU_INSCRICAO"));
        QStringList r;
        for (ds->Primeiro(); !ds->Fim(); ds->Proximo())
            r << QStringLiteral("%1 %2 %3/%4/%5").arg(ds->Campo(0).Texto(), ds->Campo(1).Texto(), ds->Campo(2).Texto(),
                                                      ds->Campo(3).Texto(), ds->Campo(4).Texto());
        return r;
    }
};

}  // namespace

TEST_F(Estabelecimentos_, FieldRulesWithTheirCodes) {
    // Among the cases: the phone accepts seven digits not starting with 0 and refuses six. Names
    // refuse three equal letters, double or leading spaces and accented letters, but allow
    // repeated digits. FPAS 868 and SIMPLES 4 are refused with a CNPJ.
    struct Caso {
        const char* nome;
        std::function<void(TEmpresa&)> mudar;
        const char* codigo;  // "" = valid
    } casos[] = {
        {"valid", [](TEmpresa&) {}, ""},
        {"type 3", [](TEmpresa& e) { e.TipoInscricao = 3; }, "0129"},
        {"CNPJ check digit", [](TEmpresa& e) { e.Inscricao = QStringLiteral("11222333000182"); }, "0021"},
        {"name with three equal letters", [](TEmpresa& e) { e.RazaoSocial = QStringLiteral("BAAAR"); }, "0177"},
        {"name with two spaces", [](TEmpresa& e) { e.RazaoSocial = QStringLiteral("BAR  DO ZE"); }, "0177"},
        {"name starting with space", [](TEmpresa& e) { e.RazaoSocial = QStringLiteral(" BAR"); }, "0177"},
        {"name with accent", [](TEmpresa& e) { e.RazaoSocial = QStringLiteral("PADARIA SÃO JOSE"); }, "0177"},
        {"name with repeated digits", [](TEmpresa& e) { e.RazaoSocial = QStringLiteral("LOJA 1111"); }, ""},
        {"street repeated letters", [](TEmpresa& e) { e.Endereco().Logradouro = QStringLiteral("RUA AAA"); }, "0096"},
        {"district empty", [](TEmpresa& e) { e.Endereco().Bairro.clear(); }, "0095"},
        {"CEP 70000000", [](TEmpresa& e) { e.Endereco().CEP = QStringLiteral("70000000"); }, "0101"},
        {"CEP 11111111", [](TEmpresa& e) { e.Endereco().CEP = QStringLiteral("11111111"); }, "0101"},
        {"CEP below 01000", [](TEmpresa& e) { e.Endereco().CEP = QStringLiteral("00999999"); }, "0101"},
        {"CEP short", [](TEmpresa& e) { e.Endereco().CEP = QStringLiteral("1310100"); }, "0101"},
        {"city with two spaces", [](TEmpresa& e) { e.Endereco().Cidade = QStringLiteral("SAO  PAULO"); }, "0094"},
        {"UF empty", [](TEmpresa& e) { e.Endereco().UF.clear(); }, "0132"},
        {"UF unknown", [](TEmpresa& e) { e.Endereco().UF = QStringLiteral("XX"); }, "0133"},
        {"DDD 1", [](TEmpresa& e) { e.DDD = QStringLiteral("1"); }, "0024"},
        {"DDD 100", [](TEmpresa& e) { e.DDD = QStringLiteral("100"); }, "0024"},
        {"phone 0123456", [](TEmpresa& e) { e.Telefone = QStringLiteral("0123456"); }, "0128"},
        {"phone 1234567", [](TEmpresa& e) { e.Telefone = QStringLiteral("1234567"); }, ""},
        {"phone 123456", [](TEmpresa& e) { e.Telefone = QStringLiteral("123456"); }, "0128"},
        {"phone 12000000", [](TEmpresa& e) { e.Telefone = QStringLiteral("12000000"); }, "0128"},
        {"CNAE empty", [](TEmpresa& e) { e.CNAE.clear(); }, "0019"},
        {"CNAE unknown", [](TEmpresa& e) { e.CNAE = QStringLiteral("1234567"); }, "0140"},
        {"FPAS empty", [](TEmpresa& e) { e.FPAS.clear(); }, "0070"},
        {"FPAS unknown", [](TEmpresa& e) { e.FPAS = QStringLiteral("999"); }, "0244"},
        {"FPAS 868 with CNPJ", [](TEmpresa& e) { e.FPAS = QStringLiteral("868"); }, "0226"},
        {"SIMPLES empty", [](TEmpresa& e) { e.Simples = 0; }, "0125"},
        {"SIMPLES 4 with CNPJ", [](TEmpresa& e) { e.Simples = 4; }, "0126"},
    };
    // Every case changes one field of the valid base, so the code returned names that field's
    // rule. The result must be true only for an empty code.
    for (const auto& c : casos) {
        TEmpresa e;
        PreencherEmpresa(e, kCnpjA);
        c.mudar(e);
        const bool ok = e.Validar();
        EXPECT_EQ(ok, QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
        EXPECT_EQ(e.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
    }
    TEmpresa e;
    PreencherEmpresa(e, kCnpjA);
    e.DDD = QStringLiteral("11");
    // ValidarDDD also rewrites the field: two digits become four, with leading zeros.
    ASSERT_TRUE(e.ValidarDDD());
    EXPECT_EQ(e.DDD, QStringLiteral("0011"));
}

TEST_F(Estabelecimentos_, ResponsibleRules) {
    struct Caso {
        const char* nome;
        std::function<void(TResponsavel&)> mudar;
        const char* codigo;
    } casos[] = {
        {"valid", [](TResponsavel&) {}, ""},
        {"empty e-mail", [](TResponsavel& r) { r.EmailContato.clear(); }, ""},
        {"e-mail without a point", [](TResponsavel& r) { r.EmailContato = QStringLiteral("a@b"); }, "0065"},
        {"e-mail with two at signs", [](TResponsavel& r) { r.EmailContato = QStringLiteral("a@b@c.com"); }, "0065"},
        {"e-mail with a space", [](TResponsavel& r) { r.EmailContato = QStringLiteral("a b@c.com"); }, "0065"},
        {"contact with digits", [](TResponsavel& r) { r.NomeContato = QStringLiteral("MARIA 2"); }, "0097"},
        {"contact with accent", [](TResponsavel& r) { r.NomeContato = QStringLiteral("JOÃO"); }, "0097"},
        {"contact with three equal", [](TResponsavel& r) { r.NomeContato = QStringLiteral("ZZZ"); }, "0097"},
    };
    // The e-mail may be empty, but when given it needs a point, a single at sign and no space. The
    // contact name takes unaccented letters, with no digits and no three equal letters.
    for (const auto& c : casos) {
        TResponsavel r;
        PreencherResponsavel(r, kCnpjB);
        c.mudar(r);
        EXPECT_EQ(r.Validar(), QString::fromLatin1(c.codigo).isEmpty()) << c.nome;
        EXPECT_EQ(r.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.nome;
    }
}

TEST_F(Estabelecimentos_, EstablishmentOnTheResponsiblesKeyTurnsItIntoAAndBack) {
    // The responsible is saved first, on the same key the establishment then uses.
    TResponsavel r;
    PreencherResponsavel(r, kCnpjA);
    ASSERT_TRUE(r.Incluir());
    TEmpresa e;
    PreencherEmpresa(e, kCnpjA);
    // The insert succeeds on the responsible's key. The row turns to state 'A' and takes simples
    // 1, the CNAE in NU_IBGE and the FPAS in NU_INSS.
    ASSERT_TRUE(e.Incluir()) << e.CodigoMensagem.toStdString();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("11222333000181 A 1/4711302/515")});
    TEmpresa outra;
    PreencherEmpresa(outra, kCnpjA);
    // A second establishment on the same key is refused with 0207.
    EXPECT_FALSE(outra.Incluir());
    EXPECT_EQ(outra.CodigoMensagem, QStringLiteral("0207"));

    ASSERT_TRUE(e.Carregar(1, kCnpjA));
    EXPECT_EQ(e.EstadoEmpresa, QStringLiteral("A"));
    EXPECT_EQ(e.Endereco().CEP, QStringLiteral("01310100"));  // leading zero kept
    // Deleting the establishment keeps the row for the responsible: it goes back to 'R' and the
    // three establishment columns are emptied.
    ASSERT_TRUE(e.Excluir());
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("11222333000181 R //")});
}

TEST_F(Estabelecimentos_, DeletingAnEstablishmentDeletesItsLinksAndOrphanWorkers) {
    TEmpresa e;
    PreencherEmpresa(e, kCnpjB);
    // The links, rescissions and accounts below are written straight with SQL, outside TEmpresa,
    // so only its deletion touches them.
    ASSERT_TRUE(e.Incluir());
    const QString chave = QStringLiteral("1, %1, %2, 1, '2020-01-02'").arg(kCnpjB.toLongLong());
    for (qint64 pis : {12345678901LL, 12345678902LL}) {
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (%1, 'X')").arg(pis));
        const QString k = QStringLiteral("1, %1, %2, 1, '2020-01-02'").arg(kCnpjB.toLongLong()).arg(pis);
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (%1)").arg(k));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (%1)").arg(k));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG10_CONTA_EMPREGADO_FGTS (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, NU_EMPREGADO_NORVA) VALUES (%1, 1)").arg(k));
    }
    // The second worker also works elsewhere: he stays.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (2, 123, 12345678902, 1, '2019-01-01')"));
    // Links inserted without IC_ESTADO_MOVIMENTO are found in state 0, and none are found in 2 or
    // 3.
    EXPECT_TRUE(e.TemVinculosNosEstados({0}));
    EXPECT_FALSE(e.TemVinculosNosEstados({2, 3}));
    ASSERT_TRUE(e.Carregar(1, kCnpjB));
    // No responsible holds kCnpjB, so the row itself goes, together with the establishment's
    // links, rescissions and accounts. The link at (2, 123) stays, and of the two workers only the
    // one with that other link remains.
    ASSERT_TRUE(e.Excluir());
    auto contar = [&](const char* t) { return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t))->Campo(0).Inteiro(); };
    EXPECT_EQ(contar("SFGTBG02_EMPRESA"), 0);
    EXPECT_EQ(contar("SFGTBG04_VINCULO_EMPREGATICIO"), 1);
    EXPECT_EQ(contar("SFGTBG06_INFORMACAO_RESCISAO"), 0);
    EXPECT_EQ(contar("SFGTBG10_CONTA_EMPREGADO_FGTS"), 0);
    EXPECT_EQ(contar("SFGTBG03_EMPREGADO"), 1);
    // No transaction is left open after the deletion.
    EXPECT_FALSE(Db().EmTransacao());
    Q_UNUSED(chave);
}

TEST_F(Estabelecimentos_, FpasAgainstCategorySixLinks) {
    TEmpresa e;
    PreencherEmpresa(e, kCnpjB);
    ASSERT_TRUE(e.Incluir());
    // A category 6 link, inserted by SQL under this FPAS 515 establishment, makes ValidarFPAS
    // refuse with 0429.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (1, %1, 1, 6, '2020-01-01')").arg(kCnpjB.toLongLong()));
    EXPECT_FALSE(e.ValidarFPAS());
    EXPECT_EQ(e.CodigoMensagem, QStringLiteral("0429"));
}

// A validation of many records keeps the link counts of every establishment
// from one query: the answers must be those of the query per establishment.
TEST_F(Estabelecimentos_, FpasAgainstLinkCategoriesWithAndWithoutTheMemory) {
    const struct {
        int tipo;
        qint64 inscricao;
        int categoria;
    } vinculos[] = {{1, 11111111000191, 6}, {1, 22222222000191, 1}, {2, 111111111111, 1}, {2, 222222222222, 6},
                    {2, 222222222222, 6}};
    // Each PIS is 10000000000 plus the entry's index, taken from the pointer difference, so every
    // row differs. The last two rows share employer and category.
    for (const auto& v : vinculos)
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO) VALUES (%1, %2, %3, %4, '2020-01-01')")
                          .arg(v.tipo)
                          .arg(v.inscricao)
                          .arg(10000000000LL + (&v - vinculos))
                          .arg(v.categoria));
    // Type 1 with FPAS 515 is refused with 0429 when a category 6 link exists. Type 2 with FPAS
    // 868 is refused with 0432 when a category 1 link exists, while category 6 links pass.
    // Establishments without links pass.
    const struct {
        int tipo;
        const char* inscricao;
        const char* fpas;
        const char* codigo;
    } casos[] = {{1, "11111111000191", "515", "0429"}, {1, "22222222000191", "515", ""}, {1, "33333333000191", "515", ""},
                 {2, "111111111111", "868", "0432"},   {2, "222222222222", "868", ""},   {2, "333333333333", "868", ""}};
    // Two passes over the same cases: first without, then with a TMemoriaReferencias alive for the
    // whole pass. Nothing refers to ativa, so only its existence differs between the passes, and
    // both must give the same answers.
    for (const bool memoria : {false, true}) {
        std::unique_ptr<TMemoriaReferencias> ativa;
        if (memoria) ativa = std::make_unique<TMemoriaReferencias>();
        for (const auto& c : casos) {
            // Nothing is inserted for these; ValidarFPAS works on the type, registration and FPAS
            // set here.
            TEmpresa e;
            PreencherEmpresa(e, QString::fromLatin1(c.inscricao));
            e.TipoInscricao = c.tipo;
            e.FPAS = QString::fromLatin1(c.fpas);
            EXPECT_EQ(e.ValidarFPAS(), QString::fromLatin1(c.codigo).isEmpty()) << c.inscricao << " " << memoria;
            EXPECT_EQ(e.CodigoMensagem, QString::fromLatin1(c.codigo)) << c.inscricao << " " << memoria;
        }
    }
}

TEST_F(Estabelecimentos_, ChangingTheResponsibleKeyKeepsOneResponsibleRow) {
    TResponsavel r;
    PreencherResponsavel(r, kCnpjA);
    ASSERT_TRUE(r.Incluir());
    // A payment date is set so that GravarAbertura writes the opening row on the responsible's
    // key.
    r.DataPagamento = 46000;
    ASSERT_TRUE(r.GravarAbertura());
    TEmpresa e;
    PreencherEmpresa(e, kCnpjB);
    ASSERT_TRUE(e.Incluir());

    // New key that is an establishment: it becomes 'A', the old 'R' row goes.
    TResponsavel novo;
    PreencherResponsavel(novo, kCnpjB);
    // The responsible moves to kCnpjB, which is an establishment's key. That row becomes 'A' and
    // keeps its establishment columns, and the old responsible-only row at kCnpjA is removed.
    ASSERT_TRUE(novo.Alterar()) << novo.CodigoMensagem.toStdString();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("%1 A 1/4711302/515").arg(kCnpjB.toLongLong())});
    // The opening row follows the key change.
    auto ab = Db().Consultar(QStringLiteral("SELECT NU_INSCRICAO FROM SFGTBG01_ABERTURA_RECOLHIMENTO"));
    EXPECT_EQ(ab->Campo(0).Inteiro64(), kCnpjB.toLongLong());

    // Back to a new key: the 'A' row stays as a plain establishment.
    TResponsavel terceiro;
    PreencherResponsavel(terceiro, kCnpjA);
    // The responsible moves back to kCnpjA, which is now free. kCnpjB returns to 'E' with its
    // columns intact, and a fresh responsible row with empty establishment columns appears.
    ASSERT_TRUE(terceiro.Alterar());
    EXPECT_EQ(Linhas(), (QStringList{QStringLiteral("%1 E 1/4711302/515").arg(kCnpjB.toLongLong()),
                                     QStringLiteral("11222333000181 R //")}));
    EXPECT_FALSE(Db().EmTransacao());
}

TEST_F(Estabelecimentos_, ListByNameEscapesLikeWildcards) {
    TEmpresa e;
    PreencherEmpresa(e, kCnpjA);
    ASSERT_TRUE(e.Incluir());
    TEmpresa l;
    // Matches part of the name 'COMERCIO AA 111 LTDA', so one row.
    ASSERT_TRUE(l.ListarPorNome(QStringLiteral("AA 1")));
    EXPECT_EQ(l.Quantidade(), 1);
    // A '%' is searched as a character, not as a wildcard, so nothing matches.
    ASSERT_TRUE(l.ListarPorNome(QStringLiteral("%")));
    EXPECT_EQ(l.Quantidade(), 0);
    // A quote in the text still gives a successful, empty search.
    ASSERT_TRUE(l.ListarPorNome(QStringLiteral("O'B")));
    EXPECT_EQ(l.Quantidade(), 0);
}

// An insert the database refuses (the key is taken) is a code, not an
// exception, and leaves no transaction open; inside a caller's transaction the
// caller decides.
TEST_F(Estabelecimentos_, ResponsibleInsertRefusedIsACode) {
    TResponsavel r;
    PreencherResponsavel(r, kCnpjA);
    ASSERT_TRUE(r.Incluir());
    TResponsavel outra;
    PreencherResponsavel(outra, kCnpjA);
    // Same key as r, so the database refusal comes back as false with 0144 and no transaction
    // stays open.
    EXPECT_FALSE(outra.Incluir());
    EXPECT_EQ(outra.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_FALSE(Db().EmTransacao());

    // Inside a transaction the caller opened, the refusal leaves that transaction open, and the
    // caller undoes it.
    Db().IniciarTransacao();
    EXPECT_FALSE(outra.Incluir());
    EXPECT_TRUE(Db().EmTransacao());
    Db().Desfazer();
    // r was committed before the transaction began, so the undo leaves its row in place.
    EXPECT_EQ(Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG02_EMPRESA"))->Campo(0).Inteiro(), 1);
}
