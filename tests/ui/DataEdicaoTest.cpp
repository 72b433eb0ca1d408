// The date field: text ↔ day count with the empty-date sentinels, keypad
// stepping and the calendar.
#include "ui/DataEdicao.h"
#include "core/Datas.h"

#include <QCalendarWidget>
#include <QTest>

using namespace kdvl;

namespace {

// A fixed "today" keeps results independent of the clock. Since 2024 is a leap year, the keypad
// plus from an empty field gives 29/02/2024.
const QDate kHoje(2024, 2, 28);

double D(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

}  // namespace

class DataEdicaoTest : public QObject {
    Q_OBJECT
private slots:
    void FieldTypingAndKeypad();
    void WritingDataNulaReadsBackEmpty();
    void CalendarPicksADate();
};

void DataEdicaoTest::FieldTypingAndKeypad() {
    TDataEdicao campo;
    campo.Hoje = [] { return kHoje; };
    campo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&campo));
    campo.setFocus();
    QCOMPARE(campo.Data(), DataNula);
    QTest::keyClick(&campo, Qt::Key_Plus, Qt::KeypadModifier);  // empty: from today
    QCOMPARE(campo.displayText(), QStringLiteral("29/02/2024"));

    campo.clear();
    campo.setCursorPosition(0);
    // Only digits are typed; the field inserts the slashes itself.
    QTest::keyClicks(&campo, QStringLiteral("15012005"));
    QCOMPARE(campo.displayText(), QStringLiteral("15/01/2005"));
    QCOMPARE(campo.Data(), D(2005, 1, 15));
    QTest::keyClick(&campo, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(campo.Data(), D(2005, 1, 16));
    QTest::keyClick(&campo, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(&campo, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(campo.Data(), D(2005, 1, 14));
    QTest::keyClick(&campo, '+');  // typed "+" is discarded
    QCOMPARE(campo.Data(), D(2005, 1, 14));
    // T jumps to kHoje and marks the text as modified.
    QTest::keyClick(&campo, Qt::Key_T);
    QCOMPARE(campo.Data(), D(2024, 2, 28));
    QVERIFY(campo.isModified());

    campo.clear();
    campo.setCursorPosition(0);
    // "3102" is an incomplete date. Completing it to 31/02/2005 names a day that does not exist,
    // so the value stays DataNaoConvertida rather than DataNula.
    QTest::keyClicks(&campo, QStringLiteral("3102"));
    QCOMPARE(campo.Data(), DataNaoConvertida);
    QTest::keyClicks(&campo, QStringLiteral("2005"));
    QCOMPARE(campo.Data(), DataNaoConvertida);
}

// The field writes DataNula as 00/00/0000; reading it back must not turn an
// empty date into an invalid one.
void DataEdicaoTest::WritingDataNulaReadsBackEmpty() {
    TDataEdicao campo;
    campo.DefinirData(D(2010, 5, 4));
    QCOMPARE(campo.displayText(), QStringLiteral("04/05/2010"));
    campo.setModified(false);
    campo.DefinirData(DataNula);
    QCOMPARE(campo.displayText(), QStringLiteral("00/00/0000"));
    QCOMPARE(campo.Data(), DataNula);
    QVERIFY(campo.isModified());
    campo.setModified(false);
    campo.DefinirData(DataNula);  // the same date again: not modified
    QVERIFY(!campo.isModified());
}

void DataEdicaoTest::CalendarPicksADate() {
    TDataEdicao campo;
    campo.Hoje = [] { return kHoje; };
    campo.DefinirData(D(2005, 1, 15));
    campo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&campo));
    campo.setFocus();
    // Alt+Down opens the calendar on the field's date, 15/01/2005.
    QTest::keyClick(&campo, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(campo.CalendarioAberto());
    QCOMPARE(campo.Calendario()->selectedDate(), QDate(2005, 1, 15));
    // Keys go to whichever widget took focus when the calendar opened, or to the field if none
    // did.
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &campo;
    QTest::keyClick(alvo, Qt::Key_PageDown);                        // a month on
    // One month on gives 15/02/2005, and one year back gives 15/02/2004.
    QTest::keyClick(alvo, Qt::Key_PageUp, Qt::ControlModifier);     // a year back
    QCOMPARE(campo.Calendario()->selectedDate(), QDate(2004, 2, 15));
    QTest::keyClick(alvo, Qt::Key_Escape);
    QVERIFY(!campo.CalendarioAberto());
    QCOMPARE(campo.Data(), D(2005, 1, 15));  // Escape keeps the date

    int recusas = 0;
    // The callback can refuse a picked date. Refusing keeps the calendar open, and this one
    // refuses Sundays.
    campo.OnAcceptDate = [&](QDate& d) {
        if (d.dayOfWeek() == Qt::Sunday) {
            ++recusas;
            return false;
        }
        return true;
    };
    campo.AbrirCalendario();
    alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &campo;
    campo.Calendario()->setSelectedDate(QDate(2005, 1, 16));  // a Sunday: refused
    QTest::keyClick(alvo, Qt::Key_Return);
    QCOMPARE(recusas, 1);
    QVERIFY(campo.CalendarioAberto());
    // Plus moves the calendar to Monday 17/01/2005, which is accepted on Return, so the calendar
    // closes and the field takes that date.
    QTest::keyClick(alvo, Qt::Key_Plus);  // a day on, in the calendar
    QTest::keyClick(alvo, Qt::Key_Return);
    QVERIFY(!campo.CalendarioAberto());
    QCOMPARE(campo.Data(), D(2005, 1, 17));
}

QTEST_MAIN(DataEdicaoTest)
#include "DataEdicaoTest.moc"
