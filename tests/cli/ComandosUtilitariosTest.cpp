// kdvl-cli check and truncar, run as the user runs them.
#include "CliSemBancoTeste.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace kdvl::teste;

namespace {

TEST(ComandoCheck, OneValue) {
    // valido sets both the expected exit code (0 or 1) and the expected text; the type name is
    // matched without regard to case, and an all-zero number is refused for cnpj, cpf and pis.
    struct Caso {
        const char* tipo;
        const char* valor;
        bool valido;
    } casos[] = {
        {"cnpj", "11222333000181", true},
        {"cnpj", "11222333000182", false},
        {"cnpj", "00000000000191", true},
        {"cnpj", "191", true},                 // a number: leading zeros do not matter
        {"cnpj", "00000000000000", false},
        {"cnpj", "11.222.333/0001-81", false}, // digits only
        {"cnpj", "011222333000181", false},    // wider than the field
        {"cei", "111111111118", true},
        {"cei", "00111111111118", true},
        {"cei", "111111111110", false},
        {"cpf", "52998224725", true},
        {"cpf", "52998224724", false},
        {"cpf", "00000000000", false},
        {"cpf", "5299822472", false},
        {"pis", "12056412545", true},
        {"pis", "12056412547", false},
        {"pis", "00000000000", false},
        {"cep", "01310100", true},
        {"cep", "20000000", false},
        {"cep", "013101000", false},
        {"CNPJ", "11222333000181", true},
    };
    // Each run takes a single value as an argument and prints one line, "válido" or "inválido".
    for (const auto& c : casos) {
        const TSaida s = Rodar({QStringLiteral("check"), QString::fromLatin1(c.tipo), QString::fromLatin1(c.valor)});
        EXPECT_EQ(s.codigo, c.valido ? 0 : 1) << c.tipo << " " << c.valor << " " << s.erro.toStdString();
        EXPECT_EQ(s.texto, c.valido ? QStringLiteral("válido\n") : QStringLiteral("inválido\n")) << c.tipo << " " << c.valor;
    }
}

// With "-" each input line is checked in turn: "\r\n" endings are accepted, an empty line and one
// with spaces are invalid, and the last line is checked without a line end.
TEST(ComandoCheck, ManyValuesFromStandardInput) {
    const TSaida s = Rodar({QStringLiteral("check"), QStringLiteral("cpf"), QStringLiteral("-")},
                           "52998224725\n52998224724\r\n\n529 982 247 25\n52998224725");
    // Reading from standard input exits with 0 even when some lines are invalid; the verdicts are
    // only in the text, one per input line.
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.texto, QStringLiteral("válido\ninválido\ninválido\ninválido\nválido\n"));
}

// An unknown type or a missing value is a usage error, exit code 2.
TEST(ComandoCheck, UsageErrors) {
    EXPECT_EQ(Rodar({QStringLiteral("check"), QStringLiteral("rg"), QStringLiteral("1")}).codigo, 2);
    EXPECT_EQ(Rodar({QStringLiteral("check"), QStringLiteral("cpf")}).codigo, 2);
}

TEST(ComandoTruncar, PointOrComma) {
    // casas is the number of decimals kept; digits past it are cut and never rounded.
    struct Caso {
        const char* casas;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"2", "10.129", "10.12"}, {"2", "-10,129", "-10.12"}, {"2", "0.999", "0.99"}, {"2", "1.15", "1.15"},
        {"2", "2.675", "2.67"},   {"2", "0,29", "0.29"},     {"2", "1.234,567", "1234.56"}, {"0", "5.9", "5"},
        {"2", "-0.001", "0.00"},  {"3", "7", "7.000"},
    };
    // Worked cases: "2.675" gives "2.67" and "0.999" gives "0.99"; in "1.234,567" the point
    // separates thousands and the comma decimals, giving "1234.56"; "-0.001" loses its sign as
    // "0.00"; "7" with 3 decimals is padded to "7.000".
    for (const auto& c : casos) {
        const TSaida s = Rodar({QStringLiteral("truncar"), QString::fromLatin1(c.casas), QString::fromLatin1(c.valor)});
        EXPECT_EQ(s.codigo, 0) << c.valor << " " << s.erro.toStdString();
        EXPECT_EQ(s.texto, QString::fromLatin1(c.esperado) + u'\n') << c.casas << " " << c.valor;
    }
    // A value that is not a number and a decimals count that is not a number both exit with 2.
    EXPECT_EQ(Rodar({QStringLiteral("truncar"), QStringLiteral("2"), QStringLiteral("abc")}).codigo, 2);
    EXPECT_EQ(Rodar({QStringLiteral("truncar"), QStringLiteral("x"), QStringLiteral("1")}).codigo, 2);
}

}  // namespace
