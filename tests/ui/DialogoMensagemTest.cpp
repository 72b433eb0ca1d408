// The message dialog: captions, buttons, answers.
#include "ui/DialogoMensagem.h"
#include "TelaTeste.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kdvl;

class DialogoMensagemTest : public QObject {
    Q_OBJECT

private slots:
    // Opens a test database for every test in this case and stores message 9997, whose text has an
    // '&' that the value passed to Mensagem replaces; UPDATE OR INSERT … MATCHING keeps a rerun
    // from adding a second row.
    void initTestCase() {
        banco_ = std::make_unique<teste::TBancoAberto>();
        BancoDados->Executar(QStringLiteral("UPDATE OR INSERT INTO SFGTBT13_MENSAGEM_SISTEMA VALUES (9997, 'Confirma &?') MATCHING (NU_MENSAGEM)"));
    }
    // Releases the database only after the last test has run.
    void cleanupTestCase() { banco_.reset(); }

    void captionsAndButtonsInBitOrder() {
        TMensagemMontada m{QStringLiteral("texto"), tmConfirmacao};
        // Sim, Não and Cancelar are asked for with bmNao as the default, so the middle button must
        // be the only default one.
        TfrmMensagem dlg(m, kBotoesSimNaoCancelar, bmNao);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Confirma"));
        const auto botoes = dlg.Botoes();
        QCOMPARE(botoes.size(), 3);
        QCOMPARE(botoes[0]->text(), QStringLiteral("&Sim"));
        QCOMPARE(botoes[1]->text(), QStringLiteral("&Não"));
        QCOMPARE(botoes[2]->text(), QStringLiteral("Cancelar"));
        // All buttons share one width, so the first and the last are compared.
        QCOMPARE(botoes[0]->width(), botoes[2]->width());
        QVERIFY(botoes[1]->isDefault());
        QVERIFY(!botoes[0]->isDefault());
        // The expected caption is picked by indexing esperado with the type value, so this loop
        // holds only while each type constant equals its caption's position in that array.
        for (int tipo : {tmAviso, tmErro, tmInformacao, tmPersonalizada}) {
            TfrmMensagem d(TMensagemMontada{QStringLiteral("x"), tipo}, kBotoesOK, bmOK);
            const char* esperado[] = {"Atenção", "Erro", "Informação", "", "KDVL Eletrônica"};
            QCOMPARE(d.windowTitle(), QString::fromUtf8(esperado[tipo]));
        }
    }

    // A default (bmSim) that is not in the requested set (OK only) leaves the dialog with no
    // default button at all.
    void defaultNotInSetMakesNoDefault() {
        TfrmMensagem dlg(TMensagemMontada{QStringLiteral("x"), tmErro}, kBotoesOK, bmSim);
        QCOMPARE(dlg.Botoes().size(), 1);
        QVERIFY(!dlg.Botoes()[0]->isDefault());
    }

    // Mensagem blocks in the dialog's own loop, so a zero-delay timer set before the call runs
    // inside that loop and can reach the dialog as the active modal widget.
    void enterAnswersTheDefaultAndCloseBoxAnswersCancel() {
        QTimer::singleShot(0, [] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            // The label joins the code as it was passed, " - ", and the stored text with '&'
            // replaced by "A".
            QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblTexto"))->text() == QStringLiteral("FE9997 - Confirma A?"));
            QTest::keyClick(w, Qt::Key_Return);
        });
        // Return answers the default button, bmNao here, which comes back as 7.
        QCOMPARE(Mensagem(QStringLiteral("FE9997"), tmConfirmacao, kBotoesSimNao, QStringLiteral("A"), bmNao), 7);
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        // Closing the window without a button comes back as 2, whatever the default.
        QCOMPARE(Mensagem(QStringLiteral("9997"), tmConfirmacao, kBotoesSimNao, QString(), bmSim), 2);
    }

    // Code 0999 is not stored: the dialog turns into an error with the not-found text, yet keeps
    // the two requested buttons, and its first button (Sim) returns 6.
    void missingCodeShowsErrorWithTheRequestedButtons() {
        QTimer::singleShot(0, [] {
            auto* w = qobject_cast<TfrmMensagem*>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Erro"));
            QCOMPARE(w->Botoes().size(), 2);
            QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblTexto"))->text(), QStringLiteral("Mensagem não encontrada - 0999"));
            w->Botoes()[0]->click();
        });
        QCOMPARE(Mensagem(QStringLiteral("0999"), tmConfirmacao, kBotoesSimNao, QString(), bmSim), 6);
    }

private:
    std::unique_ptr<teste::TBancoAberto> banco_;
};

QTEST_MAIN(DialogoMensagemTest)
#include "DialogoMensagemTest.moc"
