#pragma once
// TDataEdicao: the date field, "dd/mm/yyyy" typed over a mask, with a pop-up
// calendar. Its value uses the program's day counts and the empty-date
// sentinels DataNula / DataNaoConvertida.
#include "core/TextoData.h"

#include <QDate>
#include <QLineEdit>
#include <QString>
#include <functional>

class QCalendarWidget;
class QFrame;

namespace kdvl {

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
