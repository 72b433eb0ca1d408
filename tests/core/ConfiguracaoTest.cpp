// PSMN.ini, the start-up connection and the program folder.
#include "BancoTeste.h"
#include "core/Configuracao.h"
#include "core/Datas.h"
#include "core/Sistema.h"

#include <QDir>
#include <QFile>

using namespace kdvl;

// The cases show the rules. A key counts wherever it appears in the line and is case-sensitive.
// The value is everything after the first '=' and must be exactly "S" or "s". A line without '='
// is its own value. Trace: "LOGSQL=S=S" has value "S=S", so the flag stays off. "LOGSQL
// GRAVA_ARQUIVO=S" contains both keys with value "S", so both flags turn on.
TEST(Configuracao, LinesAsTheyComeFromTheFile) {
    struct Caso {
        const char* nome;
        QStringList linhas;
        bool logSql, gravaArquivo;
    } casos[] = {
        {"empty file", {}, false, false},
        {"lower-case s", {QStringLiteral("LOGSQL=s")}, true, false},
        {"space before S", {QStringLiteral("LOGSQL= S")}, false, false},
        {"key anywhere in the line", {QStringLiteral("#LOGSQL=S")}, true, false},
        {"key is case-sensitive", {QStringLiteral("logsql=S")}, false, false},
        {"value after the first =", {QStringLiteral("LOGSQL=S=S")}, false, false},
        {"a flag that is on stays on", {QStringLiteral("GRAVA_ARQUIVO=S"), QStringLiteral("GRAVA_ARQUIVO=N")}, false, true},
        {"line without = is its own value", {QStringLiteral("LOGSQL")}, false, false},
        {"both keys in one line", {QStringLiteral("LOGSQL GRAVA_ARQUIVO=S")}, true, true},
        {"trailing space", {QStringLiteral("LOGSQL=S ")}, false, false},
        {"unrelated lines", {QStringLiteral("OUTRA=S"), QStringLiteral("[secao]")}, false, false},
    };
    for (const auto& c : casos) {
        // A fresh TFlagsConfiguracao for each case, because applying lines only ever turns flags
        // on.
        TFlagsConfiguracao f;
        AplicarLinhasConfiguracao(c.linhas, f);
        EXPECT_EQ(f.LogSQL, c.logSql) << c.nome;
        EXPECT_EQ(f.GravaArquivo, c.gravaArquivo) << c.nome;
    }
}

// LerLinhasTexto splits on CRLF, lone CR and LF. A final line break yields no trailing empty
// entry, so this content gives exactly three lines.
TEST(Configuracao, LineEndsAreStripped) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("PSMN.ini"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write("LOGSQL=S\r\nGRAVA_ARQUIVO=s\rX\n");
    f.close();
    const QStringList linhas = LerLinhasTexto(caminho);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LOGSQL=S"), QStringLiteral("GRAVA_ARQUIVO=s"), QStringLiteral("X")}));
    TFlagsConfiguracao fl;
    AplicarLinhasConfiguracao(linhas, fl);
    EXPECT_TRUE(fl.LogSQL);
    EXPECT_TRUE(fl.GravaArquivo);
}

// Keys that carry a value (the bank's site): the name before "=" exactly, the last line wins.
TEST(Configuracao, SiteAddressFromTheIniOrTheDefault) {
    // EnderecoSiteNorva reads PSMN.ini from the program folder on every call. The name before '='
    // must equal SITE_NORVA once trimmed, so "#SITE_NORVA" is another key. The value is trimmed
    // and keeps any later '='. The last matching line wins, and an empty value, a missing key or a
    // missing file gives kSiteNorvaPadrao.
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QString esperado;
    } casos[] = {
        {"key absent", "LOGSQL=N\r\n", kSiteNorvaPadrao},
        {"empty value", "SITE_NORVA=  \r\n", kSiteNorvaPadrao},
        {"trimmed", "SITE_NORVA = https://banco.example/kdvl \r\n", QStringLiteral("https://banco.example/kdvl")},
        {"the last line wins", "SITE_NORVA=http://a.example/\nSITE_NORVA=http://b.example/\n", QStringLiteral("http://b.example/")},
        {"a commented key is another name", "SITE_NORVA=http://a.example/\n#SITE_NORVA=http://b.example/\n",
         QStringLiteral("http://a.example/")},
        {"the value keeps its own =", "SITE_NORVA=https://a.example/?x=1\n", QStringLiteral("https://a.example/?x=1")},
    };
    QTemporaryDir dir;
    // The program folder is global state, so it points at the temporary folder here and is reset
    // to an empty path at the end.
    DefinirPastaPrograma(dir.path());
    for (const auto& c : casos) {
        QFile f(dir.filePath(QStringLiteral("PSMN.ini")));
        // Truncate ensures a shorter case does not inherit the tail of the previous file's
        // content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        EXPECT_EQ(EnderecoSiteNorva(), c.esperado) << c.nome;
    }
    QFile::remove(dir.filePath(QStringLiteral("PSMN.ini")));
    EXPECT_EQ(EnderecoSiteNorva(), kSiteNorvaPadrao) << "no file";
    DefinirPastaPrograma(QString());
}

// KDVL_HOME is cleared because it overrides the chosen folder, as PastaPrograma's test shows.
// TearDown disconnects and switches off the global LogSQL and GravaArquivo flags, because a
// connection applies PSMN.ini to that shared state.
class Conexao_ : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("KDVL_HOME");
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
    }
    void TearDown() override {
        DesconectarBanco();
        LogSQL = GravaArquivo = false;
        DefinirPastaPrograma(QString());
    }
    std::unique_ptr<teste::TPastaTeste> pasta_;
};

// Connecting sets the global BancoDados. With empty source tables, DataEdital and
// DataPagamentoSistema are loaded as DataNula rather than left unset.
TEST_F(Conexao_, ConnectsAndLoadsTheDatesAsNoDateWhenTablesAreEmpty) {
    QString msg;
    ASSERT_EQ(ConectarBanco(&msg), ResultadoConexao::Ok) << msg.toStdString();
    ASSERT_NE(BancoDados, nullptr);
    EXPECT_TRUE(BancoDados->Conectado);
    EXPECT_EQ(DataEdital, DataNula);
    EXPECT_EQ(DataPagamentoSistema, DataNula);
    EXPECT_FALSE(BancoDados->LogSQL);
}

TEST_F(Conexao_, LoadsPaymentDateAndAppliesLogFlag) {
    {
        // The inner block closes the file, so its content is written before ConectarBanco reads
        // it.
        QFile ini(pasta_->Arquivo(QStringLiteral("PSMN.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("LOGSQL=S\r\n");
    }
    ASSERT_EQ(ConectarBanco(), ResultadoConexao::Ok);
    // The row is inserted after connecting, so CarregarDataPagamento must be called again for
    // DataPagamentoSistema to reflect it.
    BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG01_ABERTURA_RECOLHIMENTO VALUES (1, 191, '2026-12-10')"));
    CarregarDataPagamento();
    EXPECT_EQ(DataPagamentoSistema, DataDeQDate(QDate(2026, 12, 10)));
    EXPECT_TRUE(BancoDados->LogSQL);
    // LOGSQL=S turns on the database's SQL log, which appears as PSMNBD.log in the program folder.
    EXPECT_TRUE(QFile::exists(pasta_->Arquivo(QStringLiteral("PSMNBD.log"))));
}

// Without PSMN.ini nothing is opened: the result is SemConfiguracao, with a fixed message, and
// BancoDados stays null.
TEST_F(Conexao_, MissingIniOpensNothing) {
    QFile::remove(pasta_->Arquivo(QStringLiteral("PSMN.ini")));
    QString msg;
    EXPECT_EQ(ConectarBanco(&msg), ResultadoConexao::SemConfiguracao);
    EXPECT_EQ(msg, QStringLiteral("Arquivo PSMN.ini não existente."));
    EXPECT_EQ(BancoDados, nullptr);
}

// Two passes: no database file at all, and a file of 16384 'x' bytes. Both must give ErroBanco
// with a null BancoDados, leave the disk as it was, and append the message and the exception type
// to LogErro.log. The log is deleted before each pass so the check only sees that pass's entry.
TEST_F(Conexao_, MissingOrForeignDatabaseIsLoggedAndNothingIsCreated) {
    const QString banco = pasta_->Arquivo(QStringLiteral("BD/KDVL.FDB"));
    for (const bool estranho : {false, true}) {
        QFile::remove(banco);
        if (estranho) {
            QFile f(banco);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(16384, 'x'));
        }
        QFile::remove(pasta_->Arquivo(QStringLiteral("LogErro.log")));
        QString msg;
        EXPECT_EQ(ConectarBanco(&msg), ResultadoConexao::ErroBanco);
        EXPECT_EQ(msg, QStringLiteral("Ocorreu um erro ao tentar acessar o banco de dados."));
        EXPECT_EQ(BancoDados, nullptr);
        EXPECT_EQ(QFile::exists(banco), estranho);  // never created by a failed start
        if (estranho) {
            QFile f(banco);
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), QByteArray(16384, 'x'));  // nor changed
        }
        QFile log(pasta_->Arquivo(QStringLiteral("LogErro.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(texto.contains(QStringLiteral("Erro: Ocorreu um erro ao tentar acessar o banco de dados.")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Tipo de Erro: EBancoDados")));
    }
}

// The KDVL_HOME environment variable takes precedence over DefinirPastaPrograma. The database path
// is that folder plus "/BD/KDVL.FDB". Both settings are process-wide, so they are cleared at the
// end.
TEST(PastaPrograma, EnvironmentWinsOverChosenFolder) {
    DefinirPastaPrograma(QStringLiteral("/tmp/escolhida"));
    EXPECT_EQ(PastaPrograma(), QStringLiteral("/tmp/escolhida"));
    qputenv("KDVL_HOME", "/tmp/ambiente");
    EXPECT_EQ(PastaPrograma(), QStringLiteral("/tmp/ambiente"));
    EXPECT_EQ(CaminhoBancoDados(), QStringLiteral("/tmp/ambiente/BD/KDVL.FDB"));
    qunsetenv("KDVL_HOME");
    DefinirPastaPrograma(QString());
}

// EsvaziarTemp deletes everything inside TEMP, including leftover subfolders and symbolic links,
// but keeps TEMP itself. A link is removed as a link, so the file in the folder it points to
// survives.
TEST(PastaPrograma, TempIsEmptiedButKept) {
    QTemporaryDir dir, fora;
    DefinirPastaPrograma(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("TEMP/sub"));
    QFile alvo(QDir(fora.path()).filePath(QStringLiteral("fica.txt")));
    ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
    alvo.close();
    ASSERT_TRUE(QFile::link(fora.path(), dir.filePath(QStringLiteral("TEMP/ligacao"))));
    for (const char* n : {"TEMP/a.txt", "TEMP/b.zip", "TEMP/sub/c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        f.open(QIODevice::WriteOnly);
    }
    EsvaziarTemp();
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("TEMP"))).exists());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("TEMP/a.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("TEMP/b.zip"))));
    // A scratch folder left by a run killed mid-way goes too, and a link in TEMP
    // is removed without touching what it points to.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("TEMP/sub"))));
    // isSymLink checks the link entry itself. A plain exists check would follow the link to the
    // still-existing target.
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("TEMP/ligacao"))).isSymLink());
    EXPECT_TRUE(QFile::exists(alvo.fileName()));
    DefinirPastaPrograma(QString());
}

TEST(PastaPrograma, SecondCopyIsRefused) {
    QTemporaryDir dir;
    // The first lock is held for its object's lifetime. The second is requested on the same folder
    // while the first is still alive.
    TTravaInstancia primeira(dir.path());
    EXPECT_TRUE(primeira.Obtida());
    TTravaInstancia segunda(dir.path());  // flock locks per open file: a second open conflicts
    EXPECT_FALSE(segunda.Obtida());
    EXPECT_TRUE(segunda.EmUso());
}
