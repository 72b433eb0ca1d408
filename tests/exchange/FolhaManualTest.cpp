// Payroll lines written by hand, one per record type, each piece placed at the
// position the layout table gives it (the comments name the positions). The
// generated fixtures come from the same field declarations the reader uses, so
// a wrong position there passes both ways; these lines do not. Each line is
// cut by the reader field by field, rebuilt by the writer byte for byte, and
// the whole file is imported and its rows compared field by field.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "exchange/ArqFolha.h"
#include "tools/GeradorFolha.h"
#include "tools/IndicesFicticios.h"
#include "core/Inconsistencia.h"
#include "exchange/LeiauteFolha.h"
#include "exchange/Registro.h"

#include <QDir>
#include <QFile>
#include <set>

// gtest picks this overload to print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// The date is turned into the program's double date through DataDeQDate, so it compares with what
// the reader and writer use.
double Dia(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

// Blank and zero runs fill the layout's filler fields to their exact widths.
QString Brancos(int n) { return QString(n, u' '); }
QString Zeros(int n) { return QString(n, u'0'); }
// Text left-aligned and blank-filled to its width.
QString Alfa(const char* texto, int largura) { return QString::fromLatin1(texto).leftJustified(largura, u' '); }

// A line assembled piece by piece; each piece states the 1-based position it
// starts at, and a piece out of place fails at once.
class TLinhaManual {
public:
    // The next piece must start right after the text so far: after "00" the size is 2, so the next
    // piece must be at 3. The piece is appended even when it is out of place, so one misplaced
    // piece also shows up in the later checks.
    TLinhaManual& Em(int posicao, const QString& texto) {
        EXPECT_EQ(linha_.size() + 1, posicao) << "piece \"" << texto.toStdString() << "\"";
        linha_ += texto;
        return *this;
    }
    // Every record of this layout is exactly 360 characters, position 360 included.
    QString Fim() {
        EXPECT_EQ(linha_.size(), 360);
        return linha_;
    }

private:
    QString linha_;
};

// The text each field of a line must cut to.
struct TCampoEsperado {
    // indice tells apart the repeated fields, Competencia and Remuneracao 0 to 13. texto is the
    // exact cut, padding included.
    const char* nome;
    int indice;
    QString texto;
};

// ---- record 00: header --------------------------------------------------------------

const QString kRecolhimento = QStringLiteral("17022025");  // replaced by a valid payment date for the import

// The default date is only cut and rebuilt. The import test passes the current payment date
// instead, in the same ddMMyyyy form.
QString Linha00(const QString& recolhimento = kRecolhimento) {
    return TLinhaManual()
        .Em(1, QStringLiteral("00"))                       // 1-2    record type
        .Em(3, Brancos(51))                                // 3-53   blanks
        .Em(54, QStringLiteral("2"))                       // 54     tipo de remessa
        .Em(55, QStringLiteral("1"))                       // 55     tipo de inscrição (CNPJ)
        .Em(56, QStringLiteral("11222333000181"))          // 56-69  inscrição
        .Em(70, Alfa("RESPONSAVEL TESTE LTDA", 30))        // 70-99  razão social
        .Em(100, Alfa("JOAO CONTATO", 20))                 // 100-119 nome do contato
        .Em(120, Alfa("RUA DAS FLORES 100", 50))           // 120-169 logradouro
        .Em(170, Alfa("CENTRO", 20))                       // 170-189 bairro
        .Em(190, QStringLiteral("70040010"))               // 190-197 CEP
        .Em(198, Alfa("BRASILIA", 20))                     // 198-217 cidade
        .Em(218, QStringLiteral("DF"))                     // 218-219 UF
        .Em(220, QStringLiteral("0061"))                   // 220-223 DDD
        .Em(224, QStringLiteral("32345678"))               // 224-231 número do telefone
        .Em(232, Alfa("contato@exemplo.com.br", 60))       // 232-291 e-mail
        .Em(292, recolhimento)                             // 292-299 data de recolhimento
        .Em(300, Brancos(60))                              // 300-359 blanks
        .Em(360, QStringLiteral("*"))                      // 360
        .Fim();
}

// Telefone (220-231) covers both DDD and NumeroTelefone, so the layout declares overlapping
// fields. It expects "0061" followed by "32345678".
std::vector<TCampoEsperado> Campos00() {
    return {{"TipoRegistro", 0, QStringLiteral("00")},
            {"Brancos1", 0, Brancos(51)},
            {"TipoRemessa", 0, QStringLiteral("2")},
            {"TipoInscricao", 0, QStringLiteral("1")},
            {"Inscricao", 0, QStringLiteral("11222333000181")},
            {"RazaoSocial", 0, Alfa("RESPONSAVEL TESTE LTDA", 30)},
            {"NomeContato", 0, Alfa("JOAO CONTATO", 20)},
            {"Logradouro", 0, Alfa("RUA DAS FLORES 100", 50)},
            {"Bairro", 0, Alfa("CENTRO", 20)},
            {"CEP", 0, QStringLiteral("70040010")},
            {"Cidade", 0, Alfa("BRASILIA", 20)},
            {"UF", 0, QStringLiteral("DF")},
            {"Telefone", 0, QStringLiteral("006132345678")},
            {"DDD", 0, QStringLiteral("0061")},
            {"NumeroTelefone", 0, QStringLiteral("32345678")},
            {"Email", 0, Alfa("contato@exemplo.com.br", 60)},
            {"DataRecolhimento", 0, kRecolhimento},
            {"Brancos2", 0, Brancos(60)},
            {"Fim", 0, QStringLiteral("*")}};
}

// ---- record 10: establishment ---------------------------------------------------------

QString Linha10() {
    // Each piece states its start position, so a gap or overlap fails at once in TLinhaManual::Em.
    return TLinhaManual()
        .Em(1, QStringLiteral("10"))                       // 1-2    record type
        .Em(3, QStringLiteral("1"))                        // 3      tipo de inscrição
        .Em(4, QStringLiteral("44555666000181"))           // 4-17   inscrição
        .Em(18, Zeros(36))                                 // 18-53  zeros
        .Em(54, Alfa("COMERCIO EXEMPLO LTDA", 40))         // 54-93  razão social
        .Em(94, Alfa("AVENIDA CENTRAL 200", 50))           // 94-143 logradouro
        .Em(144, Alfa("ASA SUL", 20))                      // 144-163 bairro
        .Em(164, QStringLiteral("70300000"))               // 164-171 CEP
        .Em(172, Alfa("BRASILIA", 20))                     // 172-191 cidade
        .Em(192, QStringLiteral("DF"))                     // 192-193 UF
        .Em(194, QStringLiteral("0061"))                   // 194-197 DDD
        .Em(198, QStringLiteral("33334444"))               // 198-205 número do telefone
        .Em(206, QStringLiteral("4711302"))                // 206-212 CNAE
        .Em(213, QStringLiteral("1"))                      // 213    opção pelo Simples
        .Em(214, QStringLiteral("507"))                    // 214-216 FPAS
        .Em(217, Brancos(143))                             // 217-359 blanks
        .Em(360, QStringLiteral("*"))                      // 360
        .Fim();
}

// As in the header, Telefone spans DDD and NumeroTelefone, here positions 194-205.
std::vector<TCampoEsperado> Campos10() {
    return {{"TipoRegistro", 0, QStringLiteral("10")},
            {"TipoInscricao", 0, QStringLiteral("1")},
            {"Inscricao", 0, QStringLiteral("44555666000181")},
            {"Zeros", 0, Zeros(36)},
            {"RazaoSocial", 0, Alfa("COMERCIO EXEMPLO LTDA", 40)},
            {"Logradouro", 0, Alfa("AVENIDA CENTRAL 200", 50)},
            {"Bairro", 0, Alfa("ASA SUL", 20)},
            {"CEP", 0, QStringLiteral("70300000")},
            {"Cidade", 0, Alfa("BRASILIA", 20)},
            {"UF", 0, QStringLiteral("DF")},
            {"Telefone", 0, QStringLiteral("006133334444")},
            {"DDD", 0, QStringLiteral("0061")},
            {"NumeroTelefone", 0, QStringLiteral("33334444")},
            {"CNAE", 0, QStringLiteral("4711302")},
            {"Simples", 0, QStringLiteral("1")},
            {"FPAS", 0, QStringLiteral("507")},
            {"Brancos", 0, Brancos(143)},
            {"Fim", 0, QStringLiteral("*")}};
}

// ---- record 40: worker ----------------------------------------------------------------
// Neighbouring fields hold different digits, so that a field cut one place off
// cannot read as right.

QString Linha40() {
    // Money is 15 digits in cents, so "000000000300000" is 3.000,00. The pension percentage has
    // two implied decimals: "01550" is 15,50. Dates are ddMMyyyy, and an all-zero date means there
    // is none.
    return TLinhaManual()
        .Em(1, QStringLiteral("40"))                       // 1-2    record type
        .Em(3, QStringLiteral("1"))                        // 3      tipo de inscrição da empresa
        .Em(4, QStringLiteral("44555666000181"))           // 4-17   inscrição da empresa
        .Em(18, QStringLiteral("1"))                       // 18     tipo de inscrição do tomador
        .Em(19, QStringLiteral("11222333000181"))          // 19-32  inscrição do tomador
        .Em(33, QStringLiteral("12056412545"))             // 33-43  PIS/PASEP
        .Em(44, QStringLiteral("02032015"))                // 44-51  data de admissão
        .Em(52, QStringLiteral("01"))                      // 52-53  categoria
        .Em(54, Alfa("MARIA DA SILVA", 70))                // 54-123 nome
        .Em(124, QStringLiteral("0012345"))                // 124-130 número da CTPS
        .Em(131, QStringLiteral("00678"))                  // 131-135 série da CTPS
        .Em(136, QStringLiteral("2"))                      // 136    sexo
        .Em(137, QStringLiteral("07"))                     // 137-138 grau de instrução
        .Em(139, QStringLiteral("10051980"))               // 139-146 data de nascimento
        .Em(147, QStringLiteral("44"))                     // 147-148 horas semanais
        .Em(149, QStringLiteral("001111"))                 // 149-154 CBO
        .Em(155, QStringLiteral("02032015"))               // 155-162 data de opção
        .Em(163, QStringLiteral("I1"))                     // 163-164 código de movimentação
        .Em(165, QStringLiteral("15102024"))               // 165-172 data de movimentação
        .Em(173, Alfa("01", 3))                            // 173-175 código de saque
        .Em(176, QStringLiteral("2"))                      // 176    aviso prévio (indenizado)
        .Em(177, Zeros(8))                                 // 177-184 data de início do aviso (none)
        .Em(185, QStringLiteral("N"))                      // 185    reposição de vaga
        .Em(186, Zeros(8))                                 // 186-193 data do dissídio (none)
        .Em(194, Zeros(15))                                // 194-208 valor do dissídio
        .Em(209, QStringLiteral("000000000300000"))        // 209-223 remuneração do mês anterior: 3.000,00
        .Em(224, QStringLiteral("000000000150000"))        // 224-238 remuneração do mês da rescisão: 1.500,00
        .Em(239, QStringLiteral("000000000123456"))        // 239-253 aviso prévio indenizado: 1.234,56
        .Em(254, QStringLiteral("P"))                      // 254    tipo de pensão
        .Em(255, QStringLiteral("01550"))                  // 255-259 percentual da pensão: 15,50
        .Em(260, Zeros(15))                                // 260-274 valor da pensão
        .Em(275, QStringLiteral("12345678909"))            // 275-285 CPF
        .Em(286, QStringLiteral("104"))                    // 286-288 banco
        .Em(289, QStringLiteral("1234"))                   // 289-292 agência
        .Em(293, QStringLiteral("0000000056789"))          // 293-305 conta corrente
        .Em(306, QStringLiteral("000000000098765"))        // 306-320 saldo informado: 987,65
        .Em(321, Brancos(39))                              // 321-359 blanks
        .Em(360, QStringLiteral("*"))                      // 360
        .Fim();
}

// The order follows the line, but each field is found by name, so the order only matters for the
// writer test.
std::vector<TCampoEsperado> Campos40() {
    return {{"TipoRegistro", 0, QStringLiteral("40")},
            {"TipoInscricao", 0, QStringLiteral("1")},
            {"Inscricao", 0, QStringLiteral("44555666000181")},
            {"TipoInscricaoTomador", 0, QStringLiteral("1")},
            {"InscricaoTomador", 0, QStringLiteral("11222333000181")},
            {"Pis", 0, QStringLiteral("12056412545")},
            {"DataAdmissao", 0, QStringLiteral("02032015")},
            {"Categoria", 0, QStringLiteral("01")},
            {"Nome", 0, Alfa("MARIA DA SILVA", 70)},
            {"Ctps", 0, QStringLiteral("0012345")},
            {"SerieCtps", 0, QStringLiteral("00678")},
            {"Sexo", 0, QStringLiteral("2")},
            {"GrauInstrucao", 0, QStringLiteral("07")},
            {"DataNascimento", 0, QStringLiteral("10051980")},
            {"HorasSemanais", 0, QStringLiteral("44")},
            {"Cbo", 0, QStringLiteral("001111")},
            {"DataOpcao", 0, QStringLiteral("02032015")},
            {"CodigoMovimentacao", 0, QStringLiteral("I1")},
            {"DataMovimentacao", 0, QStringLiteral("15102024")},
            {"CodigoSaque", 0, Alfa("01", 3)},
            {"AvisoPrevio", 0, QStringLiteral("2")},
            {"DataInicioAviso", 0, Zeros(8)},
            {"ReposicaoVaga", 0, QStringLiteral("N")},
            {"DataDissidio", 0, Zeros(8)},
            {"ValorDissidio", 0, Zeros(15)},
            {"RemuneracaoAnterior", 0, QStringLiteral("000000000300000")},
            {"RemuneracaoRescisao", 0, QStringLiteral("000000000150000")},
            {"AvisoPrevioIndenizado", 0, QStringLiteral("000000000123456")},
            {"TipoPensao", 0, QStringLiteral("P")},
            {"PercentualPensao", 0, QStringLiteral("01550")},
            {"ValorPensao", 0, Zeros(15)},
            {"Cpf", 0, QStringLiteral("12345678909")},
            {"Banco", 0, QStringLiteral("104")},
            {"Agencia", 0, QStringLiteral("1234")},
            {"ContaCorrente", 0, QStringLiteral("0000000056789")},
            {"SaldoInformado", 0, QStringLiteral("000000000098765")},
            {"Brancos", 0, Brancos(39)},
            {"Fim", 0, QStringLiteral("*")}};
}

// ---- records 43, 44, 45: pay complements (one layout) -------------------------------------
// Fourteen pairs of month (6) and pay (15), 21 characters apart from 54 on.

QString Linha43(const char* tipo = "43") {
    // The line is kept in a variable because the loop adds the repeated pieces between the fixed
    // head and tail.
    TLinhaManual l;
    l.Em(1, QString::fromLatin1(tipo))                     // 1-2    record type
        .Em(3, QStringLiteral("1"))                        // 3      tipo de inscrição da empresa
        .Em(4, QStringLiteral("44555666000181"))           // 4-17   inscrição da empresa
        .Em(18, QStringLiteral("0"))                       // 18     zero
        .Em(19, Zeros(14))                                 // 19-32  zeros
        .Em(33, QStringLiteral("12056412545"))             // 33-43  PIS/PASEP
        .Em(44, QStringLiteral("02032015"))                // 44-51  data de admissão
        .Em(52, QStringLiteral("01"))                      // 52-53  categoria
        .Em(54, QStringLiteral("202409"))                  // 54-59  competência 0
        .Em(60, QStringLiteral("000000000250000"))         // 60-74  remuneração 0: 2.500,00
        .Em(75, QStringLiteral("202410"))                  // 75-80  competência 1
        .Em(81, QStringLiteral("000000000260099"));        // 81-95  remuneração 1: 2.600,99
    // For k=2 the month is at 96 and the pay at 102. For k=13 the month is at 327 and the pay at
    // 333-347, leaving 348 for the blanks.
    for (int k = 2; k < 14; ++k)                           // 96-347 competências 2..13 empty:
        l.Em(54 + 21 * k, Zeros(6)).Em(60 + 21 * k, Zeros(15));  // month at 54+21k, pay at 60+21k
    return l.Em(348, Brancos(12))                          // 348-359 blanks
        .Em(360, QStringLiteral("*"))                      // 360
        .Fim();
}

// The type is a parameter because records 44 and 45 share this layout and differ only in the first
// two characters.
std::vector<TCampoEsperado> Campos43(const char* tipo = "43") {
    std::vector<TCampoEsperado> c = {{"TipoRegistro", 0, QString::fromLatin1(tipo)},
                                     {"TipoInscricao", 0, QStringLiteral("1")},
                                     {"Inscricao", 0, QStringLiteral("44555666000181")},
                                     {"ZeroTomador", 0, QStringLiteral("0")},
                                     {"ZerosTomador", 0, Zeros(14)},
                                     {"Pis", 0, QStringLiteral("12056412545")},
                                     {"DataAdmissao", 0, QStringLiteral("02032015")},
                                     {"Categoria", 0, QStringLiteral("01")},
                                     {"Competencia", 0, QStringLiteral("202409")},
                                     {"Remuneracao", 0, QStringLiteral("000000000250000")},
                                     {"Competencia", 1, QStringLiteral("202410")},
                                     {"Remuneracao", 1, QStringLiteral("000000000260099")},
                                     {"Brancos", 0, Brancos(12)},
                                     {"Fim", 0, QStringLiteral("*")}};
    // The twelve empty pairs add 24 expected fields to the 14 listed, giving 38 in all.
    for (int k = 2; k < 14; ++k) {
        c.push_back({"Competencia", k, Zeros(6)});
        c.push_back({"Remuneracao", k, Zeros(15)});
    }
    return c;
}

// ---- record 90: trailer -----------------------------------------------------------------

QString Linha90() {
    // The blank run is split 255 + 51 because the layout declares two filler fields there.
    return TLinhaManual()
        .Em(1, QStringLiteral("90"))                       // 1-2    record type
        .Em(3, QString(51, u'9'))                          // 3-53   nines
        .Em(54, Brancos(255))                              // 54-308 blanks
        .Em(309, Brancos(51))                              // 309-359 blanks
        .Em(360, QStringLiteral("*"))                      // 360
        .Fim();
}

std::vector<TCampoEsperado> Campos90() {
    return {{"TipoRegistro", 0, QStringLiteral("90")},
            {"Noves", 0, QString(51, u'9')},
            {"Brancos1", 0, Brancos(255)},
            {"Brancos2", 0, Brancos(51)},
            {"Fim", 0, QStringLiteral("*")}};
}

// Each case ties a record type to its hand-written line and to the text every field must cut to.
struct TCasoLinha {
    const char* tipo;
    QString linha;
    std::vector<TCampoEsperado> campos;
};

// Records 44 and 45 reuse the builders of record 43 with only the type changed.
std::vector<TCasoLinha> Casos() {
    return {{"00", Linha00(), Campos00()},      {"10", Linha10(), Campos10()},           {"40", Linha40(), Campos40()},
            {"43", Linha43(), Campos43()},      {"44", Linha43("44"), Campos43("44")},  {"45", Linha43("45"), Campos43("45")},
            {"90", Linha90(), Campos90()}};
}

}  // namespace

TEST(FolhaManual, EveryFieldOfEachHandWrittenLineIsCutWhereTheLayoutTablePutsIt) {
    for (const TCasoLinha& c : Casos()) {
        SCOPED_TRACE(c.tipo);
        // The layout is found by the two-character record type.
        const Registro* leiaute = LeiauteFolha(QString::fromLatin1(c.tipo));
        ASSERT_NE(leiaute, nullptr);
        ASSERT_EQ(c.linha.size(), 360);
        // Every declared field is checked, none twice.
        std::set<std::pair<std::string, int>> vistos;
        // A set of (name, index) pairs drops duplicates, so equal sizes show that no field is
        // listed twice. Matching the layout's field count shows that none is left out.
        for (const TCampoEsperado& f : c.campos) vistos.insert({f.nome, f.indice});
        EXPECT_EQ(vistos.size(), c.campos.size());
        EXPECT_EQ(vistos.size(), leiaute->Campos().size());

        // An exact 360-character line must be flagged neither Curta nor Excedente.
        const TLeitorRegistro l(*leiaute, c.linha);
        EXPECT_FALSE(l.Curta());
        EXPECT_FALSE(l.Excedente());
        for (const TCampoEsperado& f : c.campos) {
            SCOPED_TRACE(std::string(f.nome) + "[" + std::to_string(f.indice) + "]");
            EXPECT_EQ(l.Texto(QLatin1String(f.nome), f.indice), f.texto);
        }
    }
}

TEST(FolhaManual, TheWriterRebuildsEachHandWrittenLineByteForByte) {
    for (const TCasoLinha& c : Casos()) {
        SCOPED_TRACE(c.tipo);
        // The writer starts from the layout alone. Writing every field's expected text must
        // reproduce the hand-written line, filler fields included.
        const Registro& leiaute = *LeiauteFolha(QString::fromLatin1(c.tipo));
        TEscritorRegistro w(leiaute);
        for (const TCampoEsperado& f : c.campos) w.Texto(QLatin1String(f.nome), f.texto, f.indice);
        EXPECT_EQ(w.Linha(), c.linha);
    }
    // The typed writes of the worker's dates, money and numbers land in the same places.
    TEscritorRegistro w(LeiauteFolhaTrabalhador());
    for (const TCampoEsperado& f : Campos40()) w.Texto(QLatin1String(f.nome), f.texto, f.indice);
    // Dia(2015,3,2) must give "02032015", DataNula eight zeros, 1 gives "01", 123456 cents gives
    // "000000000123456", 1550 gives "01550", and 987.65 gives "000000000098765".
    w.Data(QStringLiteral("DataAdmissao"), Dia(2015, 3, 2))
        .Data(QStringLiteral("DataInicioAviso"), DataNula)
        .Numero(QStringLiteral("Categoria"), 1)
        .Numero(QStringLiteral("GrauInstrucao"), 7)
        .Centavos(QStringLiteral("AvisoPrevioIndenizado"), 123456)
        .Centavos(QStringLiteral("PercentualPensao"), 1550)
        .Valor(QStringLiteral("SaldoInformado"), 987.65)
        .Texto(QStringLiteral("CodigoSaque"), QStringLiteral("01"));
    EXPECT_EQ(w.Linha(), Linha40());
}

TEST(FolhaManual, TypedReadsOfTheHandWrittenWorker) {
    const TLeitorRegistro l(LeiauteFolhaTrabalhador(), Linha40());
    // The 14-digit company number is read as 64 bits because it exceeds the 32-bit range.
    EXPECT_EQ(l.Inteiro64(QStringLiteral("Inscricao")), 44555666000181LL);
    EXPECT_EQ(l.Inteiro64(QStringLiteral("Pis")), 12056412545LL);
    EXPECT_EQ(l.Data(QStringLiteral("DataAdmissao")), Dia(2015, 3, 2));
    EXPECT_EQ(l.Data(QStringLiteral("DataNascimento")), Dia(1980, 5, 10));
    EXPECT_EQ(l.Data(QStringLiteral("DataMovimentacao")), Dia(2024, 10, 15));
    // An all-zero date reads back as DataNula.
    EXPECT_EQ(l.Data(QStringLiteral("DataInicioAviso")), DataNula);
    EXPECT_EQ(l.Inteiro(QStringLiteral("Categoria")), 1);
    EXPECT_EQ(l.Centavos(QStringLiteral("RemuneracaoAnterior")), 300000);
    EXPECT_EQ(l.Centavos(QStringLiteral("AvisoPrevioIndenizado")), 123456);
    EXPECT_EQ(l.Centavos(QStringLiteral("PercentualPensao")), 1550);
    EXPECT_EQ(l.Centavos(QStringLiteral("SaldoInformado")), 98765);
    // The trimmed read drops the blank that pads "01" to 3 characters.
    EXPECT_EQ(l.TextoAparado(QStringLiteral("CodigoSaque")), QStringLiteral("01"));
    const TLeitorRegistro c(LeiauteFolhaComplemento(), Linha43());
    EXPECT_EQ(c.Inteiro(QStringLiteral("Competencia"), 1), 202410);
    EXPECT_EQ(c.Centavos(QStringLiteral("Remuneracao"), 1), 260099);
    // The last pay, index 13, holds only zeros and reads as 0 cents.
    EXPECT_EQ(c.Centavos(QStringLiteral("Remuneracao"), 13), 0);
}

namespace {

class FolhaManualImportada_ : public TBancoTeste {
protected:
    // The test database is prepared first, then fictitious indices are filled for the given date,
    // then the edital date is loaded.
    void SetUp() override {
        TBancoTeste::SetUp();
        PreencherIndicesFicticios(Db(), Dia(2025, 2, 10), false);
        CarregarDataEdital();
    }

    // "line:code" of the payroll inconsistencies.
    QStringList Inconsistencias() {
        // Each payroll inconsistency becomes "line:code content", with the code zero-padded to 4
        // digits (7 prints as "0007"). The list only serves the failure message of the import.
        TInconsistencia i;
        EXPECT_TRUE(i.ListarFolha());
        QStringList r;
        // With no inconsistencies, nothing is iterated and the list is empty.
        if (i.Quantidade() == 0) return r;
        for (i.Primeiro(); !i.Fim(); i.Proximo())
            r << QStringLiteral("%1:%2 %3").arg(i.LinhaErro).arg(i.NumeroMensagem, 4, 10, QChar(u'0')).arg(i.ConteudoCampo);
        return r;
    }

    // The columns of the one row a query returns, as the program shows them
    // (dates dd/mm/yyyy, decimal comma).
    QStringList Linha(const QString& sql) {
        // Exactly one row is expected. Null columns show as "NULL", and the others show as trimmed
        // text in the program's display format.
        auto ds = Db().Consultar(sql);
        EXPECT_EQ(ds->Quantidade(), 1) << sql.toStdString();
        QStringList r;
        if (ds->Quantidade() != 1) return r;
        for (int k = 0; k < ds->Colunas().size(); ++k) {
            const TCampo campo = ds->Campo(k);
            r << (campo.Nulo() ? QStringLiteral("NULL") : campo.Texto().trimmed());
        }
        return r;
    }
};

}  // namespace

TEST_F(FolhaManualImportada_, TheHandWrittenFileImportsIntoTheRightColumns) {
    // The header gets the current payment date from the database so that the import accepts it.
    const double recolhimento = DataRecolhimentoVigente(Db());
    const QString linhas[] = {Linha00(QDateDeData(recolhimento).toString(QStringLiteral("ddMMyyyy"))), Linha10(), Linha40(),
                              Linha43(), Linha90()};
    QByteArray dados;
    // Each line is Latin-1 with a CRLF ending. Only records 00, 10, 40, 43 and 90 go into the
    // file.
    for (const QString& l : linhas) dados += l.toLatin1() + "\r\n";
    const QString caminho = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    TArqFolha folha;
    folha.NomeArquivo = caminho;
    // If the import fails, the message lists the inconsistencies it recorded.
    ASSERT_TRUE(folha.Importar()) << Inconsistencias().join(QStringLiteral("; ")).toStdString();

    // The DDD "0061" comes back as "61", so this column keeps no leading zeros.
    EXPECT_EQ(Linha(QStringLiteral("SELECT NO_RAZAO_SOCIAL, NO_CONTATO, DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, SG_UF, "
                                   "NU_DDD, NU_TELEFONE, CO_ENDERECO_VIRTUAL_CONTATO FROM SFGTBG02_EMPRESA "
                                   "WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = 11222333000181")),
              (QStringList{"RESPONSAVEL TESTE LTDA", "JOAO CONTATO", "RUA DAS FLORES 100", "CENTRO", "70040010", "BRASILIA", "DF", "61",
                           "32345678", "contato@exemplo.com.br"}));
    // The CNAE "4711302" is expected in NU_IBGE, with Simples 1 and FPAS 507 in the next two
    // columns.
    EXPECT_EQ(Linha(QStringLiteral("SELECT NO_RAZAO_SOCIAL, DE_LOGRADOURO, NO_BAIRRO, NU_CEP, NO_LOCALIDADE, SG_UF, NU_DDD, "
                                   "NU_TELEFONE, NU_IBGE, NU_SIMPLES, NU_INSS, IC_ESTADO_EMPRESA FROM SFGTBG02_EMPRESA "
                                   "WHERE NU_TIPO_INSO_EMPRA = 1 AND NU_INSCRICAO = 44555666000181")),
              (QStringList{"COMERCIO EXEMPLO LTDA", "AVENIDA CENTRAL 200", "ASA SUL", "70300000", "BRASILIA", "DF", "61", "33334444",
                           "4711302", "1", "507", "E"}));
    // Grau de instrução "07" comes back as 7, and the birth date shows as dd/mm/yyyy.
    EXPECT_EQ(Linha(QStringLiteral("SELECT NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, IC_SEXO, "
                                   "DT_NASCIMENTO, NU_INSCRICAO_CPF FROM SFGTBG03_EMPREGADO")),
              (QStringList{"12056412545", "7", "MARIA DA SILVA", "0012345", "00678", "2", "10/05/1980", "12345678909"}));
    // The all-zero notice start date is stored as NULL. Account digits and CBO keep their leading
    // zeros.
    EXPECT_EQ(Linha(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO, "
                                   "NU_TIPO_INSO_TMDR, NU_INSCRICAO_TMDR, QT_HORAS_TRBS_SMNA, CO_CBO, DT_OPCAO, CO_MOVIMENTACAO, "
                                   "DT_MOVIMENTACAO_VINCULO, CO_SAQUE, IC_AVISO_PREVIO, DT_INICIO_AVISO_PRVO, IC_REPOSICAO_VAGAS, "
                                   "NU_BANCO_CONTA, NU_AGENCIA_CONTA, NU_CONTA_BANCARIA FROM SFGTBG04_VINCULO_EMPREGATICIO")),
              (QStringList{"1", "44555666000181", "12056412545", "1", "02/03/2015", "1", "11222333000181", "44", "001111",
                           "02/03/2015", "I1", "15/10/2024", "01", "2", "NULL", "N", "104", "1234", "0000000056789"}));
    // Cents become decimals shown with a comma: 300000 gives "3000", 123456 gives "1234,56", and
    // "01550" gives "15,5". The zero dissídio date is NULL.
    EXPECT_EQ(Linha(QStringLiteral("SELECT DT_DISSIDIO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
                                   "VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, IC_ORIGEM_SALDO_RESCISORIO, "
                                   "VR_SALDO_RESCISORIO FROM SFGTBG06_INFORMACAO_RESCISAO")),
              (QStringList{"NULL", "0", "3000", "1500", "1234,56", "P", "15,5", "E", "987,65"}));
    // Only two rows are expected, so the twelve all-zero month and pay pairs are not stored. The
    // rows come out in year and month order.
    auto c = Db().Consultar(QStringLiteral("SELECT NU_COMPLEMENTO, AA_COMPETENCIA, MM_COMPETENCIA, VR_REMUNERACAO FROM "
                                           "SFGTBG07_COMPLEMENTO_SALDO ORDER BY AA_COMPETENCIA, MM_COMPETENCIA"));
    ASSERT_EQ(c->Quantidade(), 2);
    c->Primeiro();
    EXPECT_EQ(c->Campo(0).Inteiro(), 1);
    // Year times 100 plus month rebuilds the yyyymm text of the line, here 202409.
    EXPECT_EQ(c->Campo(1).Inteiro() * 100 + c->Campo(2).Inteiro(), 202409);
    // The pay is scaled to cents and rounded, so 2500.00 compares as the integer 250000 without
    // floating error.
    EXPECT_EQ(std::llround(c->Campo(3).Real() * 100), 250000);
    c->Proximo();
    EXPECT_EQ(c->Campo(1).Inteiro() * 100 + c->Campo(2).Inteiro(), 202410);
    EXPECT_EQ(std::llround(c->Campo(3).Real() * 100), 260099);
}
