// Where the program folder lies without KDVL_HOME: beside a build tree's
// executable, in the user's data folder for an installed one.
#include "core/PastaUsuario.h"
#include "core/Sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace kdvl;

namespace {

// Sets an environment variable for one test and puts back what was there.
class TVariavel {
public:
    TVariavel(const char* nome, const QByteArray& valor) : nome_(nome), antes_(qgetenv(nome)), havia_(qEnvironmentVariableIsSet(nome)) {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor);
    }
    ~TVariavel() {
        if (havia_)
            qputenv(nome_, antes_);
        else
            qunsetenv(nome_);
    }

private:
    const char* nome_;
    QByteArray antes_;
    bool havia_;
};

TEST(PastaUsuario, InstalledExecutablesUseTheUserDataFolder) {
    QTemporaryDir dados, arvore;
    ASSERT_TRUE(dados.isValid() && arvore.isValid());
    TVariavel xdg("XDG_DATA_HOME", QFile::encodeName(dados.path()));
    const QString usuario = QDir(dados.path()).filePath(QStringLiteral("KDVL"));
    EXPECT_EQ(PastaProgramaUsuario(), usuario);

    const QString usrNaArvore = QDir(arvore.path()).filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(usrNaArvore));
    const struct {
        QString executavel;
        QString esperada;
    } casos[] = {
        {QStringLiteral("/usr/bin"), usuario},
        {QStringLiteral("/usr/local/bin"), usuario},
        {QStringLiteral("/usr"), usuario},
        {QStringLiteral("/opt/kdvl/bin"), usuario},
        {QStringLiteral("/usr/bin/../bin"), usuario},
        {arvore.path(), arvore.path()},  // a build tree: beside the executable
        {usrNaArvore, usrNaArvore},      // "usr" inside a build tree's path is no prefix
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PastaProgramaPadrao(c.executavel), c.esperada) << c.executavel.toStdString();
    }
}

TEST(PastaUsuario, AFolderTheUserCannotWriteCountsAsInstalled) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    QTemporaryDir arvore;
    ASSERT_TRUE(arvore.isValid());
    QFile::setPermissions(arvore.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(ExecutavelInstalado(arvore.path()));
    QFile::setPermissions(arvore.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(ExecutavelInstalado(arvore.path()));
}

TEST(PastaUsuario, KdvlHomeAndTheChosenFolderComeFirst) {
    QTemporaryDir home, escolhida;
    ASSERT_TRUE(home.isValid() && escolhida.isValid());
    TVariavel var("KDVL_HOME", QFile::encodeName(home.path()));
    DefinirPastaPrograma(escolhida.path());
    EXPECT_EQ(PastaPrograma(), home.path());
    {
        TVariavel semHome("KDVL_HOME", QByteArray());
        EXPECT_EQ(PastaPrograma(), escolhida.path());
        DefinirPastaPrograma(QString());
        // The test program lives in the build tree: its own folder.
        EXPECT_EQ(PastaPrograma(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
    }
}

}  // namespace
