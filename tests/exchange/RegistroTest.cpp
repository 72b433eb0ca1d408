// Fixed-width records: one declaration read and written.
#include "core/Datas.h"
#include "core/Mensagens.h"
#include "exchange/Registro.h"

#include <gtest/gtest.h>
#include <functional>

using namespace kdvl;

namespace {

// 40 positions: 2 type, 6 inscription, 10 name, 8 date, 7 money, a group of two
// 2-digit months every 3 positions (34-35, 37-38), "*" at 40.
const Registro kTeste{"40", 40, {
    {"TipoRegistro", 1, 2, Campo::Numerico, {}, "40"},
    {"Inscricao", 3, 6, Campo::Numerico, "Inscrição: "},
    {"Nome", 9, 10, Campo::Alfa},
    {"Admissao", 19, 8, Campo::Data, "Data de Admissão: "},
    {"Valor", 27, 7, Campo::Moeda, "Valor: "},
    {.Nome = "Mes", .Posicao = 34, .Tamanho = 2, .Tipo = Campo::Numerico, .Repeticoes = 2, .Passo = 3},
    {"Fim", 40, 1, Campo::Alfa, {}, "*"},
}};

// A second layout: an 18-position record of type "10" with a year-first date at 1-8 and a 10-digit
// number at 9-18, a number too wide for a 32-bit int.
const Registro kDataInvertida{"10", 18, {
    {"Pagamento", 1, 8, Campo::DataAMD},
    {"Grande", 9, 10, Campo::Numerico},
}};

// A full 40-position line of kTeste: "40" | "000123" | "JOSÉ SILVA" | "05032009" | "0012345" |
// "01" " " "12" " " | "*". É counts as one QChar, so the line is 40 characters long.
const QString kLinhaCompleta = QStringLiteral("40000123JOSÉ SILVA05032009001234501 12 *");

// A calendar day as the program's double date, built through DataDeQDate.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

}  // namespace

TEST(Registro, DeclarationExpandsGroupsAndRefusesBadLayouts) {
    // Seven declarations, with the group Mes expanded into one field per repetition: 6 + 2 = 8.
    ASSERT_EQ(kTeste.Campos().size(), 8u);
    EXPECT_EQ(kTeste.Repeticoes(QStringLiteral("Mes")), 2);
    // Repetitions count from 0; repetition 1 lies one step further, at 34 + 3 = 37.
    EXPECT_EQ(kTeste.Localizar(QStringLiteral("Mes"), 1).Posicao, 37);
    // Index 2 is past the two declared repetitions, so it throws like an unknown name.
    EXPECT_THROW(kTeste.Localizar(QStringLiteral("Mes"), 2), EFalha);
    EXPECT_THROW(kTeste.Localizar(QStringLiteral("Inexistente")), EFalha);

    struct Caso {
        const char* oQue;
        std::function<void()> declarar;
    };
    // Each lambda only builds a Registro, so the constructor must throw. For example, a field at 5
    // with width 7 ends at 11 > 10; a group at 1, width 3, with 4 repetitions of step 3 ends at 1
    // + 3×3 + 3 - 1 = 12; and a step of 2 under a width of 3 makes the repetitions overlap.
    const Caso casos[] = {
        {"field past the end", [] { Registro r{"00", 10, {{"A", 5, 7, Campo::Alfa}}}; }},
        {"position 0", [] { Registro r{"00", 10, {{"A", 0, 2, Campo::Alfa}}}; }},
        {"width 0", [] { Registro r{"00", 10, {{"A", 1, 0, Campo::Alfa}}}; }},
        {"repeated name", [] { Registro r{"00", 10, {{"A", 1, 2, Campo::Alfa}, {"A", 3, 2, Campo::Alfa}}}; }},
        {"group past the end", [] { Registro r{"00", 10, {{.Nome = "G", .Posicao = 1, .Tamanho = 3, .Repeticoes = 4, .Passo = 3}}}; }},
        {"group overlapping itself", [] { Registro r{"00", 10, {{.Nome = "G", .Posicao = 1, .Tamanho = 3, .Repeticoes = 2, .Passo = 2}}}; }},
        {"fixed text wider than the field", [] { Registro r{"00", 10, {{"A", 1, 2, Campo::Alfa, {}, "ABC"}}}; }},
        {"fixed number not digits", [] { Registro r{"00", 10, {{"A", 1, 2, Campo::Numerico, {}, "0T"}}}; }},
    };
    for (const Caso& c : casos) EXPECT_THROW(c.declarar(), EFalha) << c.oQue;
}

TEST(LeitorRegistro, CutsEveryKindOfField) {
    const TLeitorRegistro r(kTeste, kLinhaCompleta);
    EXPECT_FALSE(r.Curta());
    EXPECT_FALSE(r.Excedente());
    EXPECT_EQ(r.Texto(QStringLiteral("TipoRegistro")), QStringLiteral("40"));
    // Numeric text "000123" is read as the integer 123, leading zeros dropped.
    EXPECT_EQ(r.Inteiro(QStringLiteral("Inscricao")), 123);
    EXPECT_EQ(r.Texto(QStringLiteral("Nome")), QStringLiteral("JOSÉ SILVA"));
    EXPECT_EQ(r.Data(QStringLiteral("Admissao")), Dia(2009, 3, 5));
    // A money field holds cents with no decimal point: "0012345" is 12345 cents, that is 123.45.
    EXPECT_EQ(r.Centavos(QStringLiteral("Valor")), 12345);
    EXPECT_EQ(r.Inteiro(QStringLiteral("Mes"), 0), 1);
    EXPECT_EQ(r.Inteiro(QStringLiteral("Mes"), 1), 12);
    EXPECT_EQ(r.Texto(QStringLiteral("Fim")), QStringLiteral("*"));
    // Conteudo puts the field's declared label before its raw text, as shown in messages.
    EXPECT_EQ(r.Conteudo(QStringLiteral("Admissao")), QStringLiteral("Data de Admissão: 05032009"));
}

TEST(LeitorRegistro, ShortAndLongLines) {
    struct Caso {
        const char* oQue;
        QString linha;
        bool curta, excedente;
        QString nome, fim;
    };
    // A short line is read as if padded with blanks to 40 while still reporting Curta; text past
    // position 40 is reported by Excedente and is never part of a field. TamanhoLinha gives the
    // length as received in every case.
    const Caso casos[] = {
        {"short line is padded with blanks", QStringLiteral("40000123JOSE"), true, false, QStringLiteral("JOSE      "), QStringLiteral(" ")},
        {"empty line is all blanks", QString(), true, false, QStringLiteral("          "), QStringLiteral(" ")},
        {"exact length", kLinhaCompleta, false, false, QStringLiteral("JOSÉ SILVA"), QStringLiteral("*")},
        {"longer line is reported and its excess not read", kLinhaCompleta + QStringLiteral("XYZ"), false, true,
         QStringLiteral("JOSÉ SILVA"), QStringLiteral("*")},
    };
    for (const Caso& c : casos) {
        const TLeitorRegistro r(kTeste, c.linha);
        EXPECT_EQ(r.Curta(), c.curta) << c.oQue;
        EXPECT_EQ(r.Excedente(), c.excedente) << c.oQue;
        EXPECT_EQ(r.TamanhoLinha(), c.linha.size()) << c.oQue;
        EXPECT_EQ(r.Texto(QStringLiteral("Nome")), c.nome) << c.oQue;
        EXPECT_EQ(r.Texto(QStringLiteral("Fim")), c.fim) << c.oQue;
    }
    // TextoAparado drops the padding blanks that Texto keeps.
    EXPECT_EQ(TLeitorRegistro(kTeste, QStringLiteral("40000123JOSE")).TextoAparado(QStringLiteral("Nome")), QStringLiteral("JOSE"));
}

TEST(LeitorRegistro, ConversionsGiveBackTheirError) {
    struct Caso {
        const char* oQue;
        const Registro& leiaute;
        QString linha;
        const char* campo;
        char tipo;  // i int, l 64-bit, c cents, d date
        double esperado;
        const char* codigo;
        QString valorErro;
    };
    const QString base = kLinhaCompleta;
    // Overwrites, in a copy of the full line, as many characters as the piece has, from a position
    // counted from 1, so the line stays 40 long and only the chosen field changes.
    auto com = [&](int pos, const QString& trecho) { return QString(base).replace(pos - 1, trecho.size(), trecho); };
    // On failure each reader gives Valor 0 (or DataNaoConvertida for dates), an error code and the
    // field's raw text. A blank in a date or number is an error, while all zeros or all blanks in
    // a date are the null date. 9999999999 fails as a 32-bit int but reads as a 64-bit one.
    const Caso casos[] = {
        {"digits", kTeste, base, "Inscricao", 'i', 123, "", {}},
        {"a blank inside a number", kTeste, com(3, QStringLiteral("12 456")), "Inscricao", 'i', 0, "0011", QStringLiteral("12 456")},
        {"a blank number field", kTeste, com(3, QStringLiteral("      ")), "Inscricao", 'l', 0, "0011", QStringLiteral("      ")},
        {"a letter in money", kTeste, com(27, QStringLiteral("00A2345")), "Valor", 'c', 0, "0011", QStringLiteral("00A2345")},
        {"money of a short line", kTeste, QStringLiteral("40000123"), "Valor", 'c', 0, "0011", QStringLiteral("       ")},
        {"integer too large for 32 bits", kDataInvertida, QStringLiteral("202401319999999999"), "Grande", 'i', 0, "0011",
         QStringLiteral("9999999999")},
        {"the same in 64 bits", kDataInvertida, QStringLiteral("202401319999999999"), "Grande", 'l', 9999999999.0, "", {}},
        {"a calendar date", kTeste, base, "Admissao", 'd', Dia(2009, 3, 5), "", {}},
        {"zeros are no date", kTeste, com(19, QStringLiteral("00000000")), "Admissao", 'd', DataNula, "", {}},
        {"blanks are no date", kTeste, com(19, QStringLiteral("        ")), "Admissao", 'd', DataNula, "", {}},
        {"31 February", kTeste, com(19, QStringLiteral("31022009")), "Admissao", 'd', DataNaoConvertida, "0212",
         QStringLiteral("31022009")},
        {"letters in a date", kTeste, com(19, QStringLiteral("0503200X")), "Admissao", 'd', DataNaoConvertida, "0212",
         QStringLiteral("0503200X")},
        {"a partial date", kTeste, com(19, QStringLiteral("  032009")), "Admissao", 'd', DataNaoConvertida, "0212",
         QStringLiteral("  032009")},
        {"year first", kDataInvertida, QStringLiteral("202402290000000001"), "Pagamento", 'd', Dia(2024, 2, 29), "", {}},
        {"year first, not a date", kDataInvertida, QStringLiteral("202302290000000001"), "Pagamento", 'd', DataNaoConvertida,
         "0212", QStringLiteral("20230229")},
    };
    for (const Caso& c : casos) {
        const TLeitorRegistro r(c.leiaute, c.linha);
        const QString campo = QString::fromLatin1(c.campo);
        double obtido = 0;
        QString codigo, valorErro;
        // A generic lambda takes each reader's result type; casting Valor to double lets one
        // comparison serve ints, 64-bit values, cents and dates, and 9999999999 is exactly
        // representable as a double.
        auto guardar = [&](const auto& lido) {
            obtido = static_cast<double>(lido.Valor);
            codigo = lido.CodigoErro;
            valorErro = lido.TextoErro;
        };
        switch (c.tipo) {
            case 'i': guardar(r.LerInteiro(campo)); break;
            case 'l': guardar(r.LerInteiro64(campo)); break;
            case 'c': guardar(r.LerCentavos(campo)); break;
            // The default branch covers 'd', the only other kind used in the table.
            default: guardar(r.LerData(campo)); break;
        }
        EXPECT_EQ(obtido, c.esperado) << c.oQue;
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.oQue;
        EXPECT_EQ(valorErro, c.valorErro) << c.oQue;
    }
}

TEST(EscritorRegistro, StartsFromFixedContentZerosAndBlanks) {
    const TEscritorRegistro w(kTeste);
    // Fixed contents ("40", "*") are set from the start, numeric, date and money fields are zeros,
    // text is blanks, and the gaps between group repetitions (36 and 39) are blanks too.
    EXPECT_EQ(w.Linha(), QStringLiteral("40000000          00000000000000000 00 *"));
    EXPECT_EQ(w.Linha().size(), 40);
}

TEST(EscritorRegistro, FillsFieldsAndRefusesWhatDoesNotFit) {
    TEscritorRegistro w(kTeste);
    // Each setter returns the writer, so calls chain. The 17-character name is cut to its first 10
    // without an error, 123.45 becomes 12345 cents, and a repetition of a numeric group accepts
    // digits given as text.
    w.Numero(QStringLiteral("Inscricao"), 123)
        .Texto(QStringLiteral("Nome"), QStringLiteral("JOSÉ SILVA SANTOS"))
        .Data(QStringLiteral("Admissao"), Dia(2009, 3, 5))
        .Valor(QStringLiteral("Valor"), 123.45)
        .Numero(QStringLiteral("Mes"), 1, 0)
        .Texto(QStringLiteral("Mes"), QStringLiteral("12"), 1);
    EXPECT_EQ(w.Linha(), kLinhaCompleta);

    struct Caso {
        const char* oQue;
        std::function<void(TEscritorRegistro&)> escrever;
        bool aceita;
        QString trecho;  // positions 3-8 (inscription) or 27-33 (money) after the write
        int posicao;
    };
    // Numeric text loses spare leading zeros before the width check: "000000123" is 9 characters
    // but writes "000123". In binary floating point 0.29 × 100 is 28.999999999999996 and 0.1 + 0.2
    // is 0.30000000000000004, so cents must come from rounding rather than truncation.
    const Caso casos[] = {
        {"widest number", [](TEscritorRegistro& e) { e.Numero(QStringLiteral("Inscricao"), 999999); }, true, QStringLiteral("999999"), 3},
        {"one digit too many", [](TEscritorRegistro& e) { e.Numero(QStringLiteral("Inscricao"), 1000000); }, false, {}, 3},
        {"negative number", [](TEscritorRegistro& e) { e.Numero(QStringLiteral("Inscricao"), -1); }, false, {}, 3},
        {"digits text with spare leading zeros", [](TEscritorRegistro& e) { e.Texto(QStringLiteral("Inscricao"), QStringLiteral("000000123")); },
         true, QStringLiteral("000123"), 3},
        {"digits text too long", [](TEscritorRegistro& e) { e.Texto(QStringLiteral("Inscricao"), QStringLiteral("1234567")); }, false, {}, 3},
        {"letters into a number", [](TEscritorRegistro& e) { e.Texto(QStringLiteral("Inscricao"), QStringLiteral("12A")); }, false, {}, 3},
        {"blank text into a number", [](TEscritorRegistro& e) { e.Texto(QStringLiteral("Inscricao"), QStringLiteral("  ")); }, true,
         QStringLiteral("000000"), 3},
        {"cents exact", [](TEscritorRegistro& e) { e.Centavos(QStringLiteral("Valor"), 9999999); }, true, QStringLiteral("9999999"), 27},
        {"cents too wide", [](TEscritorRegistro& e) { e.Centavos(QStringLiteral("Valor"), 10000000); }, false, {}, 27},
        {"0.29 is 29 cents, not 28", [](TEscritorRegistro& e) { e.Valor(QStringLiteral("Valor"), 0.29); }, true, QStringLiteral("0000029"), 27},
        {"0.1 + 0.2 is 30 cents", [](TEscritorRegistro& e) { e.Valor(QStringLiteral("Valor"), 0.1 + 0.2); }, true, QStringLiteral("0000030"), 27},
        {"value too wide", [](TEscritorRegistro& e) { e.Valor(QStringLiteral("Valor"), 100000.00); }, false, {}, 27},
        {"negative value", [](TEscritorRegistro& e) { e.Valor(QStringLiteral("Valor"), -0.01); }, false, {}, 27},
        {"cents into a number field", [](TEscritorRegistro& e) { e.Centavos(QStringLiteral("Inscricao"), 1); }, false, {}, 3},
        {"number into a text field", [](TEscritorRegistro& e) { e.Numero(QStringLiteral("Nome"), 1); }, false, {}, 3},
        {"unknown field", [](TEscritorRegistro& e) { e.Numero(QStringLiteral("Nada"), 1); }, false, {}, 3},
    };
    for (const Caso& c : casos) {
        // A fresh writer for each case, so a write from one case cannot show up in the next.
        TEscritorRegistro e(kTeste);
        if (!c.aceita) {
            EXPECT_THROW(c.escrever(e), EFalha) << c.oQue;
            continue;
        }
        c.escrever(e);
        // Only the written field is compared, and the line must remain 40 characters whatever was
        // written.
        EXPECT_EQ(e.Linha().mid(c.posicao - 1, c.trecho.size()), c.trecho) << c.oQue;
        EXPECT_EQ(e.Linha().size(), 40) << c.oQue;
    }
}

TEST(EscritorRegistro, DatesAndText) {
    TEscritorRegistro w(kTeste);
    w.Data(QStringLiteral("Admissao"), DataNula);
    // mid counts from 0: 18 and 8 cover positions 19-26, where the null date becomes eight zeros.
    EXPECT_EQ(w.Linha().mid(18, 8), QStringLiteral("00000000"));
    EXPECT_THROW(w.Data(QStringLiteral("Admissao"), DataNaoConvertida), EFalha);
    EXPECT_THROW(w.Data(QStringLiteral("Nome"), Dia(2009, 3, 5)), EFalha);
    // A time of day does not move the date.
    w.Data(QStringLiteral("Admissao"), Dia(2009, 3, 5) + 0.75);
    EXPECT_EQ(w.Linha().mid(18, 8), QStringLiteral("05032009"));
    w.Texto(QStringLiteral("Nome"), QStringLiteral("ANA"));
    EXPECT_EQ(w.Linha().mid(8, 10), QStringLiteral("ANA       "));

    TEscritorRegistro amd(kDataInvertida);
    amd.Data(QStringLiteral("Pagamento"), Dia(2024, 2, 29));
    // The year-first date fills 1-8 as yyyyMMdd; the untouched numeric field stays zeros.
    EXPECT_EQ(amd.Linha(), QStringLiteral("202402290000000000"));
}

TEST(Registro, WrittenLineReadsBackTheSameValues) {
    struct Valores {
        qint64 inscricao;
        QString nome;
        double admissao;
        qint64 centavos;
        int mes0, mes1;
    };
    // Smallest and widest values of each field, and the null date. The 11-character accented name
    // is cut to its first 10, "ÇÃO D'ÁVIL", which is why the reading is compared with left(10).
    const Valores casos[] = {
        {1, QStringLiteral("A"), Dia(1900, 1, 2), 0, 0, 0},
        {999999, QStringLiteral("ÇÃO D'ÁVILA"), Dia(2040, 12, 31), 9999999, 99, 12},
        {4567, QStringLiteral("JOÃO"), DataNula, 101, 1, 0},
    };
    for (const Valores& v : casos) {
        TEscritorRegistro w(kTeste);
        w.Numero(QStringLiteral("Inscricao"), v.inscricao)
            .Texto(QStringLiteral("Nome"), v.nome)
            .Data(QStringLiteral("Admissao"), v.admissao)
            .Centavos(QStringLiteral("Valor"), v.centavos)
            .Numero(QStringLiteral("Mes"), v.mes0, 0)
            .Numero(QStringLiteral("Mes"), v.mes1, 1);
        const TLeitorRegistro r(kTeste, w.Linha());
        EXPECT_EQ(r.Inteiro64(QStringLiteral("Inscricao")), v.inscricao);
        EXPECT_EQ(r.TextoAparado(QStringLiteral("Nome")), v.nome.left(10));
        EXPECT_EQ(r.Data(QStringLiteral("Admissao")), v.admissao);
        EXPECT_EQ(r.Centavos(QStringLiteral("Valor")), v.centavos);
        EXPECT_EQ(r.Inteiro(QStringLiteral("Mes"), 0), v.mes0);
        EXPECT_EQ(r.Inteiro(QStringLiteral("Mes"), 1), v.mes1);
        EXPECT_EQ(r.Texto(QStringLiteral("TipoRegistro")), QStringLiteral("40"));
        EXPECT_EQ(r.Texto(QStringLiteral("Fim")), QStringLiteral("*"));
        // The Ler forms must also report no error for every field the writer produced.
        EXPECT_TRUE(r.LerInteiro64(QStringLiteral("Inscricao")).Ok() && r.LerData(QStringLiteral("Admissao")).Ok() &&
                    r.LerCentavos(QStringLiteral("Valor")).Ok() && r.LerInteiro(QStringLiteral("Mes"), 1).Ok());
    }
}
