// The register drop-down list and the masked edit's keyboard rules.
#include "ui/ComboBoxPesqRef.h"
#include "ui/Edicao.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace kdvl;

class ComboBoxPesqRefTest : public QObject {
    Q_OBJECT
private slots:
    void TypedCodeMovesTheFocusOn();
    void LeavingPicksTheItemEqualToTheText_data();
    void LeavingPicksTheItemEqualToTheText();
    void TypingOpensAList();
    void LongItemsGetTheirWholeTextAsHint();
    void MaskedEditClosesUpAfterDelete();
};

namespace {

// Lays the combo above a plain edit so focus moves can be checked. The items "01", "02" and "10"
// with a max length of 2 mean any two typed characters make a full-length code.
struct TTela {
    QWidget janela;
    // Both widgets are reparented to janela when the layout adds them.
    TComboBoxPesqRef* combo = new TComboBoxPesqRef;
    QLineEdit* proximo = new QLineEdit;
    TTela(bool editavel) {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(combo);
        l->addWidget(proximo);
        combo->addItems({"01", "02", "10"});
        combo->setEditable(editavel);
        combo->DefinirMaxLength(2);
        janela.show();
    }
};

}  // namespace

// Typing "0" keeps the focus. "2" completes "02", which is item 1, so the focus moves to proximo
// and the index becomes 1. "09" is full length but matches no item, so the focus stays.
void ComboBoxPesqRefTest::TypedCodeMovesTheFocusOn() {
    TTela t(true);
    QVERIFY(QTest::qWaitForWindowExposed(&t.janela));
    t.combo->setFocus();
    QTRY_VERIFY(t.combo->hasFocus());
    t.combo->setEditText(QString());
    QTest::keyClick(t.combo, Qt::Key_0);
    QVERIFY(t.combo->hasFocus());
    QTest::keyClick(t.combo, Qt::Key_2);  // "02" is an item: on to the next field
    QVERIFY(t.proximo->hasFocus());
    QCOMPARE(t.combo->currentIndex(), 1);

    t.combo->setFocus();
    t.combo->setEditText(QString());
    QTest::keyClicks(t.combo, QStringLiteral("09"));  // complete but no item: stays
    QVERIFY(t.combo->hasFocus());
}

void ComboBoxPesqRefTest::LeavingPicksTheItemEqualToTheText_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("indice");
    // "10" matches item 2; "11" matches none, so the index falls to -1 while the typed text
    // remains.
    QTest::newRow("equal to an item") << "10" << 2;
    QTest::newRow("no such item") << "11" << -1;
}

void ComboBoxPesqRefTest::LeavingPicksTheItemEqualToTheText() {
    QFETCH(QString, texto);
    QFETCH(int, indice);
    TTela t(true);
    QVERIFY(QTest::qWaitForWindowExposed(&t.janela));
    t.combo->setCurrentIndex(0);
    t.combo->setFocus();
    QTRY_VERIFY(t.combo->hasFocus());
    t.combo->setEditText(texto);
    t.proximo->setFocus();
    QTRY_VERIFY(t.proximo->hasFocus());
    QCOMPARE(t.combo->currentIndex(), indice);
    QCOMPARE(t.combo->currentText(), texto);  // the typed text stays in view
}

void ComboBoxPesqRefTest::TypingOpensAList() {
    TTela t(false);
    QVERIFY(QTest::qWaitForWindowExposed(&t.janela));
    t.combo->setFocus();
    // On a non-editable combo a printable key such as "1" opens the popup, and QTRY waits for it
    // to become visible.
    QTest::keyClick(t.combo, Qt::Key_1);
    QTRY_VERIFY(t.combo->view()->isVisible());
    t.combo->hidePopup();
    QTest::keyClick(t.combo, Qt::Key_Down, Qt::AltModifier);  // with Alt the key is the toolkit's
    t.combo->hidePopup();
    QTest::keyClick(t.combo, Qt::Key_F1);  // not a key that opens the list
    QVERIFY(!t.combo->view()->isVisible());
}

void ComboBoxPesqRefTest::LongItemsGetTheirWholeTextAsHint() {
    TTela t(false);
    QVERIFY(QTest::qWaitForWindowExposed(&t.janela));
    // Item 3 is far wider than the 120-pixel combo, so after showPopup it gets its full text as a
    // tooltip while the short item 0 gets none. The combo's own tooltip follows the current item.
    const QString longo = QStringLiteral("01 - ") + QString(200, u'X');
    t.combo->addItem(longo);
    t.combo->setFixedWidth(120);
    t.combo->showPopup();
    QCOMPARE(t.combo->itemData(3, Qt::ToolTipRole).toString(), longo);
    QVERIFY(t.combo->itemData(0, Qt::ToolTipRole).isNull());
    t.combo->hidePopup();
    t.combo->setCurrentIndex(3);
    QCOMPARE(t.combo->toolTip(), longo);
    t.combo->setCurrentIndex(0);
    QVERIFY(t.combo->toolTip().isEmpty());
}

void ComboBoxPesqRefTest::MaskedEditClosesUpAfterDelete() {
    TMaskEdicao cep;
    cep.setInputMask(QStringLiteral("99999-999; "));
    cep.setText(QStringLiteral("01310100"));
    cep.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cep));
    cep.setFocus();
    // With mask "99999-999; " and text 01310100, Delete at position 2 removes the "3" and the
    // following digits shift left across the dash, ending in a blank. The character now at
    // position 2, "1", is selected.
    cep.setCursorPosition(2);
    QTest::keyClick(&cep, Qt::Key_Delete);
    QCOMPARE(cep.displayText(), QStringLiteral("01101-00 "));  // the rest moved left
    QCOMPARE(cep.selectedText(), QStringLiteral("1"));
}

QTEST_MAIN(ComboBoxPesqRefTest)
#include "ComboBoxPesqRefTest.moc"
