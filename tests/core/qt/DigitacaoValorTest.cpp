// Money typed from the right like a cash register over a whole number of
// hundredths bounded by Max.
#include "core/DigitacaoValor.h"
#include "core/FormatoMoeda.h"

#include <QTest>

using namespace kdvl;


namespace {

// Plays keys on the typing rules: digits and letters are typed at the caret,
// 'B' is Backspace, 'X' Delete, '<' / '>' move the caret, 'A' selects all,
// '[' moves the caret to the start, "{...}" pastes the text inside.
void Tocar(TDigitacaoValor& m, const QString& teclas) {
    // s carries the caret and selection from one key to the next, and it starts with the caret
    // after the last character of whatever the field already shows.
    TSelecaoTexto s;
    s.cursor = static_cast<int>(m.Texto().size());
    for (int i = 0; i < teclas.size(); ++i) {
        const QChar t = teclas[i];
        // Each edit gets a copy of the current selection. Afterwards s is rebuilt from m.Cursor(),
        // so nothing the edit call does to its argument carries over to the next key.
        TSelecaoTexto atual = s;
        bool editou = true;
        if (t == u'B') m.Retroceder(atual);
        else if (t == u'X') m.Apagar(atual);
        else if (t == u'{') {
            // The pasted text runs up to the next '}' and i jumps to it, so "77A{R$ 5,0x1}" pastes
            // "R$ 5,0x1" and the loop resumes after the brace. Every '{' in a sequence must
            // therefore be closed.
            const int fim = static_cast<int>(teclas.indexOf(u'}', i));
            m.Colar(teclas.mid(i + 1, fim - i - 1), atual);
            i = fim;
        } else if (t == u'<' || t == u'>' || t == u'A' || t == u'[') {
            // Navigation keys only move the local caret and never touch the model. An inicio of -1
            // with size 0 is how "no selection" is written here, matching the value rebuilt after
            // edits.
            editou = false;
            s.inicio = -1;
            s.tamanho = 0;
            if (t == u'<') s.cursor = std::max(s.cursor - 1, 0);
            else if (t == u'>') s.cursor = std::min(s.cursor + 1, static_cast<int>(m.Texto().size()));
            else if (t == u'[') s.cursor = 0;
            else {
                // 'A' selects the whole text with the caret at its end, so the next edit key
                // replaces everything.
                s.inicio = 0;
                s.tamanho = static_cast<int>(m.Texto().size());
                s.cursor = s.tamanho;
            }
        } else {
            // Any other character, including letters and '-', goes to Digitar, which is expected
            // to drop whatever is not a digit.
            m.Digitar(t, atual);
        }
        // After an edit the caret comes from the model and the selection is cleared, so an 'A'
        // covers only the one key that follows it.
        if (editou) s = TSelecaoTexto{m.Cursor(), -1, 0};
    }
}

}  // namespace

class DigitacaoValorTest : public QObject {
    Q_OBJECT
private slots:
    void FormatsHundredths_data();
    void FormatsHundredths();
    void TypingSequences_data();
    void TypingSequences();
    void FifteenDigitFieldIsFullAtTheFifteenth();
    void RangeErrorsKeepTheProperty();
    void WritingTheValue();
};

void DigitacaoValorTest::FormatsHundredths_data() {
    QTest::addColumn<qint64>("v");
    QTest::addColumn<int>("casas");
    QTest::addColumn<bool>("simbolo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("zero") << qint64(0) << 2 << false << "0,00";
    QTest::newRow("thousands") << qint64(123456) << 2 << false << "1.234,56";
    QTest::newRow("fifteen digits") << qint64(999999999999999) << 2 << false << "9.999.999.999.999,99";
    QTest::newRow("currency") << qint64(123) << 2 << true << "R$ 1,23";
    QTest::newRow("no decimals rounds half up") << qint64(12350) << 0 << false << "124";
    QTest::newRow("four decimals") << qint64(105) << 4 << false << "1,0500";
    QTest::newRow("negative") << qint64(-5) << 2 << false << "-0,05";
}

void DigitacaoValorTest::FormatsHundredths() {
    QFETCH(qint64, v);
    QFETCH(int, casas);
    QFETCH(bool, simbolo);
    QFETCH(QString, texto);
    QCOMPARE(FormatarCentesimos(v, casas, simbolo), texto);
}

// Traces of the rows: "123" shifts in from the right as 0,01, then 0,12, then 1,23. In "12345<<<9"
// the caret goes from 6 to 3 in "123,45", so the 9 lands before the comma, giving 1.239,45.
// "12345[X" deletes the leading 1. In "10000[9" a 9 at the start would give 910000, over Max
// 10000, so the key is refused.
void DigitacaoValorTest::TypingSequences_data() {
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("v");
    const double quinze = 999999999999999.0;
    QTest::newRow("1 2 3 from the right") << quinze << 0.0 << "123" << "1,23" << qint64(123);
    QTest::newRow("thousands appear") << quinze << 0.0 << "12345678" << "123.456,78" << qint64(12345678);
    QTest::newRow("backspace walks back") << quinze << 0.0 << "123B" << "0,12" << qint64(12);
    QTest::newRow("backspace to nothing shows Min") << quinze << 0.0 << "12BBB" << "0,00" << qint64(0);
    QTest::newRow("deleting everything shows Min") << quinze << 5.0 << "12AX" << "5,00" << qint64(500);
    QTest::newRow("backspace stops at Min") << quinze << 5.0 << "BB" << "5,00" << qint64(500);
    QTest::newRow("letters are discarded") << quinze << 0.0 << "1a2-" << "0,12" << qint64(12);
    QTest::newRow("sixteenth digit discarded") << quinze << 0.0 << "1111111111111111" << "1.111.111.111.111,11"
                                               << qint64(111111111111111);
    QTest::newRow("key over Max discarded") << 10000.0 << 0.0 << "100001" << "100,00" << qint64(10000);
    QTest::newRow("default Max stops at 13 digits") << 9999999999999.99 << 0.0 << "99999999999999"
                                                    << "99.999.999.999,99" << qint64(9999999999999);
    QTest::newRow("typing over a selection starts again") << quinze << 0.0 << "999A5" << "0,05" << qint64(5);
    QTest::newRow("digit typed in the middle") << quinze << 0.0 << "12345<<<9" << "1.239,45" << qint64(123945);
    QTest::newRow("delete at the start") << quinze << 0.0 << "12345[X" << "23,45" << qint64(2345);
    QTest::newRow("middle edit over Max refused") << 10000.0 << 0.0 << "10000[9" << "100,00" << qint64(10000);
    QTest::newRow("paste at the end keeps digits") << quinze << 0.0 << "{1.234,56}" << "1.234,56" << qint64(123456);
    QTest::newRow("paste over everything") << quinze << 0.0 << "77A{R$ 5,0x1}" << "5,01" << qint64(501);
}

void DigitacaoValorTest::TypingSequences() {
    QFETCH(double, max);
    QFETCH(double, min);
    QFETCH(QString, teclas);
    QFETCH(QString, texto);
    QFETCH(qint64, v);
    // Max is set before Min because DefinirMin refuses a Min above the current Max.
    // DefinirValor(min) makes every sequence start from Min.
    TDigitacaoValor m;
    m.Formato = fNumero;
    m.DefinirMax(max);
    m.DefinirMin(min);
    m.DefinirValor(min);
    Tocar(m, teclas);
    QCOMPARE(m.Texto(), texto);
    QCOMPARE(m.Centesimos(), v);
}

void DigitacaoValorTest::FifteenDigitFieldIsFullAtTheFifteenth() {
    TDigitacaoValor m;
    m.DefinirMax(999999999999999.0);
    // Fourteen nines leave the field open. The second Tocar starts its caret at the end again, so
    // the fifteenth nine is appended.
    Tocar(m, QString(14, u'9'));
    QVERIFY(!m.Completo());
    Tocar(m, QStringLiteral("9"));
    QVERIFY(m.Completo());
}

// A rejected setter throws EFalha with its message and leaves the property as it was: Min stays 0
// and Max stays 100.
void DigitacaoValorTest::RangeErrorsKeepTheProperty() {
    TDigitacaoValor m;
    m.DefinirMax(100);
    try {
        m.DefinirMin(101);
        QFAIL("Min above Max accepted");
    } catch (const EFalha& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Valor mínimo não pode ser maior do que Valor máximo!"));
    }
    QCOMPARE(m.Min(), 0.0);
    m.DefinirMin(10);
    try {
        m.DefinirMax(9);
        QFAIL("Max below Min accepted");
    } catch (const EFalha& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Valor máximo não pode ser menor do que Valor mínimo!"));
    }
    QCOMPARE(m.Max(), 100.0);
}

void DigitacaoValorTest::WritingTheValue() {
    TDigitacaoValor m;
    QCOMPARE(m.Texto(), QStringLiteral("R$ 0,00"));  // currency format by default
    m.DefinirValor(1234.5);
    QCOMPARE(m.Texto(), QStringLiteral("R$ 1.234,50"));
    QCOMPARE(m.Valor(), 1234.5);
    m.DefinirMin(10);
    // Min is 10 here, so 9.99 is refused and the hundredths of 1234.5 remain.
    m.DefinirValor(9.99);  // below Min: ignored
    QCOMPARE(m.Centesimos(), qint64(123450));
    // Min goes back to 0 so that the loop's values, some below 10, are accepted.
    m.DefinirMin(0);
    // Not exact in binary (1.15 * 100 is 114.999...): still the right cent.
    for (auto [d, v] : {std::pair{1.15, qint64(115)}, {0.29, qint64(29)}, {4.35, qint64(435)}, {1234567.89, qint64(123456789)}}) {
        m.DefinirValor(d);
        QCOMPARE(m.Centesimos(), v);
    }
    QCOMPARE(m.Texto(), QStringLiteral("R$ 1.234.567,89"));
}

QTEST_GUILESS_MAIN(DigitacaoValorTest)
#include "DigitacaoValorTest.moc"
