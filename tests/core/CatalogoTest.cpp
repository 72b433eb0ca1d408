// The data the database ships with.
#include "BancoTeste.h"
#include "core/CriacaoBanco.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Reads the catalog resource and runs its text through ComandosMensagens. For each resulting
// command, it takes the first number after "VALUES (" as the message code. The open uses EXPECT
// rather than ASSERT because gtest's ASSERT macros only work in functions returning void. A
// command with no match gives an empty capture, which toInt turns into 0.
QSet<int> CodigosCatalogo() {
    QFile f(QStringLiteral(":/db/mensagens.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<int> codigos;
    for (const QString& c : ComandosMensagens(QString::fromUtf8(f.readAll()))) {
        // Static, so the pattern is compiled once and reused across commands and calls.
        static const QRegularExpression re(QStringLiteral("VALUES \\((\\d+),"));
        codigos.insert(re.match(c).captured(1).toInt());
    }
    return codigos;
}

}  // namespace

// A code without its row shows "Mensagem não encontrada" and aborts file loads:
// every message code written in the source must have a text.
TEST(Catalogo, EveryCodeUsedInTheSourceHasAText) {
    const QSet<int> catalogo = CodigosCatalogo();
    // Keeps the scan below from passing when the resource failed to load or parse and the set is
    // empty.
    ASSERT_GT(catalogo.size(), 300);
    // Any quoted four-digit string, optionally preceded by two upper-case letters or digits, is
    // taken as a message code. Group 1 holds the four digits, so "0212" is looked up as 212,
    // matching the toInt used on the catalog side.
    static const QRegularExpression literal(QStringLiteral("\"(?:[0-9A-Z]{2})?(\\d{4})\""));
    QStringList faltando;
    QDirIterator it(QStringLiteral(KDVL_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(texto); m.hasNext();) {
            const auto r = m.next();
            // Each miss is recorded as the last two path segments plus the quoted literal, so the
            // report shows folder, file and code.
            if (!catalogo.contains(r.captured(1).toInt()))
                faltando << QStringLiteral("%1: %2").arg(caminho.section(u'/', -2), r.captured(0));
        }
    }
    // All misses are gathered before failing, so one run lists every missing code rather than only
    // the first.
    EXPECT_TRUE(faltando.isEmpty()) << faltando.join(u'\n').toStdString();
}

// Each non-blank line not starting with '#' must be a four-character code, a tab and a non-blank
// text. Codes must strictly increase, which rejects both duplicates and lines out of order.
// anterior starts at -1 so that code 0000 is accepted as the first line.
TEST(Catalogo, FileIsSortedWithOneTextPerCode) {
    QFile f(QStringLiteral(":/db/mensagens.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int anterior = -1;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (linha.isEmpty() || linha.startsWith(u'#')) continue;
        const QStringList partes = linha.split(u'\t');
        // ASSERT stops at the first malformed line, since the partes[0] and partes[1] reads below
        // need exactly two fields.
        ASSERT_EQ(partes.size(), 2) << linha.toStdString();
        ASSERT_EQ(partes[0].size(), 4) << linha.toStdString();
        const int n = partes[0].toInt();
        EXPECT_GT(n, anterior) << linha.toStdString();
        EXPECT_FALSE(partes[1].trimmed().isEmpty()) << linha.toStdString();
        anterior = n;
    }
}

// Contar returns the first column of the first row as a 64-bit integer, for single-value COUNT
// queries.
class DadosIniciais_ : public TBancoTeste {
protected:
    qint64 Contar(const QString& sql) { return Db().Consultar(sql)->Campo(0).Inteiro64(); }
};

TEST_F(DadosIniciais_, ReferenceTablesVersionAndBusinessDays) {
    // Each listed reference table only has to hold at least one row; the table below is checked
    // for an exact count.
    for (const char* t : {"SFGTBT01_FPAS", "SFGTBT02_TIPO_OPCAO_SIMPLES", "SFGTBT03_ATIVIDADE_CNAE_NIVEL_5",
                          "SFGTBT04_CATEGORIA_EMPREGADO", "SFGTBT05_OCUPACAO_NIVEL_4", "SFGTBT06_MOTIVO_SAQUE",
                          "SFGTBT07_TIPO_MOVIMENTACAO", "SFGTBT09_TIPO_GRAU_INSTRUCAO", "SFGTBT12_TIPO_ARQUIVO",
                          "SFGTBT14_ALIQUOTA_CALCULO_DPSTO", "SFGTBT19_TPO_STCO_CONTA_EMPRESA", "SFGTBT23_SAQUE_MVMNO_CATEGORIA"})
        EXPECT_GT(Contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))), 0) << t;
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT08_UNIDADE_FEDERACAO")), 27);
    // Sorting by DT_VERSAO_SISTEMA descending and taking the first row reads the newest version
    // entry.
    auto v = Db().Consultar(QStringLiteral(
        "SELECT FIRST 1 CO_VERSAO_SISTEMA FROM SFGTBT22_PARAMETRO_SISTEMA ORDER BY DT_VERSAO_SISTEMA DESC"));
    EXPECT_EQ(v->Campo(0).Texto(), QStringLiteral("3.3.9"));
    // Index tables ship empty; business days cover 1967 to 2040.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT16_INDICE_GUIA_RESCISORIA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT18_INDICE_PRORATA")), 0);
    auto d = Db().Consultar(QStringLiteral("SELECT MIN(DT_UTIL), MAX(DT_UTIL), COUNT(*) FROM SFGTBT15_DIA_UTIL"));
    // Dates read through Campo(...).Texto() come back as dd/MM/yyyy.
    EXPECT_EQ(d->Campo(0).Texto(), QStringLiteral("02/01/1967"));
    EXPECT_EQ(d->Campo(1).Texto(), QStringLiteral("31/12/2040"));
    // These five dates must be missing from the shipped calendar. The next check shows that 20
    // November is present in 2023, so the calendar is not a fixed day-and-month list.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT15_DIA_UTIL WHERE DT_UTIL IN ('2025-03-03', '2025-03-04', "
                                    "'2025-04-18', '2025-06-19', '2024-11-20')")),
              0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBT15_DIA_UTIL WHERE DT_UTIL = '2023-11-20'")), 1);
}

// Semicolons inside a quoted literal or a "--" comment do not end a command, and a doubled quote
// stays as written. Comments and the final semicolon are dropped, and surrounding whitespace is
// trimmed. Trace: "DELETE FROM T -- fim\n;" gives "DELETE FROM T".
TEST(SepararComandos, QuotesAndComments) {
    const QStringList c = SepararComandosSQL(QStringLiteral(
        "-- comentário; com ponto e vírgula\nINSERT INTO T VALUES ('a;b', 'it''s');\n\nDELETE FROM T -- fim\n;"));
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0], QStringLiteral("INSERT INTO T VALUES ('a;b', 'it''s')"));
    EXPECT_EQ(c[1], QStringLiteral("DELETE FROM T"));
}
