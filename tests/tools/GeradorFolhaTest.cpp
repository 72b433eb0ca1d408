// The generator of test payroll files: the same bytes for the same seed, the
// layout, real check digits and codes of the shipped reference tables.
#include "exchange/Registro.h"
#include "core/Utilitarios.h"
#include "tools/GeradorFolha.h"
#include "exchange/LeiauteFolha.h"
#include "core/Negocio.h"
#include "core/Win1252.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kdvl;

namespace {

// The options differ only by seed: 6 establishments with 12 workers each give the 72 worker
// records counted in the layout test, with payment on 10/02/2025 and 80 as the complement
// percentage.
TOpcoesGeradorFolha Opcoes(quint64 semente = 1) {
    TOpcoesGeradorFolha o;
    o.Semente = semente;
    o.Estabelecimentos = 6;
    o.TrabalhadoresPorEstabelecimento = 12;
    o.PercentualComplementos = 80;
    o.DataRecolhimento = DataDeQDate(QDate(2025, 2, 10));
    return o;
}

// Splits on LF and skips empty pieces, such as the one after the final line end; when CRLF is
// expected the trailing CR is chopped off. Each line is then decoded from Windows-1252, so a line
// of record length reads as that many characters.
QStringList Linhas(const QByteArray& dados, const QByteArray& fim = "\r\n") {
    QStringList r;
    for (const QByteArray& l : dados.split('\n')) {
        if (l.isEmpty()) continue;
        r << DecodificarWin1252(fim == "\r\n" ? l.chopped(1) : l);
    }
    return r;
}

// Collects the values in column `coluna` of each row of the shipped reference table; value()
// yields an empty string for a row that is too short.
QSet<QString> Coluna(const QString& tabela, int coluna) {
    QSet<QString> r;
    for (const QStringList& l : LinhasReferencia(tabela)) r.insert(l.value(coluna));
    return r;
}

}  // namespace

// Equal seeds must give byte-identical files and a different seed a different file, so a failing
// generated file can be recreated from its seed.
TEST(GeradorFolha, SameOptionsSameBytes) {
    const QByteArray a = GerarFolha(Opcoes(5));
    EXPECT_EQ(a, GerarFolha(Opcoes(5)));
    EXPECT_NE(a, GerarFolha(Opcoes(6)));
}

TEST(GeradorFolha, EveryRecordHoldsToTheLayoutWithRealDigitsAndShippedCodes) {
    const QByteArray dados = GerarFolha(Opcoes(3));
    // The last record ends with its asterisk followed by CRLF.
    ASSERT_TRUE(dados.endsWith("*\r\n"));
    const QStringList linhas = Linhas(dados);
    const QSet<QString> cbos = Coluna(QStringLiteral("SFGTBT05_OCUPACAO_NIVEL_4"), 0);
    const QSet<QString> ufs = Coluna(QStringLiteral("SFGTBT08_UNIDADE_FEDERACAO"), 0);
    const QSet<QString> fpas = Coluna(QStringLiteral("SFGTBT01_FPAS"), 0);
    QSet<QString> combinacoes;
    // Each row of the withdrawal/movement/category table is joined with '|'; further down, each
    // worker's three codes are joined the same way and must match one whole row. The size check
    // that follows confirms the table has no duplicate rows.
    for (const QStringList& l : LinhasReferencia(QStringLiteral("SFGTBT23_SAQUE_MVMNO_CATEGORIA"))) combinacoes.insert(l.join(u'|'));
    ASSERT_FALSE(cbos.isEmpty());
    ASSERT_EQ(combinacoes.size(), LinhasReferencia(QStringLiteral("SFGTBT23_SAQUE_MVMNO_CATEGORIA")).size());

    QMap<QString, int> tipos;
    for (const QString& l : linhas) {
        // Every record has the fixed payroll length and ends in '*'; its first two characters
        // choose the layout used to read its fields.
        ASSERT_EQ(l.size(), kTamanhoRegistroFolha) << l.toStdString();
        ASSERT_EQ(l.back(), u'*');
        const QString tipo = l.left(2);
        ++tipos[tipo];
        const Registro* leiaute = LeiauteFolha(tipo);
        ASSERT_NE(leiaute, nullptr) << tipo.toStdString();
        TLeitorRegistro r(*leiaute, l);
        if (tipo == u"00" || tipo == u"10" || tipo == u"40") {
            const int t = r.Inteiro(QStringLiteral("TipoInscricao"));
            const qint64 inscricao = r.Inteiro64(QStringLiteral("Inscricao"));
            // Inscription type 1 is checked as a CNPJ; any other type is checked as a CEI.
            EXPECT_TRUE(t == 1 ? Utilitarios.ValidarCNPJ(inscricao) : Utilitarios.ValidarCEI(inscricao)) << l.toStdString();
        }
        if (tipo == u"00" || tipo == u"10") {
            EXPECT_TRUE(ufs.contains(r.TextoAparado(QStringLiteral("UF"))));
            EXPECT_TRUE(Utilitarios.ValidarCEP(r.Texto(QStringLiteral("CEP"))));
        }
        if (tipo == u"10") {
            EXPECT_TRUE(fpas.contains(QString::number(r.Inteiro(QStringLiteral("FPAS")))));
        }
        if (tipo == u"40") {
            EXPECT_TRUE(Utilitarios.ValidarDigitoPIS(r.Texto(QStringLiteral("Pis"))));
            const QString cpf = r.Texto(QStringLiteral("Cpf"));
            // A CPF of all zeros is accepted as no CPF; any other must carry valid check digits.
            EXPECT_TRUE(cpf == u"00000000000" || Utilitarios.ValidarDigitosCPF(cpf));
            const QString cbo = r.TextoAparado(QStringLiteral("Cbo"));
            // The occupation must be in the shipped table, except for 005121, which is accepted on
            // its own.
            EXPECT_TRUE(cbo == u"005121" || cbos.contains(cbo)) << cbo.toStdString();
            const QString combinacao = r.TextoAparado(QStringLiteral("CodigoSaque")) + u'|' +
                                       r.TextoAparado(QStringLiteral("CodigoMovimentacao")) + u'|' +
                                       QString::number(r.Inteiro(QStringLiteral("Categoria")));
            EXPECT_TRUE(combinacoes.contains(combinacao)) << combinacao.toStdString();
        }
    }
    // One header 00, one 10 per establishment (6), one 40 per worker (72) and one trailer 90. The
    // file must open with 00 and close with 90, and records 43, 44 and 45 must each appear at
    // least once.
    EXPECT_EQ(tipos.value(QStringLiteral("00")), 1);
    EXPECT_EQ(tipos.value(QStringLiteral("10")), 6);
    EXPECT_EQ(tipos.value(QStringLiteral("40")), 72);
    EXPECT_GT(tipos.value(QStringLiteral("43")), 0);
    EXPECT_GT(tipos.value(QStringLiteral("44")), 0);
    EXPECT_GT(tipos.value(QStringLiteral("45")), 0);
    EXPECT_EQ(tipos.value(QStringLiteral("90")), 1);
    EXPECT_EQ(linhas.front().left(2), QStringLiteral("00"));
    EXPECT_EQ(linhas.back().left(2), QStringLiteral("90"));
}

TEST(GeradorFolha, FaultsAndOptions) {
    TOpcoesGeradorFolha o = Opcoes(4);
    // With LF line ends no CR remains anywhere in the file.
    o.FimDeLinhaLF = true;
    EXPECT_FALSE(GerarFolha(o).contains('\r'));
    o = Opcoes(4);
    o.Falhas << QStringLiteral("sem-asterisco");
    // With the asterisk fault no record ends in '*'; Linhas still chops the CR because the line
    // end stays CRLF.
    for (const QString& l : Linhas(GerarFolha(o))) EXPECT_NE(l.back(), u'*');
    o = Opcoes(4);
    o.Falhas << QStringLiteral("tres-linhas");
    // The "tres-linhas" fault leaves exactly three records.
    EXPECT_EQ(Linhas(GerarFolha(o)).size(), 3);
    o = Opcoes(4);
    o.Falhas << QStringLiteral("linha-longa");
    // The "linha-longa" fault makes the third record 3 characters longer than the fixed size.
    EXPECT_EQ(Linhas(GerarFolha(o))[2].size(), kTamanhoRegistroFolha + 3);

    // Every fault the generator lists has a description to show.
    for (const QString& f : FalhasGeradorFolha()) EXPECT_FALSE(DescricaoFalhaGeradorFolha(f).isEmpty());
    o = Opcoes(4);
    // An unknown fault name and a null payment date both throw EFalha.
    o.Falhas << QStringLiteral("nao-existe");
    EXPECT_THROW(GerarFolha(o), EFalha);
    o = Opcoes(4);
    o.DataRecolhimento = DataNula;
    EXPECT_THROW(GerarFolha(o), EFalha);

    // Terminations within the days asked for, up to the payment date itself.
    o = Opcoes(4);
    // A window from 0 to 5 days before payment puts each DataMovimentacao between DataRecolhimento
    // - 5 and DataRecolhimento inclusive, counting dates in days.
    o.MovimentacaoDiasAntesMaximo = 5;
    o.MovimentacaoDiasAntesMinimo = 0;
    int trabalhadores = 0;
    for (const QString& l : Linhas(GerarFolha(o))) {
        if (!l.startsWith(QStringLiteral("40"))) continue;
        ++trabalhadores;
        const double mov = TLeitorRegistro(LeiauteFolhaTrabalhador(), l).Data(QStringLiteral("DataMovimentacao"));
        EXPECT_LE(mov, o.DataRecolhimento);
        EXPECT_GE(mov, o.DataRecolhimento - 5);
    }
    EXPECT_GT(trabalhadores, 0);
    // Each pair is rejected with EFalha: a minimum above the maximum (5, 6), a negative minimum
    // (5, -1), and a maximum of 4000 days.
    for (const auto& [maximo, minimo] : {std::pair{5, 6}, std::pair{5, -1}, std::pair{4000, 12}}) {
        o.MovimentacaoDiasAntesMaximo = maximo;
        o.MovimentacaoDiasAntesMinimo = minimo;
        EXPECT_THROW(GerarFolha(o), EFalha) << maximo << " " << minimo;
    }
}

TEST(GeradorFolha, CheckDigits) {
    // The Completar functions append check digits: the 12 digits of a CNPJ become 14, and the 9
    // digits of a CPF become 11.
    EXPECT_EQ(CompletarCnpj(QStringLiteral("112223330001")), QStringLiteral("11222333000181"));
    const QString cei = CompletarCei(QStringLiteral("12345678901"));
    EXPECT_EQ(cei.size(), 14);
    EXPECT_TRUE(Utilitarios.ValidarCEI(cei.toLongLong()));
    EXPECT_EQ(CompletarCpf(QStringLiteral("529982247")), QStringLiteral("52998224725"));
    EXPECT_TRUE(Utilitarios.ValidarDigitoPIS(CompletarPis(QStringLiteral("1203456789"))));
}
