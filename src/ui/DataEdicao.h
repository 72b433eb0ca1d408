#pragma once
// TDataEdicao: the date field, "dd/mm/yyyy" typed over a mask, with a pop-up
// calendar. Its value uses the program's day counts and the empty-date
// sentinels DataNula / DataNaoConvertida.
#include <QDate>
#include <QLineEdit>
#include <QString>
#include <functional>

class QCalendarWidget;
class QFrame;

namespace kdvl {

// ---- Text ↔ date (no widget needed) ----

// The date of a field's displayed text (day, month and year at characters
// 1-2, 4-5 and 7-10, blanks ignored). No digits, or an all-zero date (the
// way DataNula is shown), give the default: today with `hojePadrao`, else
// DataNula. A complete calendar date gives its day count; anything else
// (incomplete, impossible, year below 1000) gives DataNaoConvertida.
double LerTextoData(const QString& texto, bool hojePadrao, const QDate& hoje);

// The text shown for a date: "dd/mm/yyyy". A value that is not a calendar
// date, or is day 0, is replaced by the default first; DataNula shows as
// 00/00/0000.
QString TextoDeData(double data, bool hojePadrao, const QDate& hoje);

// The keypad "+" / "-" step: `dias` added to the date read, or to today when
// the field holds no usable date.
double PassoData(double lida, int dias, const QDate& hoje);

// Whether the digits of a typed text make a complete date ddmmyyyy that is a
// calendar date (00/00/0000 is not): the date field is then full.
bool DataDigitadaCompleta(const QString& texto);

// ---- The field ----

class TDataEdicao : public QLineEdit {
    Q_OBJECT
public:
    explicit TDataEdicao(QWidget* parent = nullptr);
    ~TDataEdicao() override;

    bool DefaultToday = false;
    bool DirectInput = true;
    // May refuse (false) or change a date picked in the calendar.
    std::function<bool(QDate& data)> OnAcceptDate;

    double Data() const;
    void DefinirData(double data);
    // Today's date as the field sees it; tests fix it.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

    void AbrirCalendario();
    void FecharCalendario();
    bool CalendarioAberto() const;
    QCalendarWidget* Calendario() const { return calendario_; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AceitarCalendario();
    bool TeclaCalendario(QKeyEvent* tecla);  // true when the calendar took the key

    QFrame* popup_ = nullptr;
    QCalendarWidget* calendario_ = nullptr;
};

}  // namespace kdvl
