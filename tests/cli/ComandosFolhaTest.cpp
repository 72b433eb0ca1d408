// kdvl-cli generate-payroll, import-payroll and demo. The payroll cases are
// folders of tests/fixtures/folha: the generator's options (argumentos), the
// file they give (KDVL.re), what the import prints (saida.txt) and the
// inconsistency listing it leaves (inconsistencias.tsv). With
// KDVL_ATUALIZAR_FIXTURES=1 the expected files are rewritten.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/Sistema.h"
#include "register/ChaveVinculo.h"
#include "tools/IndicesFicticios.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

// A missing file reads as empty bytes, so an absent expected fixture fails against any non-empty
// output.
QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes a rewritten fixture exactly the new content, even when that is shorter than the
// old file.
void Escrever(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

class CliFolha_ : public TBancoTeste {
protected:
    // Each test starts with the made-up index tables filled for 10/02/2025. Per the comment on the
    // generator call below, generate-payroll takes its date from there.
    void SetUp() override {
        TBancoTeste::SetUp();
        PreencherIndicesFicticios(Db(), DataDeQDate(QDate(2025, 2, 10)), false);
    }

    // Standard output is kept as raw bytes, so the fixture comparison covers it exactly.
    struct TSaida {
        int codigo = -1;
        QByteArray saida;
        QString erro;
    };
    // The command opens the database itself: this process lets it go first.
    TSaida Executar(const QStringList& args, bool comPasta = true) {
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), (comPasta ? QStringList{QStringLiteral("--home"), Pasta()} : QStringList{}) + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        TSaida s;
        s.codigo = p.exitCode();
        s.saida = p.readAllStandardOutput();
        s.erro = QString::fromUtf8(p.readAllStandardError());
        return s;
    }
    // Does nothing while a connection exists. Otherwise it opens a new one on the same database
    // file, since Executar left it closed.
    void Reconectar() {
        if (BancoDados) return;
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
    // The table name is pasted into the SQL, so only fixed names are passed.
    int Contar(const QString& tabela) {
        Reconectar();
        return Db().Consultar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela))->Campo(0).Inteiro();
    }
    // Clears the register tables so each fixture case starts from an empty register, which the
    // refusal check after the import relies on. The statements run in the listed order.
    void EsvaziarCadastro() {
        Reconectar();
        for (const char* t : {"SFGTBG07_COMPLEMENTO_SALDO", "SFGTBG10_CONTA_EMPREGADO_FGTS", "SFGTBG05_ALTERACAO_CADASTRAL",
                              "SFGTBG06_INFORMACAO_RESCISAO", "SFGTBG22_EMPREGADO_CNSGTRA", "SFGTBG04_VINCULO_EMPREGATICIO",
                              "SFGTBG03_EMPREGADO", "SFGTBG02_EMPRESA", "SFGTBG01_ABERTURA_RECOLHIMENTO"})
            Db().Executar(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
};

}  // namespace

TEST_F(CliFolha_, PayrollCasesAgainstTheirListings) {
    // With the variable at 1, each expected file is rewritten from this run just before its
    // comparison, so the comparisons then only confirm the write.
    const bool atualizar = qEnvironmentVariableIntValue("KDVL_ATUALIZAR_FIXTURES") == 1;
    const QDir raiz(QStringLiteral(KDVL_FIXTURES_DIR "/folha"));
    const QStringList casos = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // At least ten case folders are needed, so a wrong fixture path cannot pass with zero cases.
    // Sorted by name, the cases run in a fixed order.
    ASSERT_GE(casos.size(), 10);
    for (const QString& caso : casos) {
        SCOPED_TRACE(caso.toStdString());
        const QDir dir(raiz.filePath(caso));
        EsvaziarCadastro();

        // The generator still writes the committed file, byte for byte.
        const QStringList opcoes = QString::fromUtf8(Ler(dir.filePath(QStringLiteral("argumentos")))).simplified().split(u' ', Qt::SkipEmptyParts);
        ASSERT_FALSE(opcoes.isEmpty());
        const QString gerado = QDir(Pasta()).filePath(QStringLiteral("KDVL.re"));
        // Runs without --home: the generator writes to the path it is given.
        const TSaida geracao = Executar(QStringList{QStringLiteral("generate-payroll"), gerado} + opcoes, false);
        ASSERT_EQ(geracao.codigo, 0) << geracao.erro.toStdString();
        if (atualizar) Escrever(dir.filePath(QStringLiteral("KDVL.re")), Ler(gerado));
        ASSERT_EQ(Ler(gerado), Ler(dir.filePath(QStringLiteral("KDVL.re"))));

        // The committed file is imported; the previous assertion has just shown it equal to the
        // generated one.
        const TSaida importacao = Executar({QStringLiteral("import-payroll"), dir.filePath(QStringLiteral("KDVL.re"))});
        // The exit code becomes the first line, so a case that changes from accepted to refused
        // fails the comparison. For example, exit 0 gives saida=0 followed by the import's
        // standard output.
        const QByteArray saida = "saida=" + QByteArray::number(importacao.codigo) + '\n' + importacao.saida;
        const TSaida lista = Executar({QStringLiteral("inconsistencies"), QStringLiteral("--kind"), QStringLiteral("1")});
        ASSERT_EQ(lista.codigo, 0);
        if (atualizar) {
            Escrever(dir.filePath(QStringLiteral("saida.txt")), saida);
            Escrever(dir.filePath(QStringLiteral("inconsistencias.tsv")), lista.saida);
        }
        // Compared as text so a failure shows readable differences, with the import's standard
        // error attached.
        EXPECT_EQ(QString::fromUtf8(saida), QString::fromUtf8(Ler(dir.filePath(QStringLiteral("saida.txt"))))) << importacao.erro.toStdString();
        EXPECT_EQ(QString::fromUtf8(lista.saida), QString::fromUtf8(Ler(dir.filePath(QStringLiteral("inconsistencias.tsv")))));
        // A refused file leaves the register as it was: empty.
        if (importacao.codigo != 0) {
            EXPECT_EQ(Contar(QStringLiteral("SFGTBG02_EMPRESA")) + Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")) +
                          Contar(QStringLiteral("SFGTBG01_ABERTURA_RECOLHIMENTO")),
                      0);
        } else {
            EXPECT_GT(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 0);
        }
    }
}

TEST_F(CliFolha_, ImportAnswersWithTheCountsOrTheInconsistencies) {
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("folha.re"));
    // Two establishments of three workers each give six workers and six links, the counts expected
    // below.
    ASSERT_EQ(Executar({QStringLiteral("generate-payroll"), arquivo, QStringLiteral("--establishments"), QStringLiteral("2"),
                        QStringLiteral("--workers"), QStringLiteral("3")})
                  .codigo,
              0);  // the date comes from the folder's index table
    TSaida s = Executar({QStringLiteral("import-payroll"), arquivo});
    EXPECT_EQ(s.codigo, 0) << s.saida.toStdString();
    const QStringList linhas = QString::fromUtf8(s.saida).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], QStringLiteral("Estabelecimentos: 2"));
    EXPECT_EQ(linhas[1], QStringLiteral("Trabalhadores: 6"));
    EXPECT_EQ(linhas[2], QStringLiteral("Vínculos: 6"));
    // The complement count varies, so only its label is checked.
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("Complementos: ")));
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 6);

    // No file argument is a usage error, exit 2.
    EXPECT_EQ(Executar({QStringLiteral("import-payroll")}).codigo, 2);
    // A missing file exits 1 with the code in standard output. It leaves the six links from the
    // first import untouched.
    s = Executar({QStringLiteral("import-payroll"), QDir(Pasta()).filePath(QStringLiteral("nao-existe.re"))});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.saida.contains("990151")) << s.saida.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SFGTBG04_VINCULO_EMPREGATICIO")), 6);

    // An unknown fault name is a usage error. --list-faults prints each name followed by a tab.
    EXPECT_EQ(Executar({QStringLiteral("generate-payroll"), arquivo, QStringLiteral("--fault"), QStringLiteral("nada")}).codigo, 2);
    s = Executar({QStringLiteral("generate-payroll"), QStringLiteral("--list-faults")});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.saida.contains("sem-asterisco\t"));
}

TEST_F(CliFolha_, DemoMakesAFolderToTryAtOnce) {
    const QString demo = QDir(Pasta()).filePath(QStringLiteral("demo"));
    // Runs without --home: the demo command takes its own folder.
    TSaida s = Executar({QStringLiteral("demo"), demo}, false);
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    const QString leiaMe = QString::fromUtf8(Ler(QDir(demo).filePath(QStringLiteral("LEIA-ME.txt"))));
    EXPECT_TRUE(leiaMe.contains(QStringLiteral("FICTÍCIOS")));
    EXPECT_TRUE(leiaMe.contains(QStringLiteral("KDVL_HOME=") + demo));
    EXPECT_TRUE(QFile::exists(QDir(demo).filePath(QStringLiteral("Arquivos/KDVL.re"))));

    // The register of the demo, with a collection open on a business day of its index table.
    QStringList chaves;
    {
        TIbxUtils db;
        db.CaminhoBanco = QDir(demo).filePath(QStringLiteral("BD/KDVL.FDB"));
        db.Conectar();
        EXPECT_GT(db.Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG04_VINCULO_EMPREGATICIO"))->Campo(0).Inteiro(), 0);
        EXPECT_EQ(db.Consultar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG18_INCONSISTENCIA_ARQUIVO"))->Campo(0).Inteiro(), 0);
        // The join keeps an opening only when its payment date is in both the pro rata index table
        // and the business-day table, and exactly one such row must come back.
        auto abertura = db.Consultar(QStringLiteral("SELECT A.DT_PAGAMENTO FROM SFGTBG01_ABERTURA_RECOLHIMENTO A "
                                                    "JOIN SFGTBT18_INDICE_PRORATA P ON P.DT_RECOLHIMENTO_PRORATA = A.DT_PAGAMENTO "
                                                    "JOIN SFGTBT15_DIA_UTIL D ON D.DT_UTIL = A.DT_PAGAMENTO"));
        EXPECT_EQ(abertura->Quantidade(), 1);
        auto vinculos = db.Consultar(QStringLiteral("SELECT NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NU_PIS, NU_CATEGORIA, DT_ADMISSAO_VINCULO "
                                                    "FROM SFGTBG04_VINCULO_EMPREGATICIO"));
        // Each link's five key columns fill a TChaveVinculo, whose text is passed to calculate.
        for (vinculos->Primeiro(); !vinculos->Fim(); vinculos->Proximo()) {
            TChaveVinculo c;
            c.Tipo = vinculos->Campo(0).Inteiro();
            c.Inscricao = vinculos->Campo(1).Inteiro64();
            c.Pis = vinculos->Campo(2).Inteiro64();
            c.Categoria = vinculos->Campo(3).Inteiro();
            c.Admissao = vinculos->Campo(4).Data();
            chaves << c.Texto();
        }
        db.Desconectar();
    }

    // Every link calculates with the demo's made-up indices, and nothing comes out negative.
    ASSERT_FALSE(chaves.isEmpty());
    for (const QString& chave : chaves) {
        // --home points each run at the demo folder rather than at the fixture's.
        s = Executar({QStringLiteral("--home"), demo, QStringLiteral("calculate"), chave}, false);
        EXPECT_EQ(s.codigo, 0) << chave.toStdString() << ": " << s.saida.toStdString() << s.erro.toStdString();
        // A negative value would show as an equals sign directly followed by a minus sign.
        EXPECT_FALSE(QString::fromUtf8(s.saida).contains(QStringLiteral("=-"))) << s.saida.toStdString();
    }

    // Never over a folder in use.
    s = Executar({QStringLiteral("demo"), demo}, false);
    // Exit 1, and the README is still there, so the refused run did not clear the folder.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(QFile::exists(QDir(demo).filePath(QStringLiteral("LEIA-ME.txt"))));
}
