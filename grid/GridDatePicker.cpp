#include "grid/GridDatePicker.h"

#include "grid/ExtGrid.h"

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
    return (t.msecsSinceStartOfDay()) / 86400000.0;
}

void TGridDatePicker::SetTime(TDateTime t)
{
    const double frac = t - static_cast<double>(static_cast<long long>(t));
    setTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(qRound64((frac < 0 ? -frac : frac) * 86400000.0)) %
                                            86400000));
}

void TGridDatePicker::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
        e->accept();
        grid_->EndSpecialEdit(e->key(), e->modifiers());
        return;
    default:
        QDateTimeEdit::keyPressEvent(e);
    }
}

void TGridDatePicker::focusOutEvent(QFocusEvent* e)
{
    QDateTimeEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || !isVisible())
        return;
    grid_->HideCellEditor();
}
