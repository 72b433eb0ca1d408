// Where commands write: a folder, FIFO or device is refused before any work, a
// link is followed to its target, a missing folder or an impossible name says
// so; and the input faults that used to hang or mislead.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// codigo starts at -1 so that a run that did not end normally stays apart from any real exit code.
struct TSaida {
    int codigo = -1;
    QString texto;
    QString erro;
};

class CliSaidas_ : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder holding one of each kind of output target: a folder,
    // a FIFO, a symbolic link to /dev/null, and a regular file "comum" holding "antes".
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkdir(QStringLiteral("pasta"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Caminho(QStringLiteral("fifo"))).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Caminho(QStringLiteral("ligado-ao-null"))));
        QFile arquivo(Caminho(QStringLiteral("comum")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("antes");
    }
    // Builds paths inside the temporary folder.
    QString Caminho(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
    // Runs the built command-line program with --home placed before the other arguments; the
    // working folder is the temporary folder, so relative file names resolve there.
    TSaida Executar(const QStringList& args, const QString& home, const QByteArray& entrada = {}) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral(KDVL_CLI_PATH), QStringList{QStringLiteral("--home"), home} + args);
        // The input is written and the write channel closed straight away, so a program reading
        // standard input sees end of input instead of waiting.
        p.write(entrada);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000)) << args.join(u' ').toStdString();
        // If the 60-second wait ran out, the process is killed and waited for, so no program is
        // left running after the test.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        // A process that crashed or was killed gives codigo -1 rather than its exit code.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // A program folder with an empty register.
    QString Registro() {
        // "init" runs only when the folder does not exist yet, so later calls in the same test
        // reuse the same register.
        const QString home = Caminho(QStringLiteral("home"));
        if (!QFileInfo::exists(home)) {
            const TSaida s = Executar({QStringLiteral("init")}, home);
            EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        }
        return home;
    }

    QTemporaryDir dir_;
};

bool EhFifo(const QString& caminho) {
    struct stat st {};
    // lstat does not follow links, so a link that points to a FIFO is not counted as one.
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

// Every command that writes a file refuses what is no regular file, before it
// does any work, and leaves it as it was.
TEST_F(CliSaidas_, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
    const QString home = Registro();
    // Relative name resolved against the working folder; it is the input file of "envelope build".
    QFile conteudo(Caminho(QStringLiteral("GuiaKDVL.GR")));
    ASSERT_TRUE(conteudo.open(QIODevice::WriteOnly));
    conteudo.write(QByteArray(500, '0') + "\r\n");
    conteudo.close();
    const QString guia = QStringLiteral("858000000127345602392003903100699377230012345622");
    struct TComando {
        const char* nome;
        QStringList antes;  // arguments before the output
        QStringList depois;
    };
    // Each command gets the output path between its antes and depois arguments; 10 commands times
    // 3 targets makes 30 runs.
    const QList<TComando> comandos{
        {"envelope build", {QStringLiteral("envelope"), QStringLiteral("build")}, {QStringLiteral("GuiaKDVL.GR")}},
        {"generate-payroll", {QStringLiteral("generate-payroll")}, {QStringLiteral("--date"), QStringLiteral("10/06/2005")}},
        {"termination-file", {QStringLiteral("termination-file")}, {}},
        {"collection close", {QStringLiteral("collection"), QStringLiteral("close")}, {}},
        {"request-balance", {QStringLiteral("request-balance")}, {QStringLiteral("--all")}},
        {"request-resend", {QStringLiteral("request-resend")}, {QStringLiteral("--guia"), QStringLiteral("1:11222333000181:10/06/2005:") + guia}},
        {"report", {QStringLiteral("report"), QStringLiteral("empresas")}, {}},
        {"print-guias", {QStringLiteral("print-guias")}, {}},
        {"print-statement", {QStringLiteral("print-statement")}, {QStringLiteral("--line"), guia}},
        {"files repack", {QStringLiteral("files"), QStringLiteral("repack"), QStringLiteral("X")}, {}},
    };
    struct TAlvo {
        const char* nome;
        const char* caminho;
    };
    const QList<TAlvo> alvos{{"FIFO", "fifo"}, {"folder", "pasta"}, {"link to a device", "ligado-ao-null"}};
    for (const TComando& c : comandos) {
        for (const TAlvo& a : alvos) {
            SCOPED_TRACE(std::string(c.nome) + " -> " + a.nome);
            // Every run must fail with 0590 before writing anything.
            const TSaida s = Executar(c.antes + QStringList{Caminho(QString::fromLatin1(a.caminho))} + c.depois, home);
            EXPECT_EQ(s.codigo, 1) << s.erro.toStdString();
            EXPECT_TRUE(s.erro.startsWith(QStringLiteral("0590 - "))) << s.erro.toStdString();
        }
    }
    // After all 30 runs, each target must still be what SetUp made: the FIFO a FIFO, the folder
    // empty, the link a link, and /dev/null present and not turned into a regular file.
    EXPECT_TRUE(EhFifo(Caminho(QStringLiteral("fifo"))));
    EXPECT_TRUE(QFileInfo(Caminho(QStringLiteral("pasta"))).isDir());
    EXPECT_TRUE(QDir(Caminho(QStringLiteral("pasta"))).isEmpty());
    EXPECT_TRUE(QFileInfo(Caminho(QStringLiteral("ligado-ao-null"))).isSymLink());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
}

TEST_F(CliSaidas_, ALinkIsFollowedAndPathFaultsSayWhatIsWrong) {
    // A link to a regular file: the file is replaced, the link stays.
    ASSERT_TRUE(QFile::link(Caminho(QStringLiteral("comum")), Caminho(QStringLiteral("atalho"))));
    // The "sem-banco" home is never set up with init here, and generate-payroll still writes its
    // file.
    TSaida s = Executar({QStringLiteral("generate-payroll"), Caminho(QStringLiteral("atalho")), QStringLiteral("--date"),
                         QStringLiteral("10/06/2005")},
                        Caminho(QStringLiteral("sem-banco")));
    ASSERT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_TRUE(QFileInfo(Caminho(QStringLiteral("atalho"))).isSymLink());
    // "comum" held only the 5 bytes of "antes", so a size above 360 shows the link's target was
    // overwritten, while the check above shows the link itself stayed a link.
    EXPECT_GT(QFileInfo(Caminho(QStringLiteral("comum"))).size(), 360);

    struct TCaso {
        const char* nome;
        QString saida;
        const char* codigo;
    };
    // Each path fault has its own code: 0570 for a missing folder, 0591 when a folder part is a
    // regular file, and 0592 for a name 300 characters long.
    const QList<TCaso> casos{
        {"missing folder", Caminho(QStringLiteral("nao-existe/F.re")), "0570"},
        {"folder part is a file", Caminho(QStringLiteral("comum/F.re")), "0591"},
        {"name of 300 characters", Caminho(QString(300, u'a')), "0592"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        s = Executar({QStringLiteral("generate-payroll"), c.saida, QStringLiteral("--date"), QStringLiteral("10/06/2005")},
                     Caminho(QStringLiteral("sem-banco")));
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.erro.startsWith(QString::fromLatin1(c.codigo) + QStringLiteral(" - "))) << s.erro.toStdString();
    }
}

TEST_F(CliSaidas_, EndlessInputsEndWithAMessage) {
    // An endless line (a stream of zeros with no line end) stops the check.
    const TSaida linha = Executar({QStringLiteral("check"), QStringLiteral("linha"), QStringLiteral("-")},
                                  Caminho(QStringLiteral("sem-banco")), "12345\n" + QByteArray(200000, '0'));
    EXPECT_EQ(linha.codigo, 1);
    EXPECT_EQ(linha.texto, QStringLiteral("inválido\n"));
    EXPECT_TRUE(linha.erro.contains(QStringLiteral("linha 2"))) << linha.erro.toStdString();

    // A search text no register field could hold.
    const TSaida busca = Executar({QStringLiteral("find"), QStringLiteral("nome"), QString(100000, u'A')}, Registro());
    // A search text of 100000 characters is refused with 0596.
    EXPECT_EQ(busca.codigo, 1);
    EXPECT_TRUE(busca.erro.startsWith(QStringLiteral("0596 - "))) << busca.erro.toStdString();
}
