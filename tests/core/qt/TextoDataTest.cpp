// A date field's text and its day count with the empty-date sentinels, and
// the keypad step.
#include "core/TextoData.h"
#include "core/Datas.h"

#include <QTest>

using namespace kdvl;


namespace {

// A fixed today is passed to every call so results never depend on the clock. Its next day is a
// leap day.
const QDate kHoje(2024, 2, 28);

// Builds the day-number doubles that the date functions read and return.
double D(int a, int m, int d) { return DataDeQDate(QDate(a, m, d)); }

}  // namespace

class TextoDataTest : public QObject {
    Q_OBJECT
private slots:
    void ReadsTheText_data();
    void ReadsTheText();
    void WritesTheDate_data();
    void WritesTheDate();
    void StepsTheDate_data();
    void StepsTheDate();
    void KnowsACompleteTypedDate_data();
    void KnowsACompleteTypedDate();
};

// An all-blank mask reads as DataNula, or as kHoje when hojePadrao is set. Any blank digit, a
// missing year or a year below 1000 gives DataNaoConvertida instead. "00/00/0000" reads as
// DataNula, but a zero day beside a real year does not.
void TextoDataTest::ReadsTheText_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("hojePadrao");
    QTest::addColumn<double>("data");
    QTest::newRow("blank mask") << "  /  /    " << false << DataNula;
    QTest::newRow("blank mask, today by default") << "  /  /    " << true << D(2024, 2, 28);
    QTest::newRow("complete date") << "15/01/2005" << false << D(2005, 1, 15);
    QTest::newRow("leap day") << "29/02/2024" << false << D(2024, 2, 29);
    QTest::newRow("impossible date") << "31/02/2005" << false << DataNaoConvertida;
    QTest::newRow("incomplete day") << "1 /02/2005" << false << DataNaoConvertida;
    QTest::newRow("missing year") << "01/02/    " << false << DataNaoConvertida;
    QTest::newRow("year below 1000") << "01/02/0999" << false << DataNaoConvertida;
    QTest::newRow("the way DataNula is shown") << "00/00/0000" << false << DataNula;
    QTest::newRow("zero day with a year") << "00/01/2005" << false << DataNaoConvertida;
}

void TextoDataTest::ReadsTheText() {
    QFETCH(QString, texto);
    QFETCH(bool, hojePadrao);
    QFETCH(double, data);
    QCOMPARE(LerTextoData(texto, hojePadrao, kHoje), data);
}

// The fraction of a day is dropped, so D + 0.75 prints the same date. Both sentinels and day 0
// print as zeros, while hojePadrao prints kHoje for DataNula.
void TextoDataTest::WritesTheDate_data() {
    QTest::addColumn<double>("data");
    QTest::addColumn<bool>("hojePadrao");
    QTest::addColumn<QString>("texto");
    QTest::newRow("a date") << D(2005, 1, 15) << false << "15/01/2005";
    QTest::newRow("time is dropped") << D(2005, 1, 15) + 0.75 << false << "15/01/2005";
    QTest::newRow("DataNula") << DataNula << false << "00/00/0000";
    QTest::newRow("DataNaoConvertida") << DataNaoConvertida << false << "00/00/0000";
    QTest::newRow("day 0") << 0.0 << false << "00/00/0000";
    QTest::newRow("DataNula, today by default") << DataNula << true << "28/02/2024";
}

void TextoDataTest::WritesTheDate() {
    QFETCH(double, data);
    QFETCH(bool, hojePadrao);
    QFETCH(QString, texto);
    QCOMPARE(TextoDeData(data, hojePadrao, kHoje), texto);
}

// A sentinel steps from kHoje instead: DataNula +1 gives 29/02/2024 and DataNaoConvertida -1 gives
// 27/02/2024.
void TextoDataTest::StepsTheDate_data() {
    QTest::addColumn<double>("lida");
    QTest::addColumn<int>("dias");
    QTest::addColumn<double>("data");
    QTest::newRow("next day across a leap February") << D(2024, 2, 28) << 1 << D(2024, 2, 29);
    QTest::newRow("previous day across the year") << D(2005, 1, 1) << -1 << D(2004, 12, 31);
    QTest::newRow("empty field steps from today") << DataNula << 1 << D(2024, 2, 29);
    QTest::newRow("bad date steps from today") << DataNaoConvertida << -1 << D(2024, 2, 27);
}

void TextoDataTest::StepsTheDate() {
    QFETCH(double, lida);
    QFETCH(int, dias);
    QFETCH(double, data);
    QCOMPARE(PassoData(lida, dias, kHoje), data);
}

// Only a real date typed in full counts as complete. All zeros, an impossible day or a three-digit
// year do not.
void TextoDataTest::KnowsACompleteTypedDate_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("completa");
    QTest::newRow("complete") << "15/01/2005" << true;
    QTest::newRow("impossible") << "31/02/2005" << false;
    QTest::newRow("zeros") << "00/00/0000" << false;
    QTest::newRow("short") << "15/01/200" << false;
}

void TextoDataTest::KnowsACompleteTypedDate() {
    QFETCH(QString, texto);
    QFETCH(bool, completa);
    QCOMPARE(DataDigitadaCompleta(texto), completa);
}

QTEST_GUILESS_MAIN(TextoDataTest)
#include "TextoDataTest.moc"
