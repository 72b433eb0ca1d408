// kdvl-cli envelope build|show|extract: no database, a program folder without PSMN.ini.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Result of one CLI run: exit code, the non-empty lines of standard output and the trimmed
// standard error.
struct TSaida {
    int codigo = -1;
    QStringList linhas;
    QString erro;
};

// Each test gets a fresh temporary folder. It is both the program folder passed with --home and
// the working directory, so relative names in the arguments resolve inside it and nothing carries
// over between tests.
class CliEnvelope_ : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Caminho(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
    void Gravar(const QString& nome, const QByteArray& bytes) {
        QFile f(Caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Ler(const QString& nome) {
        QFile f(Caminho(nome));
        // A missing file reads as a marker text rather than as empty bytes, so comparing it with
        // an empty or a real file fails visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    TSaida Executar(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        // The --home pair always comes first, so every command runs against the temporary folder
        // whatever the test passes after it.
        p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), dir_.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        TSaida s;
        s.codigo = p.exitCode();
        // Empty parts are dropped, so the final newline adds no empty last line to the
        // comparisons.
        s.linhas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.erro = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return s;
    }
    // An envelope of two files and two business fields.
    void Construir() {
        // The header is 9 bytes and the second file is 500 digits plus CRLF, 502 bytes: the sizes
        // that show lists for them.
        Gravar(QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA.txt"), "id;total\n");
        Gravar(QStringLiteral("GuiaKDVL.GR"), QByteArray(500, '0') + "\r\n");
        // The second field's value holds a non-ASCII letter and a further '=', and show lists it
        // as JOSÉ = FILHO, so only the first '=' separates name from value. Show lists the files
        // in the order they are given here.
        const TSaida s = Executar({QStringLiteral("envelope"), QStringLiteral("build"), QStringLiteral("G.KDV"),
                                   QStringLiteral("--field"), QStringLiteral("tparquivo=3"), QStringLiteral("--field"),
                                   QStringLiteral("nomeresponsavel=JOSÉ = FILHO"), QStringLiteral("SFGTBG08_GUIA_TOTALIZADORA.txt"),
                                   QStringLiteral("GuiaKDVL.GR")});
        ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(CliEnvelope_, BuildShowAndExtract) {
    Construir();
    // The command packs copies: the user's files stay.
    EXPECT_EQ(Ler(QStringLiteral("GuiaKDVL.GR")).size(), 502);

    // On a valid envelope the first line is the word valid, then one tab-separated line per stamp
    // entry, then file, name and byte size for each content file.
    const TSaida show = Executar({QStringLiteral("envelope"), QStringLiteral("show"), QStringLiteral("G.KDV")});
    EXPECT_EQ(show.codigo, 0) << show.erro.toStdString();
    EXPECT_EQ(show.linhas, (QStringList{
                               QStringLiteral("valid"),
                               QStringLiteral("QTXStamp.envelope.requiredlevel\t0\t2"),
                               QStringLiteral("QTXStamp.content.file.name\t0\tGuiaKDVL.GR"),
                               QStringLiteral("QTXStamp.bussinessinfo.field.tparquivo\t1\t3"),
                               QStringLiteral("QTXStamp.bussinessinfo.field.nomeresponsavel\t2\tJOSÉ = FILHO"),
                               QStringLiteral("file\tSFGTBG08_GUIA_TOTALIZADORA.txt\t9"),
                               QStringLiteral("file\tGuiaKDVL.GR\t502"),
                           }));

    // Extraction needs an existing target folder, as the missing folder case of the refusal test
    // shows.
    QDir(dir_.path()).mkdir(QStringLiteral("saida"));
    const TSaida ext = Executar({QStringLiteral("envelope"), QStringLiteral("extract"), QStringLiteral("G.KDV"),
                                 QStringLiteral("GuiaKDVL.GR"), QStringLiteral("saida")});
    EXPECT_EQ(ext.codigo, 0) << ext.erro.toStdString();
    EXPECT_EQ(Ler(QStringLiteral("saida/GuiaKDVL.GR")), Ler(QStringLiteral("GuiaKDVL.GR")));
}

// A changed content file: the code first, still the stamp's lines, exit 1 with
// the message.
TEST_F(CliEnvelope_, TamperedEnvelopeShowsItsCode) {
    Construir();
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(Caminho(QStringLiteral("G.KDV"))).constData(), 0, &erro);
    ASSERT_NE(z, nullptr);
    // The new bytes are the same size as the packed file, so only a content check can notice the
    // change. The buffer goes to libzip with freep 0 and must stay alive until zip_close writes
    // the archive.
    static const QByteArray outro = QByteArray(500, '1') + "\r\n";
    zip_source_t* fonte = zip_source_buffer(z, outro.constData(), static_cast<zip_uint64_t>(outro.size()), 0);
    // zip_name_locate gives -1 when the name is absent, and that index makes the replacement fail
    // the assertion.
    ASSERT_EQ(zip_file_replace(z, static_cast<zip_uint64_t>(zip_name_locate(z, "GuiaKDVL.GR", 0)), fonte, 0), 0);
    ASSERT_EQ(zip_close(z), 0);

    const TSaida show = Executar({QStringLiteral("envelope"), QStringLiteral("show"), QStringLiteral("G.KDV")});
    EXPECT_EQ(show.codigo, 1);
    // Seven lines: the status line, now holding the code, then four stamp lines and two file
    // lines, as before tampering.
    ASSERT_EQ(show.linhas.size(), 7);
    EXPECT_EQ(show.linhas.first(), QStringLiteral("1117"));
    EXPECT_TRUE(show.erro.startsWith(QStringLiteral("1117 - Envelope inválido."))) << show.erro.toStdString();

    QDir(dir_.path()).mkdir(QStringLiteral("saida"));
    const TSaida ext = Executar({QStringLiteral("envelope"), QStringLiteral("extract"), QStringLiteral("G.KDV"),
                                 QStringLiteral("GuiaKDVL.GR"), QStringLiteral("saida")});
    EXPECT_EQ(ext.codigo, 1);
    // Extraction says why the envelope is not valid, as show does.
    EXPECT_TRUE(ext.erro.startsWith(QStringLiteral("1117 - Envelope inválido."))) << ext.erro.toStdString();
    // A refused extraction writes nothing into the target folder, not even a partial file.
    EXPECT_TRUE(QDir(Caminho(QStringLiteral("saida"))).isEmpty());
}

TEST_F(CliEnvelope_, RefusesWhatItCannotDoSafely) {
    Construir();
    // mkpath creates both a and a/saida. The folder a is where a parent-relative name extracted
    // into a/saida would land.
    QDir(dir_.path()).mkpath(QStringLiteral("a/saida"));
    struct TCaso {
        const char* nome;
        QStringList args;
        const char* codigo;
    };
    // Each case is one envelope command that must exit 1 with its code before ' - '. In the last
    // case a/../GuiaKDVL.GR names the same file as GuiaKDVL.GR, so the two contents share one
    // name.
    const QList<TCaso> casos{
        {"parent name", {QStringLiteral("extract"), QStringLiteral("G.KDV"), QStringLiteral("../GuiaKDVL.GR"), QStringLiteral("a/saida")}, "0594"},
        {"folder part", {QStringLiteral("extract"), QStringLiteral("G.KDV"), QStringLiteral("x/GuiaKDVL.GR"), QStringLiteral("a/saida")}, "0594"},
        {"missing folder", {QStringLiteral("extract"), QStringLiteral("G.KDV"), QStringLiteral("GuiaKDVL.GR"), QStringLiteral("nao-existe")}, "0570"},
        {"target folder is a file", {QStringLiteral("extract"), QStringLiteral("G.KDV"), QStringLiteral("GuiaKDVL.GR"), QStringLiteral("GuiaKDVL.GR")}, "0591"},
        {"name not in the envelope", {QStringLiteral("extract"), QStringLiteral("G.KDV"), QStringLiteral("Outro.GR"), QStringLiteral("a/saida")}, "0593"},
        {"not an envelope", {QStringLiteral("show"), QStringLiteral("GuiaKDVL.GR")}, "1117"},
        {"missing content file", {QStringLiteral("build"), QStringLiteral("N.KDV"), QStringLiteral("nao-existe.txt")}, "0595"},
        {"output in a missing folder", {QStringLiteral("build"), QStringLiteral("nao-existe/N.KDV"), QStringLiteral("GuiaKDVL.GR")}, "0570"},
        {"two files of one name",
         {QStringLiteral("build"), QStringLiteral("N.KDV"), QStringLiteral("GuiaKDVL.GR"), QStringLiteral("a/../GuiaKDVL.GR")},
         "0489"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TSaida s = Executar(QStringList{QStringLiteral("envelope")} + caso.args);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.erro.startsWith(QString::fromLatin1(caso.codigo) + QStringLiteral(" - "))) << s.erro.toStdString();
    }
    EXPECT_TRUE(QDir(Caminho(QStringLiteral("a/saida"))).isEmpty());
    // The parent name case would have written here had its name been followed.
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("a/GuiaKDVL.GR"))));
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("N.KDV"))));
    // Only the envelope, the two files and the folder: no scratch folder left.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 4);
}
