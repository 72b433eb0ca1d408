// kdvl-cli backup and restore, run as the user runs them: the default archive,
// the user's own password, the question of another version as options, and a
// restore killed at any moment.
#include "BancoTeste.h"
#include "core/DBUtils.h"
#include "core/Sistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using kdvl::teste::TBancoTeste;
using namespace kdvl;

namespace {

class ComandosBackup : public TBancoTeste {
protected:
    int Contar(const QString& sql) { return Db().Consultar(sql)->Campo(0).Inteiro(); }
    int Linhas() { return Contar(QStringLiteral("SELECT COUNT(*) FROM SFGTBG14_OCORRENCIA_GUIA")); }
    // `n` rows in one table, written by the engine itself.
    void Preencher(int n) {
        Db().Executar(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                     "INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ARQ', :i, 'ocorrência ' || :i); i = i + 1; END END")
                          .arg(n));
    }
    QString Gravar(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = QDir(Pasta()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    void Reconectar() {
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }
};

TEST_F(ComandosBackup, TheDefaultArchiveRestoresWhatWasSaved) {
    Preencher(3);
    const auto backup = ExecutarCli({QStringLiteral("backup")});
    ASSERT_EQ(backup.codigo, 0) << backup.erro.toStdString();
    const QStringList arquivos = QDir(QDir(Pasta()).filePath(QStringLiteral("Backup"))).entryList({QStringLiteral("KDVL_db_*.zip")});
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KDVL_db_\\d{12}\\.zip$")).match(arquivos.first()).hasMatch());
    EXPECT_TRUE(backup.linhas.contains(QStringLiteral("SFGTBG14_OCORRENCIA_GUIA: 3 linhas copiadas")));
    EXPECT_EQ(backup.linhas.last(), QStringLiteral("990252 - Backup realizado com sucesso."));

    Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA"));
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("Backup/") + arquivos.first());
    const auto restauracao = ExecutarCli({QStringLiteral("restore"), arquivo});
    ASSERT_EQ(restauracao.codigo, 0) << restauracao.erro.toStdString();
    EXPECT_TRUE(restauracao.linhas.contains(QStringLiteral("SFGTBG14_OCORRENCIA_GUIA: 3 linhas restauradas")));
    EXPECT_EQ(restauracao.linhas.last(), QStringLiteral("990255 - Backup restaurado com sucesso."));
    EXPECT_EQ(Linhas(), 3);

    // A refusal says why under the window's code.
    const auto ruim = ExecutarCli({QStringLiteral("restore"), Gravar(QStringLiteral("ruim.zip"), "não é zip")});
    EXPECT_EQ(ruim.codigo, 1);
    EXPECT_TRUE(ruim.erro.startsWith(QStringLiteral("990104 - Não foi possível restaurar o backup."))) << ruim.erro.toStdString();
    EXPECT_TRUE(ruim.erro.contains(QStringLiteral("Detalhe: 990600 - O arquivo ruim.zip não é um arquivo compactado"))) << ruim.erro.toStdString();
    const auto falta = ExecutarCli({QStringLiteral("restore"), QDir(Pasta()).filePath(QStringLiteral("falta.zip"))});
    EXPECT_EQ(falta.codigo, 1);
    EXPECT_EQ(falta.erro, QStringLiteral("990251 - Arquivo de backup não encontrado."));
    EXPECT_EQ(Linhas(), 3);
}

TEST_F(ComandosBackup, AnOwnPasswordFromAFile) {
    Preencher(2);
    const QString senha = Gravar(QStringLiteral("senha.txt"), "minha senha longa\r\n");
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("aes.zip"));
    const auto backup = ExecutarCli({QStringLiteral("backup"), arquivo, QStringLiteral("--password-file"), senha});
    ASSERT_EQ(backup.codigo, 0) << backup.erro.toStdString();
    EXPECT_TRUE(backup.linhas.contains(QStringLiteral("Arquivo: %1 (AES-256, senha própria)").arg(arquivo)));

    Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA"));
    const auto semSenha = ExecutarCli({QStringLiteral("restore"), arquivo});
    EXPECT_EQ(semSenha.codigo, 1);
    EXPECT_TRUE(semSenha.erro.contains(QStringLiteral("990606"))) << semSenha.erro.toStdString();
    for (const QByteArray& ruim : {QByteArray("curta\n"), QByteArray()}) {
        const auto r = ExecutarCli({QStringLiteral("restore"), arquivo, QStringLiteral("--password-file"),
                                    Gravar(QStringLiteral("ruim.txt"), ruim)});
        EXPECT_EQ(r.codigo, 1);
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("990609"))) << r.erro.toStdString();
    }
    EXPECT_EQ(Linhas(), 0);
    const auto comSenha = ExecutarCli({QStringLiteral("restore"), arquivo, QStringLiteral("--password-file"), senha});
    ASSERT_EQ(comSenha.codigo, 0) << comSenha.erro.toStdString();
    EXPECT_EQ(Linhas(), 2);

    EXPECT_EQ(ExecutarCli({QStringLiteral("restore"), arquivo, QStringLiteral("--revalidate"), QStringLiteral("--no-revalidate")}).codigo, 2);
    EXPECT_EQ(ExecutarCli({QStringLiteral("restore")}).codigo, 2);
}

TEST_F(ComandosBackup, AnotherVersionEitherRevalidatesOrMarksEveryLink) {
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) GTEST_SKIP() << "zip not installed";
    // A link in the collection, exported by "another version".
    Db().Executar(QStringLiteral("INSERT INTO SFGTBG02_EMPRESA (NU_TIPO_INSO_EMPRA, NU_INSCRICAO, NO_RAZAO_SOCIAL, IC_ESTADO_EMPRESA) "
                                 "VALUES (1, 12345678000199, 'EMPRESA', 'R')"));
    QTemporaryDir dir;
    ASSERT_EQ(ExecutarCli({QStringLiteral("export-tables"), dir.path()}).codigo, 0);
    QFile versao(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt")));
    ASSERT_TRUE(versao.open(QIODevice::WriteOnly | QIODevice::Truncate));
    versao.write("3.3.8  - 01/01/2020\r\n");
    versao.close();
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("antigo.zip"));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(zip, QStringList{QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pltw4817"), arquivo} +
                     QDir(dir.path()).entryList(QDir::Files));
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);

    const auto marcados = ExecutarCli({QStringLiteral("restore"), arquivo, QStringLiteral("--no-revalidate")});
    ASSERT_EQ(marcados.codigo, 0) << marcados.erro.toStdString();
    EXPECT_TRUE(marcados.linhas.contains(QStringLiteral("Backup de outra versão (3.3.8): todos os vínculos aguardam validação.")));
    const auto revalidados = ExecutarCli({QStringLiteral("restore"), arquivo});
    ASSERT_EQ(revalidados.codigo, 0) << revalidados.erro.toStdString();
    EXPECT_TRUE(revalidados.linhas.contains(QStringLiteral("Backup de outra versão (3.3.8): os vínculos foram validados de novo.")));
}

TEST_F(ComandosBackup, ARestoreKilledAtAnyMomentLeavesTheRegisterAsBeforeOrAsTheBackup) {
    Preencher(60000);
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("grande.zip"));
    ASSERT_EQ(ExecutarCli({QStringLiteral("backup"), arquivo}).codigo, 0);
    Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_LINHA >= 20000"));
    int terminados = 0;
    for (const int espera : {50, 200, 400, 700, 1000, 1500, 2500}) {
        SCOPED_TRACE(espera);
        delete BancoDados;
        BancoDados = nullptr;
        QProcess p;
        p.start(QStringLiteral(KDVL_CLI_PATH), {QStringLiteral("--home"), Pasta(), QStringLiteral("restore"), arquivo});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(espera));
        if (p.state() == QProcess::NotRunning) ++terminados;
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(60000));
        Reconectar();
        const int linhas = Linhas();
        EXPECT_TRUE(linhas == 20000 || linhas == 60000) << linhas;
        // Back to the state before, for the next moment.
        if (linhas == 60000) Db().Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA WHERE NU_LINHA >= 20000"));
    }
    EXPECT_LT(terminados, 7) << "every restore ended before its kill: the test proves nothing";
    // The next start empties TEMP of what the killed runs left.
    const auto depois = ExecutarCli({QStringLiteral("restore"), arquivo});
    ASSERT_EQ(depois.codigo, 0) << depois.erro.toStdString();
    EXPECT_EQ(Linhas(), 60000);
    EXPECT_TRUE(QDir(QDir(Pasta()).filePath(QStringLiteral("TEMP"))).isEmpty());
}

}  // namespace
