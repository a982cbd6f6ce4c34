/*
 * Date or time editor on the grid's viewport that converts between QDate/QTime and TDateTime.
 * SetKind chooses the calendar pop-up and the display format, and leaving keys or a lost focus go
 * to GridEditorExit.
 */
#include "grid/GridDatePicker.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditorExit.h"

#include <QKeyEvent>

TGridDatePicker::TGridDatePicker(TExtStringGrid* grid) : QDateTimeEdit(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridDatePicker"));
    hide();
    setEnabled(false);
    SetKind(dkDate);
}

void TGridDatePicker::SetKind(TKind k)
{
    kind_ = k;
    setCalendarPopup(k == dkDate);
    setDisplayFormat(k == dkTime ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
}

TDateTime TGridDatePicker::Date() const { return FromQDate(date()); }
void TGridDatePicker::SetDate(TDateTime d) { setDate(ToQDate(d)); }

TDateTime TGridDatePicker::Time() const
{
    const QTime t = time();
    // Gives only the time of day as a fraction of a day: 06:00:00 gives 21600000 / 86400000 =
    // 0.25.
    return (t.msecsSinceStartOfDay()) / 86400000.0;
}

void TGridDatePicker::SetTime(TDateTime t)
{
    // Takes the fractional part as a positive value: 1.5 gives 0.5, which is 12:00:00. A fraction
    // that rounds up to 86400000 ms wraps to 00:00:00 through the modulo.
    const double frac = t - static_cast<double>(static_cast<long long>(t));
    setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(qRound64((frac < 0 ? -frac : frac) * 86400000.0)) %
                                            86400000));
}

void TGridDatePicker::keyPressEvent(QKeyEvent* e)
{
    if (!GridEditorExit::EndOnKey(grid_, e,
                                  {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_End}))
        QDateTimeEdit::keyPressEvent(e);
}

void TGridDatePicker::focusOutEvent(QFocusEvent* e)
{
    QDateTimeEdit::focusOutEvent(e);
    GridEditorExit::FocusLost(grid_, this, e);
}
