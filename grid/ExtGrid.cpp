/*
 * Extends a string grid with columns that can be hidden and remapped, per-cell special editors,
 * row marks, small per-cell graphics such as check boxes, banded colouring, footers and right-hand
 * fixed columns, and column widths kept in an ini file or settings store. Editing runs through
 * session_: SelectCell and CanEditShow ask it to choose between the text editor and a special
 * control, ShowCellEditor loads and shows that control, and HideCellEditor or EndSpecialEdit read
 * its value back and pass it through CellValidate, which hands the value to session_, and session_
 * calls back through the Host methods. rowMarks_ and graphics_ are grown only when first used, and
 * every row or column operation keeps them, and the row heights and column widths, lined up with
 * the cell store. destroying_ and several re-entry flags, set through TFlagGuard, keep event
 * handlers and focus changes from reaching back into a grid that is closing an editor or being
 * torn down.
 */
#include "grid/ExtGrid.h"

#include "grid/ArrowWindow.h"
#include "grid/ExtInplaceEdit.h"
#include "grid/ExtRichEdit.h"
#include "grid/ExtUtil.h"
#include "grid/GridButton.h"
#include "grid/GridCellValue.h"
#include "grid/GridCheckBox.h"
#include "grid/GridCombo.h"
#include "grid/GridDatePicker.h"
#include "grid/GridEditBtn.h"
#include "grid/GridSpin.h"
#include "grid/HTMLHintWindow.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

#include "platform/sys/IniFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSettings>
#include <QShowEvent>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QScrollBar>
#include <QToolTip>
#include <QTextDocument>
#include <algorithm>

namespace {

// Clears a flag when a scope ends, however it ends.
class TFlagGuard {
public:
    // Sets the flag to true and remembers the value it had before.
    explicit TFlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    // Puts back the earlier value rather than false, so a guard nested inside another on the same
    // flag leaves it true until the outer guard ends.
    ~TFlagGuard() { flag_ = old_; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Milliseconds between the blink timer's events; showEvent starts the timer once, on the first
// show.
constexpr int kBlinkInterval = 500;

} // namespace

// ---- construction ----------------------------------------------------------------------

TExtStringGrid::TExtStringGrid(QWidget* parent) : TStringGrid(parent)
{
    SetDefaultRowHeight(21);
    // Drags are refused while OleDropTarget is off.
    viewport()->setAcceptDrops(true);
    // The active cell font starts as a bold copy of the widget font; changeEvent compares against
    // this bold copy to tell whether it was ever changed.
    QFont bold = font();
    bold.setBold(true);
    ActiveCellFont_ = bold;
    FixedFont_ = font();
    // widgetFont_ is the font the derived fonts were built from, so a later font change can tell
    // which of them were left at their defaults.
    widgetFont_ = font();
    SelectionColor_ = palette().highlight().color();
    SelectionTextColor_ = palette().highlightedText().color();
    ScrollWidth_ = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Dragging a scroll bar's slider reports its position for the scroll hint; releasing it hides
    // the hint window, if one was ever created.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int v) { ScrollHintMoved(Qt::Vertical, v); });
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int v) { ScrollHintMoved(Qt::Horizontal, v); });
    auto hideHint = [this] {
        if (hintWindow_)
            hintWindow_->hide();
    };
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, hideHint);
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, hideHint);

    // Band and cell-node settings repaint the whole grid; a column-size change only re-stretches
    // the last column, and only when Stretch is on.
    bands_.OnChange = [this] { InvalidateGrid(); };
    cellNode_.OnChange = [this] { InvalidateGrid(); };
    columnSize_.OnChange = [this] {
        if (columnSize_.Stretch())
            StretchLastColumn();
    };

    // Four arrow windows, one per index 0 to 3.
    for (int d = 0; d < 4; ++d)
        arrows_[d] = new TArrowWindow(d, this);
    // The special editors are created once and reused for every cell: ShowCellEditor loads, places
    // and shows one, HideSpecialControls hides and disables them again.
    combo_ = new TGridCombo(this);
    spin_ = new TGridSpin(this);
    datePicker_ = new TGridDatePicker(this);
    checkBox_ = new TGridCheckBox(this);
    editBtn_ = new TGridEditBtn(this);
    unitEditBtn_ = new TGridUnitEditBtn(this);
    gridButton_ = new TGridButton(this);
    popupButton_ = new TPopupButton(this);
    richEdit_ = new TExtRichEdit(this);
}

TExtStringGrid::~TExtStringGrid()
{
    // Set first: most handlers and event overrides test destroying_ and return at once, so focus
    // changes and validation triggered by the teardown below do nothing.
    destroying_ = true;
    // The form stops sending its resize events to this grid.
    if (form_)
        form_->removeEventFilter(this);
    try {
        // Written while ColCount and ColWidths still answer; SaveColumnSizes does nothing unless
        // saving is on and a key and section are set.
        SaveColumnSizes();
    } catch (const std::exception&) {
        // A store that cannot be written loses the widths, nothing more.
    }
    // Nothing answers any more, so the cells simply go with the store; only
    // what the grid keeps beside them is dropped here.
    graphics_.clear();
    searchText_.clear();
    // The editors go while the grid is still whole: their focus changes on
    // the way out must find a grid that no longer answers.
    delete InplaceEditor();
    delete combo_;
    delete spin_;
    delete datePicker_;
    delete checkBox_;
    delete editBtn_;
    delete unitEditBtn_;
    delete gridButton_;
    delete richEdit_;
    delete popupButton_;
    for (TArrowWindow*& a : arrows_)
        delete a;
    // Null when no link popup was ever needed; deleting a null pointer does nothing.
    delete linkPopup_;
}

TInplaceEdit* TExtStringGrid::CreateEditor()
{
    auto* e = new TExtInplaceEdit(this);
    // Each new editor takes the limit current at the time it is created.
    e->SetLengthLimit(maxEditLength_);
    return e;
}

// Null when there is no inplace editor or when it is not a TExtInplaceEdit.
TExtInplaceEdit* TExtStringGrid::NormalEdit() const { return qobject_cast<TExtInplaceEdit*>(InplaceEditor()); }

// ---- sizes -----------------------------------------------------------------------------

void TExtStringGrid::SetRowCount(int value)
{
    // With fixedRowAlways_, once there are two rows the first one becomes fixed in the base grid;
    // a single row stays normal there, while FixedRows still reports 1 for it.
    TStringGrid::SetRowCount(value);
    if (value >= 2 && fixedRowAlways_)
        TStringGrid::SetFixedRows(1);
}

void TExtStringGrid::SetColCount(int value)
{
    // Hidden columns are parked right after the visible ones and stay there.
    const int old = ColCount();
    // Hidden columns sit in the store after the visible ones, so store columns are inserted or
    // removed at the old visible count. Example: 5 visible and 2 hidden columns, SetColCount(7)
    // inserts 2 store columns at index 5 and the hidden ones move from 5 and 6 to 7 and 8.
    if (!hiddenCols_.empty() && value > old)
        CellStore().InsertCols(old, value - old);
    else if (!hiddenCols_.empty() && value < old && value >= 1)
        CellStore().RemoveCols(value, old - value);
    TStringGrid::SetColCount(value);
    if (value >= 2 && fixedColAlways_)
        TStringGrid::SetFixedCols(1);
}

int TExtStringGrid::FixedRows() const
{
    const int f = TStringGrid::FixedRows();
    // Reports one fixed row with fixedRowAlways_ even where the base grid has none, as in a
    // one-row grid; code that needs the base count calls TStringGrid::FixedRows directly.
    return f == 0 && fixedRowAlways_ ? 1 : f;
}

int TExtStringGrid::FixedCols() const
{
    const int f = TStringGrid::FixedCols();
    return f == 0 && fixedColAlways_ ? 1 : f;
}

void TExtStringGrid::SetFixedFooters(int v)
{
    // Negative counts become 0.
    fixedFooters_ = std::max(0, v);
    InvalidateGrid();
}

void TExtStringGrid::SetFixedRightCols(int v)
{
    fixedRightCols_ = std::max(0, v);
    InvalidateGrid();
}

void TExtStringGrid::SetFixedColWidth(int v)
{
    fixedColWidth_ = v;
    // Only the base grid's own fixed columns are resized, not one that FixedCols reports through
    // fixedColAlways_.
    for (int c = 0; c < TStringGrid::FixedCols(); ++c)
        SetColWidths(c, v);
}

void TExtStringGrid::SetFixedRowHeight(int v)
{
    fixedRowHeight_ = v;
    for (int r = 0; r < TStringGrid::FixedRows(); ++r)
        SetRowHeights(r, v);
}

void TExtStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TStringGrid::SizeChanged(OldColCount, OldRowCount);
    const auto rows = static_cast<size_t>(RowCount());
    // An empty marks or graphics vector means the feature was never used, so it stays empty; a
    // used one follows the new row count, new entries unmarked or without graphics.
    if (!rowMarks_.empty())
        rowMarks_.resize(rows, false);
    if (!graphics_.empty())
        graphics_.resize(rows);
}

void TExtStringGrid::RowHeightsChanged()
{
    // Once any row height has changed, inserting and deleting rows move heights by hand; until
    // then every row has the default height and that work is skipped.
    rowHeightsTouched_ = true;
    TStringGrid::RowHeightsChanged();
}

namespace {

// The element at FromIndex goes to ToIndex, the ones between close up.
template <class V>
void RotateMove(V& v, int FromIndex, int ToIndex)
{
    // Negative or equal indexes do nothing. When only the larger index is past the end the vector
    // grows to hold it; when both are, nothing moves.
    if (FromIndex < 0 || ToIndex < 0 || FromIndex == ToIndex)
        return;
    if (static_cast<size_t>(std::max(FromIndex, ToIndex)) >= v.size()) {
        if (static_cast<size_t>(std::min(FromIndex, ToIndex)) >= v.size())
            return;
        v.resize(static_cast<size_t>(std::max(FromIndex, ToIndex)) + 1);
    }
    // Example: {a,b,c,d} with From 1 and To 3 becomes {a,c,d,b}; with From 3 and To 1 it becomes
    // {a,d,b,c}.
    if (FromIndex < ToIndex)
        std::rotate(v.begin() + FromIndex, v.begin() + FromIndex + 1, v.begin() + ToIndex + 1);
    else
        std::rotate(v.begin() + ToIndex, v.begin() + FromIndex, v.begin() + FromIndex + 1);
}

// The sizes the move rotated back to their places: position k gets the size
// that was there before the move.
template <class Get, class Set>
void KeepSizesInPlace(int FromIndex, int ToIndex, Get get, Set set)
{
    // Reads the sizes now at positions lo to hi, applies the reverse move (ToIndex to FromIndex)
    // to that copy, and writes back only the positions whose size differs.
    const int lo = std::min(FromIndex, ToIndex);
    const int hi = std::max(FromIndex, ToIndex);
    std::vector<int> now;
    for (int k = lo; k <= hi; ++k)
        now.push_back(get(k));
    std::vector<int> before = now;
    // Example: From 1, To 3, sizes now {20,30,10} at 1 to 3; the reverse move takes the element at
    // 2 back to 0, giving {10,20,30}, which are written back.
    RotateMove(before, ToIndex - lo, FromIndex - lo);
    for (int k = lo; k <= hi; ++k)
        if (get(k) != before[static_cast<size_t>(k - lo)])
            set(k, before[static_cast<size_t>(k - lo)]);
}

} // namespace

void TExtStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    // Marks and graphics travel with the moved row.
    if (!rowMarks_.empty())
        RotateMove(rowMarks_, FromIndex, ToIndex);
    if (!graphics_.empty())
        RotateMove(graphics_, FromIndex, ToIndex);
    // Without EnhRowColMove the heights stay with the positions instead of following the row.
    if (!EnhRowColMove())
        KeepSizesInPlace(
            FromIndex, ToIndex, [this](int r) { return RowHeights(r); },
            [this](int r, int h) { SetRowHeights(r, h); });
    TStringGrid::RowMoved(FromIndex, ToIndex);
}

void TExtStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // Each row's graphics move with the column; rows with no graphics are skipped.
    for (auto& row : graphics_)
        if (!row.empty())
            RotateMove(row, FromIndex, ToIndex);
    if (EnhRowColMove()) {
        // A hidden column keeps its neighbours: the real columns between the
        // two places close up around the moved one.
        const int realFrom = RemapCol(FromIndex);
        const int realTo = RemapCol(ToIndex);
        for (int& h : hiddenCols_) {
            if (realFrom < realTo && h > realFrom && h <= realTo)
                --h;
            else if (realFrom > realTo && h >= realTo && h < realFrom)
                ++h;
        }
    } else {
        // Without EnhRowColMove the widths stay at their positions, as for rows.
        KeepSizesInPlace(
            FromIndex, ToIndex, [this](int c) { return ColWidths(c); },
            [this](int c, int w) { SetColWidths(c, w); });
    }
    TStringGrid::ColumnMoved(FromIndex, ToIndex);
}

bool TExtStringGrid::BeginColumnDrag(int& Origin, int& Destination, const QPoint& MousePt)
{
    bool allow = TStringGrid::BeginColumnDrag(Origin, Destination, MousePt);
    // The handler receives the real column index and can refuse the drag by clearing allow.
    if (allow && OnColumnMove && !destroying_)
        OnColumnMove(this, RemapCol(Origin), allow);
    return allow;
}

bool TExtStringGrid::BeginRowDrag(int& Origin, int& Destination, const QPoint& MousePt)
{
    bool allow = TStringGrid::BeginRowDrag(Origin, Destination, MousePt);
    // Rows need no remapping, so the handler gets the visible row index.
    if (allow && OnRowMove && !destroying_)
        OnRowMove(this, Origin, allow);
    return allow;
}

// ---- headers -----------------------------------------------------------------------------

void TExtStringGrid::SetColumnHeaders(const QStringList& v)
{
    columnHeaders_ = v;
    ApplyHeaders();
}

void TExtStringGrid::SetRowHeaders(const QStringList& v)
{
    rowHeaders_ = v;
    ApplyHeaders();
}

// Header texts go into row 0 and column 0 only while a fixed row or column exists, counting the
// one fixedRowAlways_ or fixedColAlways_ adds; columns and rows beyond the list get empty text.
void TExtStringGrid::ApplyHeaders()
{
    if (FixedRows() > 0 && !columnHeaders_.isEmpty()) {
        for (int c = 0; c < ColCount(); ++c)
            SetCells(c, 0, c < columnHeaders_.size() ? ExtUtil::BackslashNToCR(columnHeaders_[c]) : QString());
    }
    if (FixedCols() > 0 && !rowHeaders_.isEmpty()) {
        for (int r = 0; r < RowCount(); ++r)
            SetCells(0, r, r < rowHeaders_.size() ? ExtUtil::BackslashNToCR(rowHeaders_[r]) : QString());
    }
}

void TExtStringGrid::changeEvent(QEvent* e)
{
    TStringGrid::changeEvent(e);
    // Only a real change of the widget font matters; each derived font that still equals its
    // default from the old font follows the new one, and a customised one keeps its value.
    if (e->type() != QEvent::FontChange || font() == widgetFont_)
        return;
    QFont bold = widgetFont_;
    bold.setBold(true);
    // Example: FixedFont_ set by the program to another face differs from widgetFont_ and is left
    // as it is.
    if (FixedFont_ == widgetFont_)
        FixedFont_ = font();
    if (ActiveCellFont_ == bold) {
        ActiveCellFont_ = font();
        ActiveCellFont_.setBold(true);
    }
    widgetFont_ = font();
    InvalidateGrid();
}

// ---- editing -----------------------------------------------------------------------------

void TExtStringGrid::SetMaxEditLength(int v)
{
    // Taken by the editor when it is filled for a cell: frames set it while
    // the cursor moves to another column, and the editor still holding the
    // text of the cell being left must not be cut to the new column's limit.
    maxEditLength_ = std::max(0, v);
}

// The limit kept in maxEditLength_, not the one the current editor was created with.
int TExtStringGrid::GetEditLimit() { return maxEditLength_; }

void TExtStringGrid::ClearComboItems() { combo_->clear(); }

void TExtStringGrid::AddComboItem(const QString& s) { combo_->addItem(s); }

void TExtStringGrid::MarkEditCell(int ACol, int ARow)
{
    // Records the real column, the row and the cell's text as the start of an edit;
    // RestoreEditText and validation read them back from session_.
    session_.MarkEditCell(RemapCol(ACol), ARow, Cells(ACol, ARow));
}

void TExtStringGrid::RestoreEditText()
{
    // The recorded column is real; RemapColInv turns it back into a visible one and gives a
    // negative value when that is not possible, for instance after the column went away.
    const int col = RemapColInv(session_.EditCol());
    const int row = session_.EditRow();
    if (col < 0 || row < 0 || row >= RowCount())
        return;
    // restoringEdit_ makes SetEditText ignore the editor's text while it is being reset, so the
    // cell is written only with the recorded start text below.
    TFlagGuard guard(restoringEdit_);
    // The text editor gets back its own starting text, which is not always
    // what the cell shows (a mask edits a code for a shown name): the shown
    // text would not fit its mask.
    if (TExtInplaceEdit* e = NormalEdit(); e && e->isVisible()) {
        if (e->Text() != e->StartText())
            e->SetText(e->StartText());
        MarkEditorSynced();
    }
    if (Cells(col, row) != session_.EditText())
        SetCells(col, row, session_.EditText());
    // The edit is abandoned: nothing is left to validate.
    if (!session_.SpecialEditor())
        session_.SetEditPending(false);
}

void TExtStringGrid::SetEditText(int ACol, int ARow, const QString& Value)
{
    // Editor text reaching the grid during RestoreEditText is dropped.
    if (restoringEdit_)
        return;
    TStringGrid::SetEditText(ACol, ARow, Value);
}

void TExtStringGrid::LeaveEditorMode()
{
    // With goAlwaysShowEditor the editor stays open.
    if (destroying_ || (Options() & goAlwaysShowEditor))
        return;
    // closingEditor_ stops focusInEvent from reopening the editor through AlwaysEdit while the
    // base grid hides it.
    TFlagGuard guard(closingEditor_);
    TStringGrid::HideEditor();
}

bool TExtStringGrid::CanEditShow()
{
    // HostReopen sets reopening_ and wants the base grid's answer alone, without the session
    // choosing again.
    if (reopening_)
        return TStringGrid::CanEditShow();
    // No editor opens while the grid is being destroyed or while a value is being validated.
    if (destroying_ || session_.Validating())
        return false;
    if (!TStringGrid::CanEditShow())
        return false;
    const int col = Col();
    const int row = Row();
    const int real = RemapCol(col);
    // A text edit already running on this cell simply goes on.
    if (session_.EditPending() && !session_.SpecialEditor() && GridEditKind::IsTextKind(session_.Kind()) &&
        session_.EditCol() == real && session_.EditRow() == row && EditorMode())
        return true;
    // The session decides from the check box or radio state, the real cell and its text; the
    // editor kind is only fetched, through the lambda, if the session needs it.
    const auto choice = session_.Choose(true, HasCheckBox(col, row) || IsRadio(col, row), true, real, row,
                                        Cells(col, row), [&] {
                                            TEditorType k = 0;
                                            GetCellEditor(real, row, k);
                                            return k;
                                        });
    // A special editor opens here, and false keeps the base grid from showing the text editor as
    // well.
    if (choice == TGridEditSession::chSpecial) {
        ShowCellEditor();
        return false;
    }
    return choice == TGridEditSession::chText;
}

void TExtStringGrid::ShowEditorChar(QChar Ch)
{
    // A special editor that opens receives the character itself.
    session_.SetStartKey(Ch);
    // ShowEditor can reach ShowCellEditor, which takes and clears the start key, so the key is
    // cleared again here for every other path.
    ShowEditor();
    session_.SetStartKey(QChar());
    // A special editor that opened already got the character.
    if (session_.SpecialEditor())
        return;
    TInplaceEdit* e = InplaceEditor();
    if (e && e->isVisible() && InplaceCol() == Col() && InplaceRow() == Row()) {
        e->PostChar(Ch); // through the editor's own filters, as if typed there
        if (TExtInplaceEdit* x = NormalEdit())
            x->AdvanceIfFull();
    } else
        KeyPress(Ch);
}

void TExtStringGrid::HideEditor()
{
    // A special editor is validated and closed before the text editor goes.
    if (session_.SpecialEditor())
        HideCellEditor();
    // The focus the closing editor hands back must not reopen it (AlwaysEdit).
    TFlagGuard guard(closingEditor_);
    TStringGrid::HideEditor();
}

// The editor covers exactly the cell; ShowCellEditor widens it by one pixel on each side for the
// button.
QRect TExtStringGrid::EditorRect(int ACol, int ARow) const { return CellRect(ACol, ARow); }

QWidget* TExtStringGrid::SpecialControl() const
{
    // Gives the control for the current kind's family; null for text editing and for an edit link
    // without one.
    switch (GridEditKind::FamilyOf(session_.Kind())) {
    case GridEditKind::efSpin: return spin_;
    case GridEditKind::efCombo: return combo_;
    case GridEditKind::efEditBtn: return editBtn_;
    case GridEditKind::efCheckBox: return checkBox_;
    case GridEditKind::efDatePicker: return datePicker_;
    case GridEditKind::efButton: return gridButton_;
    case GridEditKind::efUnitEditBtn: return unitEditBtn_;
    case GridEditKind::efRichEdit: return richEdit_;
    case GridEditKind::efEditLink: return editLink_ ? editLink_->GetControl() : nullptr;
    default: return nullptr;
    }
}

void TExtStringGrid::LoadSpecialEditor(const QString& text)
{
    // Fills the control for the current kind with a cell text; unknown kinds load nothing.
    switch (session_.Kind()) {
    case 1:
    case 20:
    case 21:
    case 22:
        spin_->SetText(text);
        break;
    case 2:
        combo_->SetText(text);
        break;
    case 3: {
        // Exact, case-sensitive match; otherwise defaultComboIndex_ when it lies inside the list,
        // else item 0, and -1 when the list is empty.
        int i = combo_->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i < 0)
            i = defaultComboIndex_ >= 0 && defaultComboIndex_ < combo_->count() ? defaultComboIndex_ : 0;
        combo_->setCurrentIndex(combo_->count() > 0 ? i : -1);
        break;
    }
    case 4:
    case 23:
    case 24:
        editBtn_->SetText(text);
        break;
    case 5:
        checkBox_->setText(text);
        break;
    case 6:
    case 7: {
        TDateTime d = 0;
        // Text that does not parse as a date opens at today's date; times open at the current time
        // the same way.
        datePicker_->SetDate(TryStrToDate(text, d) ? d : Date());
        break;
    }
    case 8: {
        TDateTime t = 0;
        datePicker_->SetTime(TryStrToTime(text, t) ? t : Time());
        break;
    }
    case 9:
        gridButton_->setText(text);
        break;
    case 17: {
        QString value, unit;
        // Digits, comma, minus and dot go to the value, every other character to the unit,
        // wherever it stands. Example: "12.5kg" gives value "12.5" and unit "kg"; "m2" gives value
        // "2" and unit "m".
        for (QChar c : text) {
            if (c == u',' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
                value += c;
            else
                unit += c;
        }
        unitEditBtn_->SetText(value);
        unitEditBtn_->SetUnitID(unit);
        break;
    }
    case 25:
        if (editLink_)
            editLink_->SetEditorValue(text);
        break;
    case 26:
        richEdit_->LoadCellText(text);
        break;
    default:
        break;
    }
}

void TExtStringGrid::ShowCellEditor()
{
    // Opens the special control for the editor kind the session chose: reads a typed start value
    // when the kind needs one, loads and places the control, gives it the focus and passes on a
    // start key.
    const TEditorType kind = session_.Kind();
    const int col = Col();
    const int row = Row();
    const int real = RemapCol(col);
    const QString text = Cells(col, row);

    // Start values that come from typed reads may raise; the edit then never
    // began.
    int intValue = 0;
    double floatValue = 0;
    TDateTime dateValue = 0;
    try {
        if (kind == 1)
            intValue = IntCells(real, row);
        else if (kind == 20)
            floatValue = FloatCells(real, row);
        else if (kind == 22)
            dateValue = Trim(text).isEmpty() ? Date() : DateCells(real, row);
    } catch (...) {
        // The cell cannot be read as this editor reads it: the user is told
        // why, and the grid stays idle with the focus, no editor half-open.
        session_.SetEditPending(false);
        session_.SetEditorShown(false);
        session_.SetStartKey(QChar());
        LeaveEditorMode();
        FocusGrid();
        HandleCurrentException();
        return;
    }

    QWidget* w = nullptr;
    QRect r = EditorRect(col, row);
    // The session is marked as holding a special edit before any control shows, so the focus
    // events of the show already find it.
    session_.SetSpecialEditor(true);
    session_.SetEditPending(true);
    switch (GridEditKind::FamilyOf(kind)) {
    case GridEditKind::efSpin:
        // Kind 1 is whole numbers, 20 floats, 21 times; any other spin kind, such as 22, is a
        // date.
        spin_->SetSpinType(kind == 1 ? sptNormal : kind == 20 ? sptFloat : kind == 21 ? sptTime : sptDate);
        if (kind == 1)
            spin_->SetValue(intValue);
        else if (kind == 20)
            spin_->SetFloatValue(floatValue);
        else if (kind == 22)
            spin_->SetDateValue(dateValue);
        else
            spin_->SetText(text);
        w = spin_;
        break;
    case GridEditKind::efCombo:
        // A new edit: letters typed for an earlier one are no part of its search.
        combo_->view()->keyboardSearch(QString());
        combo_->SetStyle(kind == 2 ? csDropDown : csDropDownList);
        combo_->SetFlat(Look() == glSoft);
        combo_->SetEtched(Look() == glSoft);
        LoadSpecialEditor(text);
        w = combo_;
        break;
    case GridEditKind::efDatePicker:
        datePicker_->SetKind(kind == 6 ? TGridDatePicker::dkDate
                                       : kind == 7 ? TGridDatePicker::dkDateUpDown : TGridDatePicker::dkTime);
        LoadSpecialEditor(text);
        w = datePicker_;
        break;
    // The check box always opens unchecked, whatever the cell says.
    case GridEditKind::efCheckBox:
        LoadSpecialEditor(text);
        checkBox_->setChecked(false);
        w = checkBox_;
        break;
    case GridEditKind::efButton:
        LoadSpecialEditor(text);
        r.adjust(-1, -1, 1, 1);
        w = gridButton_;
        break;
    case GridEditKind::efEditBtn:
    case GridEditKind::efUnitEditBtn:
    case GridEditKind::efRichEdit:
        LoadSpecialEditor(text);
        w = SpecialControl();
        break;
    case GridEditKind::efEditLink:
        // The link learns its grid and real cell first, so that the control it creates or the
        // handler can read them.
        if (editLink_) {
            editLink_->grid_ = this;
            editLink_->editCol_ = real;
            editLink_->editRow_ = row;
            QWidget* parent = viewport();
            // In popup mode the control lives in a frameless popup placed at the cell's screen
            // position with the link's size, and fills it from the popup's origin.
            if (editLink_->PopupEdit()) {
                if (!linkPopup_)
                    linkPopup_ = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
                linkPopup_->setGeometry(QRect(viewport()->mapToGlobal(r.topLeft()),
                                              QSize(editLink_->PopupWidth(), editLink_->PopupHeight())));
                parent = linkPopup_;
                r = QRect(QPoint(0, 0), linkPopup_->size());
            }
            // The link's control is created once and afterwards only moved to the parent this edit
            // needs.
            w = editLink_->GetControl();
            if (!w)
                w = editLink_->CreateControl(parent);
            else if (w->parentWidget() != parent)
                w->setParent(parent);
            // The handler can adjust the link before the cell's value is loaded into it.
            if (OnGetEditorProp)
                OnGetEditorProp(this, real, row, editLink_);
            editLink_->SetEditorValue(text);
            if (linkPopup_ && parent == linkPopup_)
                linkPopup_->show();
        }
        break;
    default:
        break;
    }
    // No control for this kind: the session goes back to no edit, as if nothing had opened.
    if (!w) {
        session_.SetSpecialEditor(false);
        session_.SetEditPending(false);
        session_.SetStartKey(QChar());
        return;
    }
    if (kind == 2 || kind == 3) {
        // Kind 2 is a drop-down with its own text, kind 3 a fixed list; both can size their list
        // to the items.
        if (navigation_.AutoComboDropSize())
            combo_->SizeDropDownWidth();
    }
    w->setGeometry(r);
    // Enabled again here because HideSpecialControls disabled it.
    w->setEnabled(true);
    w->show();
    w->raise();
    session_.SetEditorShown(true);
    w->setFocus(Qt::OtherFocusReason);
    // With DirectComboDrop the list opens as soon as the combo shows.
    if ((kind == 2 || kind == 3) && mouseActions_.DirectComboDrop())
        combo_->showPopup();

    const QChar start = session_.StartKey();
    session_.SetStartKey(QChar());
    if (!start.isNull()) {
        // Delivered now, not posted: keys typed right after it may already
        // be waiting, and they go to the editor that has the focus, so a
        // posted start key would arrive behind them.
        QWidget* target = (kind == 2 && combo_->lineEdit()) ? static_cast<QWidget*>(combo_->lineEdit()) : w;
        // A key code of 0 with text: the receiver sees only the typed character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(start));
        QCoreApplication::sendEvent(target, &press);
    }
}

bool TExtStringGrid::SpecialEditorValue(QString& value) const
{
    // The spin's value leaves it inside its range, whichever way it is left.
    if (GridEditKind::FamilyOf(session_.Kind()) == GridEditKind::efSpin)
        spin_->CheckValue();
    // True with the value to write for kinds that write one, false for kinds whose control writes
    // nothing back to the cell.
    switch (session_.Kind()) {
    case 1:
    case 21:
        value = spin_->text();
        return true;
    case 20:
        // Formatted with floatFormat_, as SetFloatCells formats floats.
        value = GridCellValue::FromFloat(spin_->FloatValue(), floatFormat_);
        return true;
    case 22:
        value = GridCellValue::FromDate(spin_->DateValue());
        return true;
    case 2:
    case 3:
        value = combo_->currentText();
        return true;
    case 4:
    case 23:
    case 24:
        value = editBtn_->Text();
        return true;
    case 6:
    case 7:
        value = DateToStr(datePicker_->Date());
        return true;
    case 8:
        value = TimeToStr(datePicker_->Time());
        return true;
    case 17:
        // Value followed by unit, the reverse of the split in LoadSpecialEditor.
        value = unitEditBtn_->Text() + unitEditBtn_->UnitID();
        return true;
    case 26:
        value = richEdit_->CellText();
        return true;
    default:
        return false; // 5, 9 and 25 write nothing
    }
}

void TExtStringGrid::HideSpecialControls()
{
    // Visible controls are hidden and disabled; ShowCellEditor enables the next one again.
    QWidget* controls[] = {combo_, spin_, datePicker_, checkBox_, editBtn_, unitEditBtn_, gridButton_, richEdit_};
    for (QWidget* w : controls) {
        if (w->isVisible()) {
            w->hide();
            w->setEnabled(false);
        }
    }
    if (editLink_ && editLink_->GetControl()) {
        // A link shown in the popup goes with the popup; otherwise its control is hidden on its
        // own.
        if (linkPopup_ && linkPopup_->isVisible())
            linkPopup_->hide();
        else
            editLink_->GetControl()->hide();
    }
}

void TExtStringGrid::HideCellEditor()
{
    // hidingEditor_ stops re-entry from focus events raised while the editor closes.
    if (!session_.SpecialEditor() || hidingEditor_ || destroying_)
        return;
    TFlagGuard guard(hidingEditor_);
    QString value;
    if (SpecialEditorValue(value)) {
        // The value reaches the cell only through validation.
        if (!CellValidate(value))
            return;
    } else {
        session_.SetEditPending(false);
    }
    QWidget* control = SpecialControl();
    // Focus in a child of the control, such as a combo's line edit, counts as the control's focus.
    const bool hadFocus = control && (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    session_.SetSpecialEditor(false);
    session_.SetEditorShown(false);
    session_.SetStartKey(QChar());
    // The grid takes the focus before the control goes, so that it never
    // wanders out of the grid (and back) on the way.
    if (hadFocus)
        FocusGrid();
    HideSpecialControls();
    LeaveEditorMode();
}

bool TExtStringGrid::EndSpecialEdit(int Key, Qt::KeyboardModifiers Shift)
{
    // True means the key may go on; false means the editor stays open.
    if (!session_.SpecialEditor())
        return true;
    if (Key == Qt::Key_Escape) {
        // The edit is abandoned: the cell keeps the text it had.
        RestoreSpecialEditor();
        session_.SetEditPending(false);
    } else {
        QString value;
        // A refused value keeps the key from doing anything else.
        if (SpecialEditorValue(value) && !CellValidate(value))
            return false; // the cell's text is back in the editor, which stays
    }
    // The validation may have sent the user elsewhere (a field to explain
    // the value): the key then ends the edit and goes no further. Asked of
    // the window, not of the application: after a message box the window
    // waits for the window manager to be active again, and until then the
    // application has no focus widget at all.
    const QWidget* before = window()->focusWidget();
    // No focus widget at all, or focus still in the grid or one of its children, means the user
    // was not sent elsewhere.
    const bool focusStays = !before || before == this || isAncestorOf(before);
    HideCellEditor();
    // Still open: HideCellEditor's own validation refused.
    if (session_.SpecialEditor())
        return false;
    if (!focusStays)
        return true;
    FocusGrid();
    int k = Key;
    // KeyDown may clear k when the grid used the key; Enter advances only when it was left.
    KeyDown(k, Shift);
    // Enter moves on from the cell as it does after a text edit (with
    // AdvanceOnEnter), so that what is typed next lands in the next cell.
    if (k != 0 && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !destroying_)
        AdvanceCell(Col(), Row(), true, false, false);
    return true;
}

void TExtStringGrid::RestoreSpecialEditor()
{
    // Kind 5, the check box, always goes back to unchecked.
    if (session_.Kind() == 5) {
        checkBox_->setChecked(false);
        return;
    }
    if (session_.Kind() == 3) {
        // Back to the starting text: the item equal to it, or no item at
        // all (opening an empty cell shows a first item it never held).
        combo_->setCurrentIndex(
            combo_->findText(session_.EditText(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
        return;
    }
    // Every other kind reloads the start text recorded in the session.
    LoadSpecialEditor(session_.EditText());
}

void TExtStringGrid::FocusGrid()
{
    // A disabled grid cannot take the focus, so it is not asked to.
    if (!destroying_ && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

bool TExtStringGrid::CellValidate(const QString& Value)
{
    if (destroying_)
        return true;
    // Validating an edit whose row or column is gone would hand the handler a cell outside the
    // grid.
    if (session_.EditPending() && (session_.EditRow() >= RowCount() || RemapColInv(session_.EditCol()) < 0)) {
        // The cell went with its row while its edit was open: nothing is
        // left to judge, and the handler would reach past the grid.
        session_.SetEditPending(false);
        return true;
    }
    // The session runs the validation and calls back HostValidate, HostSetCellText and HostReopen
    // with real column indexes.
    return session_.CellValidate(*this, Value);
}

bool TExtStringGrid::EndPendingEdit()
{
    // True once no edit is open or pending; false when a validation refused and the edit stays.
    if (destroying_)
        return true;
    if (session_.SpecialEditor()) {
        HideCellEditor();
        if (session_.SpecialEditor())
            return false;
    }
    if (session_.EditPending() &&
        !CellValidate(Cells(RemapColInv(session_.EditCol()), session_.EditRow())))
        return false;
    // The text editor, if still open, closes after its value passed.
    if (EditorMode())
        HideEditor();
    return true;
}

QString TExtStringGrid::HostCellText(int col, int row) const
{
    // The session works with real columns; this turns them into visible ones.
    return Cells(RemapColInv(col), row);
}

void TExtStringGrid::HostSetCellText(int col, int row, const QString& text)
{
    const int c = RemapColInv(col);
    // Nothing is written when the cell is gone.
    if (row < 0 || row >= RowCount() || c < 0)
        return; // the handler removed the row
    if (Cells(c, row) != text)
        SetCells(c, row, text);
}

void TExtStringGrid::HostValidate(int col, int row, QString& value, bool& valid)
{
    // Auto-correction runs first, then the handler judges the corrected value, then errors are
    // marked in the text the handler left.
    if (cellChecker_ && cellChecker_->AutoCorrect())
        value = cellChecker_->Correct(this, value, col, row);
    if (OnCellValidate)
        OnCellValidate(this, col, row, value, valid);
    if (cellChecker_ && cellChecker_->AutoMarkError())
        value = cellChecker_->MarkError(this, value, col, row);
}

void TExtStringGrid::HostCellsChanged(int col, int row)
{
    CellsChanged(TGridRect{col, row, col, row});
}

void TExtStringGrid::HostReopen(int col, int row)
{
    // Brings the user back to a refused cell: moves the selection there without asking handlers,
    // then shows the special control again or the text editor.
    const int c = RemapColInv(col);
    if (row < 0 || row >= RowCount())
        return;
    if (Col() != c || Row() != row)
        SetSelection(TGridRect{c, row, c, row});
    if (session_.SpecialEditor()) {
        // The special control gets the cell's current text back.
        LoadSpecialEditor(Cells(c, row));
        if (QWidget* w = SpecialControl()) {
            w->show();
            w->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // reopening_ lets CanEditShow answer with the base grid alone.
    TFlagGuard guard(reopening_);
    if (TExtInplaceEdit* e = NormalEdit(); e && e->isVisible()) {
        e->UpdateContents();
        e->setFocus(Qt::OtherFocusReason);
        return;
    }
    ShowEditor();
    if (TExtInplaceEdit* e = NormalEdit())
        e->setFocus(Qt::OtherFocusReason);
}

// ---- cell selection --------------------------------------------------------------------------

bool TExtStringGrid::SelectCell(int ACol, int ARow)
{
    // Every veto handler shares one allow flag, so any of them can refuse the move; OnCellChanging
    // is skipped while advancing_ is set.
    if (destroying_)
        return true;
    // A special editor ends before another cell becomes current.
    if (session_.SpecialEditor()) {
        // The special editor's own cell is already current; nothing to do.
        if (session_.EditCol() == RemapCol(ACol) && session_.EditRow() == ARow)
            return true; // its own cell: nothing changes
        HideCellEditor();
        // Its value was refused: the current cell does not change.
        if (session_.SpecialEditor())
            return false;
    }
    const int oldCol = Col();
    const int oldRow = Row();
    const int realNew = RemapCol(ACol);
    const int realOld = RemapCol(oldCol);
    const bool rowChanges = ARow != oldRow;
    const bool colChanges = ACol != oldCol;
    bool allow = true;
    if (rowChanges && OnRowChanging)
        OnRowChanging(this, oldRow, ARow, allow);
    if (colChanges && OnColChanging)
        OnColChanging(this, realOld, realNew, allow);
    if ((rowChanges || colChanges) && !advancing_ && OnCellChanging)
        OnCellChanging(this, oldRow, realOld, ARow, realNew, allow);
    if (!allow)
        return false;

    // A pending edit of another cell must be accepted first.
    if (session_.EditPending() && (session_.EditCol() != realNew || session_.EditRow() != ARow)) {
        const int editCol = RemapColInv(session_.EditCol());
        if (!CellValidate(Cells(editCol, session_.EditRow())))
            return false;
        // The open editor already shows what was validated and needs no further sync.
        if (InplaceCol() == editCol && InplaceRow() == session_.EditRow())
            MarkEditorSynced();
    }
    // Note the argument order: IsFixedCell takes the row first and the real column second.
    if (IsFixedCell(ARow, realNew))
        return false;

    // A new edit start is recorded only when none is pending.
    if (!session_.EditPending())
        session_.MarkEditCell(realNew, ARow, Cells(ACol, ARow));
    if (!HasCheckBox(ACol, ARow)) {
        // CanEditCell may switch goEditing per cell. editingSwitchedOff_ remembers that the grid,
        // not the program, turned it off, so the next editable cell can turn it back on. Example:
        // goEditing on, the handler refuses cell A, so editing goes off; the handler allows cell
        // B, so editing comes back.
        bool canEdit = (Options() & goEditing) || editingSwitchedOff_;
        CanEditCell(ARow, realNew, canEdit);
        if (canEdit && !(Options() & goEditing)) {
            editingSwitchedOff_ = false;
            SetOptions(Options() | goEditing);
        } else if (!canEdit && (Options() & goEditing)) {
            editingSwitchedOff_ = true;
            SetOptions(Options() & ~TGridOptions(goEditing));
        }
    }
    if (richEdit_->isVisible())
        richEdit_->hide();

    // The base grid can still refuse after everything above has run.
    if (!TStringGrid::SelectCell(ACol, ARow))
        return false;
    // The headers of the old and new row and column are repainted so the active-cell highlight
    // follows the cell.
    if (ActiveCellShow()) {
        InvalidateRow(oldRow);
        InvalidateRow(ARow);
        InvalidateCol(oldCol);
        InvalidateCol(ACol);
    }
    return true;
}


void TExtStringGrid::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // The cell under the press: the inherited press may scroll a partly
    // shown cell into view, and the cell then under the point is another.
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    // Where a header click started (the release decides whether it sorts).
    sortPressCol_ = Button == Qt::LeftButton ? col : -1;
    sortPressRow_ = Button == Qt::LeftButton ? row : -1;
    if (Button == Qt::LeftButton) {
        // A sizing that starts here is finished by the release (EndUserSizing).
        TGridState st = gsNormal;
        int index = -1, pos = 0, ofs = 0;
        CalcSizingState(X, Y, st, index, pos, ofs);
        sizingState_ = st;
        sizingIndex_ = index;
        sizingOfs_ = ofs;
        // The size before sizing began, for the row or column being sized.
        sizingOld_ = st == gsColSizing ? ColWidths(index) : st == gsRowSizing ? RowHeights(index) : 0;
    }
    if (Button == Qt::LeftButton)
        pressEditHeld_ = false;
    // While the inherited press runs on a normal cell of a grid that is a drag source, a call to
    // ShowEditor is only noted in pressEditHeld_, so a drag can begin without an editor opening;
    // the rollback restores the old value when the function returns.
    const QScopedValueRollback hold(holdPressEdit_, Button == Qt::LeftButton && OleDropSource() &&
                                                        col >= TStringGrid::FixedCols() &&
                                                        row >= TStringGrid::FixedRows() && !EditorMode());
    const bool wasEditing = EditorMode();
    TStringGrid::MouseDown(Button, Shift, X, Y);
    // The press may have set off teardown, or it was outside the cells.
    if (destroying_ || col < 0 || row < 0)
        return;
    if (Button == Qt::RightButton) {
        if (OnRightClickCell)
            OnRightClickCell(this, row, RemapCol(col));
        // A right click on a URL cell that may be edited makes it current and opens its editor.
        if (!destroying_ && URLShow() && URLEdit() && UrlCell(col, row) && col >= TStringGrid::FixedCols() &&
            row >= TStringGrid::FixedRows()) {
            if (col != Col() || row != Row())
                FocusCell(col, row, true);
            if (col == Col() && row == Row())
                ShowEditor();
        }
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    // With a validation handler, a left press records the cell as the start of an edit.
    if (OnCellValidate && !session_.EditPending())
        MarkEditCell(col, row);
    if (OnClickCell)
        OnClickCell(this, row, RemapCol(col));
    // A list cell drops its list at the first click.
    if (mouseActions_.DirectComboDrop() && !destroying_ && OpenComboList(col, row))
        return;
    const QRect r = CellRect(col, row);
    // Opens the editor only for a click on the current normal cell at least four pixels inside its
    // left and right edges. Example: cell from x 100 to 199, so X must be from 104 to 195.
    if (mouseActions_.DirectEdit() && col == Col() && row == Row() && col >= TStringGrid::FixedCols() &&
        row >= TStringGrid::FixedRows() && !HasCheckBox(col, row) && X > r.left() + 3 && X < r.right() - 3 &&
        !EditorMode())
        ShowEditor();
    // An editor this press opened puts its caret where the user clicked
    // instead of selecting the text.
    if (!wasEditing && EditorMode() && mouseActions_.CaretPositioning())
        if (TExtInplaceEdit* e = NormalEdit(); e && e->isVisible())
            e->PlaceCaretAt(e->mapFrom(viewport(), QPoint(X, Y)));
}

void TExtStringGrid::ShowEditor()
{
    // A press that may start a drag: the request is only recorded in pressEditHeld_.
    if (holdPressEdit_) {
        pressEditHeld_ = true;
        return;
    }
    TStringGrid::ShowEditor();
}

void TExtStringGrid::DblClick()
{
    TStringGrid::DblClick();
    if (destroying_ || !OnDblClickCell)
        return;
    // The cell is found from the cursor's position when the double click is handled.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    int col = -1, row = -1;
    MouseToCell(p.x(), p.y(), col, row);
    if (col >= 0 && row >= 0)
        OnDblClickCell(this, row, RemapCol(col));
}

void TExtStringGrid::DoEnter()
{
    TStringGrid::DoEnter();
    if (destroying_ || Col() < 0 || Row() < 0)
        return;
    // Runs SelectCell on the current cell again so the per-cell editing permission applies on
    // entry.
    SelectCell(Col(), Row());
    if (!session_.EditPending())
        MarkEditCell(Col(), Row());
}

void TExtStringGrid::DoExit()
{
    if (!destroying_) {
        if (session_.SpecialEditor())
            HideCellEditor();
        // HideCellEditor refused the value, so the focus does not leave.
        if (session_.SpecialEditor())
            return; // refused: the editor has the focus again
        if (session_.EditorShown() && session_.EditPending() &&
            !CellValidate(Cells(RemapColInv(session_.EditCol()), session_.EditRow())))
            return; // refused: the user is back in the cell's editor
    }
    TStringGrid::DoExit();
}

void TExtStringGrid::focusInEvent(QFocusEvent* e)
{
    TStringGrid::focusInEvent(e);
    // A special editor still open when the grid itself gets the focus is closed, through
    // validation.
    if (session_.SpecialEditor() && !hidingEditor_)
        HideCellEditor();
    if (destroying_)
        return;
    if (richEdit_->isVisible())
        richEdit_->hide();
    // A grid of its one fixed row (column) has no cell to stand on.
    if ((RowCount() == 1 && fixedRowAlways_) || (ColCount() == 1 && fixedColAlways_)) {
        ClearSelection();
        return;
    }
    TEditorType kind = 0;
    // AlwaysEdit opens the text editor only for cells without a special editor kind, and never
    // while an editor is being closed.
    if (navigation_.AlwaysEdit() && !closingEditor_ && Col() >= 0 && Row() >= 0 && !EditorMode()) {
        GetCellEditor(RemapCol(Col()), Row(), kind);
        if (kind == 0 && CanEditShow())
            ShowEditor();
    }
}

void TExtStringGrid::showEvent(QShowEvent* e)
{
    TStringGrid::showEvent(e);
    // Everything below runs on the first show only.
    if (windowCreated_)
        return;
    windowCreated_ = true;
    blinkTimer_ = startTimer(kBlinkInterval);
    LoadColumnSizes();
    // The grid follows the size of its window when SizeWithForm is set.
    QWidget* form = window();
    if (form && form != this) {
        form_ = form;
        formSize_ = form->size();
        form->installEventFilter(this);
    }
}

bool TExtStringGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == form_ && e->type() == QEvent::Resize && !destroying_) {
        const QSize now = static_cast<QResizeEvent*>(e)->size();
        if (SizeWithForm()) {
            // The grid changes by as much as the form did. Example: form from 800x600 to 900x650,
            // grid from 400x300 to 500x350.
            const int w = width() + now.width() - formSize_.width();
            const int h = height() + now.height() - formSize_.height();
            if (w > 0 && h > 0)
                resize(w, h);
        }
        // Remembered even when the size was not applied, so the next change is measured from the
        // form's current size.
        formSize_ = now;
    }
    return TStringGrid::eventFilter(watched, e);
}

void TExtStringGrid::wheelEvent(QWheelEvent* e)
{
    if ((e->modifiers() & Qt::ControlModifier) && wheelZoom_) {
        // Towards the user (a negative turn) enlarges.
        const int dy = e->angleDelta().y();
        if (dy != 0)
            Zoom(dy < 0 ? zoomStep_ : -zoomStep_);
        e->accept();
        return;
    }
    if (!EnableWheel()) {
        e->ignore();
        return;
    }
    // The wheel scrolls the view; the current cell stays where it is, so no
    // row is left, validated or entered on the way.
    const QPoint delta = e->angleDelta();
    const bool vertical = delta.y() != 0;
    // Turns are added up in units of 120 per notch and the remainder is kept, so small turns add
    // up. Example: three turns of 40 give one notch on the third.
    wheelRest_ += vertical ? delta.y() : delta.x();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0) {
        // Example: one notch towards the user is -120, notches is -1, and the top row moves down
        // by the system's lines per notch; horizontal turns move one column per notch.
        if (vertical)
            SetTopRow(TopRow() - notches * std::max(1, QApplication::wheelScrollLines()));
        else
            SetLeftCol(LeftCol() - notches);
    }
    e->accept();
}

namespace {

// Reads (or writes) the widths of a column-width store.
template <class F>
void WithColumnStore(const TColumnSize& cs, F&& f)
{
    // An ini-file store uses Key as the file name and Section as its section.
    if (cs.Location() == clIniFile) {
        TIniFile ini(cs.Key());
        f([&](const QString& ident, int def) { return ini.ReadInteger(cs.Section(), ident, def); },
          [&](const QString& ident, int v) { ini.WriteInteger(cs.Section(), ident, v); });
        return;
    }
    // Otherwise a user-scope ini-format settings store under a fixed organisation and application
    // name; the group is Key with backslashes turned into slashes, then the section. Example: key
    // "Soft\App" and section "Main" give group "Soft/App/Main".
    QSettings reg(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KVD"), QStringLiteral("Grids"));
    reg.beginGroup(QString(cs.Key()).replace(u'\\', u'/') + u'/' + cs.Section());
    f([&](const QString& ident, int def) { return reg.value(ident, def).toInt(); },
      [&](const QString& ident, int v) { reg.setValue(ident, v); });
}

} // namespace

void TExtStringGrid::LoadColumnSizes()
{
    // Only with saving switched on and a key and a section given.
    if (!columnSize_.Save() || columnSize_.Key().isEmpty() || columnSize_.Section().isEmpty())
        return;
    WithColumnStore(columnSize_, [this](auto read, auto) {
        for (int c = 0; c < ColCount(); ++c) {
            // Values are named Col0, Col1 and so on; -1 means none stored, and that column keeps
            // its width.
            const int w = read(QStringLiteral("Col") + QString::number(c), -1);
            if (w != -1)
                SetColWidths(c, w);
        }
    });
}

void TExtStringGrid::SaveColumnSizes()
{
    if (!columnSize_.Save() || columnSize_.Key().isEmpty() || columnSize_.Section().isEmpty())
        return;
    WithColumnStore(columnSize_, [this](auto, auto write) {
        // One value per current column, visible index as the name.
        for (int c = 0; c < ColCount(); ++c)
            write(QStringLiteral("Col") + QString::number(c), ColWidths(c));
    });
}

// ---- typed cell access -------------------------------------------------------------------------

int TExtStringGrid::IntCells(int ACol, int ARow) const
{
    // The typed accessors take real column indexes; ShowCellEditor treats a throw from these reads
    // as a cell its editor cannot open.
    return GridCellValue::ToInt(Cells(RemapColInv(ACol), ARow));
}

void TExtStringGrid::SetIntCells(int ACol, int ARow, int Value)
{
    SetCells(RemapColInv(ACol), ARow, GridCellValue::FromInt(Value));
}

double TExtStringGrid::FloatCells(int ACol, int ARow) const
{
    return GridCellValue::ToFloat(Cells(RemapColInv(ACol), ARow));
}

void TExtStringGrid::SetFloatCells(int ACol, int ARow, double Value)
{
    SetCells(RemapColInv(ACol), ARow, GridCellValue::FromFloat(Value, floatFormat_));
}

TDateTime TExtStringGrid::DateCells(int ACol, int ARow) const
{
    return GridCellValue::ToDate(Cells(RemapColInv(ACol), ARow));
}

void TExtStringGrid::SetDateCells(int ACol, int ARow, TDateTime Value)
{
    SetCells(RemapColInv(ACol), ARow, GridCellValue::FromDate(Value));
}

// ---- rows and columns ------------------------------------------------------------------------------

void TExtStringGrid::InsertRows(int RowIndex, int RCount)
{
    // An index beyond the end appends.
    if (RCount < 1 || RowIndex < 0)
        return;
    RowIndex = std::min(RowIndex, RowCount());
    const int old = RowCount();
    const int lastCol = ColCount() - 1;
    // The last column's width is restored at the end if the row change altered it.
    const int lastWidth = ColWidths(lastCol);

    // Row records move, carrying cells and objects; the new rows are empty.
    CellStore().InsertRows(RowIndex, RCount);
    if (!rowMarks_.empty())
        rowMarks_.insert(rowMarks_.begin() + std::min<size_t>(RowIndex, rowMarks_.size()), RCount, false);
    if (!graphics_.empty())
        graphics_.insert(graphics_.begin() + std::min<size_t>(RowIndex, graphics_.size()), RCount,
                         std::vector<std::shared_ptr<TCellGraphic>>());
    SetRowCount(old + RCount);

    if (rowHeightsTouched_) {
        // Heights move down from the bottom, so each source is read before it is overwritten.
        // Example: 10 rows, 2 inserted at 3: rows 11 to 5 take the heights of rows 9 to 3, and
        // rows 3 and 4 get the default height.
        for (int r = RowCount() - 1; r >= RowIndex + RCount; --r) {
            const int h = RowHeights(r - RCount);
            if (RowHeights(r) != h)
                SetRowHeights(r, h);
        }
        for (int r = RowIndex; r < RowIndex + RCount; ++r)
            if (RowHeights(r) != DefaultRowHeight())
                SetRowHeights(r, DefaultRowHeight());
    }
    // The store's new rows are emptied once more, hidden columns included.
    ClearRows(RowIndex, RCount);
    if (ColWidths(lastCol) != lastWidth)
        SetColWidths(lastCol, lastWidth);
}

void TExtStringGrid::DeleteRowRange(int index, int count, int keepRow)
{
    // Removes count rows at index; the caller has already clamped both and chosen keepRow, a row
    // that is still valid after the removal.
    const int old = RowCount();
    const int lastCol = ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    const int top = TopRow();

    if (rowHeightsTouched_) {
        // Heights move up over the removed rows before the rows go.
        for (int r = index; r + count < old; ++r) {
            const int h = RowHeights(r + count);
            if (RowHeights(r) != h)
                SetRowHeights(r, h);
        }
    }
    // Park the current cell where it will stay, without asking anyone.
    if (keepRow != Row()) {
        const int c = Col();
        // SetSelection moves the current cell without SelectCell's handlers and validation.
        SetSelection(TGridRect{c, keepRow, c, keepRow});
    }
    CellStore().RemoveRows(index, count);
    if (!rowMarks_.empty())
        rowMarks_.erase(rowMarks_.begin() + std::min<size_t>(index, rowMarks_.size()),
                        rowMarks_.begin() + std::min<size_t>(index + count, rowMarks_.size()));
    if (!graphics_.empty())
        graphics_.erase(graphics_.begin() + std::min<size_t>(index, graphics_.size()),
                        graphics_.begin() + std::min<size_t>(index + count, graphics_.size()));
    {
        // The row count shrinks below rows already gone from the store.
        TStringGrid::SetRowCount(old - count);
    }
    if (ColWidths(lastCol) != lastWidth)
        SetColWidths(lastCol, lastWidth);
    // The earlier top row is restored when it still exists and is not fixed.
    if (top < RowCount() && TopRow() != top && top >= TStringGrid::FixedRows())
        SetTopRow(top);
}

void TExtStringGrid::RemoveRows(int RowIndex, int RCount)
{
    if (RowIndex < 0 || RCount < 1 || RowIndex >= RowCount())
        return;
    // The count is cut at the end of the grid.
    RCount = std::min(RCount, RowCount() - RowIndex);
    bool clearLast = false;
    if (RCount >= RowCount()) {
        // A grid keeps at least one row: it stays, emptied.
        RCount = RowCount() - 1;
        clearLast = true;
    }
    if (RCount > 0) {
        const int newCount = RowCount() - RCount;
        // A current row past the new end goes to the first normal row, or to the last row when no
        // normal row remains. Example: 10 rows, 1 fixed, rows 5 to 9 removed, current row 8: 5
        // rows remain and the current row becomes 1.
        int keep = Row();
        if (keep >= newCount) {
            const int firstNormal = TStringGrid::FixedRows();
            keep = firstNormal < newCount ? firstNormal : newCount - 1;
        }
        DeleteRowRange(RowIndex, RCount, keep);
        if (Row() == keep && keep < RowCount() && keep >= TStringGrid::FixedRows() && TopRow() > keep)
            SetTopRow(keep);
    }
    if (clearLast)
        ClearRect(0, 0, LastColumnIncludingHidden(), 0);
    // The reported range runs from the first removed row to one past the last.
    CellsChanged(TGridRect{0, RowIndex, ColCount() - 1, RowIndex + RCount});
}

void TExtStringGrid::RemoveRowsKeepFooters(int RowIndex, int RCount)
{
    // Footer rows are never removed; the count stops at the first footer. Example: 12 rows with 2
    // footers: footers start at 10, so removing from 8 takes at most 2 rows.
    const int footerStart = RowCount() - fixedFooters_;
    if (RowIndex < 0 || RCount < 1 || RowIndex >= footerStart)
        return;
    RCount = std::min(RCount, footerStart - RowIndex);
    if (RCount >= RowCount())
        RCount = RowCount() - 1;
    if (RCount < 1)
        return;
    // advancing_ keeps OnCellChanging quiet while the current cell is moved here.
    TFlagGuard noEdit(advancing_);
    const bool wasEditing = EditorMode();
    if (wasEditing)
        SetEditorMode(false);

    const int newCount = RowCount() - RCount;
    const int lastAbove = newCount - fixedFooters_ - 1;
    int keep = Row();
    bool clearSelection = false;
    // A current row that would land among the footers goes to the last row above them when that
    // row is normal; otherwise the selection is cleared.
    if (keep >= newCount - fixedFooters_) {
        if (lastAbove >= TStringGrid::FixedRows())
            keep = lastAbove;
        else {
            keep = std::max(0, std::min(keep, newCount - 1));
            clearSelection = true;
        }
    }
    DeleteRowRange(RowIndex, RCount, keep);
    if (clearSelection) {
        // No normal row is left: the selection leaves the cells.
        SetSelection(TGridRect{-1, -1, -1, -1});
    }
    if (TopRow() > RowCount() - 1 && RowCount() - 1 >= TStringGrid::FixedRows())
        SetTopRow(RowCount() - 1);
    CellsChanged(TGridRect{0, RowIndex, ColCount() - 1, RowIndex + RCount});
}

void TExtStringGrid::RemoveCols(int ColIndex, int CCount)
{
    if (ColIndex < 0 || CCount < 1 || ColIndex >= ColCount())
        return;
    CCount = std::min(CCount, ColCount() - ColIndex);
    // At least one column is always left.
    if (CCount >= ColCount())
        CCount = ColCount() - 1;
    if (CCount < 1)
        return;
    const int old = ColCount();
    // Widths move left over the removed columns before the columns go.
    for (int c = ColIndex; c + CCount < old; ++c) {
        const int w = ColWidths(c + CCount);
        if (ColWidths(c) != w)
            SetColWidths(c, w);
    }
    // A current column past the new end goes to the first normal column, or to the last column
    // when none is left.
    if (Col() >= old - CCount) {
        const int c = std::max(std::min(TStringGrid::FixedCols(), old - CCount - 1), 0);
        SetSelection(TGridRect{c, Row(), c, Row()});
    }
    CellStore().RemoveCols(ColIndex, CCount);
    // Each row's graphics lose the removed columns; shorter rows are left as they are.
    for (auto& row : graphics_)
        if (static_cast<int>(row.size()) > ColIndex)
            row.erase(row.begin() + ColIndex, row.begin() + std::min<int>(ColIndex + CCount, row.size()));
    TStringGrid::SetColCount(old - CCount);
    CellsChanged(TGridRect{ColIndex, 0, old - 1, RowCount() - 1});
}

void TExtStringGrid::InsertCols(int ColIndex, int CCount)
{
    if (ColIndex < 0 || CCount < 1)
        return;
    ColIndex = std::min(ColIndex, ColCount());
    const int old = ColCount();
    CellStore().InsertCols(ColIndex, CCount);
    for (auto& row : graphics_)
        if (static_cast<int>(row.size()) > ColIndex)
            row.insert(row.begin() + ColIndex, CCount, nullptr);
    SetColCount(old + CCount);
    // Widths move right from the end, then the new columns get the default width.
    for (int c = ColCount() - 1; c >= ColIndex + CCount; --c) {
        const int w = ColWidths(c - CCount);
        if (ColWidths(c) != w)
            SetColWidths(c, w);
    }
    for (int c = ColIndex; c < ColIndex + CCount; ++c)
        if (ColWidths(c) != DefaultColWidth())
            SetColWidths(c, DefaultColWidth());
}

void TExtStringGrid::SwapRows(int ARow1, int ARow2)
{
    // Equal or out-of-range rows do nothing.
    if (ARow1 == ARow2 || ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount())
        return;
    const int a = std::min(ARow1, ARow2);
    const int b = std::max(ARow1, ARow2);
    CellStore().SwapRows(a, b);
    // Marks and graphics swap only when their vectors reach the higher row.
    if (static_cast<size_t>(b) < rowMarks_.size()) {
        const bool markA = rowMarks_[a];
        rowMarks_[a] = rowMarks_[b];
        rowMarks_[b] = markA;
    }
    if (static_cast<size_t>(b) < graphics_.size())
        std::swap(graphics_[a], graphics_[b]);
    const int ha = RowHeights(a);
    const int hb = RowHeights(b);
    if (ha != hb) {
        SetRowHeights(a, hb);
        SetRowHeights(b, ha);
    }
    // While painting is suspended (a sort) the whole grid repaints at the end.
    if (updateCount_ == 0) {
        InvalidateRow(a);
        InvalidateRow(b);
    }
}

void TExtStringGrid::PermuteRows(const std::vector<int>& order)
{
    // order[p] is the old index of the row that ends up at p. Example: order {2,0,1} puts old row
    // 2 first.
    CellStore().PermuteRows(order);
    const size_t n = order.size();
    auto permute = [&](auto& v) {
        if (v.empty())
            return;
        // Entries past the order's length stay where they are; a source index beyond the vector
        // leaves a default entry.
        std::remove_reference_t<decltype(v)> out(std::max(v.size(), n));
        for (size_t p = 0; p < n; ++p)
            if (static_cast<size_t>(order[p]) < v.size())
                out[p] = std::move(v[static_cast<size_t>(order[p])]);
        for (size_t p = n; p < v.size(); ++p)
            out[p] = std::move(v[p]);
        v.swap(out);
    };
    permute(rowMarks_);
    permute(graphics_);
    std::vector<int> heights(n);
    // Heights are rewritten only when they are not all equal, and then only where they change.
    bool sameHeights = true;
    for (size_t r = 0; r < n; ++r) {
        heights[r] = RowHeights(static_cast<int>(r));
        sameHeights = sameHeights && heights[r] == heights[0];
    }
    if (!sameHeights)
        for (size_t p = 0; p < n; ++p)
            if (const int h = heights[static_cast<size_t>(order[p])]; h != heights[p])
                SetRowHeights(static_cast<int>(p), h);
    if (updateCount_ == 0)
        InvalidateGrid();
}

void TExtStringGrid::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    // Corners may come in either order; rows are cut to the grid, and each row's column end is cut
    // to that row's width in the store, so hidden columns are cleared when the range covers them.
    if (ACol1 > ACol2)
        std::swap(ACol1, ACol2);
    if (ARow1 > ARow2)
        std::swap(ARow1, ARow2);
    const int r1 = std::max(0, ARow1);
    const int r2 = std::min(RowCount() - 1, ARow2);
    const int c1 = std::max(0, ACol1);
    for (int r = r1; r <= r2; ++r) {
        const int c2 = std::min(ACol2, CellStore().RowWidth(r) - 1);
        for (int c = c1; c <= c2; ++c)
            if (!Cells(c, r).isEmpty())
                SetCells(c, r, QString());
        // Graphics in the range are dropped only while graphics are enabled.
        if (EnableGraphics() && static_cast<size_t>(r) < graphics_.size()) {
            auto& row = graphics_[r];
            for (int c = c1; c <= ACol2 && c < static_cast<int>(row.size()); ++c)
                row[c].reset();
        }
    }
    // The reported range is the one asked for, not the clipped one.
    CellsChanged(TGridRect{ACol1, ARow1, ACol2, ARow2});
}

void TExtStringGrid::ClearRows(int RowIndex, int RCount)
{
    if (RowCount() < 1 || ColCount() < 1 || RCount < 1)
        return;
    ClearRect(0, RowIndex, LastColumnIncludingHidden(), RowIndex + RCount - 1);
}

void TExtStringGrid::ClearCols(int ColIndex, int CCount)
{
    if (RowCount() < 1 || ColCount() < 1 || CCount < 1)
        return;
    ClearRect(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
}

void TExtStringGrid::ClearAll()
{
    if (RowCount() >= 1 && ColCount() >= 1) {
        // The widest row in the store sets the column range, so hidden columns are emptied too.
        int widest = ColCount();
        for (int r = 0; r < RowCount(); ++r)
            widest = std::max(widest, CellStore().RowWidth(r));
        ClearRect(0, 0, widest - 1, RowCount() - 1);
        for (auto& row : graphics_)
            row.clear();
    }
    searchText_.clear();
}

void TExtStringGrid::RemoveSelectedRows()
{
    // Walks from the bottom, so removing a row never moves the rows still to be visited.
    for (int r = RowCount() - 1; r >= 0; --r)
        if (static_cast<size_t>(r) < rowMarks_.size() && rowMarks_[r])
            RemoveRows(r, 1);
}

bool TExtStringGrid::RowSelected(int ARow) const
{
    // Rows outside the grid raise an error; a row past the marks vector counts as unmarked.
    if (ARow < 0 || ARow >= RowCount())
        throw EExtGridError(GridCellValue::ErrInvalidRow());
    return static_cast<size_t>(ARow) < rowMarks_.size() && rowMarks_[ARow];
}

void TExtStringGrid::SetRowSelected(int ARow, bool Value)
{
    if (ARow < 0 || ARow >= RowCount())
        throw EExtGridError(GridCellValue::ErrInvalidRow());
    // The marks vector grows on first use to the current row count.
    if (rowMarks_.size() < static_cast<size_t>(RowCount()))
        rowMarks_.resize(RowCount(), false);
    rowMarks_[ARow] = Value;
    InvalidateRow(ARow);
}

void TExtStringGrid::ClearRowSelect()
{
    std::fill(rowMarks_.begin(), rowMarks_.end(), false);
    InvalidateGrid();
}

int TExtStringGrid::RowSelectCount() const
{
    // Counts marks on every row the vector covers.
    return static_cast<int>(std::count(rowMarks_.begin(), rowMarks_.end(), true));
}

void TExtStringGrid::CellsChanged(const TGridRect& R)
{
    if (OnCellsChanged && !destroying_)
        OnCellsChanged(this, R);
}

// ---- cell graphics ----------------------------------------------------------------------------------

void TExtStringGrid::AddCheckBox(int ACol, int ARow, bool State)
{
    // Kind 4 is a check box whose state lives in the graphic; the rows vector grows to the row
    // count and the row to the column.
    if (ARow < 0 || ARow >= RowCount() || ACol < 0)
        return;
    graphics_.resize(std::max<size_t>(graphics_.size(), RowCount()));
    auto& row = graphics_[ARow];
    if (static_cast<int>(row.size()) <= ACol)
        row.resize(ACol + 1);
    row[ACol] = std::make_shared<TCellGraphic>();
    row[ACol]->Kind = 4;
    row[ACol]->State = State;
    InvalidateCell(ACol, ARow);
}

void TExtStringGrid::RemoveGraphic(int ACol, int ARow)
{
    if (ARow < 0 || static_cast<size_t>(ARow) >= graphics_.size())
        return;
    auto& row = graphics_[ARow];
    // A column outside the row leaves nothing to drop, but the cell is still repainted.
    if (ACol >= 0 && ACol < static_cast<int>(row.size()))
        row[ACol].reset();
    InvalidateCell(ACol, ARow);
}

TCellGraphic* TExtStringGrid::GetCellGraphic(int ACol, int ARow) const
{
    // With graphics disabled every cell reports none, whatever is stored.
    if (!EnableGraphics() || ARow < 0 || static_cast<size_t>(ARow) >= graphics_.size() || ACol < 0)
        return nullptr;
    const auto& row = graphics_[ARow];
    return ACol < static_cast<int>(row.size()) ? row[ACol].get() : nullptr;
}

int TExtStringGrid::GetCellGraphicKind(int ACol, int ARow) const
{
    const TCellGraphic* g = GetCellGraphic(ACol, ARow);
    // Kind 10 stands for a cell without a graphic.
    return g ? g->Kind : 10;
}

QSize TExtStringGrid::GetCellGraphicSize(int ACol, int ARow) const
{
    const TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g)
        return QSize(0, 0);
    // Check box kinds 4 and 5 are always 15 by 15; other kinds use their stored size.
    if (g->Kind == 4 || g->Kind == 5)
        return QSize(15, 15);
    return QSize(g->Width, g->Height);
}

bool TExtStringGrid::HasCheckBox(int ACol, int ARow) const
{
    const int k = GetCellGraphicKind(ACol, ARow);
    return k == 4 || k == 5;
}

bool TExtStringGrid::IsRadio(int ACol, int ARow) const
{
    const int k = GetCellGraphicKind(ACol, ARow);
    // Kinds 6 and 9 count as radio buttons.
    return k == 6 || k == 9;
}

bool TExtStringGrid::GetCheckBoxState(int ACol, int ARow) const
{
    const TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g)
        return false;
    if (g->Kind == 4)
        return g->State;
    // Kind 5 keeps its state in the cell's text: checked when the text equals the true text for
    // that cell.
    if (g->Kind == 5) {
        QString t = checkTrue_;
        const_cast<TExtStringGrid*>(this)->GetCheckTrue(ACol, ARow, t);
        return Cells(ACol, ARow) == t;
    }
    return false;
}

bool TExtStringGrid::ToggleCheckBox(int ACol, int ARow, bool Ask)
{
    TCellGraphic* g = GetCellGraphic(ACol, ARow);
    if (!g || (g->Kind != 4 && g->Kind != 5))
        return false;
    // With Ask, CanEditCell can refuse the toggle.
    if (Ask) {
        bool canEdit = true;
        CanEditCell(ARow, RemapCol(ACol), canEdit);
        if (!canEdit)
            return false;
    }
    if (g->Kind == 4) {
        g->State = !g->State;
    } else {
        QString t = checkTrue_, f = checkFalse_;
        GetCheckTrue(ACol, ARow, t);
        GetCheckFalse(ACol, ARow, f);
        // Text equal to the true text becomes the false text; any other text becomes the true
        // text.
        SetCells(ACol, ARow, Cells(ACol, ARow) == t ? f : t);
    }
    InvalidateCell(ACol, ARow);
    return true;
}

// ---- overridable questions --------------------------------------------------------------------------

int TExtStringGrid::EditorCaretHook(const QString&, int) { return 0; }

// The handler may change the text; the possibly changed text is returned.
QString TExtStringGrid::EllipsClick(const QString& S)
{
    QString s = S;
    if (OnEllipsClick && !destroying_)
        OnEllipsClick(this, RemapCol(Col()), Row(), s);
    return s;
}

bool TExtStringGrid::MatchFilterRow(int ARow)
{
    // A row passes only when every filter condition matches; an empty filter passes every row.
    for (const TFilterData& f : filter_)
        if (!ExtUtil::MatchFilter(f.Condition, Cells(RemapColInv(f.Column), ARow), f.CaseSensitive))
            return false;
    return true;
}

void TExtStringGrid::GetDisplText(int, int, QString&) {}
void TExtStringGrid::GetFormula(int, int, QString&) {}

void TExtStringGrid::GetCellColor(int ACol, int ARow, TGridDrawState AState, QBrush& ABrush, QFont& AFont)
{
    // Footer rows and right-hand fixed columns count as fixed here, as do the leading ones.
    const bool fixedRow = ARow < FixedRows() || ARow >= RowCount() - fixedFooters_;
    const bool fixedCol = ACol < FixedCols() || ACol >= ColCount() - fixedRightCols_;
    if (bands_.Active() && !fixedRow && !fixedCol) {
        const int period = std::max(1, bands_.PrimaryLength() + bands_.SecondaryLength());
        // Bands count from the first normal row. Example: primary length 1, secondary 2, one fixed
        // row: rows 1 and 4 take the primary colour, rows 2, 3, 5 and 6 the secondary.
        const int offset = (ARow - FixedRows()) % period;
        ABrush = QBrush(offset < bands_.PrimaryLength() ? bands_.PrimaryColor() : bands_.SecondaryColor());
    }
    // A fixed-row cell in the current column or a fixed-column cell in the current row is a header
    // of the active cell.
    const bool header = (fixedRow && ACol == Col()) || (fixedCol && ARow == Row());
    if (ActiveCellShow() && header) {
        AFont = ActiveCellFont();
        cellFontColor_ = ActiveCellFontColor();
    }
    else if (fixedRow || fixedCol)
        AFont = FixedFont();
    else
        AFont = font();
    // The handler has the last word over brush and font and gets the real column.
    if (OnGetCellColor && !destroying_)
        OnGetCellColor(this, ARow, RemapCol(ACol), AState, ABrush, AFont);
}

void TExtStringGrid::GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, QBrush& ABrush, QFont& AFont)
{
    // Printing bands only skip leading fixed rows and columns and follow bands_.Print, not Active.
    if (bands_.Print() && ARow >= FixedRows() && ACol >= FixedCols()) {
        const int period = std::max(1, bands_.PrimaryLength() + bands_.SecondaryLength());
        const int offset = (ARow - FixedRows()) % period;
        ABrush = QBrush(offset < bands_.PrimaryLength() ? bands_.PrimaryColor() : bands_.SecondaryColor());
    }
    if (OnGetCellPrintColor && !destroying_)
        OnGetCellPrintColor(this, ARow, RemapCol(ACol), AState, ABrush, AFont);
}

void TExtStringGrid::GetCellBorder(int ACol, int ARow, QPen& APen, TCellBorders& Borders)
{
    if (OnGetCellBorder && !destroying_)
        OnGetCellBorder(this, ARow, RemapCol(ACol), APen, Borders);
}

void TExtStringGrid::GetCellPrintBorder(int ACol, int ARow, QPen& APen, TCellBorders& Borders)
{
    if (OnGetCellPrintBorder && !destroying_)
        OnGetCellPrintBorder(this, ARow, RemapCol(ACol), APen, Borders);
}

void TExtStringGrid::GetCellAlignment(int ACol, int ARow, Qt::Alignment& AAlignment)
{
    if (OnGetAlignment && !destroying_)
        OnGetAlignment(this, ARow, RemapCol(ACol), AAlignment);
}

void TExtStringGrid::GetCellFormat(int ACol, TSortStyle& AStyle, QString& aPrefix, QString& aSuffix)
{
    if (OnGetFormat && !destroying_)
        OnGetFormat(this, RemapCol(ACol), AStyle, aPrefix, aSuffix);
}

void TExtStringGrid::GetCellEditor(int ACol, int ARow, TEditorType& AEditor)
{
    if (OnGetEditorType && !destroying_)
        OnGetEditorType(this, ACol, ARow, AEditor);
}

bool TExtStringGrid::IsFixedCell(int ARow, int ACol)
{
    // Footers and right-hand fixed columns are fixed, as is the single row or column kept by
    // fixedRowAlways_ or fixedColAlways_; the handler may change the answer.
    bool fixed = (ARow == 0 && fixedRowAlways_ && RowCount() == 1) ||
                 (ACol == 0 && fixedColAlways_ && ColCount() == 1) ||
                 (fixedFooters_ > 0 && ARow >= RowCount() - fixedFooters_) ||
                 (fixedRightCols_ > 0 && ACol >= ColCount() - fixedRightCols_);
    if (OnIsFixedCell && !destroying_)
        OnIsFixedCell(this, ARow, ACol, fixed);
    return fixed;
}

void TExtStringGrid::CanEditCell(int ARow, int ACol, bool& CanEdit)
{
    if (OnCanEditCell && !destroying_)
        OnCanEditCell(this, ARow, ACol, CanEdit);
}

bool TExtStringGrid::IsPasswordCell(int ARow, int ACol)
{
    // Not a password cell unless the handler says so.
    bool password = false;
    if (OnIsPasswordCell && !destroying_)
        OnIsPasswordCell(this, ARow, ACol, password);
    return password;
}

void TExtStringGrid::GetCheckTrue(int ACol, int ARow, QString& Value)
{
    // The grid-wide true text, which the handler can replace for one cell given by its real
    // column.
    Value = checkTrue_;
    if (OnGetCheckTrue && !destroying_)
        OnGetCheckTrue(this, RemapCol(ACol), ARow, Value);
}

void TExtStringGrid::GetCheckFalse(int ACol, int ARow, QString& Value)
{
    // The false text works the same way as the true text.
    Value = checkFalse_;
    if (OnGetCheckFalse && !destroying_)
        OnGetCheckFalse(this, RemapCol(ACol), ARow, Value);
}

// Two numbers packed into one value: 94 in the high 16 bits and 1 in the low 16 bits.
int TExtStringGrid::GetVersionNr() const { return (94 << 16) | 1; }

QString TExtStringGrid::GetVersionString() const { return QStringLiteral("1.94 July 31, 2001"); }
