// kdvl-cli tree: golden outputs of small registers (tests/fixtures/arvore/<case>/).
#include "BancoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace kdvl;
using kdvl::teste::TBancoTeste;

namespace {

QString LerTexto(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return QString::fromUtf8(f.readAll());
}

class CliArvore_ : public TBancoTeste {
protected:
    // Statements end with ";" at the end of a line; "--" lines are comments.
    void CarregarRegistro(const QString& arquivo) {
        QString comando;
        for (const QString& linha : LerTexto(arquivo).split(u'\n')) {
            if (linha.trimmed().startsWith(QStringLiteral("--")) || linha.trimmed().isEmpty()) continue;
            comando += linha + u'\n';
            if (linha.trimmed().endsWith(u';')) {
                comando = comando.trimmed();
                comando.chop(1);
                Db().Executar(comando);
                comando.clear();
            }
        }
    }
    // The command opens the database itself: this process lets it go first.
    int ExecutarArvore(QString* saida, QString* erro) {
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("tree")});
        EXPECT_TRUE(p.waitForFinished(60000));
        *saida = QString::fromUtf8(p.readAllStandardOutput());
        *erro = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
};

}  // namespace

// Each case folder holds the register (registro.sql) and the expected tree
// (arvore.txt); an empty expected tree means the build fails (exit code 1).
TEST_F(CliArvore_, GoldenTrees) {
    const QDir raiz(QStringLiteral(KDVL_FIXTURES_DIR "/arvore"));
    const QStringList casos = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_GE(casos.size(), 4);
    for (const QString& caso : casos) {
        SCOPED_TRACE(caso.toStdString());
        TearDown();
        SetUp();
        CarregarRegistro(raiz.filePath(caso + QStringLiteral("/registro.sql")));
        const QString esperado = LerTexto(raiz.filePath(caso + QStringLiteral("/arvore.txt")));
        QString saida, erro;
        const int codigo = ExecutarArvore(&saida, &erro);
        if (esperado.isEmpty()) {
            EXPECT_EQ(codigo, 1);
            EXPECT_TRUE(saida.isEmpty()) << saida.toStdString();
            EXPECT_FALSE(erro.isEmpty());
        } else {
            EXPECT_EQ(codigo, 0) << erro.toStdString();
            EXPECT_EQ(saida.toStdString(), esperado.toStdString());
        }
    }
}

TEST_F(CliArvore_, EmptyRegisterHasNoTree) {
    QString saida, erro;
    EXPECT_EQ(ExecutarArvore(&saida, &erro), 1);
    EXPECT_TRUE(saida.isEmpty());
}
