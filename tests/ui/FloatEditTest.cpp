// The money field hands the focus on when it is full.
#include "ui/FloatEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace kdvl;


class FloatEditTest : public QObject {
    Q_OBJECT
private slots:
    void FieldTypesAndHandsTheFocusOn();
};

// Typed digits enter from the cents side, so "123" reads 1,23 with the cursor after the last of
// its four characters. Three backspaces bring the value back to 0,00.
void FloatEditTest::FieldTypesAndHandsTheFocusOn() {
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* valor = new TFloatEdit;
    auto* proximo = new QLineEdit;
    layout->addWidget(valor);
    layout->addWidget(proximo);
    // fNumero shows the bare number; without it the cleared value reads "R$ 0,00", as
    // FramePadraoTest checks.
    valor->DefinirFormatoValor(fNumero);
    valor->DefinirMax(999999999999999.0);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    valor->setFocus();
    QTRY_VERIFY(valor->hasFocus());
    QCOMPARE(valor->text(), QStringLiteral("0,00"));
    QTest::keyClicks(valor, QStringLiteral("123"));
    QCOMPARE(valor->text(), QStringLiteral("1,23"));
    QCOMPARE(valor->Valor(), 1.23);
    QCOMPARE(valor->cursorPosition(), 4);
    QTest::keyClick(valor, Qt::Key_Backspace);
    QTest::keyClick(valor, Qt::Key_Backspace);
    QTest::keyClick(valor, Qt::Key_Backspace);
    QCOMPARE(valor->text(), QStringLiteral("0,00"));
    // Fourteen digits keep the focus. The fifteenth is shown with dot grouping, and the focus then
    // moves to proximo, the next widget in the layout.
    QTest::keyClicks(valor, QString(14, u'1'));
    QVERIFY(valor->hasFocus());
    QTest::keyClick(valor, Qt::Key_1);  // the fifteenth digit fills the field
    QCOMPARE(valor->text(), QStringLiteral("1.111.111.111.111,11"));
    QVERIFY(proximo->hasFocus());
}

QTEST_MAIN(FloatEditTest)
#include "FloatEditTest.moc"
