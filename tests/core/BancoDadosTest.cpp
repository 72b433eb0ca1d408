// The database layer on a real embedded database.
#include "BancoTeste.h"
#include "core/Datas.h"
#include "core/Negocio.h"
#include "core/Sistema.h"

#include <QFile>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Fixture over TBancoTeste with a row counter and a reader for log files.
class BancoDados_ : public TBancoTeste {
protected:
    // tabela may carry a WHERE clause after the name, as the transaction test passes one. The
    // count is read by its alias N, as a 64-bit integer.
    qint64 Contar(const QString& tabela) {
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabela)->Campo(QStringLiteral("N")).Inteiro64();
    }
    QString LerLog(const QString& nome) {
        QFile f(CaminhoPrograma(nome));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

// Minimal entity over the message table.
class TMensagemTeste : public TNegocio {
public:
    // Sets the SELECT and FROM parts before any Listar can use them.
    TMensagemTeste() { DefinirConsulta(); }
    // -1 means no row is loaded; DefinirConsulta resets it to -1.
    int Numero = -1;
    QString Texto;
    // Campos and Tabelas each end in a space, so Campos + Tabelas + onde joins into one statement.
    // onde must be empty or a WHERE clause. Ordering by NU_MENSAGEM gives the tests a fixed row
    // order.
    bool Listar(const QString& onde) { return ConsultarPadrao(Campos + Tabelas + onde + QStringLiteral(" ORDER BY NU_MENSAGEM")); }
    // Counts CarregarLinha calls, so a test can tell whether a failed locate loaded any row.
    int carregamentos = 0;

protected:
    // Besides the query parts, this clears the loaded values back to -1 and empty text.
    void DefinirConsulta() override {
        Campos = QStringLiteral("SELECT NU_MENSAGEM, DE_MENSAGEM ");
        Tabelas = QStringLiteral("FROM SFGTBT13_MENSAGEM_SISTEMA ");
        Numero = -1;
        Texto.clear();
    }
    void LiberarPartes() override {}
    // Runs the base loading first, then copies the current row's two columns into Numero and
    // Texto.
    void CarregarLinha() override {
        TNegocio::CarregarLinha();
        ++carregamentos;
        Numero = Campo(QStringLiteral("NU_MENSAGEM")).Inteiro();
        Texto = Campo(QStringLiteral("DE_MENSAGEM")).Texto();
    }
};

}  // namespace

// RDB$SYSTEM_FLAG = 0 leaves out the engine's own tables, and a null RDB$VIEW_BLR leaves out
// views. TRIM strips the padding of the CHAR relation names. 39 user tables must exist, five of
// them checked by name.
TEST_F(BancoDados_, EveryTableOfTheSchemaExists) {
    auto ds = Db().Consultar(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
    QStringList nomes;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) nomes << ds->Campo(QStringLiteral("NOME")).Texto();
    EXPECT_EQ(nomes.size(), 39);
    for (const char* t : {"SFGTBG01_ABERTURA_RECOLHIMENTO", "SFGTBG22_EMPREGADO_CNSGTRA", "SFGTBT24_INSTITUICAO_CNSGTRA",
                          "SFGTBG18_INCONSISTENCIA_ARQUIVO", "SFGTBT17_INDICE_SIMPLIFICADO"})
        EXPECT_TRUE(nomes.contains(QString::fromLatin1(t))) << t;
}

// With no rows, Quantidade is 0, Fim is true at once, and a named field reads as null without
// throwing.
TEST_F(BancoDados_, EmptySelectIsAValidEmptyResult) {
    auto ds = Db().Consultar(QStringLiteral("SELECT * FROM SFGTBG02_EMPRESA"));
    EXPECT_EQ(ds->Quantidade(), 0);
    EXPECT_TRUE(ds->Fim());
    EXPECT_TRUE(ds->Campo(QStringLiteral("NU_INSCRICAO")).Nulo());
}

// Executar returns the number of affected rows, here 0, and leaves no transaction open.
TEST_F(BancoDados_, UpdateMatchingNothingReturnsZero) {
    EXPECT_EQ(Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NO_BAIRRO = 'X' WHERE NU_INSCRICAO = 1")), 0);
    EXPECT_FALSE(Db().EmTransacao());
}

// Each single-row statement returns 1, and no transaction is left open after either call.
TEST_F(BancoDados_, ExecutarCountsRowsAndCommitsByItself) {
    EXPECT_EQ(Db().Executar(QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('ZZ')")), 1);
    EXPECT_FALSE(Db().EmTransacao());
    EXPECT_EQ(Db().Executar(QStringLiteral("DELETE FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = 'ZZ'")), 1);
}

// Seven dates around day 0 and a leap day. Each row gets NU_PIS 98765432100 + n with n = 1 to 7,
// so ORDER BY NU_PIS returns the rows in the array's order.
TEST_F(BancoDados_, KeysMoneyTextAndDatesSurviveTheRoundTrip) {
    struct Caso {
        const char* data;
    } datas[] = {{"1899-12-29"}, {"1899-12-30"}, {"1900-03-01"}, {"1967-01-01"}, {"2000-02-29"}, {"2038-01-19"}, {"2040-12-31"}};
    int n = 0;
    for (const auto& c : datas) {
        ++n;
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, "
                                     "NU_CATEGORIA, DT_ADMISSAO_VINCULO, VR_SALDO_RESCISORIO, IC_TIPO_PNSO_ALMNA) VALUES "
                                     "(1, 99999999999999, %1, 1, '%2', 123456789012.34, 'N')")
                          .arg(98765432100 + n)
                          .arg(QString::fromLatin1(c.data)));
    }
    // CHAVE concatenates three casts, 14 + 11 + 10 characters, checking how each type renders as
    // text.
    auto ds = Db().Consultar(QStringLiteral(
        "SELECT NU_INSCRICAO, NU_PIS, DT_ADMISSAO_VINCULO, VR_SALDO_RESCISORIO, "
        "CAST(NU_INSCRICAO AS CHAR(14)) || CAST(NU_PIS AS CHAR(11)) || CAST(DT_ADMISSAO_VINCULO AS CHAR(10)) AS CHAVE "
        "FROM SFGTBG06_INFORMACAO_RESCISAO ORDER BY NU_PIS"));
    ASSERT_EQ(ds->Quantidade(), static_cast<int>(std::size(datas)));
    // datas[n++] raises n before the CHAVE check. On the first row, n becomes 1 and the expected
    // PIS is 98765432101.
    n = 0;
    for (ds->Primeiro(); !ds->Fim(); ds->Proximo()) {
        const QString esperada = QString::fromLatin1(datas[n++].data);
        const QDate d = QDate::fromString(esperada, Qt::ISODate);
        EXPECT_EQ(ds->Campo(QStringLiteral("DT_ADMISSAO_VINCULO")).Data(), DataDeQDate(d)) << esperada.toStdString();
        EXPECT_EQ(QDateDeData(ds->Campo(QStringLiteral("DT_ADMISSAO_VINCULO")).Data()), d);
        EXPECT_EQ(ds->Campo(QStringLiteral("NU_INSCRICAO")).Inteiro64(), 99999999999999LL);
        // 123456789012.34 is read back as 12345678901234 cents.
        EXPECT_EQ(ds->Campo(QStringLiteral("VR_SALDO_RESCISORIO")).Centavos(), 12345678901234LL);
        EXPECT_EQ(ds->Campo(QStringLiteral("CHAVE")).Texto(),
                  QStringLiteral("99999999999999%1%2").arg(98765432100 + n).arg(esperada));
    }
    // Day 0 is 1899-12-30. 1967-01-01 falls 24473 days after it, and 2000-02-29 falls 36585 days
    // after it.
    EXPECT_EQ(DataDeQDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DataDeQDate(QDate(1967, 1, 1)), 24473.0);
    EXPECT_EQ(DataDeQDate(QDate(2000, 2, 29)), 36585.0);
}

TEST_F(BancoDados_, Win1252TextIsKeptByteForByte) {
    const QString texto = QStringLiteral("Ação ÇÁÉÍÓÚãõâêô – “aspas” € ‰ 'x'");
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('ZZ', '%1')")
                      .arg(QString(texto).replace(u'\'', QStringLiteral("''"))));
    auto ds = Db().Consultar(QStringLiteral("SELECT DE_SAQUE, OCTET_LENGTH(DE_SAQUE) AS BYTES FROM SFGTBT06_MOTIVO_SAQUE WHERE CO_SAQUE = 'ZZ'"));
    EXPECT_EQ(ds->Campo(QStringLiteral("DE_SAQUE")).Texto(), texto);
    EXPECT_EQ(ds->Campo(QStringLiteral("BYTES")).Inteiro(), texto.size());  // one byte per character
}

// Inside a transaction the caller opened, neither a successful nor a failing statement ends that
// transaction. Only Desfazer undoes the insert.
TEST_F(BancoDados_, QueryInsideCallersTransactionNeitherCommitsNorRollsBack) {
    Db().IniciarTransacao();
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('ZZ')"));
    // The argument carries a WHERE clause after the table name.
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = 'ZZ'")), 1);  // sees its own change
    EXPECT_TRUE(Db().EmTransacao());
    EXPECT_THROW(Db().Consultar(QStringLiteral("SELECT NADA FROM TABELA_INEXISTENTE")), EFalha);
    EXPECT_TRUE(Db().EmTransacao());  // a failing query leaves the caller's transaction alone
    EXPECT_THROW(Db().Executar(QStringLiteral("INSERT INTO TABELA_INEXISTENTE VALUES (1)")), EFalha);
    EXPECT_TRUE(Db().EmTransacao());
    Db().Desfazer();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF = 'ZZ'")), 0);
}

// A TComando separate from the main transaction. 'Z1' goes into the main transaction, which is
// rolled back. 'Z2' is committed at once, and 'Z3' is committed by comando.Confirmar. Only Z2 and
// Z3 remain.
TEST_F(BancoDados_, SecondTransactionSurvivesRollbackOfTheMainOne) {
    TComando comando(Db());
    Db().IniciarTransacao();
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('Z1')"));
    // Outside a transaction of its own the statement commits at once.
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('Z2')"), &comando);
    EXPECT_FALSE(comando.EmTransacao());
    // Inside one it commits when the caller says so.
    comando.IniciarTransacao();
    Db().Executar(QStringLiteral("INSERT INTO SFGTBT08_UNIDADE_FEDERACAO (SG_UF) VALUES ('Z3')"), &comando);
    comando.Confirmar();
    // Undoes only 'Z1', the row written in the main transaction.
    Db().Desfazer();
    auto ds = Db().Consultar(QStringLiteral("SELECT SG_UF FROM SFGTBT08_UNIDADE_FEDERACAO WHERE SG_UF STARTING WITH 'Z' ORDER BY 1"));
    ASSERT_EQ(ds->Quantidade(), 2);
    EXPECT_EQ(ds->Campo(QStringLiteral("SG_UF")).Texto(), QStringLiteral("Z2"));
    ds->Proximo();
    EXPECT_EQ(ds->Campo(QStringLiteral("SG_UF")).Texto(), QStringLiteral("Z3"));
}

TEST_F(BancoDados_, SqlLogRecordsSuccessAndFailure) {
    // With the SQL log on, each statement adds an entry to PSMNBD.log.
    Db().DefinirLogSQL(true);
    Db().Executar(QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NO_BAIRRO = 'X' WHERE 1 = 0"));
    Db().Consultar(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_THROW(Db().Executar(QStringLiteral("DELETE FROM TABELA_INEXISTENTE")), EFalha);
    const QStringList linhas = LerLog(QStringLiteral("PSMNBD.log")).split(u'\n');
    // Entry: empty line, window caption (none here), date line, text, result, empty line.
    ASSERT_GE(linhas.size(), 6);
    EXPECT_EQ(linhas[0], QString());
    EXPECT_EQ(linhas[1], QString());
    EXPECT_TRUE(linhas[2].endsWith(QStringLiteral(" ----------------------")));
    // The trailing " ----------------------" is 23 characters, a space and 22 dashes, which leaves
    // 19 characters before it.
    EXPECT_EQ(linhas[2].size(), 19 + 23);
    EXPECT_EQ(linhas[3], QStringLiteral("UPDATE SFGTBG02_EMPRESA SET NO_BAIRRO = 'X' WHERE 1 = 0"));
    EXPECT_EQ(linhas[4], QStringLiteral("SUCESSO             ----------------------"));
    const QString log = linhas.join(u'\n');
    // The split was on '\n' only, so the SELECT's text and its "Tempo " part, separated by '\r',
    // stay on one line.
    EXPECT_TRUE(log.contains(QStringLiteral("SELECT 1 FROM RDB$DATABASE\rTempo ")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Diferença ")));
    // The failing DELETE is followed by an ERRO line, and the database's error text that follows
    // must name the table.
    const qsizetype erro = log.indexOf(QStringLiteral("DELETE FROM TABELA_INEXISTENTE\nERRO              ----------------------\n"));
    ASSERT_GE(erro, 0);
    EXPECT_TRUE(log.mid(erro).contains(QStringLiteral("TABELA_INEXISTENTE\n"), Qt::CaseInsensitive));
    // Of the three statements, exactly one is logged as a failure.
    EXPECT_EQ(log.count(QStringLiteral("ERRO              ")), 1);
}

TEST_F(BancoDados_, EntityCursorAndLocate) {
    // Clears 9990 and above so that the listing returns exactly these three rows.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBT13_MENSAGEM_SISTEMA WHERE NU_MENSAGEM >= 9990"));
    for (int i : {9990, 9991, 9992})
        Db().Executar(QStringLiteral("INSERT INTO SFGTBT13_MENSAGEM_SISTEMA VALUES (%1, 'T%1')").arg(i));
    TMensagemTeste m;
    // Cursor calls before any Listar throw EFalha.
    EXPECT_THROW(m.Primeiro(), EFalha);
    try {
        m.Fim();
    } catch (const EFalha& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("DataSet não inicializado"));
    }
    // A successful Listar loads the first row, so Numero is 9990 at once.
    ASSERT_TRUE(m.Listar(QStringLiteral("WHERE NU_MENSAGEM >= 9990")));
    EXPECT_EQ(m.Quantidade(), 3);
    EXPECT_EQ(m.Numero, 9990);
    m.Proximo();
    m.Proximo();
    EXPECT_EQ(m.Numero, 9992);
    EXPECT_FALSE(m.Fim());
    m.Proximo();  // past the last row: end of data, last row loaded again
    EXPECT_TRUE(m.Fim());
    EXPECT_EQ(m.Numero, 9992);
    // Locating by a column value moves to the matching row and loads it.
    EXPECT_TRUE(m.LocalizarValor(QStringLiteral("DE_MENSAGEM"), QStringLiteral("T9991")));
    EXPECT_EQ(m.Numero, 9991);
    const int antes = m.carregamentos;
    // A failed locate loads nothing: carregamentos, Numero and Fim stay as they were.
    EXPECT_FALSE(m.LocalizarValor(QStringLiteral("DE_MENSAGEM"), QStringLiteral("nenhum")));
    EXPECT_EQ(m.Numero, 9991);  // properties as they were
    EXPECT_EQ(m.carregamentos, antes);
    EXPECT_TRUE(m.Fim());
    // Field names match regardless of case.
    EXPECT_TRUE(m.ExisteCampo(QStringLiteral("de_mensagem")));
    EXPECT_FALSE(m.ExisteCampo(QStringLiteral("NADA")));
}

// A database error makes Listar return false with CodigoMensagem "0144". A later successful
// Listar, even one returning no rows, clears the code.
TEST_F(BancoDados_, EntityTurnsDatabaseErrorsIntoCode0144) {
    TMensagemTeste m;
    EXPECT_FALSE(m.Listar(QStringLiteral("WHERE COLUNA_INEXISTENTE = 1")));
    EXPECT_EQ(m.CodigoMensagem, QStringLiteral("0144"));
    EXPECT_TRUE(m.Listar(QStringLiteral("WHERE 1 = 0")));
    EXPECT_TRUE(m.CodigoMensagem.isEmpty());
}

// As the assertions show, mode 0 returns the held instance, or null, without creating one. Mode 1
// returns the instance Instancia made, and mode 3 throws std::invalid_argument. Mode 2 returns
// null, and after it mode 0 also returns null.
TEST(InstanciaClasse, ModesOfTheAccessor) {
    EXPECT_EQ(TDBUtils::AcessarInstancia(0), nullptr);
    TDBUtils* a = TDBUtils::Instancia();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TDBUtils::AcessarInstancia(1), a);
    EXPECT_EQ(TDBUtils::AcessarInstancia(0), a);
    try {
        TDBUtils::AcessarInstancia(3);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Parâmetro 3 ilegal em AccessInstance");
    }
    delete a;  // destroying the held instance clears the reference
    EXPECT_EQ(TDBUtils::AcessarInstancia(0), nullptr);
    TDBUtils* b = TDBUtils::Instancia();
    EXPECT_EQ(TDBUtils::AcessarInstancia(2), nullptr);
    EXPECT_EQ(TDBUtils::AcessarInstancia(0), nullptr);
    // After mode 2 the accessor no longer returns b, so the test deletes it itself.
    delete b;
}
