// The backup windows: the backup writes the chosen archive and says so; the
// restore asks about another version, reloads through its hook, offers the
// closing report, and a refusal keeps the window open with its cause shown.
#include "ui/BackupTela.h"
#include "maintenance/ArquivoZip.h"
#include "maintenance/BackupSistema.h"
#include "RegistroCompleto.h"
#include "TelaTeste.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kdvl;
using namespace kdvl::teste;

// Each test opens the database through TBancoAberto with one SFGTBG14_OCORRENCIA_GUIA row, so
// Contar() returning 1 after a restore shows that the row came back from the archive.
class BackupTelaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TBancoAberto> banco_;
    // The message codes the windows show through Exibir, in the order shown.
    QStringList vistas_;
    // Every archive the tests write goes here, and Caminho() joins file names onto it.
    QTemporaryDir saida_;

    int Contar() {
        return BancoDados->Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM SFGTBG14_OCORRENCIA_GUIA"))->Campo(QStringLiteral("N")).Inteiro();
    }
    QString Caminho(const QString& nome) const { return QDir(saida_.path()).filePath(nome); }

    // A backup made through the window, optionally under an own password.
    QString Salvar(const QString& nome, const QString& senha = {}) {
        QString sugerido;
        // The checks sit in an immediately called lambda because QVERIFY and QCOMPARE return on
        // failure, which a function returning QString cannot do.
        const QString gravado = SalvarSugerindo(nome, senha, sugerido);
        // The default: "KDVL_db_" + date and time in the program's Backup folder.
        [&] {
            QVERIFY2(QFileInfo(sugerido).fileName().startsWith(QStringLiteral("KDVL_db_")), qPrintable(sugerido));
            QCOMPARE(QFileInfo(sugerido).dir().dirName(), QStringLiteral("Backup"));
        }();
        return gravado;
    }
    // Drives TfrmBackup. The EscolherArquivo hook records the path the window suggests and answers
    // with the name inside saida_. An own password is typed into both fields so they match.
    QString SalvarSugerindo(const QString& nome, const QString& senha, QString& sugerido) {
        TfrmBackup t;
        t.Exibir = AnotarMensagens(vistas_);
        t.EscolherArquivo = [&](QWidget*, const QString&, const QString& caminho, const QString&) {
            sugerido = caminho;
            return Caminho(nome);
        };
        if (!senha.isEmpty()) {
            t.chkSenhaPropria->setChecked(true);
            t.edtSenha->setText(senha);
            t.edtConfirmacao->setText(senha);
        }
        t.btnAvancar->click();
        return t.ArquivoGravado;
    }

private slots:
    void init() {
        banco_ = std::make_unique<TBancoAberto>();
        // The single row the restore must bring back.
        BancoDados->Executar(QStringLiteral("INSERT INTO SFGTBG14_OCORRENCIA_GUIA VALUES ('ARQ', 1, 'x')"));
        vistas_.clear();
    }
    void cleanup() { banco_.reset(); }

    void BackupThenRestoreReloadsTheWindow() {
        const QString arquivo = Salvar(QStringLiteral("copia.zip"));
        QCOMPARE(arquivo, Caminho(QStringLiteral("copia.zip")));
        // A successful backup shows exactly one message, 990252.
        QCOMPARE(vistas_, QStringList{QStringLiteral("990252")});
        // Emptying the table means the count of 1 after the restore can only come from the
        // archive.
        BancoDados->Executar(QStringLiteral("DELETE FROM SFGTBG14_OCORRENCIA_GUIA"));

        vistas_.clear();
        TfrmRestaurarBackup r;
        r.Exibir = AnotarMensagens(vistas_);
        // Only the dialog titled for the backup file gets the archive; any other prompt is
        // answered with an empty name.
        r.EscolherArquivo = [&](QWidget*, const QString& titulo, const QString&, const QString&) {
            return titulo == u"Escolha o Arquivo de Backup" ? arquivo : QString();
        };
        int recargas = 0;
        // AoRestaurar is the reload hook and must fire exactly once.
        r.AoRestaurar = [&] { ++recargas; };
        r.btnAvancar->click();
        QVERIFY(r.Restaurado);
        QCOMPARE(recargas, 1);
        QCOMPARE(vistas_, QStringList{QStringLiteral("990255")});
        QCOMPARE(Contar(), 1);
    }

    void ARefusalKeepsTheWindowOpenWithItsCause() {
        // A file that exists but is not a zip archive.
        QFile f(Caminho(QStringLiteral("ruim.zip")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é um zip");
        f.close();
        TfrmRestaurarBackup r;
        r.Exibir = AnotarMensagens(vistas_);
        r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return f.fileName(); };
        r.btnAvancar->click();
        QVERIFY(!r.Restaurado);
        // The refusal shows 990104, puts the cause on lblStatus as "Motivo: 990600 - " followed by
        // text, and leaves both buttons enabled so the user can try again. The table is untouched.
        QCOMPARE(vistas_, QStringList{QStringLiteral("990104")});
        QVERIFY2(r.lblStatus->text().startsWith(QStringLiteral("Motivo: 990600 - ")), qPrintable(r.lblStatus->text()));
        QVERIFY(r.btnAvancar->isEnabled() && r.btnCancelar->isEnabled());
        QCOMPARE(Contar(), 1);

        // A missing file; the user's cancel does nothing.
        vistas_.clear();
        // A name inside saida_ that was never written yields 990251.
        r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return Caminho(QStringLiteral("nada.zip")); };
        r.btnAvancar->click();
        QCOMPARE(vistas_, QStringList{QStringLiteral("990251")});
        vistas_.clear();
        // An empty name stands for the user cancelling the dialog, and no message follows.
        r.EscolherArquivo = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        r.btnAvancar->click();
        QVERIFY(vistas_.isEmpty());
    }

    void AnOwnPasswordMustBeTypedTwiceAndOpensOnlyWithIt() {
        TfrmBackup t;
        t.Exibir = AnotarMensagens(vistas_);
        // The password fields start disabled and are enabled by the own-password check box.
        QVERIFY(!t.edtSenha->isEnabled());
        t.chkSenhaPropria->setChecked(true);
        QVERIFY(t.edtSenha->isEnabled() && t.edtConfirmacao->isEnabled());
        t.edtSenha->setText(QStringLiteral("segredo-longo"));
        t.edtConfirmacao->setText(QStringLiteral("segredo-outro"));
        bool perguntou = false;
        t.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) {
            perguntou = true;
            return QString();
        };
        // Mismatched entries are refused with 990611 before the file dialog is ever asked, which
        // perguntou proves.
        t.btnAvancar->click();
        QCOMPARE(vistas_, QStringList{QStringLiteral("990611")});
        QVERIFY(!perguntou);

        vistas_.clear();
        const QString arquivo = Salvar(QStringLiteral("aes.zip"), QStringLiteral("segredo-longo"));
        QVERIFY(!arquivo.isEmpty());
        TfrmRestaurarBackup r;
        r.Exibir = AnotarMensagens(vistas_);
        r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return arquivo; };
        vistas_.clear();
        // Restoring an own-password archive without its password is refused (990104) with 990606
        // in the status. Ticking the box and typing the same password then restores it.
        r.btnAvancar->click();
        QCOMPARE(vistas_, QStringList{QStringLiteral("990104")});
        QVERIFY(r.lblStatus->text().contains(QStringLiteral("990606")));
        vistas_.clear();
        r.chkSenhaPropria->setChecked(true);
        r.edtSenha->setText(QStringLiteral("segredo-longo"));
        r.btnAvancar->click();
        QCOMPARE(vistas_, QStringList{QStringLiteral("990255")});
    }

    void AnotherVersionAsksAndOffersTheClosingReport() {
        // A link in the collection whose rules fail, saved by "another version".
        QCOMPARE(PreencherRegistroCompleto(*BancoDados, CaminhoPrograma(QString())), QString());
        BancoDados->Executar(QStringLiteral("UPDATE SFGTBG04_VINCULO_EMPREGATICIO SET CO_MOVIMENTACAO = 'ZZ' WHERE NU_PIS = "
                                            "(SELECT MIN(NU_PIS) FROM SFGTBG04_VINCULO_EMPREGATICIO)"));
        const QString arquivo = Salvar(QStringLiteral("v.zip"));
        QTemporaryDir dir;
        // The extraction picks VERSAO.txt plus each register table's file, opened with the
        // compatible password, and nomes receives the extracted names.
        TRegraExtracao regra;
        regra.nomes << QStringLiteral("VERSAO.txt");
        for (const QString& t : TBackup::TabelasRegistro()) regra.nomes << TBackup::NomeArquivo(t);
        regra.senha = TBackupSistema::SenhaCompativel();
        QStringList nomes;
        QVERIFY(ExtrairZip(arquivo, dir.path(), regra, &nomes).Ok());
        QFile versao(QDir(dir.path()).filePath(QStringLiteral("VERSAO.txt")));
        QVERIFY(versao.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting VERSAO.txt with another version's line makes the archive read as saved by
        // that version.
        versao.write("3.3.8  - 01/01/2020\r\n");
        versao.close();
        QStringList caminhos;
        for (const QString& n : nomes) caminhos << QDir(dir.path()).filePath(n);
        const QString antigo = Caminho(QStringLiteral("antigo.zip"));
        // The archive is repacked with the compatible password and the traditional zip cipher.
        QVERIFY(CriarZip(antigo, caminhos, TBackupSistema::SenhaCompativel(), TCifraZip::Tradicional).Ok());

        vistas_.clear();
        TfrmRestaurarBackup r;
        // Both questions, 990477 and 990478, are answered yes, so the restore goes on and the
        // closing report hook is called once.
        QHash<QString, int> respostas{{QStringLiteral("990477"), kRespostaSim}, {QStringLiteral("990478"), kRespostaSim}};
        r.Exibir = AnotarMensagens(vistas_, &respostas);
        r.EscolherArquivo = [&](QWidget*, const QString&, const QString&, const QString&) { return antigo; };
        int relatorios = 0;
        r.ImprimirInconsistencias = [&] { ++relatorios; };
        r.btnAvancar->click();
        QVERIFY(r.Restaurado);
        QCOMPARE(vistas_, (QStringList{QStringLiteral("990477"), QStringLiteral("990478")}));
        QCOMPARE(relatorios, 1);
    }
};

QTEST_MAIN(BackupTelaTest)
#include "BackupTelaTest.moc"
