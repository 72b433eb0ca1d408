// kdvl-cli barcode and check linha, run as the user runs them.
#include "CliSemBancoTeste.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace kdvl::teste;

namespace {

// Builds barcode arguments with a fixed date, inscription and moment so the output is fixed. Only
// the total has to vary.
QStringList Barcode(const char* total, const char* data = "10/03/2009", const char* inscricao = "00123456000199",
                    const char* momento = "10/03/2009 10:20:30") {
    return {QStringLiteral("barcode"), QStringLiteral("--total"), QString::fromUtf8(total), QStringLiteral("--date"),
            QString::fromUtf8(data), QStringLiteral("--inscription"), QString::fromUtf8(inscricao),
            QStringLiteral("--at"), QString::fromUtf8(momento)};
}

}  // namespace

TEST(ComandoBarcode, WorkedExample) {
    const TSaida s = Rodar(Barcode("1234.56"));
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    // A 44-digit barcode and its 48-digit typed line for a total of 1234.56.
    EXPECT_EQ(s.texto, QStringLiteral("barras=85800000012345602392009031006993723001234562\n"
                                      "linha=858000000127345602392003903100699377230012345622\n"));
}

TEST(ComandoBarcode, TotalsTable) {
    // Dot or comma decimals and Brazilian thousands dots all give 123456 cents. 0.005 rounds up to
    // 1 cent. 999999999.995 rounds to 1000000000.00, past the 11 digits of the field, and is
    // refused like it. A numeric total out of range exits 1 with 0530, not the usage code 2.
    struct Caso {
        const char* total;
        int codigo;
        const char* valorNoCodigo;  // positions 5-15 of the barcode
    } casos[] = {
        {"1234.56", 0, "00000123456"}, {"1234,56", 0, "00000123456"}, {"1.234,56", 0, "00000123456"},  {"1234.5", 0, "00000123450"},
        {"1234", 0, "00000123400"},    {"0.005", 0, "00000000001"},    {"0", 0, "00000000000"},
        {"999999999.99", 0, "99999999999"},
        {"1000000000.00", 1, nullptr}, {"999999999.995", 1, nullptr}, {"-0.01", 1, nullptr},
        {"-1234.56", 1, nullptr},      {"123456789012345678901234", 1, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        const TSaida s = Rodar(Barcode(c.total));
        EXPECT_EQ(s.codigo, c.codigo);
        if (c.valorNoCodigo) {
            // barras= is 7 characters, and 4 more skip the barcode's first four digits, so the 11
            // characters from offset 11 are digits 5-15.
            EXPECT_EQ(s.texto.mid(QStringLiteral("barras=").size() + 4, 11), QString::fromUtf8(c.valorNoCodigo));
        } else {
            EXPECT_TRUE(s.texto.isEmpty()) << s.texto.toStdString();  // no code at all
            EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0530 - "))) << s.erro.toStdString();
        }
    }
}

TEST(ComandoBarcode, UsageErrorsAndCurrentMoment) {
    // Each is a usage error, exit 2: a non-number, 31/02, a 15-digit inscription, hour 25, and a
    // call without --date and --inscription.
    EXPECT_EQ(Rodar(Barcode("abc")).codigo, 2);
    EXPECT_EQ(Rodar(Barcode("1", "31/02/2009")).codigo, 2);
    EXPECT_EQ(Rodar(Barcode("1", "10/03/2009", "123456789012345")).codigo, 2);
    EXPECT_EQ(Rodar(Barcode("1", "10/03/2009", "00123456000199", "10/03/2009 25:00:00")).codigo, 2);
    EXPECT_EQ(Rodar({QStringLiteral("barcode"), QStringLiteral("--total"), QStringLiteral("1")}).codigo, 2);

    // Without --at the identifier comes from the clock: still a valid code and line.
    const TSaida s = Rodar({QStringLiteral("barcode"), QStringLiteral("--total"), QStringLiteral("10.00"),
                            QStringLiteral("--date"), QStringLiteral("10/03/2009"), QStringLiteral("--inscription"),
                            QStringLiteral("11222333000181")});
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    const QStringList linhas = s.texto.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    // 7 + 44 is the prefix barras= plus a 44-digit code; 6 + 48 is linha= plus the 48-digit line.
    // The tail checked does not depend on the clock.
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("barras=858")));
    EXPECT_EQ(linhas[0].size(), 7 + 44);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("12223332")));
    EXPECT_EQ(linhas[1].size(), 6 + 48);
    // The line made from the clock's moment passes check linha.
    const TSaida check = Rodar({QStringLiteral("check"), QStringLiteral("linha"), linhas[1].mid(6)});
    EXPECT_EQ(check.codigo, 0);
}

TEST(ComandoCheckLinha, OneValueAndStandardInput) {
    // The line typed in four groups of 12 with spaces is accepted.
    const TSaida boa = Rodar({QStringLiteral("check"), QStringLiteral("linha"),
                              QStringLiteral("858000000127 345602392003 903100699377 230012345622")});
    EXPECT_EQ(boa.codigo, 0);
    EXPECT_EQ(boa.texto, QStringLiteral("válido\n"));
    // The same line with its last digit changed from 2 to 3 is invalid, exit 1.
    const TSaida ruim =
        Rodar({QStringLiteral("check"), QStringLiteral("linha"), QStringLiteral("858000000127345602392003903100699377230012345623")});
    EXPECT_EQ(ruim.codigo, 1);
    EXPECT_EQ(ruim.texto, QStringLiteral("inválido\n"));

    // With - each input line gets one verdict. A CRLF ending is accepted, the line of nines is
    // valid, and the 47-digit line and the blank line are invalid. The exit stays 0 although some
    // lines are invalid.
    const TSaida varias = Rodar({QStringLiteral("check"), QStringLiteral("linha"), QStringLiteral("-")},
                                "858000000127345602392003903100699377230012345622\r\n"
                                "999999999997999999999997999999999997999999999997\n"
                                "85800000012734560239200390310069937723001234562\n"
                                "\n");
    EXPECT_EQ(varias.codigo, 0);
    EXPECT_EQ(varias.texto, QStringLiteral("válido\nválido\ninválido\ninválido\n"));
}
