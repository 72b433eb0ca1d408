// "Ajuda" (F1): the user guide beside the executable (build tree) or in
// ../share/kdvl (installed), opened in the browser; a missing guide is told.
#include "DialogosTeste.h"
#include "TelaTeste.h"
#include "register/Arvore.h"
#include "ui/Ajuda.h"
#include "ui/Principal.h"
#include "ui/Sobre.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kdvl;
using namespace kdvl::teste;

namespace {

// Creates any missing parent folders, then writes a minimal HTML page; a failed QVERIFY returns
// only from this helper, not from the calling test.
void Gravar(const QString& caminho) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

}  // namespace

class AjudaTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. It swaps the external opener for a stub that records each URL and
    // returns abridorFunciona_, so no browser is started and a missing browser can be simulated.
    void init() {
        abertos_.clear();
        abridorFunciona_ = true;
        AbrirEnderecoExterno = [this](const QUrl& u) {
            abertos_ << u.toString();
            return abridorFunciona_;
        };
    }

    void theGuideIsFoundBesideOrUnderShare() {
        QTemporaryDir raiz;
        QVERIFY(raiz.isValid());
        const QString bin = raiz.filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));
        // Nothing beside bin or under ../share/kdvl gives an empty path.
        QCOMPARE(CaminhoGuiaUsuario(bin), QString());  // none: nothing to open

        const QString instalado = raiz.filePath(QStringLiteral("usr/share/kdvl/Ajuda.html"));
        Gravar(instalado);
        // Results are compared as canonical paths, so the check does not depend on how the
        // temporary folder's path is spelled.
        QCOMPARE(CaminhoGuiaUsuario(bin), QFileInfo(instalado).canonicalFilePath());
        const QString beside = raiz.filePath(QStringLiteral("usr/bin/Ajuda.html"));
        Gravar(beside);
        // Once both copies exist, the one beside the executable wins over the installed one.
        QCOMPARE(CaminhoGuiaUsuario(bin), QFileInfo(beside).canonicalFilePath());  // a build tree's copy first

        // A folder of that name is no guide.
        QTemporaryDir outra;
        // A folder named Ajuda.html is not accepted as the guide.
        QVERIFY(QDir().mkpath(outra.filePath(QStringLiteral("bin/Ajuda.html"))));
        QCOMPARE(CaminhoGuiaUsuario(outra.filePath(QStringLiteral("bin"))), QString());

        // The build copies the shipped guide beside the programs (the test
        // programs live one folder below).
        const QString daArvore = CaminhoGuiaUsuario(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        QVERIFY(!daArvore.isEmpty());
        QFile guia(daArvore);
        QVERIFY(guia.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(guia.readAll()).contains(QStringLiteral("Backups")));
    }

    void theGuideOpensInTheBrowserOrIsTold() {
        QTemporaryDir raiz;
        QVERIFY(raiz.isValid());
        const QString bin = raiz.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QStringList vistas;
        // With no guide, AbrirAjuda returns false, shows FE0760 and never calls the opener.
        QVERIFY(!AbrirAjuda(AnotarMensagens(vistas), bin));  // missing
        QCOMPARE(vistas, QStringList{QStringLiteral("FE0760")});
        QVERIFY(abertos_.isEmpty());

        const QString guia = raiz.filePath(QStringLiteral("share/kdvl/Ajuda.html"));
        Gravar(guia);
        vistas.clear();
        QVERIFY(AbrirAjuda(AnotarMensagens(vistas), bin));
        // The opener receives a file URL built from the guide's canonical path.
        QCOMPARE(abertos_, QStringList{QUrl::fromLocalFile(QFileInfo(guia).canonicalFilePath()).toString()});
        QVERIFY(vistas.isEmpty());

        // A guide that exists but cannot be opened also yields false and FE0760.
        abridorFunciona_ = false;  // no browser
        QVERIFY(!AbrirAjuda(AnotarMensagens(vistas), bin));
        QCOMPARE(vistas, QStringList{QStringLiteral("FE0760")});
    }

    // The F1 shortcut and the toolbar button must both lead to the guide.
    void f1AndTheToolbarButtonOpenTheGuide() {
        TBancoAberto banco;
        TDialogosTeste* dialogos = nullptr;
        auto janela = JanelaTeste(dialogos);
        auto* ajuda = janela->findChild<QAction*>(QStringLiteral("actAjuda"));
        auto* botao = janela->findChild<QAction*>(QStringLiteral("tbAjuda"));
        QVERIFY(ajuda && botao);
        QCOMPARE(ajuda->shortcut(), QKeySequence(Qt::Key_F1));
        // No guide beside the test program: the message tells where it was looked for.
        for (QAction* a : {ajuda, botao}) {
            bool avisado = false;
            // The timer fires while the modal message runs its own event loop; it rejects the box,
            // and avisado proves that a modal dialog appeared before trigger returned.
            QTimer::singleShot(100, janela.get(), [&avisado] {
                if (auto* caixa = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    avisado = true;
                    caixa->reject();
                }
            });
            a->trigger();
            QVERIFY(avisado);
        }
        // The window is destroyed before Arvore.Limpar clears the shared tree.
        janela.reset();
        Arvore.Limpar();
    }

private:
    QStringList abertos_;
    bool abridorFunciona_ = true;
};

QTEST_MAIN(AjudaTest)
#include "AjudaTest.moc"
