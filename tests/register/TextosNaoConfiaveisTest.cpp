// Names that look like SQL or like placeholders ("%1", "'", "--") reach the
// register unchanged through the entity saves of the screens, and move no
// other value: every other column of the row keeps what was given.
#include "BancoTeste.h"
#include "register/AlteracaoCadastral.h"
#include "register/Empresa.h"
#include "register/Responsavel.h"

#include <QMap>

// Lets googletest print a QString, including the values inside the QMap comparisons below, as its
// UTF-8 text in quotes rather than as raw bytes when an expectation fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Each one breaks a statement built the wrong way: an apostrophe ends the
// literal, "--" comments out the rest, "%N" is taken by a later QString::arg().
const char* const kNomes[] = {
    "%1",
    "A %10 B %11 %2",
    "O'BRIEN",
    "''",
    "-- X",
    "X'); DELETE FROM SFGTBG02_EMPRESA --",
    "%1' OR '1'='1",
};

// The row as column -> text (NULL for null), read back from the database.
QMap<QString, QString> Linha(TIbxUtils& db, const QString& sql) {
    auto ds = db.Consultar(sql);
    QMap<QString, QString> r;
    // A count other than one fails the current test but still returns an empty map, so a missing
    // or doubled row shows up as a map mismatch in the caller instead of a read past the result.
    EXPECT_EQ(ds->Quantidade(), 1) << sql.toStdString();
    if (ds->Quantidade() != 1) return r;
    for (int k = 0; k < ds->Colunas().size(); ++k) {
        const TValor& v = ds->Valor(0, k);
        // Each value becomes text keyed by column name: null becomes the word NULL, text is kept
        // as is, and anything else goes through QString::number on its integer. A numeric column
        // therefore compares as its decimal digits, so the CEP given as "01310100" reads back as
        // "1310100".
        r.insert(ds->Colunas()[k], v.tipo == TValor::Nulo    ? QStringLiteral("NULL")
                                   : v.tipo == TValor::Texto ? v.texto
                                                             : QString::number(v.inteiro));
    }
    return r;
}

// SELECT * returns the whole row, so EmpresaEsperada must name every column of it. An extra column
// the save filled, or one it left out, makes the two maps differ.
const QString kEmpresa = QStringLiteral("SELECT * FROM SFGTBG02_EMPRESA WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = 11222333000181");

// Fills every field the establishment save writes with fixed plain values. Only the name varies
// between runs, so any difference in another column can only come from the hostile name.
void PreencherEmpresa(TEmpresa& e, const QString& nome) {
    e.TipoInscricao = 1;
    e.Inscricao = QStringLiteral("11222333000181");
    e.RazaoSocial = nome;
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

// Expected row with the numeric columns written as Linha renders them. CEP loses its leading zero,
// and contact and email stay NULL because PreencherEmpresa never sets them. The state column is
// "E" here, while the responsible save in the next test stores "R".
QMap<QString, QString> EmpresaEsperada(const QString& nome, const QString& logradouro = QStringLiteral("RUA DAS FLORES 100")) {
    return {{QStringLiteral("NU_TIPO_INSO_EMPRA"), QStringLiteral("1")},
            {QStringLiteral("NU_INSCRICAO"), QStringLiteral("11222333000181")},
            {QStringLiteral("NU_SIMPLES"), QStringLiteral("1")},
            {QStringLiteral("SG_UF"), QStringLiteral("SP")},
            {QStringLiteral("NU_IBGE"), QStringLiteral("4711302")},
            {QStringLiteral("NU_INSS"), QStringLiteral("515")},
            {QStringLiteral("NO_RAZAO_SOCIAL"), nome},
            {QStringLiteral("DE_LOGRADOURO"), logradouro},
            {QStringLiteral("NO_BAIRRO"), QStringLiteral("CENTRO")},
            {QStringLiteral("NU_CEP"), QStringLiteral("1310100")},
            {QStringLiteral("NO_LOCALIDADE"), QStringLiteral("SAO PAULO")},
            {QStringLiteral("NU_DDD"), QStringLiteral("11")},
            {QStringLiteral("NU_TELEFONE"), QStringLiteral("32223333")},
            {QStringLiteral("NO_CONTATO"), QStringLiteral("NULL")},
            {QStringLiteral("CO_ENDERECO_VIRTUAL_CONTATO"), QStringLiteral("NULL")},
            {QStringLiteral("IC_ESTADO_EMPRESA"), QStringLiteral("E")}};
}

using TextosNaoConfiaveis_ = TBancoTeste;

TEST_F(TextosNaoConfiaveis_, EstablishmentSaveKeepsTheNameAndEveryOtherColumn) {
    // The table is emptied at the start of every pass, so each name is tested alone. Incluir then
    // always inserts, and kEmpresa finds exactly one row.
    for (const char* bruto : kNomes) {
        const QString nome = QString::fromUtf8(bruto);
        SCOPED_TRACE(bruto);
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA"));
        TEmpresa e;
        PreencherEmpresa(e, nome);
        // On failure the entity's message code is printed, which tells a refused save from a
        // failed statement.
        ASSERT_TRUE(e.Incluir()) << e.CodigoMensagem.toStdString();
        EXPECT_EQ(Linha(Db(), kEmpresa), EmpresaEsperada(nome));

        // Edited: the hostile text now in the street too, the name back to a plain one.
        e.RazaoSocial = QStringLiteral("COMERCIO LTDA");
        // Moving the hostile text from the name to the street also covers the update statement and
        // a second column, which Incluir alone would not reach.
        e.Endereco().Logradouro = nome;
        ASSERT_TRUE(e.Alterar()) << e.CodigoMensagem.toStdString();
        // The plain name must replace the hostile one, and the street must hold the hostile text
        // exactly as given.
        EXPECT_EQ(Linha(Db(), kEmpresa), EmpresaEsperada(QStringLiteral("COMERCIO LTDA"), nome));
    }
}

TEST_F(TextosNaoConfiaveis_, ResponsibleSaveKeepsNameContactAndEmail) {
    // Only the columns the responsible save is expected to fill are selected. The key in the WHERE
    // clause has no leading zero because NU_INSCRICAO is numeric, while the entity below is given
    // "04597016000170".
    const QString sql = QStringLiteral("SELECT NO_RAZAO_SOCIAL, NO_CONTATO, CO_ENDERECO_VIRTUAL_CONTATO, NO_BAIRRO, NU_CEP, "
                                       "NO_LOCALIDADE, NU_DDD, NU_TELEFONE, IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA "
                                       "WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = 4597016000170");
    for (const char* bruto : kNomes) {
        const QString nome = QString::fromUtf8(bruto);
        SCOPED_TRACE(bruto);
        Db().Executar(QStringLiteral("DELETE FROM SFGTBG02_EMPRESA"));
        TResponsavel r;
        r.TipoInscricao = 1;
        r.Inscricao = QStringLiteral("04597016000170");
        r.RazaoSocial = nome;
        r.Endereco().Bairro = QStringLiteral("BELA VISTA");
        r.Endereco().CEP = QStringLiteral("01310100");
        r.Endereco().Cidade = QStringLiteral("SAO PAULO");
        r.DDD = QStringLiteral("11");
        r.Telefone = QStringLiteral("30304040");
        // The contact gets only the first 20 characters of the name. For example, "X'); DELETE
        // FROM SFGTBG02_EMPRESA --" becomes "X'); DELETE FROM SFG", which still holds an
        // apostrophe and a statement keyword.
        r.NomeContato = nome.left(20);
        // The email embeds the hostile text before a fixed suffix, so quoting must also hold for a
        // value that only contains it.
        r.EmailContato = nome + QStringLiteral("@X.COM");
        ASSERT_TRUE(r.Alterar()) << r.CodigoMensagem.toStdString();  // no responsible yet: inserted
        const QMap<QString, QString> esperado{{QStringLiteral("NO_RAZAO_SOCIAL"), nome},
                                              {QStringLiteral("NO_CONTATO"), nome.left(20)},
                                              {QStringLiteral("CO_ENDERECO_VIRTUAL_CONTATO"), nome + QStringLiteral("@X.COM")},
                                              {QStringLiteral("NO_BAIRRO"), QStringLiteral("BELA VISTA")},
                                              {QStringLiteral("NU_CEP"), QStringLiteral("1310100")},
                                              {QStringLiteral("NO_LOCALIDADE"), QStringLiteral("SAO PAULO")},
                                              {QStringLiteral("NU_DDD"), QStringLiteral("11")},
                                              {QStringLiteral("NU_TELEFONE"), QStringLiteral("30304040")},
                                              {QStringLiteral("IC_ESTADO_EMPRESA"), QStringLiteral("R")}};
        EXPECT_EQ(Linha(Db(), sql), esperado);
        // The second save of the same key takes the update path. Comparing against the same map
        // shows that updating with unchanged values rewrites nothing differently from the insert.
        ASSERT_TRUE(r.Alterar()) << r.CodigoMensagem.toStdString();  // now the update
        EXPECT_EQ(Linha(Db(), sql), esperado);
    }
}

// The register adopting the name the bank holds for a worker: the bank's text
// is outside input.
TEST_F(TextosNaoConfiaveis_, AdoptingTheBanksNameStoresItAsGiven) {
    // Two workers: the one renamed below, with a CTPS that must survive the rename, and a second
    // one whose name must stay "OUTRO" through every pass.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO, NU_CTPS) VALUES (12056412545, 'MARIA', '0012345')"));
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NO_EMPREGADO) VALUES (10000000001, 'OUTRO')"));
    for (const char* bruto : kNomes) {
        const QString nome = QString::fromUtf8(bruto);
        SCOPED_TRACE(bruto);
        TAlteracaoCadastral alteracao;
        // Arguments are link type, category, the choice "N", the new name, admission date, PIS and
        // employer. This test checks only that the name is stored exactly as given.
        ASSERT_TRUE(alteracao.ConfirmarAlteracao(1, 1, QStringLiteral("N"), nome, DataDeQDate(QDate(2015, 3, 2)), 12056412545LL,
                                                 11222333000181LL));
        EXPECT_EQ(Linha(Db(), QStringLiteral("SELECT NO_EMPREGADO, NU_CTPS FROM SFGTBG03_EMPREGADO WHERE NU_PIS = 12056412545")),
                  (QMap<QString, QString>{{QStringLiteral("NO_EMPREGADO"), nome}, {QStringLiteral("NU_CTPS"), QStringLiteral("0012345")}}));
        // The untouched worker still reads "OUTRO", so no hostile name widened the rename beyond
        // the given PIS.
        EXPECT_EQ(Linha(Db(), QStringLiteral("SELECT NO_EMPREGADO FROM SFGTBG03_EMPREGADO WHERE NU_PIS = 10000000001")).value(
                      QStringLiteral("NO_EMPREGADO")),
                  QStringLiteral("OUTRO"));
    }
}

}  // namespace
