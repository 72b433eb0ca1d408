// The line format of the table files, without a database: what is read, what
// is refused, and that every value written reads back as itself.
#include "core/ConjuntoDados.h"
#include "core/Datas.h"
#include "maintenance/Backup.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kdvl;

namespace {

// An empty code is what LerLinhaTabela returns for a line it accepts.
const QString kOk;
// Every refused shape of line gives this one code.
const QString kFormato = QStringLiteral("0574");

TEST(LinhaTabela, ReadsTheExportedFormAndItsTolerances) {
    TLinhaTabela l;
    // -12.50 keeps its text as written, trailing zero included, and the doubled quote becomes one.
    // NULL and '' stay distinct, with the empty string typed as Texto.
    ASSERT_EQ(LerLinhaTabela(QStringLiteral(R"(INSERT INTO "T1" ("A", "B", "C", "D") VALUES (-12.50, 'D''AVILA', NULL, '');)"), l), kOk);
    EXPECT_EQ(l.tabela, u"T1");
    EXPECT_EQ(l.colunas, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    ASSERT_EQ(l.valores.size(), 4u);
    EXPECT_EQ(l.valores[0].tipo, TLiteral::Numero);
    EXPECT_EQ(l.valores[0].texto, u"-12.50");
    EXPECT_EQ(l.valores[1].tipo, TLiteral::Texto);
    EXPECT_EQ(l.valores[1].texto, u"D'AVILA");
    EXPECT_EQ(l.valores[2].tipo, TLiteral::Nulo);
    EXPECT_EQ(l.valores[3].tipo, TLiteral::Texto);
    EXPECT_TRUE(l.valores[3].texto.isEmpty());

    // Plain names are taken in capitals; keywords in any case; the ";" may be absent.
    ASSERT_EQ(LerLinhaTabela(QStringLiteral("  insert into t1 (a,b) values (1,'x')  "), l), kOk);
    EXPECT_EQ(l.tabela, u"T1");
    EXPECT_EQ(l.colunas, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // A quoted name keeps its case and may hold a doubled quote.
    ASSERT_EQ(LerLinhaTabela(QStringLiteral(R"(INSERT INTO "t""x" ("a") VALUES (1);)"), l), kOk);
    // Inside the quotes, "" is one quote, and the lowercase name is kept as written.
    EXPECT_EQ(l.tabela, u"t\"x");

    // Line breaks travel as ASCII_CHAR pieces.
    ASSERT_EQ(LerLinhaTabela(QStringLiteral("INSERT INTO T (A) VALUES (ASCII_CHAR(13) || ASCII_CHAR(10) || 'a''b' || ASCII_CHAR(9));"), l), kOk);
    // The pieces join in order: CR, LF, the text a'b with its quote undoubled, then TAB.
    EXPECT_EQ(l.valores[0].texto, QStringLiteral("\r\na'b\t"));
}

TEST(LinhaTabela, RefusesAnythingButOneInsertOfLiterals) {
    // The cases cover another command, and a second statement after the semicolon with or without
    // spaces. They also cover unpaired quotes, expressions, functions, subqueries, value counts
    // that differ from the columns, trailing comments and raw breaks. ASCII_CHAR(65) is refused
    // even though 13, 10 and 9 are read in the test above.
    const struct {
        const char* nome;
        const char* linha;
    } casos[] = {
        {"vazia", ""},
        {"outro comando", R"(DELETE FROM "T";)"},
        {"segundo comando", R"(INSERT INTO "T" ("A") VALUES (1); DELETE FROM "T";)"},
        {"segundo comando sem brancos", R"(INSERT INTO "T" ("A") VALUES (1);DROP TABLE "T")"},
        {"dois ponto e virgula", R"(INSERT INTO "T" ("A") VALUES (1);;)"},
        {"aspa sem par", R"(INSERT INTO "T" ("A") VALUES ('abc);)"},
        {"aspa sem par no fim", R"(INSERT INTO "T" ("A", "B") VALUES ('a', 'b''))"},
        {"nome sem aspa de fecho", R"(INSERT INTO "T ("A") VALUES (1);)"},
        {"subconsulta", R"(INSERT INTO "T" ("A") VALUES ((SELECT 1 FROM RDB$DATABASE));)"},
        {"expressão", R"(INSERT INTO "T" ("A") VALUES (1+1);)"},
        {"função", R"(INSERT INTO "T" ("A") VALUES (CURRENT_DATE);)"},
        {"concatenação de colunas", R"(INSERT INTO "T" ("A") VALUES ('a' || "B");)"},
        {"ASCII_CHAR imprimível", R"(INSERT INTO "T" ("A") VALUES ('a' || ASCII_CHAR(65));)"},
        {"INSERT ... SELECT", R"(INSERT INTO "T" ("A") SELECT 1 FROM RDB$DATABASE;)"},
        {"menos valores", R"(INSERT INTO "T" ("A", "B") VALUES (1);)"},
        {"mais valores", R"(INSERT INTO "T" ("A") VALUES (1, 2);)"},
        {"sem colunas", R"(INSERT INTO "T" VALUES (1);)"},
        {"comentário", R"(INSERT INTO "T" ("A") VALUES (1); -- x)"},
        {"número malformado", R"(INSERT INTO "T" ("A") VALUES (1.);)"},
        {"número colado a letra", R"(INSERT INTO "T" ("A") VALUES (1e);)"},
        {"quebra crua", "INSERT INTO \"T\" (\"A\") VALUES ('a\rb');"},
        {"RETURNING", R"(INSERT INTO "T" ("A") VALUES (1) RETURNING "A";)"},
    };
    // Each case must fail with the same format code, whatever step rejects it.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaTabela l;
        EXPECT_EQ(LerLinhaTabela(QString::fromUtf8(c.linha), l), kFormato);
    }
}

TEST(LinhaTabela, ValuesMeetTheirColumns) {
    // The third field is the scale: moeda keeps two decimals, so its values are held as
    // hundredths.
    const TColunaTabela inteiro{QStringLiteral("N"), TTipoColunaTabela::Inteiro, 0};
    const TColunaTabela moeda{QStringLiteral("V"), TTipoColunaTabela::Inteiro, 2};
    const TColunaTabela texto{QStringLiteral("T"), TTipoColunaTabela::Texto, 0};
    const TColunaTabela data{QStringLiteral("D"), TTipoColunaTabela::Data, 0};
    const TColunaTabela momento{QStringLiteral("M"), TTipoColunaTabela::DataHora, 0};
    const auto numero = [](const char* t) { return TLiteral{TLiteral::Numero, QString::fromUtf8(t)}; };
    const auto txt = [](const char* t) { return TLiteral{TLiteral::Texto, QString::fromUtf8(t)}; };

    // 1234.5 at scale 2 gives 123450, and 1.5E2 is 150, held as 15000. 42.00 fits scale 0 because
    // its decimals are zero, while 1.234 needs a third place that scale 2 lacks. The 20-digit
    // number is above the qint64 limit of 9223372036854775807.
    const struct {
        const char* nome;
        TLiteral literal;
        TColunaTabela coluna;
        bool aceito;
        qint64 inteiro;  // expected value (Inteiro: at the column's scale; Data: day count)
    } casos[] = {
        {"inteiro", numero("42"), inteiro, true, 42},
        {"inteiro com zeros decimais", numero("42.00"), inteiro, true, 42},
        {"inteiro com decimal", numero("42.5"), inteiro, false, 0},
        {"inscrição de 14 dígitos", numero("12345678000199"), inteiro, true, 12345678000199},
        {"moeda", numero("1234.5"), moeda, true, 123450},
        {"moeda negativa", numero("-0.05"), moeda, true, -5},
        {"moeda com expoente", numero("1.5E2"), moeda, true, 15000},
        {"terceira casa", numero("1.234"), moeda, false, 0},
        {"grande demais", numero("99999999999999999999"), inteiro, false, 0},
        {"texto em número", txt("12"), inteiro, false, 0},
        {"número em texto", numero("12"), texto, false, 0},
        {"data", txt("02/28/2025"), data, true, static_cast<qint64>(DataDeQDate(QDate(2025, 2, 28)))},
        {"31 de fevereiro", txt("02/31/2025"), data, false, 0},
        {"data dia/mês", txt("28/02/2025"), data, false, 0},
        // The other forms the database reads in a statement, for files made elsewhere.
        {"data ISO", txt("2025-02-28"), data, true, static_cast<qint64>(DataDeQDate(QDate(2025, 2, 28)))},
        {"data com pontos", txt("28.02.2025"), data, true, static_cast<qint64>(DataDeQDate(QDate(2025, 2, 28)))},
        {"data ISO impossível", txt("2025-02-30"), data, false, 0},
        {"momento com hora 24", txt("02/28/2025 24:00:00"), momento, false, 0},
        {"momento com cinco decimais", txt("02/28/2025 10:00:00.12345"), momento, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Dates are read month first, so 28/02/2025 fails as month 28. ISO and day.month.year
        // forms are also taken, and an impossible day fails in every form.
        const auto v = ConverterLiteral(c.literal, c.coluna);
        // Acceptance must match, and only accepted cases go on to compare the integer.
        ASSERT_EQ(v.has_value(), c.aceito);
        if (c.aceito) {
            EXPECT_EQ(v->inteiro, c.inteiro);
        }
    }
    // NULL fits every column.
    EXPECT_EQ(ConverterLiteral(TLiteral{}, data)->tipo, TValor::Nulo);
}

TEST(LinhaTabela, EveryValueWrittenReadsBackAsItself) {
    // One column per type, with integer scales 0, 2 and 9, so each case's values line up index for
    // index.
    const std::vector<TColunaTabela> colunas = {
        {QStringLiteral("N"), TTipoColunaTabela::Inteiro, 0},   {QStringLiteral("V"), TTipoColunaTabela::Inteiro, 2},
        {QStringLiteral("F"), TTipoColunaTabela::Inteiro, 9},   {QStringLiteral("T"), TTipoColunaTabela::Texto, 0},
        {QStringLiteral("D"), TTipoColunaTabela::Data, 0},      {QStringLiteral("M"), TTipoColunaTabela::DataHora, 0},
        {QStringLiteral("H"), TTipoColunaTabela::Hora, 0},      {QStringLiteral("R"), TTipoColunaTabela::Real, 0},
    };
    const double dia = DataDeQDate(QDate(2025, 12, 31));
    // As the last test shows, DeInteiro(123450, -2) is 1234.5. The extremes include the lowest
    // qint64 but one, a text holding breaks, quotes and ||, and a moment 0.0001 s before midnight.
    const struct {
        const char* nome;
        std::vector<TValor> valores;
    } casos[] = {
        {"comuns",
         {TValor::DeInteiro(12345678000199), TValor::DeInteiro(123456, -2), TValor::DeInteiro(1234567891, -9),
          TValor::DeTexto(QStringLiteral("D'AVILA")), TValor::DeData(static_cast<qint64>(dia)),
          TValor::DeDataHora(dia + (10 * 3600 + 20 * 60 + 30) / 86400.0), TValor::DeDataHora(0.5), TValor::DeReal(0.1)}},
        {"extremos",
         {TValor::DeInteiro(-9223372036854775807LL), TValor::DeInteiro(-5, -2), TValor::DeInteiro(0, -9),
          TValor::DeTexto(QStringLiteral("linha 1\r\nlinha 2\n\ttab 'aspas' ||")), TValor{},
          TValor::DeDataHora(dia + 86399.9999 / 86400.0), TValor::DeDataHora(0), TValor::DeReal(-1.5e300)}},
        {"textos vazios e brancos",
         {TValor{}, TValor{}, TValor{}, TValor::DeTexto(QStringLiteral("   ")), TValor{}, TValor::DeDataHora(dia + 0.0001 / 86400.0),
          TValor{}, TValor{}}},
        {"só quebras", {TValor{}, TValor{}, TValor{}, TValor::DeTexto(QStringLiteral("\n\n")), TValor{}, TValor{}, TValor{}, TValor{}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString linha = MontarLinhaTabela(QStringLiteral("T"), colunas, c.valores);
        // Text breaks must leave the line as ASCII_CHAR pieces, since a raw break is refused on
        // reading.
        EXPECT_FALSE(linha.contains(u'\n') || linha.contains(u'\r')) << linha.toStdString();
        TLinhaTabela l;
        ASSERT_EQ(LerLinhaTabela(linha, l), kOk) << linha.toStdString();
        ASSERT_EQ(l.valores.size(), colunas.size());
        for (size_t i = 0; i < colunas.size(); ++i) {
            SCOPED_TRACE(colunas[i].nome.toStdString());
            const auto v = ConverterLiteral(l.valores[i], colunas[i]);
            ASSERT_TRUE(v.has_value()) << linha.toStdString();
            const TValor& e = c.valores[i];
            EXPECT_EQ(v->tipo, e.tipo);
            // Scaled integers are compared by their written literal, so a value equals itself
            // whatever scale the column reads it at.
            if (e.tipo == TValor::Inteiro) {
                // Same number, whatever the scale it was read at.
                EXPECT_EQ(LiteralValor(*v, colunas[i].tipo), LiteralValor(e, colunas[i].tipo));
            } else if (e.tipo == TValor::DataHora) {
                // 1e-9 of a day is 86.4 microseconds. The 0.0001 s offset, about 1.16e-9 of a day,
                // passes only if the written time keeps the fourth decimal of a second.
                EXPECT_NEAR(v->real, e.real, 1e-9);
            } else {
                // Every other type must come back exactly. Real values such as 0.1 and -1.5e300
                // must therefore be written with enough digits to read back to the same double.
                EXPECT_EQ(v->inteiro, e.inteiro);
                EXPECT_EQ(v->real, e.real);
                EXPECT_EQ(v->texto, e.texto);
            }
        }
    }
}

TEST(LinhaTabela, OrdinaryValuesLookAsTheFormatShows) {
    const std::vector<TColunaTabela> colunas = {
        {QStringLiteral("NO_RAZAO_SOCIAL"), TTipoColunaTabela::Texto, 0}, {QStringLiteral("VR_TOTAL"), TTipoColunaTabela::Inteiro, 2},
        {QStringLiteral("DT_QUITACAO"), TTipoColunaTabela::Data, 0},      {QStringLiteral("DT_GERACAO"), TTipoColunaTabela::DataHora, 0},
        {QStringLiteral("NU_CEP"), TTipoColunaTabela::Inteiro, 0},
    };
    const double dia = DataDeQDate(QDate(2025, 3, 7));
    const QString linha = MontarLinhaTabela(
        QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA"), colunas,
        {TValor::DeTexto(QStringLiteral("D'AVILA")), TValor::DeInteiro(123450, -2), TValor{},
         TValor::DeDataHora(dia + (8 * 3600 + 5 * 60 + 9) / 86400.0), TValor::DeInteiro(1310000)});
    // Names are quoted, and 123450 at scale -2 is written 1234.5 without the trailing zero. NULL
    // is bare, the moment is month/day/year with whole seconds, and the plain integer is written
    // as is.
    EXPECT_EQ(linha, QStringLiteral(R"(INSERT INTO "SFGTBG08_GUIA_TOTALIZADORA" ("NO_RAZAO_SOCIAL", "VR_TOTAL", "DT_QUITACAO", )"
                                    R"("DT_GERACAO", "NU_CEP") VALUES ('D''AVILA', 1234.5, NULL, '03/07/2025 08:05:09', 1310000);)"));
}

}  // namespace
