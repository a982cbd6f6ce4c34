/*
 * A month grid that holds one truncated date, plus a drop-down and a modal dialog built around it.
 * TCtlCalendar keeps date_. Refresh turns it into the grid offset of day 1 and the selected column
 * and row, and every change goes through ChangeDate, which refreshes and fires OnChange. Keys and
 * clicks select cells through SelectCell, which sets the day, so empty cells are never taken.
 * TPopupCalendar puts an unfocusable TLocCalendar under four step buttons and a title, reads and
 * writes the value for its owner edit, and closes when a click on a day is released.
 * TSelectDateDlg does the same in a dialog that filters the keys of all its children, and
 * RunDateDialog sets it up and returns the chosen date.
 */
#include "controls/PickDate.h"

#include "controls/DateUtil.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BorderIcons.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QGuiApplication>
#include <cmath>

namespace {

// SetYear ignores years outside these bounds; the month and day steps stop at January of the first
// year and December of the last.
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Title pattern shared by the popup and the dialog.
const QString kTitleFormat = QStringLiteral("MMMM, YYYY");

TDateTime Today()
{
    // Truncated, so it compares equal to date_, which never keeps a time part.
    return std::trunc(Date());
}

Qt::KeyboardModifiers ShiftCtrlAlt(Qt::KeyboardModifiers m)
{
    // Drops the keypad and other flags, so keypad keys compare equal to NoModifier here.
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

// ---- TCtlCalendar -------------------------------------------------------------

TCtlCalendar::TCtlCalendar(QWidget* parent) : QWidget(parent), date_(Today())
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Computes the grid position for today's date before the first paint.
    Refresh();
}

int TCtlCalendar::Year() const
{
    return DateUtil::DateYear(date_);
}

int TCtlCalendar::Month() const
{
    return DateUtil::DateMonth(date_);
}

int TCtlCalendar::Day() const
{
    return DateUtil::DateDay(date_);
}

void TCtlCalendar::SetCalendarDate(TDateTime value)
{
    // Truncated first, so a time of day never counts as a different date. An unchanged date fires
    // no OnChange, and an invalid one is ignored without notice.
    value = std::trunc(value);
    if (value == date_)
        return;
    if (!DateUtil::IsValidDateValue(value))
        return;
    ChangeDate(value);
}

void TCtlCalendar::ChangeDate(TDateTime value)
{
    // No validation here: every caller passes a valid, truncated date. Refresh runs before
    // OnChange, so handlers see the new cell position.
    date_ = value;
    Refresh();
    if (OnChange)
        OnChange(this);
}

void TCtlCalendar::SetYear(int value)
{
    // Out-of-range or unchanged years are ignored.
    if (value < kMinYear || value > kMaxYear || value == Year())
        return;
    // 29 February of a leap year becomes the 28th in a common year.
    const int day = std::min(Day(), DateUtil::DaysPerMonth(value, Month()));
    // Explicit year, month or day changes clear the current-date flag; SetCalendarDate does not.
    useCurrentDate_ = false;
    ChangeDate(EncodeDate(value, Month(), day));
}

void TCtlCalendar::SetMonth(int value)
{
    if (value < 1 || value > 12 || value == Month())
        return;
    // E.g. 31 March with SetMonth(4) gives 30 April.
    const int day = std::min(Day(), DateUtil::DaysPerMonth(Year(), value));
    useCurrentDate_ = false;
    ChangeDate(EncodeDate(Year(), value, day));
}

void TCtlCalendar::SetDay(int value)
{
    // The day must exist in the current month.
    if (value < 1 || value > DateUtil::DaysPerMonth(Year(), Month()) || value == Day())
        return;
    useCurrentDate_ = false;
    ChangeDate(EncodeDate(Year(), Month(), value));
}

void TCtlCalendar::SetStartOfWeek(TDayOfWeekName value)
{
    if (value == startOfWeek_)
        return;
    startOfWeek_ = value;
    // The start of the week moves every cell, so the grid position is recomputed.
    Refresh();
}

void TCtlCalendar::SetUseCurrentDate(bool value)
{
    // True jumps to today; false only clears the flag.
    useCurrentDate_ = value;
    if (value)
        SetCalendarDate(Today());
}

void TCtlCalendar::SetWeekends(TDaysOfWeek value)
{
    if (value == weekends_)
        return;
    weekends_ = value;
    // Weekends only change colours, so a repaint is enough.
    update();
}

void TCtlCalendar::SetWeekendColor(const QColor& value)
{
    if (value == weekendColor_)
        return;
    weekendColor_ = value;
    update();
}

void TCtlCalendar::NextMonth()
{
    const int y = Year(), m = Month(), d = Day();
    // E.g. 31 January in a common year steps to 28 February.
    if (y == kMaxYear && m == 12)
        return;
    const int ny = m == 12 ? y + 1 : y;
    const int nm = m == 12 ? 1 : m + 1;
    SetCalendarDate(EncodeDate(ny, nm, std::min(d, DateUtil::DaysPerMonth(ny, nm))));
}

void TCtlCalendar::PrevMonth()
{
    const int y = Year(), m = Month(), d = Day();
    // The first month of the first year has no previous month.
    if (y == kMinYear && m == 1)
        return;
    const int py = m == 1 ? y - 1 : y;
    const int pm = m == 1 ? 12 : m - 1;
    SetCalendarDate(EncodeDate(py, pm, std::min(d, DateUtil::DaysPerMonth(py, pm))));
}

void TCtlCalendar::NextYear()
{
    // SetYear already rejects years past the limits and trims 29 February.
    SetYear(Year() + 1);
}

void TCtlCalendar::PrevYear()
{
    SetYear(Year() - 1);
}

int TCtlCalendar::FirstCellOffset(int weekdayOfFirst, TDayOfWeekName startOfWeek)
{
    // DayAt numbers a cell as col + offset + (row - 1) * 7. An offset of 2 would put day 1 before
    // column 0, so -5 is used instead, which puts day 1 in column 6 of row 1 (6 - 5 = 1). The
    // other offsets, 1 down to -4, put day 1 in columns 0 to 5.
    const int offset = 2 - ((weekdayOfFirst - static_cast<int>(startOfWeek) + 7) % 7);
    // A month starting on the first weekday of the grid begins in row 1,
    // leaving no empty first row.
    return offset == 2 ? -5 : offset;
}

int TCtlCalendar::DayAt(int col, int row) const
{
    // Row 0 is the day-name header. Any cell outside the grid, like any empty one, gives 0.
    if (col < 0 || col >= ColCount || row < 1 || row >= RowCount)
        return 0;
    const int n = col + offset_ + (row - 1) * 7;
    // E.g. offset -5: column 0 of row 2 is 0 - 5 + 7 = 2. Numbers before 1 or past the month's
    // length are empty cells.
    return n >= 1 && n <= DateUtil::DaysPerMonth(Year(), Month()) ? n : 0;
}

QString TCtlCalendar::CellText(int col, int row) const
{
    if (row == 0) {
        if (col < 0 || col >= ColCount)
            return {};
        // Header names are rotated by the start of the week; value() yields an empty name for a
        // missing index.
        return FormatSettings().ShortDayNames.value((static_cast<int>(startOfWeek_) + col) % 7);
    }
    const int n = DayAt(col, row);
    return n ? QString::number(n) : QString();
}

void TCtlCalendar::Refresh()
{
    updating_ = true;
    offset_ = FirstCellOffset(DayOfWeek(EncodeDate(Year(), Month(), 1)), startOfWeek_);
    // E.g. offset -5: day 1 gives pos 6, so column 6 and row 1; day 8 gives pos 13, so column 6
    // and row 2. The offset is never above 1, so pos is never negative for a valid day.
    const int pos = Day() - offset_;
    col_ = pos % 7;
    row_ = pos / 7 + 1;
    update();
    updating_ = false;
}

QRect TCtlCalendar::CellRect(int col, int row) const
{
    const int line = GridLineWidth();
    // Six grid lines share the size with the cells; each cell is followed by one line, and
    // leftover pixels from the division stay at the right and bottom.
    const int w = (width() - 6 * line) / ColCount;
    const int h = (height() - 6 * line) / RowCount;
    return QRect(col * (w + line), row * (h + line), w, h);
}

bool TCtlCalendar::MouseToCell(const QPoint& pos, int& col, int& row) const
{
    // A point on a grid line or in the leftover margin hits no cell and yields -1, -1.
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c)
            if (CellRect(c, r).contains(pos)) {
                col = c;
                row = r;
                return true;
            }
    col = row = -1;
    return false;
}

bool TCtlCalendar::SelectCell(int col, int row)
{
    // Read-only blocks every selection by cell.
    if (readOnly_)
        return false;
    const int n = DayAt(col, row);
    // Empty cells are refused and the date stays as it is.
    if (n == 0)
        return false;
    SetDay(n);
    return true;
}

bool TCtlCalendar::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is read before ShiftCtrlAlt drops it.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const Qt::KeyboardModifiers mods = ShiftCtrlAlt(modifiers);
    if (mods == Qt::NoModifier) {
        // Unmodified Left or keypad minus steps back one day across month borders. The key counts
        // as handled even at the lower limit or when read-only.
        if (key == Qt::Key_Left || (key == Qt::Key_Minus && keypad)) {
            if (!readOnly_ && !(Year() == kMinYear && Month() == 1 && Day() == 1))
                SetCalendarDate(date_ - 1);
            return true;
        }
        // Unmodified Right or keypad plus steps forward one day, stopping at the last date.
        if (key == Qt::Key_Right || (key == Qt::Key_Plus && keypad)) {
            if (!readOnly_ && !(Year() == kMaxYear && Month() == 12 && Day() == 31))
                SetCalendarDate(date_ + 1);
            return true;
        }
    }
    // The moves of any grid; a move onto an empty cell does not happen.
    switch (key) {
    // Up and Down keep the column; at the top or bottom row nothing moves.
    case Qt::Key_Up:
        if (row_ > 1)
            SelectCell(col_, row_ - 1);
        return true;
    case Qt::Key_Down:
        if (row_ < RowCount - 1)
            SelectCell(col_, row_ + 1);
        return true;
    case Qt::Key_Home:
        // Home goes to column 0 of the current row and Ctrl+Home to row 1; if that cell is empty
        // (the month starts mid-row), nothing moves.
        SelectCell(0, mods.testFlag(Qt::ControlModifier) ? 1 : row_);
        return true;
    case Qt::Key_End:
        SelectCell(ColCount - 1, mods.testFlag(Qt::ControlModifier) ? RowCount - 1 : row_);
        return true;
    case Qt::Key_PageUp:
        // PageUp and PageDown jump to the top or bottom day row of the same column.
        SelectCell(col_, 1);
        return true;
    case Qt::Key_PageDown:
        SelectCell(col_, RowCount - 1);
        return true;
    // Reached only with a modifier held, because unmodified Left and Right returned above; the
    // move stays inside the row.
    case Qt::Key_Left:
        if (col_ > 0)
            SelectCell(col_ - 1, row_);
        return true;
    case Qt::Key_Right:
        if (col_ < ColCount - 1)
            SelectCell(col_ + 1, row_);
        return true;
    default:
        // Unhandled keys return false so the caller can pass them on.
        return false;
    }
}

void TCtlCalendar::KeyPress(QChar ch)
{
    // Jumps to today even when read-only.
    if (ch == u'T' || ch == u't')
        SetCalendarDate(Today());
}

void TCtlCalendar::keyPressEvent(QKeyEvent* event)
{
    // Grid keys are tried first, then any text character; the base only gets keys that were not
    // used and carry no text.
    const bool used = KeyDown(event->key(), event->modifiers());
    if (!event->text().isEmpty())
        KeyPress(event->text().at(0));
    if (!used && event->text().isEmpty())
        QWidget::keyPressEvent(event);
}

void TCtlCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        int c, r;
        // Only a left click on a day cell changes the date.
        if (MouseToCell(event->position().toPoint(), c, r))
            SelectCell(c, r);
    }
    QWidget::mousePressEvent(event);
}

void TCtlCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnMouseUp) {
        int c, r;
        // A release off the cells leaves c and r at -1, and OnMouseUp receives them as they are.
        MouseToCell(event->position().toPoint(), c, r);
        OnMouseUp(this, c, r, ShiftCtrlAlt(event->modifiers()));
    }
    QWidget::mouseReleaseEvent(event);
}

void TCtlCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    QWidget::mouseDoubleClickEvent(event);
}

QColor TCtlCalendar::FixedColor() const
{
    // Header fill colour; TLocCalendar replaces it.
    return palette().color(QPalette::Button);
}

QColor TCtlCalendar::CellColor() const
{
    // Day cell background; TLocCalendar replaces it.
    return palette().color(QPalette::Base);
}

void TCtlCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), CellColor());
    const QColor lineColor = palette().color(QPalette::Mid);
    const QColor text = palette().color(QPalette::Text);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    // Today's day number if the shown month is today's month, else 0, so no cell is marked.
    const int today = [&] {
        int y, m, d;
        DecodeDate(Today(), y, m, d);
        return y == Year() && m == Month() ? d : 0;
    }();

    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < ColCount; ++c) {
            const QRect cell = CellRect(c, r);
            const bool selected = r == row_ && c == col_;
            // The header row gets FixedColor and the selected cell the highlight; other cells keep
            // the CellColor fill.
            if (r == 0)
                p.fillRect(cell, FixedColor());
            else if (selected)
                p.fillRect(cell, highlight);
            QColor pen = text;
            if (selected)
                pen = highlightText;
            else if (weekends_.Contains(static_cast<TDayOfWeekName>((static_cast<int>(startOfWeek_) + c) % 7)))
                pen = weekendColor_;
            p.setPen(pen);
            p.drawText(cell, Qt::AlignCenter, CellText(c, r));
            if (MarksToday() && r > 0 && today && DayAt(c, r) == today) {
                // A sunken one-pixel frame: shadow top-left, light bottom-right.
                const QRect f = cell.adjusted(0, 0, -1, -1);
                p.setPen(palette().color(QPalette::Dark));
                p.drawLine(f.topLeft(), f.topRight());
                p.drawLine(f.topLeft(), f.bottomLeft());
                p.setPen(palette().color(QPalette::Light));
                p.drawLine(f.bottomLeft(), f.bottomRight());
                p.drawLine(f.topRight(), f.bottomRight());
            }
        }
    }
    p.setPen(lineColor);
    // Each line sits one pixel before a cell's left or top edge, in the gap CellRect leaves.
    // Without grid lines only the header is underlined.
    if (DrawsGridLines()) {
        const QRect last = CellRect(ColCount - 1, RowCount - 1);
        for (int c = 1; c < ColCount; ++c) {
            const int x = CellRect(c, 0).left() - 1;
            p.drawLine(x, 0, x, last.bottom());
        }
        for (int r = 1; r < RowCount; ++r) {
            const int y = CellRect(0, r).top() - 1;
            p.drawLine(0, y, last.right(), y);
        }
    } else {
        const int y = CellRect(0, 0).bottom();
        p.drawLine(0, y, width() - 1, y);
    }
}

// ---- TLocCalendar -------------------------------------------------------------

TLocCalendar::TLocCalendar(QWidget* parent) : TCtlCalendar(parent)
{
    // Never focused: the date edit keeps the keyboard and passes keys on.
    setFocusPolicy(Qt::NoFocus);
    // SetUseCurrentDate(false) afterwards only clears the flag; the date stays today.
    SetCalendarDate(Today());
    SetUseCurrentDate(false);
}

QColor TLocCalendar::FixedColor() const
{
    // Uses the parent's window colour so the grid blends into the popup; without a parent it uses
    // its own.
    return parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window);
}

QColor TLocCalendar::CellColor() const
{
    return FixedColor();
}

// ---- step buttons -------------------------------------------------------------

TCtlTimerSpeedButton::TCtlTimerSpeedButton(QWidget* parent) : TCtlSpeedButton(parent)
{
    SetStyle(bsWin31);
    SetAllowTimer(true);
    // The buttons never take focus, so the edit or the calendar keeps the keyboard.
    setFocusPolicy(Qt::NoFocus);
}

QPixmap StepButtonGlyph(TStepGlyph kind)
{
    // Single or double black arrow heads, 4 pixels wide and 7 high each.
    const bool twice = kind == TStepGlyph::PrevYear || kind == TStepGlyph::NextYear;
    const bool left = kind == TStepGlyph::PrevYear || kind == TStepGlyph::PrevMonth;
    const int heads = twice ? 2 : 1;
    // A blank last row: the bottom-left pixel names the see-through colour.
    QImage img(4 * heads + (twice ? 1 : 0), 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int h = 0; h < heads; ++h) {
        // The second head starts at x 5.
        const int x0 = h * 5;
        for (int col = 0; col < 4; ++col) {
            // The tip is one pixel high; each column away from it grows by two.
            const int half = left ? col : 3 - col;
            for (int y = 3 - half; y <= 3 + half; ++y)
                img.setPixel(x0 + col, y, qRgb(0, 0, 0));
        }
    }
    return QPixmap::fromImage(img);
}

namespace {

// Default hints, indexed like the buttons: previous year, previous month, next month, next year.
const char* const kStepHints[4] = {"Previous Year|", "Previous Month|", "Next Month|", "Next Year|"};

// The short hint: the part before "|".
QString ShortHint(const QString& hint)
{
    const int bar = hint.indexOf(u'|');
    // Without a "|" the whole hint is used.
    return bar < 0 ? hint : hint.left(bar);
}

void ApplyStepHints(TCtlSpeedButton* const buttons[4], const QStringList& hints)
{
    // At most four hints are used, and empty entries keep the button's default tooltip.
    for (int i = 0; i < std::min<int>(hints.size(), 4); ++i)
        if (!hints.at(i).isEmpty())
            buttons[i]->setToolTip(ShortHint(hints.at(i)));
}

TCtlTimerSpeedButton* MakeStepButton(QWidget* parent, int index, const QString& name)
{
    auto* b = new TCtlTimerSpeedButton(parent);
    b->setObjectName(name);
    // The index is cast to TStepGlyph, so indexes 0 to 3 must follow that order.
    b->SetGlyph(StepButtonGlyph(static_cast<TStepGlyph>(index)));
    b->setToolTip(ShortHint(QString::fromLatin1(kStepHints[index])));
    return b;
}

} // namespace

// ---- TPopupCalendar -------------------------------------------------------------

QSize TPopupCalendar::DefaultSize()
{
    // Fixed size that the child geometry below is laid out for.
    return QSize(187, 124);
}

TPopupCalendar::TPopupCalendar(QWidget* owner) : TPopupWindow(owner)
{
    setObjectName(QStringLiteral("PopupCalendar"));
    resize(DefaultSize());
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The popup's window colour is set to the button colour, and TLocCalendar picks it up through
    // FixedColor.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    // The client panel keeps clicks on its own parts from closing the pop-up.
    auto* panel = new QFrame(this);
    // Mouse events on the panel do not travel on to the popup window.
    panel->setAttribute(Qt::WA_NoMousePropagation);
    const int frame = frameWidth();
    // The panel fills the popup inside its frame.
    panel->setGeometry(frame, frame, width() - 2 * frame, height() - 2 * frame);

    auto* top = new QFrame(panel);
    top->setObjectName(QStringLiteral("TopPanel"));
    top->setAttribute(Qt::WA_NoMousePropagation);
    // An 18-pixel strip for the step buttons and the title.
    top->setGeometry(0, 0, width() - 4, 18);
    const int pw = top->width();

    const char* const names[4] = {"PrevYearBtn", "PrevMonthBtn", "NextMonthBtn", "NextYearBtn"};
    // Prev year at -1 and prev month at 12 on the left, next month and next year 26 and 13 from
    // the right. The 14-pixel buttons overlap by one pixel.
    const int xs[4] = {-1, 12, pw - 26, pw - 13};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = MakeStepButton(top, i, QString::fromLatin1(names[i]));
        buttons_[i]->setGeometry(xs[i], -1, 14, 14);
    }

    title_ = new QLabel(top);
    title_->setObjectName(QStringLiteral("TitleLabel"));
    // The title spans the gap between the inner buttons, from x 29 with width pw - 58.
    title_->setGeometry(29, 1, pw - 56 - 2, 14);
    title_->setAlignment(Qt::AlignCenter);
    title_->setAttribute(Qt::WA_TranslucentBackground);
    // Lets eventFilter catch a double-click on the title.
    title_->installEventFilter(this);

    calendar_ = new TLocCalendar(panel);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    // The calendar fills the panel below the strip.
    calendar_->setGeometry(0, 18, panel->width(), panel->height() - 18);

    // Each step goes through the calendar, whose OnChange then updates the title.
    buttons_[0]->OnClick = [this](QObject*) { calendar_->PrevYear(); };
    buttons_[1]->OnClick = [this](QObject*) { calendar_->PrevMonth(); };
    buttons_[2]->OnClick = [this](QObject*) { calendar_->NextMonth(); };
    buttons_[3]->OnClick = [this](QObject*) { calendar_->NextYear(); };
    calendar_->OnChange = [this](QObject*) { UpdateTitle(); };
    calendar_->OnMouseUp = [this](QObject*, int col, int row, Qt::KeyboardModifiers mods) {
        // Only a released click on a day closes the pop-up.
        if (mods == Qt::NoModifier && calendar_->DayAt(col, row) != 0)
            FinishPopup(true);
    };
    // Sets the title for the starting date.
    UpdateTitle();
}

void TPopupCalendar::UpdateTitle()
{
    title_->setText(FormatDateTime(kTitleFormat, calendar_->CalendarDate()));
}

QVariant TPopupCalendar::ReadValue() const
{
    return calendar_->CalendarDate();
}

void TPopupCalendar::WriteValue(const QVariant& value)
{
    // Today is used unless the value yields a usable date.
    TDateTime d = Today();
    bool blank = value.isNull();
    if (!blank && value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        const QChar sep = FormatSettings().DateSeparator;
        // A string of only spaces and date separators counts as blank, and so does an empty one,
        // since all_of holds for no characters.
        blank = std::all_of(s.begin(), s.end(), [sep](QChar c) { return c == u' ' || c == sep; });
        // Text that does not parse as a date falls back to today.
        if (!blank && !TryStrToDate(s, d))
            d = Today();
    } else if (!blank) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // Zero or an invalid date number falls back to today.
        if (ok && v != 0 && DateUtil::IsValidDateValue(v))
            d = v;
    }
    calendar_->SetCalendarDate(d);
    // Set explicitly because an unchanged date fires no OnChange.
    UpdateTitle();
}

bool TPopupCalendar::PopupKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // PageUp and PageDown step a month, or a year with Ctrl. They are caught before the calendar's
    // own handling, which would jump to the top or bottom row instead.
    if (key == Qt::Key_PageUp) {
        ctrl ? calendar_->PrevYear() : calendar_->PrevMonth();
        return true;
    }
    if (key == Qt::Key_PageDown) {
        ctrl ? calendar_->NextYear() : calendar_->NextMonth();
        return true;
    }
    // The result tells the owner edit whether the key was used.
    return calendar_->KeyDown(key, modifiers);
}

void TPopupCalendar::PopupKeyPress(QChar ch)
{
    calendar_->KeyPress(ch);
}

bool TPopupCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the title jumps to today and is consumed.
    if (watched == title_ && event->type() == QEvent::MouseButtonDblClick) {
        calendar_->SetCalendarDate(Today());
        return true;
    }
    return TPopupWindow::eventFilter(watched, event);
}

TPopupWindow* MakePopupCalendar(QWidget* owner, Qt::LayoutDirection direction)
{
    auto* popup = new TPopupCalendar(owner);
    // The calendar is given the owner's font before the popup's font changes, so it keeps it.
    popup->Calendar()->setFont(owner ? owner->font() : QApplication::font());
    QFont f = popup->font();
    // The rest of the popup, such as the title, uses the message box font.
    ApplyMessageFont(f);
    popup->setFont(f);
    popup->setLayoutDirection(direction);
    return popup;
}

void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            const QColor& weekendColor, const QStringList& hints, bool fourDigitYear)
{
    auto* cal = qobject_cast<TPopupCalendar*>(popup);
    // Popups of any other kind are left alone.
    if (!cal)
        return;
    cal->SetFourDigitYear(fourDigitYear);
    cal->Calendar()->SetStartOfWeek(startOfWeek);
    cal->Calendar()->SetWeekends(weekends);
    cal->Calendar()->SetWeekendColor(weekendColor);
    TCtlSpeedButton* const buttons[4] = {cal->StepButton(0), cal->StepButton(1), cal->StepButton(2),
                                         cal->StepButton(3)};
    ApplyStepHints(buttons, hints);
}

void ApplyMessageFont(QFont& font)
{
    // Replaces the whole font with the application's font for message boxes.
    font = QApplication::font("QMessageBox");
}

// ---- TSelectDateDlg -------------------------------------------------------------

TSelectDateDlg::TSelectDateDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | FlagsBordaDialogo(biSystemMenu))
{
    setObjectName(QStringLiteral("SelectDateDlg"));
    setWindowTitle(QStringLiteral("Select a Date"));
    // Fixed size matching the hard-coded child geometry.
    setFixedSize(222, 154);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    top->setGeometry(0, 0, 222, 22);

    PrevYearBtn = MakeStepButton(top, 0, QStringLiteral("PrevYearBtn"));
    PrevMonthBtn = MakeStepButton(top, 1, QStringLiteral("PrevMonthBtn"));
    NextMonthBtn = MakeStepButton(top, 2, QStringLiteral("NextMonthBtn"));
    NextYearBtn = MakeStepButton(top, 3, QStringLiteral("NextYearBtn"));
    PrevYearBtn->setGeometry(3, 3, 16, 16);
    PrevMonthBtn->setGeometry(18, 3, 16, 16);
    NextMonthBtn->setGeometry(188, 3, 16, 16);
    NextYearBtn->setGeometry(203, 3, 16, 16);

    TitleLabel = new QLabel(top);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setGeometry(35, 4, 152, 14);
    TitleLabel->setAlignment(Qt::AlignCenter);
    TitleLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette tp = TitleLabel->palette();
    tp.setColor(QPalette::WindowText, Qt::blue);
    TitleLabel->setPalette(tp);
    TitleLabel->installEventFilter(this);
    top->installEventFilter(this);

    auto* client = new QFrame(this);
    client->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The client area takes the 111 pixels between the 22-pixel top strip and the 21-pixel button
    // row.
    client->setGeometry(0, 22, 222, 154 - 22 - 21);
    Calendar = new TCtlCalendar(client);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    // Inset by two pixels: 218 by 109.
    Calendar->setGeometry(2, 2, 218, 113 - 4);
    QPalette cp = Calendar->palette();
    // White day cells inside the dialog.
    cp.setColor(QPalette::Base, Qt::white);
    Calendar->setPalette(cp);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // OK and Cancel split the bottom row and overlap by one pixel.
    OkButton->setGeometry(0, 154 - 21, 112, 21);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(111, 154 - 21, 111, 21);
    // No button turns into the default on focus; Return and Enter are handled in FormKeyDown.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    PrevYearBtn->OnClick = [this](QObject* s) { PrevYearBtnClick(s); };
    PrevMonthBtn->OnClick = [this](QObject* s) { PrevMonthBtnClick(s); };
    NextMonthBtn->OnClick = [this](QObject* s) { NextMonthBtnClick(s); };
    NextYearBtn->OnClick = [this](QObject* s) { NextYearBtnClick(s); };
    Calendar->OnChange = [this](QObject* s) { CalendarChange(s); };
    Calendar->OnDblClick = [this](QObject* s) { CalendarDblClick(s); };

    // Keys reach the window before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Arrow keys pass the filter unhandled and reach the calendar, which has focus.
    Calendar->setFocus();
    // Sets the title for the starting date.
    CalendarChange(this);
}

void TSelectDateDlg::SetHints(const QStringList& hints)
{
    TCtlSpeedButton* const buttons[4] = {PrevYearBtn, PrevMonthBtn, NextMonthBtn, NextYearBtn};
    ApplyStepHints(buttons, hints);
}

void TSelectDateDlg::TopPanelDblClick(QObject*)
{
    // Reached from a double-click on the title or the top panel.
    Calendar->SetCalendarDate(Today());
}

void TSelectDateDlg::PrevYearBtnClick(QObject*)
{
    Calendar->PrevYear();
}

void TSelectDateDlg::NextYearBtnClick(QObject*)
{
    Calendar->NextYear();
}

void TSelectDateDlg::PrevMonthBtnClick(QObject*)
{
    Calendar->PrevMonth();
}

void TSelectDateDlg::NextMonthBtnClick(QObject*)
{
    Calendar->NextMonth();
}

void TSelectDateDlg::CalendarChange(QObject*)
{
    TitleLabel->setText(FormatDateTime(kTitleFormat, Calendar->CalendarDate()));
}

void TSelectDateDlg::CalendarDblClick(QObject*)
{
    accept();
}

bool TSelectDateDlg::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Escape and Return close the dialog at once. Tab, Backtab and the page keys step months
    // (years with Ctrl) and are consumed, so Tab never moves focus. Every other key returns false.
    switch (key) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Tab:
        modifiers.testFlag(Qt::ShiftModifier) ? Calendar->PrevMonth() : Calendar->NextMonth();
        break;
    case Qt::Key_Backtab:
        Calendar->PrevMonth();
        break;
    case Qt::Key_PageUp:
        ctrl ? Calendar->PrevYear() : Calendar->PrevMonth();
        break;
    case Qt::Key_PageDown:
        ctrl ? Calendar->NextYear() : Calendar->NextMonth();
        break;
    default:
        return false;
    }
    // Repaints the title at once after a step; its text was already set through OnChange.
    TitleLabel->repaint();
    return true;
}

bool TSelectDateDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(ke->key(), ke->modifiers()))
            return true;
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == TitleLabel || watched->objectName() == QStringLiteral("TopPanel"))) {
        TopPanelDblClick(watched);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSelectDateDlg::showEvent(QShowEvent* event)
{
    // Uses the parent's screen, then the dialog's own, then the primary one.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect frame = frameGeometry();
        // shift carries any difference between pos() and the frame's top-left, so the whole frame
        // ends up centred on the available area.
        const QPoint shift = pos() - frame.topLeft();
        move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) + shift);
    }
    QDialog::showEvent(event);
}

bool RunDateDialog(TDateTime& date, const QString& caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                   const QColor& weekendColor, const QStringList& hints)
{
    TSelectDateDlg dlg(QApplication::activeWindow());
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    // A zero or invalid date opens on today; otherwise the time part is dropped.
    dlg.Calendar->SetCalendarDate(date == 0 || !DateUtil::IsValidDateValue(date) ? Today() : std::trunc(date));
    dlg.Calendar->SetStartOfWeek(startOfWeek);
    dlg.Calendar->SetWeekends(weekends);
    dlg.Calendar->SetWeekendColor(weekendColor);
    dlg.SetHints(hints);
    // Cancel leaves date unchanged.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog writes the chosen date back.
    date = dlg.Calendar->CalendarDate();
    return true;
}
