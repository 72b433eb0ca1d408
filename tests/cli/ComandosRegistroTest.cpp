// kdvl-cli validate-links on a register holding faulty rows (as a restored
// backup may), and the register's PIS rule in kdvl-cli check.
#include "BancoTeste.h"
#include "core/Sistema.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// PIS numbers with their check digit (computed here, apart from the program).
QString ComDV(const QString& base10) {
    // Weights 3,2,9..2 over ten digits; "1205641254" gives 3+4+0+40+42+24+5+8+15+8 = 149, 149 % 11
    // = 6, digit 11 - 6 = 5, so 12056412545.
    static const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += base10[i].digitValue() * pesos[i];
    const int r = soma % 11;
    // A remainder of 0 or 1 gives check digit 0. base10 must hold ten digits: a non-digit counts
    // as -1 and a shorter string is read out of range.
    return base10 + QString::number(r < 2 ? 0 : 11 - r);
}

// One link as a restored backup may hold it: the columns as SQL literals.
struct TLinha {
    // Goes into the SQL as a bare number, while the other text fields already carry their quotes
    // so that "NULL" can be passed as is.
    QString pis;
    int categoria = 1;
    // The defaults describe a link that passes every rule; each case in the test changes just one
    // field.
    QString movimento = QStringLiteral("'I1'");
    QString saque = QStringLiteral("'01'");
    // Equal to the fixed admission date; one day later is the "option after admission" case.
    QString opcao = QStringLiteral("'2015-03-02'");
    QString ctps = QStringLiteral("'1234567'");
    QString nome = QStringLiteral("'JOSE DA SILVA'");
    // The state before validation; the participating case starts at 1.
    int estado = 0;
    // When false, no employee row is written, leaving the link without its worker.
    bool trabalhador = true;
    // When false, the termination row is left out.
    bool rescisao = true;
};

class CliValidarVinculos_ : public TBancoTeste {
protected:
    // codigo stays -1 when the process does not exit normally.
    struct TSaida {
        int codigo = -1;
        QStringList linhas;
        QString erro;
    };

    void SetUp() override {
        TBancoTeste::SetUp();
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_SIMPLES, SG_UF, NU_IBGE, NU_INSS, "
                                     "NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) VALUES (1, 11222333000181, 1, 'SP', 4711302, 515, "
                                     "'COMERCIO AA LTDA', 'A')"));
    }

    // Every link uses the same company and admission 2015-03-02, so two links differ only in PIS
    // and category. The employee row is written only if that PIS is not there yet, so the
    // category-11 link reuses the first link's worker.
    void Inserir(const TLinha& l) {
        const QString chave = QStringLiteral("1, 11222333000181, %1, %2, '2015-03-02'").arg(l.pis).arg(l.categoria);
        if (l.trabalhador && Db().Consultar(QStringLiteral("SELECT NU_PIS FROM SFGTBG03_EMPREGADO WHERE NU_PIS = ") + l.pis)->Vazio())
            Db().Executar(QStringLiteral("INSERT INTO SFGTBG03_EMPREGADO (NU_PIS, NU_GRAU_INSTRUCAO, NO_EMPREGADO, NU_CTPS, NU_SERIE_CTPS, "
                                         "IC_SEXO, DT_NASCIMENTO, NU_INSCRICAO_CPF) VALUES (%1, 5, %2, %3, '12345', 1, '1980-05-10', "
                                         "'52998224725')")
                              .arg(l.pis, l.nome, l.ctps));
        Db().Executar(QStringLiteral("INSERT INTO SFGTBG04_VINCULO_EMPREGATICIO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                     "DT_ADMISSAO_VINCULO, CO_MOVIMENTACAO, CO_CBO, CO_SAQUE, DT_OPCAO, IC_AVISO_PREVIO, "
                                     "DT_INICIO_AVISO_PRVO, IC_REPOSICAO_VAGAS, QT_HORAS_TRBS_SMNA, IC_ESTADO_MOVIMENTO, "
                                     "DT_MOVIMENTACAO_VINCULO, IC_CONSIGNADO) VALUES (%1, %2, '001111', %3, %4, 1, '2023-05-16', 'N', 44, "
                                     "%5, '2023-06-15', 'N')")
                          .arg(chave, l.movimento, l.saque, l.opcao, QString::number(l.estado)));
        if (l.rescisao)
            Db().Executar(QStringLiteral("INSERT INTO SFGTBG06_INFORMACAO_RESCISAO (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, "
                                         "DT_ADMISSAO_VINCULO, VR_DISSIDIO, VR_REMUNERACAO_ANTERIOR_RSCSO, VR_REMUNERACAO_RESCISAO, "
                                         "VR_AVISO_PREVIO, IC_TIPO_PNSO_ALMNA, VR_PENSAO_ALMNA, IC_ORIGEM_SALDO_RESCISORIO, "
                                         "VR_SALDO_RESCISORIO) VALUES (%1, 0, 3000, 1500, 0, 'N', 0, 'N', 0)")
                              .arg(chave));
    }

    // The command opens the database itself: this process lets it go first and
    // takes it back afterwards.
    TSaida Executar(const QStringList& args) {
        // The connection is reopened even when the command fails or times out, so Db() and Valor()
        // keep working after each run; a timeout after 120 s is recorded but does not stop the
        // test.
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), Pasta()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        TSaida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // SkipEmptyParts drops the empty piece left by the final newline.
        s.linhas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.erro = QString::fromUtf8(p.readAllStandardError());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
        return s;
    }

    // Gives the first field of the first row as text, or an empty string when the query returns no
    // row.
    QString Valor(const QString& sql) {
        auto ds = Db().Consultar(sql);
        return ds->Quantidade() > 0 ? ds->Campo(0).Texto() : QString();
    }
};

}  // namespace

TEST_F(CliValidarVinculos_, ReportsEveryFailingLinkWithItsCode) {
    const QString valido = ComDV(QStringLiteral("1205641254"));
    const QString pisFalso = QStringLiteral("12345678900");  // passes the check digit, refused by the register
    const QString semCtps = ComDV(QStringLiteral("1111111112"));
    const QString semTrabalhador = ComDV(QStringLiteral("1111111113"));
    const QString movimentoDesconhecido = ComDV(QStringLiteral("1111111114"));
    const QString semRescisao = ComDV(QStringLiteral("1111111115"));
    const QString opcaoPosterior = ComDV(QStringLiteral("1111111116"));
    const QString saqueI5 = ComDV(QStringLiteral("1111111117"));
    const QString participante = ComDV(QStringLiteral("1111111118"));

    // Ten links, of which only the default one with category 1 passes, so nine lines are expected.
    Inserir({.pis = valido});
    Inserir({.pis = valido, .categoria = 11});  // a category of two digits that does not exist
    Inserir({.pis = pisFalso});
    Inserir({.pis = semCtps, .ctps = QStringLiteral("NULL")});
    Inserir({.pis = semTrabalhador, .trabalhador = false});
    Inserir({.pis = movimentoDesconhecido, .movimento = QStringLiteral("'ZZ'")});
    Inserir({.pis = semRescisao, .rescisao = false});
    Inserir({.pis = opcaoPosterior, .opcao = QStringLiteral("'2015-03-03'")});
    Inserir({.pis = saqueI5, .movimento = QStringLiteral("'I5'")});
    Inserir({.pis = participante, .nome = QStringLiteral("'JOSE 2'"), .estado = 1});

    const TSaida s = Executar({QStringLiteral("validate-links")});
    EXPECT_EQ(s.codigo, 1) << s.erro.toStdString();
    // The admission '2015-03-02' is printed as 02/03/2015.
    auto linha = [](const QString& pis, int categoria, const char* codigo, const char* texto) {
        return QStringLiteral("1:11222333000181:%1:%2:02/03/2015\t%3\t%4").arg(pis).arg(categoria).arg(QLatin1String(codigo), QString::fromUtf8(texto));
    };
    // In key order: PIS, then admission and category.
    const QStringList esperadas{
        linha(semCtps, 1, "0098", "Informe o número da CTPS."),
        linha(semTrabalhador, 1, "0109", "PIS/PASEP inválido."),
        linha(movimentoDesconhecido, 1, "0338", "Código de movimentação não cadastrado."),
        linha(semRescisao, 1, "0081", ""),
        linha(opcaoPosterior, 1, "0056", ""),
        linha(saqueI5, 1, "0480", "Combinação de código de saque, código de movimentação e categoria inválida."),
        linha(participante, 1, "0093", ""),
        linha(valido, 11, "0336", "Categoria do trabalhador não cadastrada."),
        linha(pisFalso, 1, "0109", "PIS/PASEP inválido."),
    };
    ASSERT_EQ(s.linhas.size(), esperadas.size()) << s.linhas.join(u'\n').toStdString();
    for (int i = 0; i < esperadas.size(); ++i) {
        const QStringList esperada = esperadas[i].split(u'\t');
        const QStringList obtida = s.linhas[i].split(u'\t');
        ASSERT_EQ(obtida.size(), 3) << s.linhas[i].toStdString();
        EXPECT_EQ(obtida[0], esperada[0]) << i;
        EXPECT_EQ(obtida[1], esperada[1]) << obtida[0].toStdString();
        // An empty expected text means only the code is compared, but the next check still
        // requires some message.
        if (!esperada[2].isEmpty()) {
            EXPECT_EQ(obtida[2], esperada[2]) << obtida[0].toStdString();
        }
        EXPECT_FALSE(obtida[2].isEmpty()) << obtida[0].toStdString();
    }

    // Marks and the closing inconsistencies, as after a restore.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE IC_VALIDACAO_VINCULO = 'S'")),
              QString::number(esperadas.size()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_VALIDACAO_VINCULO || IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                   "WHERE NU_PIS = %1 AND NU_CATEGORIA = 1").arg(valido)),
              QStringLiteral("N0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IC_VALIDACAO_VINCULO || IC_ESTADO_MOVIMENTO FROM SFGTBG04_VINCULO_EMPREGATICIO "
                                   "WHERE NU_PIS = %1").arg(participante)),
              QStringLiteral("S0"));
    // One closing inconsistency is stored per failing link under file number 3.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3")),
              QString::number(esperadas.size()));

    // A second run replaces the closing inconsistencies instead of adding to them.
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG04_VINCULO_EMPREGATICIO WHERE NU_PIS <> %1 OR NU_CATEGORIA <> 1").arg(valido));
    const TSaida limpo = Executar({QStringLiteral("validate-links")});
    EXPECT_EQ(limpo.codigo, 0) << limpo.erro.toStdString();
    EXPECT_TRUE(limpo.linhas.isEmpty()) << limpo.linhas.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO WHERE NU_ARQUIVO = 3")), QStringLiteral("0"));

    // An unexpected extra argument is a usage error.
    EXPECT_EQ(Executar({QStringLiteral("validate-links"), QStringLiteral("x")}).codigo, 2);
}

// Runs the command with an empty temporary home and no fixture, once per value, and then once
// reading from standard input.
TEST(CliCheckPis, AppliesEveryRuleOfTheRegister) {
    struct Caso {
        const char* valor;
        bool valido;
    } casos[] = {
        {"12056412545", true},
        {"12345678900", false},  // check digit holds, never issued
        {"19999999991", false},  // check digit holds, never issued
        {"10000000001", false},  // first ten digits below 1000000001
    };
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), pasta.path(), QStringLiteral("check"), QStringLiteral("pis"),
                                                QString::fromLatin1(c.valor)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.valido ? 0 : 1) << c.valor;
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), c.valido ? QStringLiteral("válido\n") : QStringLiteral("inválido\n")) << c.valor;
    }
    // With "-" the values are read one per line from standard input; a CR LF ending is accepted,
    // and the exit code is 0 even though two answers are "inválido".
    QProcess p;
    p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), pasta.path(), QStringLiteral("check"), QStringLiteral("pis"),
                                            QStringLiteral("-")});
    p.write("12056412545\n12345678900\r\n19999999991\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("válido\ninválido\ninválido\n"));
}
