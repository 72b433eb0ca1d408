// Text rules, formats, conversions with their error register, truncation, check
// digits, lists and the settings and control files.
#include "BancoTeste.h"
#include "core/ConjuntoDados.h"
#include "core/Mensagens.h"
#include "core/Negocio.h"
#include "core/Sistema.h"
#include "core/Utilitarios.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <random>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// Binds a const reference to the shared Utilitarios object, so every test below calls the same
// instance and only its const members.
const TUtilitarios& U = Utilitarios;

// Reads the literal as UTF-8, so cases such as "João", "1²" and "É€" reach the methods as those
// characters and not as their separate bytes.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Each call runs while the array is being built, so every result exists before any check. The
// table shows that empty text counts as numeric and as alphabetic, that only unaccented ASCII
// letters count as letters, and that SemRepeticao ignores blanks at both ends but not blanks
// inside.
TEST(Utilitarios, TextTests) {
    // The field obtido holds a result already computed, and esperado holds the value it must
    // equal.
    struct Caso {
        const char* nome;
        bool obtido;
        bool esperado;
    } casos[] = {
        {"EhNumerico digits", U.EhNumerico(Q("0123")), true},
        {"EhNumerico empty", U.EhNumerico(Q("")), true},
        {"EhNumerico space", U.EhNumerico(Q("12 3")), false},
        {"EhNumerico sign", U.EhNumerico(Q("-1")), false},
        {"EhNumerico superscript", U.EhNumerico(Q("1²")), false},
        {"EhAlfabetico letters and spaces", U.EhAlfabetico(Q("Ana Maria")), true},
        {"EhAlfabetico empty", U.EhAlfabetico(Q("")), true},
        {"EhAlfabetico accent", U.EhAlfabetico(Q("João")), false},
        {"EhAlfabetico digit", U.EhAlfabetico(Q("Ana1")), false},
        {"SoZeros exact", U.SoZeros(Q("0000"), 4), true},
        {"SoZeros wrong size", U.SoZeros(Q("000"), 4), false},
        {"SoZeros other digit", U.SoZeros(Q("0010"), 4), false},
        {"SoNoves exact", U.SoNoves(Q("999"), 3), true},
        {"SoNoves wrong size", U.SoNoves(Q("9999"), 3), false},
        {"SemEspacosDuplos", U.SemEspacosDuplos(Q("A B C")), true},
        {"SemEspacosDuplos two", U.SemEspacosDuplos(Q("A  B")), false},
        {"SemRepeticao 3 AAAB", U.SemRepeticao(Q("AAAB"), 3), false},
        {"SemRepeticao 3 aaA", U.SemRepeticao(Q("aaA"), 3), false},
        {"SemRepeticao 3 AAB", U.SemRepeticao(Q("AAB"), 3), true},
        {"SemRepeticao 3 spaces inside", U.SemRepeticao(Q("A   B"), 3), false},
        {"SemRepeticao 3 trimmed ends", U.SemRepeticao(Q("   AB   "), 3), true},
        {"SemRepeticao len AAA", U.SemRepeticao(Q("AAA"), 3), false},
        {"SemRepeticao len aA", U.SemRepeticao(Q("aA"), 2), false},
        {"SemRepeticao len single", U.SemRepeticao(Q("a"), 1), false},
        {"SemRepeticao len AAB", U.SemRepeticao(Q("AAB"), 3), true},
        {"SemRepeticao empty", U.SemRepeticao(Q("  "), 0), true},
        {"CaracteresIguais empty", U.CaracteresIguais(Q("")), true},
        {"CaracteresIguais one", U.CaracteresIguais(Q("x")), true},
        {"CaracteresIguais all", U.CaracteresIguais(Q("1111")), true},
        {"CaracteresIguais differ", U.CaracteresIguais(Q("1112")), false},
        {"TextoVazio blanks", U.TextoVazio(Q("   ")), true},
        {"TextoVazio text", U.TextoVazio(Q(" a ")), false},
        {"NomeValido plain", U.NomeValido(Q("Maria da Silva 2")), true},
        {"NomeValido empty", U.NomeValido(Q("")), false},
        {"NomeValido leading space", U.NomeValido(Q(" MARIA")), false},
        {"NomeValido accent", U.NomeValido(Q("JOÃO")), false},
        {"NomeValido punctuation", U.NomeValido(Q("D'AVILA")), false},
        {"NomeValido triple letter", U.NomeValido(Q("AAAB")), false},
        {"NomeValido double space", U.NomeValido(Q("ANA  SILVA")), false},
        {"NomeValido trailing spaces trimmed", U.NomeValido(Q("ANA   ")), true},
        {"NomeComSobrenome two words", U.NomeComSobrenome(Q("ANA SILVA")), true},
        {"NomeComSobrenome one word", U.NomeComSobrenome(Q("ANA")), false},
        {"NomeComSobrenome short first", U.NomeComSobrenome(Q("A SILVA")), false},
        {"NomeComSobrenome leading space", U.NomeComSobrenome(Q(" ANA SILVA")), false},
        {"NomeComSobrenome short last", U.NomeComSobrenome(Q("ANA SILVA B")), false},
        {"NomeComSobrenome trailing space in tail", U.NomeComSobrenome(Q("ANA B ")), true},
        {"NomeComSobrenome only trailing space", U.NomeComSobrenome(Q("ANA ")), false},
        {"ContemAposInicio later", U.ContemAposInicio(Q("AB"), Q("XAB")), true},
        {"ContemAposInicio at start only", U.ContemAposInicio(Q("AB"), Q("ABX")), false},
        {"ContemAposInicio start and later", U.ContemAposInicio(Q("AB"), Q("ABAB")), true},
        {"ContemAposInicio absent", U.ContemAposInicio(Q("AB"), Q("XYZ")), false},
    };
    // The case name is streamed into the failure message, so a failing row of the table can be
    // found without a line number.
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

// The cases show that Completar keeps the leftmost characters when it cuts and pads on the left
// when its flag is true. ZerosAEsquerda never cuts. SubstituirLista with true puts the given text
// in place of every list item. With false it puts the list items, in order, in place of successive
// occurrences of the given text, and leaves any occurrence beyond the list as it is.
TEST(Utilitarios, TextTransformations) {
    struct Caso {
        const char* nome;
        QString obtido;
        const char* esperado;
    } casos[] = {
        {"SoDigitos", U.SoDigitos(Q("12.345-6/a")), "123456"},
        {"SemPontos", U.SemPontos(Q("1.234.567,8")), "1234567,8"},
        {"PrimeiroCaractere", QString(U.PrimeiroCaractere(Q("xyz"))), "x"},
        {"PrimeiroCaractere empty", QString(U.PrimeiroCaractere(Q(""))), " "},
        {"Completar cut", U.Completar(Q("ABCDEF"), u'0', 4, true), "ABCD"},
        {"Completar fill left", U.Completar(Q("ABCDEF"), u'0', 8, true), "00ABCDEF"},
        {"Completar fill right", U.Completar(Q("AB"), u'*', 4, false), "AB**"},
        {"CompletarEspacos left", U.CompletarEspacos(Q("7"), 3, true), "  7"},
        {"CompletarEspacos right", U.CompletarEspacos(Q("7"), 3, false), "7  "},
        {"CompletarEspacos cut", U.CompletarEspacos(Q("ABCDE"), 3, false), "ABC"},
        {"ZerosAEsquerda", U.ZerosAEsquerda(Q("42"), 5), "00042"},
        {"ZerosAEsquerda longer unchanged", U.ZerosAEsquerda(Q("123456"), 4), "123456"},
        {"SubstituirLista all", U.SubstituirLista(Q("a-b/c-d"), Q("."), {Q("-"), Q("/")}, true), "a.b.c.d"},
        {"SubstituirLista in order", U.SubstituirLista(Q("& de & a &"), Q("&"), {Q("X"), Q("Y")}, false), "X de Y a &"},
        {"Maiusculas A-Z only", U.Maiusculas(Q("aé z")), "Aé Z"},
    };
    // The expected text goes through Q as well, so both sides of the comparison are decoded the
    // same way.
    for (const auto& c : casos) EXPECT_EQ(c.obtido, Q(c.esperado)) << c.nome;
    // Windows-1252 codes: É is 201, € is 128.
    EXPECT_EQ(U.SomaBytes(Q("AB")), 65 + 66);
    // Counting € as 128 shows that the sum is taken over encoded bytes and not over the QString's
    // UTF-16 code units, where € is 8364.
    EXPECT_EQ(U.SomaBytes(Q("É€")), 201 + 128);
}

// US English uses a point for decimals and a comma for thousands, the reverse of the expected
// texts. Passing under that default therefore shows the formats use fixed separators.
TEST(Utilitarios, NumberFormatsIgnoreTheMachineLocale) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The cases show that FormatarValor rounds 2.675 up, even though the stored double lies just
    // below it. They also show that -0.001 loses its minus sign and that 999.999 carries into a
    // new thousands group. FormatarCNPJ drops every non-digit, pads on the left to 14 digits and
    // keeps only the first 14. AplicarMascara stops where the digits stop and appends any digits
    // that go past the mask.
    struct Caso {
        const char* nome;
        QString obtido;
        const char* esperado;
    } casos[] = {
        {"FormatarValor", U.FormatarValor(1234.5), "1.234,50"},
        {"FormatarValor zero", U.FormatarValor(0), "0,00"},
        {"FormatarValor cents", U.FormatarValor(0.07), "0,07"},
        {"FormatarValor millions negative", U.FormatarValor(-1234567.891), "-1.234.567,89"},
        {"FormatarValor half cent up", U.FormatarValor(2.675), "2,68"},
        {"FormatarValor sum of tenths", U.FormatarValor(0.1 + 0.2), "0,30"},
        {"FormatarValor tiny negative", U.FormatarValor(-0.001), "0,00"},
        {"FormatarValor hundreds", U.FormatarValor(999.999), "1.000,00"},
        {"ValorComPonto", U.ValorComPonto(1234.5), "1234.50"},
        {"ValorComPonto negative", U.ValorComPonto(-0.5), "-0.50"},
        {"ValorComPonto big", U.ValorComPonto(12345678.9), "12345678.90"},
        {"Formatar12Digitos", U.Formatar12Digitos(123), "000000000123"},
        {"Formatar12Digitos full", U.Formatar12Digitos(123456789012), "123456789012"},
        {"FormatarCNPJ", U.FormatarCNPJ(Q(" 12345678000195 ")), "12.345.678/0001-95"},
        {"FormatarCNPJ short", U.FormatarCNPJ(Q("191")), "00.000.000/0001-91"},
        {"FormatarCNPJ masked input", U.FormatarCNPJ(Q("12.345.678/0001-95")), "12.345.678/0001-95"},
        {"FormatarCNPJ longer", U.FormatarCNPJ(Q("1234567800019599")), "12.345.678/0001-95"},
        {"FormatarPIS", U.FormatarPIS(Q("12056412547")), "120.56412.54-7"},
        {"FormatarPIS empty", U.FormatarPIS(Q("   ")), ""},
        {"FormatarPIS eight digits", U.FormatarPIS(Q("12345678")), "000.12345.67-8"},
        {"FormatarPIS nine digits", U.FormatarPIS(Q("123456789")), "001.23456.78-9"},
        {"FormatarPIS ten digits", U.FormatarPIS(Q("1234567890")), "012.34567.89-0"},
        {"FormatarPIS three digits", U.FormatarPIS(Q("123")), "000.00000.12-3"},
        {"AplicarMascara CNPJ", U.AplicarMascara(Q("12345678000190"), Q("CNPJ")), "12.345.678/0001-90"},
        {"AplicarMascara PIS", U.AplicarMascara(Q("12056412547"), Q("PIS")), "120.56412.54-7"},
        {"AplicarMascara partial", U.AplicarMascara(Q("1234"), Q("CNPJ")), "12.34"},
        {"AplicarMascara beyond the mask", U.AplicarMascara(Q("123456789012345"), Q("CNPJ")), "12.345.678/9012-345"},
    };
    // Each case is compared as a QString, with its name in the failure message.
    for (const auto& c : casos) EXPECT_EQ(c.obtido, Q(c.esperado)) << c.nome;
    QLocale::setDefault(anterior);
}

// Shows which converters report into a TFalha register and which only return a default value.
TEST(Utilitarios, ConversionsAndTheirErrorRegister) {
    // Validating conversions: value, code and text left in the register.
    struct Caso {
        const char* texto;
        double valor;
        const char* codigo;
    };
    // TextoParaInteiro accepts only plain digits. A leading blank, a sign, a letter or more than
    // 64 bits sets code "0011" and returns 0. Empty text returns 0 with no error.
    const Caso inteiros[] = {
        {"12a", 0, "0011"}, {"", 0, ""}, {"00042", 42, ""}, {" 42", 0, "0011"}, {"-1", 0, "0011"},
        {"123456789012345678901", 0, "0011"},  // beyond 64 bits
    };
    // Runs each integer case and checks the returned value, the code and the recorded text.
    for (const auto& c : inteiros) {
        // A new register for each case keeps an error from one case from showing up in the next.
        TFalha falha{QStringLiteral("x"), {}, 0, QStringLiteral("x")};
        EXPECT_EQ(U.TextoParaInteiro(Q(c.texto), &falha), static_cast<qint64>(c.valor)) << c.texto;
        EXPECT_EQ(falha.Codigo, Q(c.codigo)) << c.texto;
        // *c.codigo is true only for a non-empty code, so Valor must hold the rejected text
        // exactly when an error is reported, and must be empty otherwise.
        EXPECT_EQ(falha.Valor, *c.codigo ? Q(c.texto) : QString()) << c.texto;
    }
    // TextoParaValor rejects a decimal comma, a decimal point and a trailing blank. A 14-digit
    // value still fits exactly in a double, so the exact comparison holds.
    const Caso valores[] = {
        {"12345678000195", 12345678000195.0, ""}, {"", 0, ""}, {"1,5", 0, "0011"}, {"1.5", 0, "0011"}, {"12 ", 0, "0011"},
    };
    for (const auto& c : valores) {
        // A fresh register for each case, as in the integer loop above.
        TFalha falha{QStringLiteral("x"), {}, 0, {}};
        EXPECT_EQ(U.TextoParaValor(Q(c.texto), &falha), c.valor) << c.texto;
        EXPECT_EQ(falha.Codigo, Q(c.codigo)) << c.texto;
    }

    // TextoParaNumero is the lenient reader and takes no register. It allows blanks around the
    // number, a leading comma and an exponent. The point is read as a thousands separator, so
    // "1.5" gives 15. Anything it cannot read gives 0.
    struct CasoNumero {
        const char* texto;
        double valor;
    } numeros[] = {
        {"1.234,56", 1234.56}, {"-2,5", -2.5}, {" 7 ", 7}, {",5", 0.5}, {"1,5E2", 150}, {"abc", 0}, {"", 0},
        {"1,2,3", 0}, {"12a", 0}, {"1.5", 15},  // the point is a thousands separator
    };
    // EXPECT_EQ on doubles is exact, so each expected value must be the double nearest to its
    // literal.
    for (const auto& c : numeros) EXPECT_EQ(U.TextoParaNumero(Q(c.texto)), c.valor) << c.texto;

    // The expectations fit a reading in two parts: the first ten characters as whole units and the
    // last five as hundredths of a unit. For example, 0000000123 and 45678 give 123000 + 456.78 =
    // 123456.78.
    EXPECT_EQ(U.ValorImplicito(Q("000000012345678")), 123456.78);
    EXPECT_EQ(U.ValorImplicito(Q("000000000000001")), 0.01);
    // With the first part unreadable, only the last five count: 12345 / 100 = 123.45.
    EXPECT_EQ(U.ValorImplicito(Q("00000000XX12345")), 123.45);  // the bad part counts as 0
    // Here the last five are unreadable and count as 0, leaving 123 × 1000 = 123000.
    EXPECT_EQ(U.ValorImplicito(Q("0000000123ABCDE")), 123000.0);
    // The largest text gives 9999999999 × 1000 + 999.99.
    EXPECT_EQ(U.ValorImplicito(Q("999999999999999")), 9999999999999.99);

    // InteiroDef allows leading blanks but not trailing ones. It returns 0 for any text it cannot
    // read and for any value past 32 bits, which Inteiro64Def accepts.
    EXPECT_EQ(U.InteiroDef(Q("42")), 42);
    EXPECT_EQ(U.InteiroDef(Q("  -42")), -42);
    EXPECT_EQ(U.InteiroDef(Q("42 ")), 0);
    EXPECT_EQ(U.InteiroDef(Q("4x")), 0);
    EXPECT_EQ(U.InteiroDef(Q("3000000000")), 0);  // beyond 32 bits
    EXPECT_EQ(U.Inteiro64Def(Q("3000000000")), 3000000000LL);
    EXPECT_EQ(U.Inteiro64Def(Q("")), 0);
    // TextoSePositivo returns the text unchanged, leading zeros included, only for a positive
    // integer. Zero, a negative number or a letter gives empty text.
    EXPECT_EQ(U.TextoSePositivo(Q("0012")), Q("0012"));
    EXPECT_EQ(U.TextoSePositivo(Q("0")), QString());
    EXPECT_EQ(U.TextoSePositivo(Q("-5")), QString());
    EXPECT_EQ(U.TextoSePositivo(Q("1a")), QString());
    // A zero number gives back the text passed in. Any other number gives its decimal digits.
    EXPECT_EQ(U.Inteiro64OuTexto(Q("Todos"), 0), Q("Todos"));
    EXPECT_EQ(U.Inteiro64OuTexto(Q("Todos"), 12345678000195LL), Q("12345678000195"));
    // FiltrarTeclaNumerica lets digits and the control codes 8 and 9 through, and turns every
    // other key, the comma included, into 0.
    EXPECT_EQ(U.FiltrarTeclaNumerica('7'), '7');
    EXPECT_EQ(U.FiltrarTeclaNumerica(8), 8);
    EXPECT_EQ(U.FiltrarTeclaNumerica(9), 9);
    EXPECT_EQ(U.FiltrarTeclaNumerica('a'), 0);
    EXPECT_EQ(U.FiltrarTeclaNumerica(','), 0);
}

// The expectations fit this rule: the value is scaled by 10^casas, taken at 15 significant digits,
// then cut toward zero. For example, -10.129 becomes -1012.9, which is cut to -1012, giving
// -10.12.
TEST(Utilitarios, TruncarCutsTheFifteenDigitValue) {
    struct Caso {
        int casas;
        double valor;
        double esperado;
    } casos[] = {
        {2, 10.129, 10.12},
        {2, -10.129, -10.12},
        {2, 0.999, 0.99},
        {2, 1.15, 1.15},      // 114.99999999999999 is 115 at 15 digits
        {2, 0.29, 0.29},      // 28.999999999999996
        {2, 4.35, 4.35},      // 434.99999999999994
        {2, 2.675, 2.67},     // 267.49999999999997 is 267.5: cut, never rounded
        {2, 1.005, 1.0},
        {2, -1.15, -1.15},
        {2, 0.0, 0.0},
        {2, 1234567.891, 1234567.89},
        {0, 5.9, 5.0},
        {0, -5.9, -5.0},
        {4, 1.23456789, 1.2345},
        {9, 1.0123456789, 1.012345678},
        {2, 1e15, 1e15},
    };
    // The number of places and the value are streamed into the failure message, so a failing row
    // can be told apart.
    for (const auto& c : casos) EXPECT_EQ(U.Truncar(c.casas, c.valor), c.esperado) << c.casas << " " << c.valor;
    // -0.001 scaled to -0.1 cuts to zero, and the result must be plain zero, with no sign bit.
    EXPECT_FALSE(std::signbit(U.Truncar(2, -0.001))) << "no negative zero";
    // A sum of money already cut stays as it is.
    double soma = 0;
    // Ten additions of 0.1 give 0.9999999999999999, just below 1.
    for (int i = 0; i < 10; ++i) soma += 0.1;
    // At 15 digits that sum reads as 1, so the cut gives 1.0 and not 0.99.
    EXPECT_EQ(U.Truncar(2, soma), 1.0);
}

// Check digits computed here in another way (weights from the right).
int DigitoPorPesosDaDireita(const std::string& s, int pesoMaximo) {
    // This is an independent check of the check-digit rules. Weights start at 2 on the rightmost
    // digit. For "12" with a maximum of 9, the sum is 2×2 + 1×3 = 7, the remainder is 7 and the
    // digit is 4.
    int soma = 0, peso = 2;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        soma += (*it - '0') * peso;
        // After pesoMaximo the weight goes back to 2. With 9 the weights run 2..9 and then start
        // over at 2.
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // A remainder of 0 or 1 gives digit 0. Any other remainder r gives 11 − r.
    return r < 2 ? 0 : 11 - r;
}

// Builds n random decimal digits as text. Leading zeros are allowed, so short numbers come up too.
std::string Aleatorio(std::mt19937_64& g, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + g() % 10);
    return s;
}

TEST(Utilitarios, CheckDigitsOfGeneratedNumbers) {
    // The fixed seed yields the same 3000 numbers on every run, so any number a failure reports
    // can be produced again.
    std::mt19937_64 g(20240611);
    for (int i = 0; i < 3000; ++i) {
        // CNPJ: weights 2..9 from the right, twice.
        std::string cnpj = Aleatorio(g, 12);
        // The second CNPJ digit is computed over 13 digits, the first check digit included.
        cnpj += char('0' + DigitoPorPesosDaDireita(cnpj, 9));
        cnpj += char('0' + DigitoPorPesosDaDireita(cnpj, 9));
        // stoll drops leading zeros. The all-zero CNPJ is skipped because zero is rejected, as
        // CheckDigitRules shows.
        const qint64 nCnpj = std::stoll(cnpj);
        if (nCnpj != 0) {
            EXPECT_TRUE(U.ValidarCNPJ(nCnpj)) << cnpj;
        }
        // Only the last digit changes: 1 to 9 is added modulo 10, so it always differs from the
        // correct digit, and a single wrong check digit must be rejected.
        const qint64 errado = nCnpj - nCnpj % 10 + (nCnpj % 10 + 1 + g() % 9) % 10;
        EXPECT_FALSE(U.ValidarCNPJ(errado)) << errado;

        // CPF: weights 2..10 and 2..11 from the right.
        std::string cpf = Aleatorio(g, 9);
        // Over nine digits, weights 2..10 never wrap. The second digit then uses 2..11 over ten
        // digits.
        cpf += char('0' + DigitoPorPesosDaDireita(cpf, 10));
        cpf += char('0' + DigitoPorPesosDaDireita(cpf, 11));
        EXPECT_TRUE(U.ValidarDigitosCPF(QString::fromStdString(cpf))) << cpf;
        std::string cpfErrado = cpf;
        // Only the first check digit (index 9) is changed, while the second stays as computed for
        // the correct first one.
        cpfErrado[9] = char('0' + (cpf[9] - '0' + 1 + g() % 9) % 10);
        EXPECT_FALSE(U.ValidarDigitosCPF(QString::fromStdString(cpfErrado))) << cpfErrado;

        // PIS/PASEP: 3 2 9 8 7 6 5 4 3 2 is 2..9 from the right with the first digit weighed 3.
        std::string pis = Aleatorio(g, 10);
        // Ten digits with weights that wrap after 9 give the leftmost digit weight 3.
        pis += char('0' + DigitoPorPesosDaDireita(pis, 9));
        EXPECT_TRUE(U.ValidarDigitoPIS(QString::fromStdString(pis))) << pis;
        std::string pisErrado = pis;
        // Index 10 holds the only PIS check digit.
        pisErrado[10] = char('0' + (pis[10] - '0' + 1 + g() % 9) % 10);
        EXPECT_FALSE(U.ValidarDigitoPIS(QString::fromStdString(pisErrado))) << pisErrado;

        // CEI: 7 4 1 8 5 2 1 6 3 7 4; tens plus units of the sum.
        std::string cei = Aleatorio(g, 11);
        // CEI weights run from left to right. Eleven 1s sum to 48, and 4 + 8 = 12 ends in 2, so
        // the digit is 10 − 2 = 8.
        const int pesos[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
        int s = 0;
        for (int k = 0; k < 11; ++k) s += (cei[k] - '0') * pesos[k];
        const int dezenasUnidades = (s % 100) / 10 + s % 10;
        // When the tens plus units end in 0, the outer % 10 makes the digit 0 and not 10.
        cei += char('0' + (10 - dezenasUnidades % 10) % 10);
        const qint64 nCei = std::stoll(cei);
        // Skipping zero mirrors the CNPJ loop: eleven zeros give check digit 0, and ValidarCEI
        // rejects 0.
        if (nCei != 0) {
            EXPECT_TRUE(U.ValidarCEI(nCei)) << cei;
        }
        const qint64 ceiErrado = nCei - nCei % 10 + (nCei % 10 + 1 + g() % 9) % 10;
        EXPECT_FALSE(U.ValidarCEI(ceiErrado)) << ceiErrado;
    }
}

// For 191, the CNPJ digits come out as 9 and then 1. "000000000001" sums to 2, which gives 9.
// Adding that digit, 9×2 + 1×3 = 21 has remainder 10, which gives 1. Numbers that are negative or
// longer than the field are rejected. ValidarDigitosCPF checks only the digits, not repeated
// values.
TEST(Utilitarios, CheckDigitRules) {
    struct Caso {
        const char* nome;
        bool obtido;
        bool esperado;
    } casos[] = {
        {"CNPJ known", U.ValidarCNPJ(11222333000181LL), true},
        {"CNPJ leading zeros", U.ValidarCNPJ(191), true},
        {"CNPJ zero", U.ValidarCNPJ(0), false},
        {"CNPJ fourteen 1s", U.ValidarCNPJ(11111111111111LL), false},
        {"CNPJ negative", U.ValidarCNPJ(-11222333000181LL), false},
        {"CNPJ fifteen digits", U.ValidarCNPJ(111222333000181LL), false},
        {"CEI eleven 1s and 8", U.ValidarCEI(111111111118LL), true},
        {"CEI eleven 1s and 0", U.ValidarCEI(111111111110LL), false},
        {"CEI zero", U.ValidarCEI(0), false},
        {"CEI thirteen digits", U.ValidarCEI(1111111111118LL), false},
        // Sum 432 (three digits): only tens and units count, 3 + 2 = 5, digit 5.
        {"CEI sum of three digits", U.ValidarCEI(999999999995LL), true},
        {"CEI sum below ten", U.ValidarCEI(100000000003LL), true},
        {"CPF known", U.ValidarDigitosCPF(Q("52998224725")), true},
        {"CPF wrong second digit", U.ValidarDigitosCPF(Q("52998224724")), false},
        {"CPF ten digits", U.ValidarDigitosCPF(Q("5299822472")), false},
        {"CPF punctuation", U.ValidarDigitosCPF(Q("529.982.247-25")), false},
        {"CPF repeated digits pass the digit rule", U.ValidarDigitosCPF(Q("11111111111")), true},
        {"PIS known", U.ValidarDigitoPIS(Q("12056412545")), true},
        {"PIS wrong", U.ValidarDigitoPIS(Q("12056412547")), false},
        {"PIS twelve digits", U.ValidarDigitoPIS(Q("120564125450")), false},
        {"CEP", U.ValidarCEP(Q("01310100")), true},
        {"CEP short", U.ValidarCEP(Q("0131010")), false},
        {"CEP letter", U.ValidarCEP(Q("0131010A")), false},
        {"CEP generic Rio", U.ValidarCEP(Q("20000000")), false},
        {"CEP generic Brasilia", U.ValidarCEP(Q("70000000")), false},
        {"CEP repeated", U.ValidarCEP(Q("11111111")), false},
        {"CEP first five below 1000", U.ValidarCEP(Q("00999999")), false},
        {"CEP first five 1000", U.ValidarCEP(Q("01000000")), true},
        {"CEP empty", U.ValidarCEP(Q("")), false},
    };
    // Runs the whole table, with each case's name in the failure message.
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.nome;
    EXPECT_EQ(U.DigitoModulo11(Q("99999999999")), Q("7"));
    // A zero sum gives digit "0".
    EXPECT_EQ(U.DigitoModulo11(Q("00000000000")), Q("0"));
}

// The key is a field label, a dash, then the value. Numeric labels match after padding with zeros,
// as 00000000000191 and 01234567890 show. Text is matched without regard to case: the partial
// match searches for the text inside the value, and the full match compares the whole value. An
// unknown label throws EFalha.
TEST(Utilitarios, LocalizarNaColecao) {
    TConjuntoDados ds({QStringLiteral("NU_INSCRICAO"), QStringLiteral("NO_RAZAO_SOCIAL"), QStringLiteral("NO_EMPREGADO"),
                       QStringLiteral("NU_PIS")});
    // Appends one row with its values in the same order as the column names given to ds.
    auto linha = [&](qint64 insc, const char* razao, const char* nome, qint64 pis) {
        ds.AdicionarLinha({TValor::DeInteiro(insc), TValor::DeTexto(Q(razao)), TValor::DeTexto(Q(nome)), TValor::DeInteiro(pis)});
    };
    linha(11222333000181LL, "COMERCIO ALFA", "ANA SILVA", 12056412545LL);
    linha(191, "RAZAO BETA LTDA", "BRUNO RAZAO", 1234567890LL);
    linha(98765432000198LL, "GAMA", "CARLA", 10000000001LL);
    struct Caso {
        const char* chave;
        bool parcial;
        // The row where the cursor must end up.
        int linha;  // -1: not found, the cursor stays on row 2
    } casos[] = {
        {"INSCRICAO-00000000000191", false, 1},
        {"INSCRICAO-11222333000181", true, 0},
        {"INSCRICAO-11222333000182", false, -1},
        {"RAZAO-beta", true, 1},
        {"RAZAO-beta", false, -1},
        {"RAZAO-gama", false, 2},
        {"NOME-RAZAO", true, 1},      // the value may hold a key word
        {"NOME-razao", false, -1},
        {"PIS/PASEP-01234567890", false, 1},
        {"PIS/PASEP-10000000001", true, 2},
    };
    for (const auto& c : casos) {
        // Starting on row 2, or on row 0 when row 2 is the match, ensures that a found row shows
        // up as the cursor moving and a miss as the cursor staying put.
        ds.IrParaMarcador(2);
        if (c.linha == 2) ds.IrParaMarcador(0);
        EXPECT_EQ(U.LocalizarNaColecao(ds, c.parcial, Q(c.chave)), c.linha >= 0) << c.chave;
        EXPECT_EQ(ds.Marcador(), c.linha >= 0 ? c.linha : 2) << c.chave;
    }
    EXPECT_THROW(U.LocalizarNaColecao(ds, false, Q("PROTOCOLO-123")), EFalha);
}

TEST(Utilitarios, IndexControlNumber) {
    // 25/12/2005 14:30: A = 2^5 3^0 5^5, C = 2 (2 x 1) + A, E = 2^3 3^4 5^3, N = 181004.
    EXPECT_EQ(U.NumeroControleIndices(QDateTime(QDate(2005, 12, 25), QTime(14, 30))), 181004);
    // 31/12/99 23:59 goes beyond 32 bits: 76889418765 keeps its low 32 bits, signed.
    EXPECT_EQ(U.NumeroControleIndices(QDateTime(QDate(2099, 12, 31), QTime(23, 59))), -419992563);

    // The data file's modification time is set with 41 seconds, yet control number 181004 matches
    // it. The check therefore compares the first line of the control file with the number for that
    // time, and the seconds do not count.
    QTemporaryDir dir;
    const QString dados = dir.filePath(QStringLiteral("T16.txt"));
    const QString controle = dir.filePath(QStringLiteral("T16.ctl"));
    // WriteOnly empties the file before writing, so each call replaces the control file's whole
    // content.
    auto escrever = [](const QString& caminho, const QByteArray& conteudo) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    };
    escrever(dados, "INSERT INTO X VALUES (1);\r\n");
    {
        // setFileTime needs an open file. Closing it at the end of this scope leaves the
        // modification time set and untouched by any later write.
        QFile f(dados);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2005, 12, 25), QTime(14, 30, 41)), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(U.ConferirArquivoIndices(dados, controle)) << "control file missing";
    // Only the first line is compared, and a CRLF ending is accepted.
    escrever(controle, "181004\r\noutra linha\r\n");
    EXPECT_TRUE(U.ConferirArquivoIndices(dados, controle));
    escrever(controle, "181005\r\n");
    EXPECT_FALSE(U.ConferirArquivoIndices(dados, controle));
    // Text that is not a number never matches.
    escrever(controle, "abc\r\n");
    EXPECT_FALSE(U.ConferirArquivoIndices(dados, controle));
    // A missing data file gives false, even though the control file exists.
    EXPECT_FALSE(U.ConferirArquivoIndices(dir.filePath(QStringLiteral("nada.txt")), controle));
}

// Gives these tests the database and folders that TBancoTeste sets up, through Db() and Pasta().
class UtilitariosBanco : public TBancoTeste {};

TEST_F(UtilitariosBanco, FoldersFromTheSettingsFileFallBackToTheProgramFolder) {
    const QString programa = PastaPrograma();
    const QStringList nomes{QStringLiteral("Caminho"), QStringLiteral("Outro")};
    // With no pastas.ini, every name falls back to the program folder.
    EXPECT_EQ(U.LerPastasRegistro(QStringLiteral("Ambiente\\"), nomes), QStringList({programa, programa})) << "no file";

    QDir(Pasta()).mkpath(QStringLiteral("indices"));
    const QString existente = QDir(Pasta()).filePath(QStringLiteral("indices"));
    QFile ini(CaminhoPrograma(QStringLiteral("pastas.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings text tests several lookups at once. The same key sits under another section
    // first, the key is written in another case with blanks around "=", one folder does not exist,
    // and one path is relative.
    ini.write(QStringLiteral("[Outra]\r\nCaminho=/\r\n[Ambiente]\r\ncaminho = %1\r\nOutro=/nao/existe\r\n[Relativa]\r\nCaminho=indices\r\n")
                  .arg(existente)
                  .toUtf8());
    ini.close();
    // A trailing backslash on the section name is ignored. The key matches whatever its case. The
    // missing folder falls back to the program folder.
    EXPECT_EQ(U.LerPastasRegistro(QStringLiteral("Ambiente\\"), nomes), QStringList({existente, programa}));
    EXPECT_EQ(U.LerPastasRegistro(QStringLiteral("Ambiente"), {QStringLiteral("Falta")}), QStringList({programa}));
    EXPECT_EQ(U.LerPastasRegistro(QStringLiteral("Nenhuma"), {QStringLiteral("Caminho")}), QStringList({programa}));
    // The relative value comes back as the indices folder created under Pasta().
    EXPECT_EQ(U.LerPastasRegistro(QStringLiteral("Relativa"), {QStringLiteral("Caminho")}), QStringList({existente}));
}

TEST_F(UtilitariosBanco, ListItemsFromAQuery) {
    // The query returns two rows, with "beta " first and " Alfa" second, a blank at one end of
    // each text, and a number in the second column.
    const QString duas = QStringLiteral(
        "SELECT CAST('beta ' AS VARCHAR(10)) AS T, 2 AS N FROM RDB$DATABASE UNION ALL "
        "SELECT CAST(' Alfa' AS VARCHAR(10)), 1 FROM RDB$DATABASE");
    auto textos = [](const std::vector<TItemLista>& itens) {
        QStringList r;
        for (const auto& i : itens) r << i.texto;
        return r;
    };
    const auto completos = U.ItensLista(duas, false, true, true);
    EXPECT_EQ(textos(completos), QStringList({QStringLiteral("Todos"), QString(), QStringLiteral("Alfa"), QStringLiteral("beta")}));
    EXPECT_EQ(completos[2].numero, 1);
    EXPECT_TRUE(completos[2].temNumero);
    EXPECT_FALSE(completos[0].temNumero);
    EXPECT_EQ(textos(U.ItensLista(duas, true, false, false)), QStringList({QStringLiteral(" Alfa"), QStringLiteral("beta ")}));

    const QString uma = QStringLiteral("SELECT CAST('7' AS VARCHAR(5)) AS T FROM RDB$DATABASE");
    const auto sozinha = U.ItensLista(uma, false, true, false);
    ASSERT_EQ(sozinha.size(), 1u) << "\"Todos\" needs two items";
    EXPECT_FALSE(sozinha[0].temNumero);
    // The fifth argument pads the text with zeros to three places, so "7" becomes "007".
    EXPECT_EQ(textos(U.ItensLista(uma, false, false, false, 3)), QStringList({QStringLiteral("007")}));
    EXPECT_TRUE(U.ItensLista(QStringLiteral("SELECT SG_UF FROM SFGTBT08_UNIDADE_FEDERACAO WHERE 1 = 0"), false, true, true).empty());
    // A query on a table that does not exist throws and does not return an empty list.
    EXPECT_THROW(U.ItensLista(QStringLiteral("SELECT NADA FROM TABELA_INEXISTENTE"), false, false, false), std::exception);
}

TEST_F(UtilitariosBanco, VersionTextAndFolderCleaning) {
    // The version text ends with a blank even when the date is left out.
    EXPECT_EQ(U.VersaoSistema(false), QStringLiteral("3.3.9 "));
    EXPECT_EQ(U.VersaoSistema(true), QStringLiteral("3.3.9  - 01/12/2026"));

    QDir d(Pasta());
    d.mkpath(QStringLiteral("TEMP/sub"));
    // Opening each path WriteOnly creates an empty file, one of them hidden and one inside a
    // subfolder.
    for (const char* n : {"TEMP/a.txt", "TEMP/.oculto", "TEMP/sub/b.txt"}) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The expectations show that every file directly in the folder is removed, hidden ones
    // included, while subfolders and their files stay.
    U.ApagarArquivosPasta(d.filePath(QStringLiteral("TEMP")));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("TEMP/a.txt"))));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("TEMP/.oculto"))));
    EXPECT_TRUE(QFile::exists(d.filePath(QStringLiteral("TEMP/sub/b.txt"))));
    // A folder that does not exist gives no exception.
    U.ApagarArquivosPasta(d.filePath(QStringLiteral("nao-existe")));  // ignored
}

TEST_F(UtilitariosBanco, TextLiteralsReadBackUnchanged) {
    Db().Executar(QStringLiteral("CREATE TABLE T_LITERAL (ID INTEGER, TXT VARCHAR(40), VAL NUMERIC(15,2))"));
    struct Caso {
        int id;
        const char* texto;
        double valor;
    } casos[] = {{1, "D'ÁVILA ''X''", 1234.5}, {2, "'", 0.07}, {3, "  espaços  ", 0}};
    for (const auto& c : casos)
        Db().Executar(QStringLiteral("INSERT INTO T_LITERAL VALUES (%1, %2, %3)")
                          .arg(U.InteiroSQL(c.id), U.TextoSQL(Q(c.texto)), U.NumeroSQL(c.valor)));
    for (const auto& c : casos) {
        auto ds = Db().Consultar(QStringLiteral("SELECT TXT, VAL FROM T_LITERAL WHERE ID = %1").arg(c.id));
        EXPECT_EQ(ds->Campo(QStringLiteral("TXT")).Texto(), Q(c.texto));
        // Comparing whole cents with llround avoids exact comparison of doubles: 1234.5 gives
        // 123450.
        EXPECT_EQ(ds->Campo(QStringLiteral("VAL")).Centavos(), std::llround(c.valor * 100));
        EXPECT_EQ(ds->Campo(QStringLiteral("VAL")).Nulo(), c.valor == 0) << "0 is written as Null";
    }
}

}  // namespace
