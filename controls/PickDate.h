#pragma once
// The month calendar and the two ways of picking a date with it: the drop-down
// calendar that the date edit opens under itself and the modal date dialog.
#include "controls/CtlCtrls.h"
#include "controls/ToolEdit.h"
#include "platform/rtl/DateTime.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;

// A month laid out in a grid of 7 columns and 7 rows: row 0 names the
// weekdays, rows 1-6 hold the days. The selected cell is the selected day.
class TCtlCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ColCount = 7;
    static constexpr int RowCount = 7;

    explicit TCtlCalendar(QWidget* parent = nullptr);

    TDateTime CalendarDate() const { return date_; }
    void SetCalendarDate(TDateTime value);
    int Year() const;
    void SetYear(int value);
    int Month() const;
    void SetMonth(int value);
    int Day() const;
    void SetDay(int value);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    TDayOfWeekName StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TDayOfWeekName value);
    bool UseCurrentDate() const { return useCurrentDate_; }
    void SetUseCurrentDate(bool value);
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(TDaysOfWeek value);
    QColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(const QColor& value);

    // Steps of the shown month and year; a step that would leave the years
    // 1..9999 is ignored.
    void NextMonth();
    void PrevMonth();
    void NextYear();
    void PrevYear();

    // Where day 1 of the shown month falls: the day in row 1, column 0 is
    // offset (days below 1 are empty cells). weekdayOfFirst: 1 = Sunday .. 7.
    static int FirstCellOffset(int weekdayOfFirst, TDayOfWeekName startOfWeek);
    // The day shown in a cell, 0 for the header row and empty cells.
    int DayAt(int col, int row) const;
    QString CellText(int col, int row) const;
    int Col() const { return col_; }
    int Row() const { return row_; }
    QRect CellRect(int col, int row) const;
    // False when the point lies outside every cell.
    bool MouseToCell(const QPoint& pos, int& col, int& row) const;

    // The calendar's key handling, usable by a control that keeps the focus
    // and passes keys on: true when the key was used.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void KeyPress(QChar ch);

    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnDblClick;
    // A left button released over the grid (column and row of the point, -1
    // outside every cell).
    std::function<void(QObject* Sender, int col, int row, Qt::KeyboardModifiers modifiers)> OnMouseUp;

    QSize sizeHint() const override { return QSize(183, 98); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Drawing choices of the drop-down variant.
    virtual bool DrawsGridLines() const { return true; }
    virtual bool MarksToday() const { return false; }
    virtual QColor FixedColor() const;
    virtual QColor CellColor() const;

private:
    void ChangeDate(TDateTime value);
    void Refresh();
    // Moves the selection as a user would; refused on empty cells and when
    // read-only.
    bool SelectCell(int col, int row);
    int GridLineWidth() const { return DrawsGridLines() ? 1 : 0; }

    TDateTime date_ = 0;
    int offset_ = 0;
    int col_ = 0;
    int row_ = 1;
    bool readOnly_ = false;
    bool useCurrentDate_ = true;
    bool updating_ = false;
    TDayOfWeekName startOfWeek_ = Mon;
    TDaysOfWeek weekends_{Sun};
    QColor weekendColor_{Qt::red};
};

// The calendar inside the drop-down: flat, in its parent's colour, never
// taking the keyboard focus (the date edit keeps it and passes keys on).
class TLocCalendar : public TCtlCalendar {
    Q_OBJECT
public:
    explicit TLocCalendar(QWidget* parent = nullptr);

protected:
    bool DrawsGridLines() const override { return false; }
    bool MarksToday() const override { return true; }
    QColor FixedColor() const override;
    QColor CellColor() const override;
};

// The older flat speed button with auto-repeat, used for the step buttons.
class TCtlTimerSpeedButton : public TCtlSpeedButton {
    Q_OBJECT
public:
    explicit TCtlTimerSpeedButton(QWidget* parent = nullptr);
};

// The pictures of the four step buttons: double and single arrows.
enum class TStepGlyph { PrevYear, PrevMonth, NextMonth, NextYear };
QPixmap StepButtonGlyph(TStepGlyph kind);

// The drop-down calendar of the date edit.
class TPopupCalendar : public TPopupWindow {
    Q_OBJECT
public:
    explicit TPopupCalendar(QWidget* owner);

    TLocCalendar* Calendar() const { return calendar_; }
    QLabel* TitleLabel() const { return title_; }
    // 0 previous year, 1 previous month, 2 next month, 3 next year.
    TCtlTimerSpeedButton* StepButton(int index) const { return buttons_[index]; }
    bool FourDigitYear() const { return fourDigitYear_; }
    void SetFourDigitYear(bool value) { fourDigitYear_ = value; }

    QVariant ReadValue() const override;
    void WriteValue(const QVariant& value) override;
    // Page keys step months (with Ctrl years); every other key goes to the
    // calendar grid.
    bool PopupKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void PopupKeyPress(QChar ch) override;

    // The size of a new drop-down calendar.
    static QSize DefaultSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateTitle();

    TLocCalendar* calendar_ = nullptr;
    QLabel* title_ = nullptr;
    TCtlTimerSpeedButton* buttons_[4] = {};
    bool fourDigitYear_ = true;
};

TPopupWindow* MakePopupCalendar(QWidget* owner, Qt::LayoutDirection direction = Qt::LeftToRight);
void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            const QColor& weekendColor, const QStringList& hints, bool fourDigitYear);

// The modal "Select a Date" dialog.
class TSelectDateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDateDlg(QWidget* parent = nullptr);

    TCtlCalendar* Calendar = nullptr;
    QLabel* TitleLabel = nullptr;
    TCtlTimerSpeedButton* PrevYearBtn = nullptr;
    TCtlTimerSpeedButton* PrevMonthBtn = nullptr;
    TCtlTimerSpeedButton* NextMonthBtn = nullptr;
    TCtlTimerSpeedButton* NextYearBtn = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void TopPanelDblClick(QObject* Sender);
    void PrevYearBtnClick(QObject* Sender);
    void NextYearBtnClick(QObject* Sender);
    void PrevMonthBtnClick(QObject* Sender);
    void NextMonthBtnClick(QObject* Sender);
    void CalendarChange(QObject* Sender);
    void CalendarDblClick(QObject* Sender);
    // true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    void SetHints(const QStringList& hints);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Centred on the screen, not on the window that runs it.
    void showEvent(QShowEvent* event) override;
};

// Runs the date dialog: true when it was confirmed, with date = the chosen day.
// A null date shows today.
bool RunDateDialog(TDateTime& date, const QString& caption, TDayOfWeekName startOfWeek,
                   TDaysOfWeek weekends, const QColor& weekendColor, const QStringList& hints);

// The system's message font.
void ApplyMessageFont(QFont& font);
