/*
 * A line edit for dd/mm/yyyy dates with a trailing arrow action that opens a calendar popup. Data
 * parses the text on display and DefinirData writes it back, marking the edit modified only when
 * the parsed date changes. The popup is built on the first opening; event filters on the popup,
 * the calendar and its children send key presses to TeclaCalendario while it is open. A picked
 * date passes through OnAcceptDate, which can refuse it before the popup closes. keyPressEvent
 * adds Alt+Down to open the calendar and, with DirectInput, keypad plus and minus and T for today.
 */
#include "ui/DataEdicao.h"

#include "core/Datas.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace kdvl {

TDataEdicao::TDataEdicao(QWidget* parent) : QLineEdit(parent) {
    // Eight required digits with fixed slashes; unfilled positions show as spaces.
    setInputMask(QStringLiteral("99/99/9999; "));
    QAction* botao = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    botao->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(botao, &QAction::triggered, this, &TDataEdicao::AbrirCalendario);
}

// The popup is a parentless top-level window, so nothing else deletes it.
TDataEdicao::~TDataEdicao() { delete popup_; }

double TDataEdicao::Data() const { return LerTextoData(displayText(), DefaultToday, Hoje()); }

void TDataEdicao::DefinirData(double data) {
    const double antes = Data();
    setText(TextoDeData(data, DefaultToday, Hoje()));
    // setText clears QLineEdit's modified flag, so the flag is set again, but only when the date
    // really changed.
    if (Data() != antes) setModified(true);
}

bool TDataEdicao::CalendarioAberto() const { return popup_ && popup_->isVisible(); }

void TDataEdicao::AbrirCalendario() {
    if (!popup_) {
        popup_ = new QFrame(nullptr, Qt::Popup);
        popup_->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        calendario_ = new QCalendarWidget(popup_);
        calendario_->setFirstDayOfWeek(Qt::Monday);
        calendario_->setGridVisible(true);
        layout->addWidget(calendario_);
        connect(calendario_, &QCalendarWidget::clicked, this, &TDataEdicao::AceitarCalendario);
        connect(calendario_, &QCalendarWidget::activated, this, &TDataEdicao::AceitarCalendario);
        popup_->installEventFilter(this);
        calendario_->installEventFilter(this);
        // The calendar's inner children receive the key presses while focused, so each of them
        // needs the filter too.
        for (QWidget* w : calendario_->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    const double atual = Data();
    // An empty or unparsable date opens the calendar on today.
    const QDate d = (atual == DataNula || atual == DataNaoConvertida) ? Hoje() : QDateDeData(atual);
    calendario_->setSelectedDate(d);
    popup_->adjustSize();
    // The popup opens just below the edit, in screen coordinates.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendario_->setFocus();
}

void TDataEdicao::FecharCalendario() {
    if (popup_) popup_->hide();
}

void TDataEdicao::AceitarCalendario() {
    QDate escolhida = calendario_->selectedDate();
    // When OnAcceptDate refuses the date, the popup stays open and the text is left as it was.
    if (OnAcceptDate && !OnAcceptDate(escolhida)) return;
    FecharCalendario();
    DefinirData(DataDeQDate(escolhida));
    setFocus();
}

bool TDataEdicao::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && CalendarioAberto() && TeclaCalendario(static_cast<QKeyEvent*>(evento)))
        return true;
    return QLineEdit::eventFilter(objeto, evento);
}

bool TDataEdicao::TeclaCalendario(QKeyEvent* tecla) {
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    const QDate d = calendario_->selectedDate();
    switch (tecla->key()) {
    case Qt::Key_Escape:
        FecharCalendario();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        AceitarCalendario();
        return true;
    case Qt::Key_PageUp:
        // Ctrl+PageUp moves back one year; without Ctrl it moves back one month.
        calendario_->setSelectedDate(ctrl ? d.addYears(-1) : d.addMonths(-1));
        return true;
    case Qt::Key_PageDown:
        calendario_->setSelectedDate(ctrl ? d.addYears(1) : d.addMonths(1));
        return true;
    case Qt::Key_Plus:
        calendario_->setSelectedDate(d.addDays(1));
        return true;
    case Qt::Key_Minus:
        calendario_->setSelectedDate(d.addDays(-1));
        return true;
    case Qt::Key_T:
        calendario_->setSelectedDate(Hoje());
        return true;
    default:
        return false;
    }
}

void TDataEdicao::keyPressEvent(QKeyEvent* evento) {
    // While the calendar is open its keys are the calendar's.
    if (CalendarioAberto() && TeclaCalendario(evento)) return;
    const Qt::KeyboardModifiers mod = evento->modifiers();
    if ((mod & Qt::AltModifier) && evento->key() == Qt::Key_Down) {
        AbrirCalendario();
        return;
    }
    if (DirectInput && !(mod & Qt::ShiftModifier)) {
        const bool teclado = mod & Qt::KeypadModifier;
        if (teclado && (evento->key() == Qt::Key_Plus || evento->key() == Qt::Key_Minus)) {
            // Keypad plus and minus step the date through PassoData, with +1 or -1.
            DefinirData(PassoData(Data(), evento->key() == Qt::Key_Plus ? 1 : -1, Hoje()));
            return;
        }
        // Plus and minus from the main keyboard are swallowed and never reach the field.
        if (evento->text() == QLatin1String("+") || evento->text() == QLatin1String("-")) return;
        if (evento->key() == Qt::Key_T && !(mod & (Qt::ControlModifier | Qt::AltModifier))) {
            DefinirData(DataDeQDate(Hoje()));
            return;
        }
    }
    QLineEdit::keyPressEvent(evento);
    if (evento->key() == Qt::Key_Delete && !(mod & (Qt::ControlModifier | Qt::AltModifier))) {
        // Delete walks right over the digits, selecting the next one.
        QString resto = displayText();
        resto.remove(u'/');
        if (resto.trimmed().isEmpty()) {
            setCursorPosition(0);
        } else {
            // With the display "12/05/2020" and the cursor at 2 after Delete, position 3 gets
            // selected; past the end, the cursor goes back to 0.
            const int p = cursorPosition() + 1;
            if (p >= displayText().size()) setCursorPosition(0);
            else setSelection(p, 1);
        }
    }
}

}  // namespace kdvl
