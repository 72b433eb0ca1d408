// Drop-down lists filled from a query and the field advance of the register screens.
#include "BancoTeste.h"
#include "core/DBUtils.h"
#include "core/Sistema.h"
#include "ui/UtilitariosTela.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

using namespace kdvl;

// Tests the screen helpers against a real database kept in a temporary program folder.
// initTestCase must run first: it points the program at that folder, then creates the global
// BancoDados connection from the folder's database path and connects it. Every test relies on that
// connection, and cleanupTestCase tears it down in reverse order. The tests cover combos filled
// from a query and focus moves made by AvancarCampo.
class UtilitariosTelaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        pasta_ = std::make_unique<teste::TPastaTeste>();
        DefinirPastaPrograma(pasta_->Caminho());
        BancoDados = new TIbxUtils();
        BancoDados->CaminhoBanco = CaminhoBancoDados();
        BancoDados->Conectar();
    }

    void cleanupTestCase() {
        // The connection is deleted while the folder still exists, and only then is the program
        // folder cleared and the folder itself removed.
        delete BancoDados;
        BancoDados = nullptr;
        DefinirPastaPrograma(QString());
        pasta_.reset();
    }

    void comboWithBothExtraItems() {
        QComboBox lista;
        PreencherCombo(&lista,
                       QStringLiteral("SELECT CAST('Beta' AS VARCHAR(10)) AS T, 2 AS N FROM RDB$DATABASE UNION ALL "
                                      "SELECT CAST('Alfa' AS VARCHAR(10)), 1 FROM RDB$DATABASE"),
                       true, true);
        QCOMPARE(lista.count(), 4);
        QCOMPARE(lista.itemText(0), QStringLiteral("Todos"));
        QCOMPARE(lista.itemText(1), QString());
        QCOMPARE(lista.itemText(2), QStringLiteral("Alfa"));
        QCOMPARE(lista.itemData(2).toInt(), 1);
        QCOMPARE(lista.itemText(3), QStringLiteral("Beta"));
        QCOMPARE(lista.currentIndex(), -1);
    }

    void singleItemIsSelectedAndCboKeepsSpaces() {
        QComboBox lista;
        lista.setObjectName(QStringLiteral("cmbCBO"));
        // The object name cmbCBO goes with text that keeps its leading and trailing spaces. A
        // query with only one row leaves that row selected.
        PreencherCombo(&lista, QStringLiteral("SELECT CAST(' 5121 ' AS VARCHAR(10)) AS T FROM RDB$DATABASE"), false, false);
        QCOMPARE(lista.count(), 1);
        QCOMPARE(lista.currentIndex(), 0);
        QCOMPARE(lista.itemText(0), QStringLiteral(" 5121 "));
        QComboBox zeros;
        // A width of 3 pads '7' to "007".
        PreencherComboComZeros(&zeros, QStringLiteral("SELECT CAST('7' AS VARCHAR(10)) AS T FROM RDB$DATABASE"), 3);
        QCOMPARE(zeros.itemText(0), QStringLiteral("007"));
    }

    // Each field has a maximum length of 3. With "12" in a plain field, the key '3' fills it and
    // focus moves on, but backspace (8) does not. A "data" field moves on from "12" with any key,
    // yet does not move from "1".
    void advanceWhenTheFieldIsAboutToBeFull() {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* pis = new QLineEdit;
        pis->setMaxLength(3);
        auto* data = new QLineEdit;
        data->setMaxLength(3);
        data->setProperty("tipoCampo", QStringLiteral("data"));
        auto* ultimo = new QLineEdit;
        layout->addWidget(pis);
        layout->addWidget(data);
        layout->addWidget(ultimo);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));

        pis->setFocus();
        pis->setText(QStringLiteral("12"));
        AvancarCampo(&janela, 8);  // backspace keeps the focus
        QCOMPARE(QApplication::focusWidget(), pis);
        AvancarCampo(&janela, '3');
        QCOMPARE(QApplication::focusWidget(), data);

        data->setText(QStringLiteral("1"));
        AvancarCampo(&janela, '2');
        QCOMPARE(QApplication::focusWidget(), data);
        data->setText(QStringLiteral("12"));
        AvancarCampo(&janela, 8);  // a date field moves on with any key
        QCOMPARE(QApplication::focusWidget(), ultimo);
    }

private:
    // Owns the temporary folder for the whole test run.
    std::unique_ptr<teste::TPastaTeste> pasta_;
};

QTEST_MAIN(UtilitariosTelaTest)
#include "UtilitariosTelaTest.moc"
