/*
 * Implements a scrollable grid of cells on a scroll area: per-index vectors hold column widths,
 * row heights and tab stops, and the leading fixed columns and rows stay put while the rest scroll
 * from the top-left cell topLeft_. The current cell current_ and the anchor anchor_ span the
 * selection. Size and count changes bump layoutVersion_, then re-clamp the scroll position with
 * MoveTopLeft before updating the scroll bars, repainting and, in most paths, placing the editor
 * again. Cell moves from keys, clicks and the wheel go through MoveCurrent, which asks SelectCell,
 * moves the selection, scrolls the cell into view and repaints only the areas it touched. One
 * in-place editor is created on first use, is bound to a cell through inplaceCol_/inplaceRow_, and
 * writes changed text back through SetEditText when it closes; virtual hooks and On... callbacks
 * let subclasses and users draw cells, veto moves and react to changes.
 */
#include "platform/ui/CustomGrid.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridInplaceEdit.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace {

// Pixels around a column's (row's) dividing line that start a sizing.
constexpr int kSizingDeadZone = 3;

// Raised by setters and movers given an index outside the grid, whereas the getters below answer
// out-of-range indexes with a default value instead of throwing.
[[noreturn]] void IndexOutOfRange() { throw Exception(QStringLiteral("Grid index out of range")); }

// Restores a flag when a scope ends, exceptions included.
class FlagGuard {
public:
    // Sets the flag to true for the guard's life and puts back the earlier value rather than
    // false, so nested guards on one flag unwind correctly; callers test the flag first to refuse
    // re-entry.
    explicit FlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = old_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace

TCustomGrid::TCustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    // The grid takes focus by both click and Tab, and with mouse tracking on the viewport
    // MouseMove sees the pointer without a button held, which is how the sizing cursor appears
    // over header lines.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Paint fills the cells, their grid lines and the space past the last column and row itself,
    // so Qt is told not to erase the viewport before each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The vectors must match the initial counts before UpdateScrollBars below, because MaxTopRow,
    // MaxLeftCol and the visible counts index them.
    colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    tabStops_.assign(static_cast<size_t>(colCount_), true);
    // With tracking off, dragging a thumb scrolls the grid only on release; SetOptions turns
    // tracking on when goThumbTracking is set.
    verticalScrollBar()->setTracking(false);
    horizontalScrollBar()->setTracking(false);
    // The application-wide focus signal, not the grid's own focus events, decides when focus
    // enters or leaves the grid and its editor taken together; without a QApplication no
    // connection is made and OnEnter/OnExit are not raised from here.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this,
                [this](QWidget* o, QWidget* n) { Guarded([&] { OnApplicationFocusChanged(o, n); }); });
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() {
    // Nothing may reach the handlers while the grid goes away.
    destroying_ = true;
    // Disconnecting keeps a focus change during teardown, such as the editor child being hidden or
    // deleted, from calling OnApplicationFocusChanged; destroying_ makes that handler return at
    // once as well.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        disconnect(app, &QApplication::focusChanged, this, nullptr);
    // The callbacks are cleared so nothing done while the members are torn down can reach user
    // code.
    OnDrawCell = nullptr;
    OnSelectCell = nullptr;
    OnSetEditText = nullptr;
    OnEnter = nullptr;
    OnExit = nullptr;
    OnTopLeftChanged = nullptr;
}

// ---------------------------------------------------------------------------
// size

void TCustomGrid::SetColCount(int value) {
    // At least one column always remains; shrinking to or below the fixed count lowers fixedCols_
    // so one scrolling column is left, e.g. 4 fixed columns and SetColCount(3) leave 2 fixed.
    value = std::max(1, value);
    if (value == colCount_)
        return;
    if (value <= fixedCols_)
        fixedCols_ = value - 1;
    ChangeSize(value, rowCount_);
}

// Same rules as SetColCount, for rows: never fewer than one, and fixedRows_ is lowered to keep one
// scrolling row.
void TCustomGrid::SetRowCount(int value) {
    value = std::max(1, value);
    if (value == rowCount_)
        return;
    if (value <= fixedRows_)
        fixedRows_ = value - 1;
    ChangeSize(colCount_, value);
}

// Unlike the count setters, which adjust the fixed count for you, this refuses a value that would
// leave no scrolling column; the editor is closed first because its cell may become fixed, and
// Initialize then moves position and selection to the first normal cell.
void TCustomGrid::SetFixedCols(int value) {
    if (value < 0)
        IndexOutOfRange();
    if (value >= colCount_)
        throw Exception(QStringLiteral("Fixed column count must be less than column count"));
    if (value == fixedCols_)
        return;
    HideEditor();
    fixedCols_ = value;
    Initialize();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0)
        IndexOutOfRange();
    if (value >= rowCount_)
        throw Exception(QStringLiteral("Fixed row count must be less than row count"));
    if (value == fixedRows_)
        return;
    HideEditor();
    fixedRows_ = value;
    Initialize();
}

// Puts the top-left, the current cell and the anchor on the first non-fixed cell; with goRowSelect
// the anchor sits on the last column so the selection spans whole rows.
void TCustomGrid::Initialize() {
    ++layoutVersion_;
    topLeft_ = {fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = topLeft_;
    if (options_ & goRowSelect)
        anchor_.X = colCount_ - 1;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::ChangeSize(int newColCount, int newRowCount) {
    const int oldCols = colCount_;
    const int oldRows = rowCount_;
    // An editor over a cell that disappears is dropped without writing.
    if (IsEditorOpen() && (inplaceCol_ >= newColCount || inplaceRow_ >= newRowCount)) {
        inplaceCol_ = inplaceRow_ = -1;
        if (inplaceEdit_->hasFocus())
            setFocus(Qt::OtherFocusReason);
        inplaceEdit_->hide();
    }
    // The vectors grow with default sizes and shrink from the end, so surviving columns and rows
    // keep their sizes; current and anchor are then clipped to the new last index.
    ++layoutVersion_;
    colCount_ = newColCount;
    rowCount_ = newRowCount;
    colWidths_.resize(static_cast<size_t>(newColCount), defaultColWidth_);
    tabStops_.resize(static_cast<size_t>(newColCount), true);
    rowHeights_.resize(static_cast<size_t>(newRowCount), defaultRowHeight_);
    current_.X = std::min(current_.X, colCount_ - 1);
    current_.Y = std::min(current_.Y, rowCount_ - 1);
    anchor_.X = std::min(anchor_.X, colCount_ - 1);
    anchor_.Y = std::min(anchor_.Y, rowCount_ - 1);
    if (options_ & goRowSelect)
        anchor_.X = colCount_ - 1;
    // SizeChanged runs with the new counts but the old top-left; MoveTopLeft then re-clamps
    // topLeft_, which may now lie past MaxLeftCol or MaxTopRow or beyond the last row.
    SizeChanged(oldCols, oldRows);
    MoveTopLeft(topLeft_.X, topLeft_.Y);
    UpdateScrollBars();
    InvalidateGrid();
    // A surviving editor moves to its cell's new rectangle, or is hidden if that cell has left the
    // view.
    PlaceEditor();
}

// Overwrites every existing column width, not only columns added later, so earlier per-column
// sizing is lost.
void TCustomGrid::SetDefaultColWidth(int value) {
    defaultColWidth_ = value;
    std::fill(colWidths_.begin(), colWidths_.end(), value);
    ++layoutVersion_;
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = value;
    std::fill(rowHeights_.begin(), rowHeights_.end(), value);
    ++layoutVersion_;
    RowHeightsChanged();
}

// Out-of-range indexes answer the default width instead of throwing, so callers may probe freely.
int TCustomGrid::ColWidths(int col) const {
    if (col < 0 || col >= colCount_)
        return defaultColWidth_;
    return colWidths_[static_cast<size_t>(col)];
}

// A negative width is stored as given and makes the column take no space (see ColExtent); keyboard
// moves skip such columns.
void TCustomGrid::SetColWidths(int col, int value) {
    if (col < 0 || col >= colCount_)
        IndexOutOfRange();
    if (colWidths_[static_cast<size_t>(col)] == value)
        return;
    colWidths_[static_cast<size_t>(col)] = value;
    ++layoutVersion_;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int row) const {
    if (row < 0 || row >= rowCount_)
        return defaultRowHeight_;
    return rowHeights_[static_cast<size_t>(row)];
}

void TCustomGrid::SetRowHeights(int row, int value) {
    if (row < 0 || row >= rowCount_)
        IndexOutOfRange();
    if (rowHeights_[static_cast<size_t>(row)] == value)
        return;
    rowHeights_[static_cast<size_t>(row)] = value;
    ++layoutVersion_;
    RowHeightsChanged();
}

// The line width is part of each column's and row's extent, so changing it shifts every cell; the
// base ColWidthsChanged re-clamps both axes and repaints the whole viewport.
void TCustomGrid::SetGridLineWidth(int value) {
    value = std::max(0, value);
    if (value == gridLineWidth_)
        return;
    gridLineWidth_ = value;
    ++layoutVersion_;
    ColWidthsChanged();
}

bool TCustomGrid::TabStops(int col) const {
    if (col < 0 || col >= colCount_)
        return true;
    return tabStops_[static_cast<size_t>(col)];
}

// Only the Tab key consults tab stops; arrow keys and clicks still reach columns without one.
void TCustomGrid::SetTabStops(int col, bool value) {
    if (col < 0 || col >= colCount_)
        IndexOutOfRange();
    tabStops_[static_cast<size_t>(col)] = value;
}

void TCustomGrid::SetOptions(TGridOptions value) {
    // goRowSelect and goAlwaysShowEditor exclude each other: the editor flag is dropped before the
    // comparison, so asking for both acts like row selection alone.
    if (value & goRowSelect)
        value &= ~TGridOptions(goAlwaysShowEditor);
    if (value == options_)
        return;
    const bool hadAlwaysShow = options_ & goAlwaysShowEditor;
    options_ = value;
    // Turning goAlwaysShowEditor on sets only the wish to edit; the editor itself opens on the
    // next UpdateEdit, for instance on the next cell move or focus-in.
    if ((options_ & goAlwaysShowEditor) && !hadAlwaysShow)
        editorMode_ = true;
    if (options_ & goRowSelect) {
        HideEditor();
        // In row-select mode current_.X is parked on the first normal column and the anchor on the
        // last, so Selection spans the whole row; a negative current column is left as it is.
        if (current_.X >= 0)
            current_.X = fixedCols_;
        anchor_.X = colCount_ - 1;
    }
    // Thumb tracking follows the option so the grid scrolls live while a thumb is dragged only
    // when goThumbTracking is set.
    verticalScrollBar()->setTracking(options_ & goThumbTracking);
    horizontalScrollBar()->setTracking(options_ & goThumbTracking);
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    UpdateScrollBars();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetColor(const QColor& value) {
    color_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(const QColor& value) {
    fixedColor_ = value;
    InvalidateGrid();
}

QColor TCustomGrid::Color() const {
    // An invalid, default-constructed colour means the palette's colour is used, so the grid
    // follows palette changes until a colour is set; FixedColor works the same way.
    return color_.isValid() ? color_ : palette().color(QPalette::Base);
}

QColor TCustomGrid::FixedColor() const {
    return fixedColor_.isValid() ? fixedColor_ : palette().color(QPalette::Button);
}

// ---------------------------------------------------------------------------
// geometry

int TCustomGrid::ColExtent(int col) const {
    const int w = colWidths_[static_cast<size_t>(col)];
    return w < 0 ? 0 : w + gridLineWidth_;
}

int TCustomGrid::RowExtent(int row) const {
    const int h = rowHeights_[static_cast<size_t>(row)];
    return h < 0 ? 0 : h + gridLineWidth_;
}

int TCustomGrid::FixedWidth() const {
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c)
        x += ColExtent(c);
    return x;
}

int TCustomGrid::FixedHeight() const {
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r)
        y += RowExtent(r);
    return y;
}

// Gives the viewport x of a column's left edge: fixed columns are summed from column 0, columns
// scrolled off to the left answer INT_MIN, and columns found to start past the viewport answer
// INT_MAX; callers treat both as not visible.
int TCustomGrid::ColLeft(int col) const {
    if (col < 0 || col >= colCount_)
        return INT_MIN;
    if (col < fixedCols_) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += ColExtent(c);
        return x;
    }
    if (col < topLeft_.X)
        return INT_MIN;
    const int limit = viewport()->width();
    // Example: one fixed column of extent 65, LeftCol 3 and columns of extent 65 put column 5 at
    // 65 + 65 + 65 = 195.
    int x = FixedWidth();
    for (int c = topLeft_.X; c < col; ++c) {
        x += ColExtent(c);
        // The walk stops as soon as the running edge passes the viewport, so its cost is bounded
        // by what fits on screen rather than by the column count.
        if (x > limit)
            return INT_MAX;
    }
    return x;
}

int TCustomGrid::RowTop(int row) const {
    if (row < 0 || row >= rowCount_)
        return INT_MIN;
    if (row < fixedRows_) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += RowExtent(r);
        return y;
    }
    if (row < topLeft_.Y)
        return INT_MIN;
    const int limit = viewport()->height();
    int y = FixedHeight();
    for (int r = topLeft_.Y; r < row; ++r) {
        y += RowExtent(r);
        if (y > limit)
            return INT_MAX;
    }
    return y;
}

// The rectangle leaves out the grid lines to its right and below; an empty QRect means not on
// screen, for hidden and out-of-range cells as well as scrolled-off ones, and is what PlaceEditor
// and InvalidateCell test.
QRect TCustomGrid::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= colCount_ || ARow < 0 || ARow >= rowCount_)
        return {};
    const int w = colWidths_[static_cast<size_t>(ACol)];
    const int h = rowHeights_[static_cast<size_t>(ARow)];
    if (w < 0 || h < 0)
        return {};
    const int x = ColLeft(ACol);
    const int y = RowTop(ARow);
    if (x == INT_MIN || x == INT_MAX || y == INT_MIN || y == INT_MAX)
        return {};
    // ColLeft only answers INT_MAX when the sum goes strictly past the viewport, so a cell
    // starting exactly at the right or bottom edge is caught here.
    if (x >= viewport()->width() || y >= viewport()->height())
        return {};
    return QRect(x, y, w, h);
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    TGridCoord hit{-1, -1};
    if (X >= 0) {
        int x = 0;
        for (int c = 0; c < fixedCols_ && hit.X < 0; ++c) {
            const int e = ColExtent(c);
            if (X >= x && X < x + e)
                hit.X = c;
            x += e;
        }
        // The x <= X condition ends the walk once the running left edge has passed the point, so a
        // far-right click does not scan every remaining column.
        for (int c = topLeft_.X; c < colCount_ && hit.X < 0 && x <= X; ++c) {
            const int e = ColExtent(c);
            if (X >= x && X < x + e)
                hit.X = c;
            x += e;
        }
    }
    if (Y >= 0) {
        int y = 0;
        for (int r = 0; r < fixedRows_ && hit.Y < 0; ++r) {
            const int e = RowExtent(r);
            if (Y >= y && Y < y + e)
                hit.Y = r;
            y += e;
        }
        for (int r = topLeft_.Y; r < rowCount_ && hit.Y < 0 && y <= Y; ++r) {
            const int e = RowExtent(r);
            if (Y >= y && Y < y + e)
                hit.Y = r;
            y += e;
        }
    }
    if (hit.X < 0 || hit.Y < 0)
        return {-1, -1};
    return hit;
}

// A partly shown last column counts, unlike VisibleColCount which counts whole columns only; with
// no room at all the answer is topLeft_.X - 1.
int TCustomGrid::LastVisibleCol() const {
    const int limit = viewport()->width();
    int x = FixedWidth();
    int last = topLeft_.X - 1;
    for (int c = topLeft_.X; c < colCount_ && x < limit; ++c) {
        last = c;
        x += ColExtent(c);
    }
    return last;
}

int TCustomGrid::LastVisibleRow() const {
    const int limit = viewport()->height();
    int y = FixedHeight();
    int last = topLeft_.Y - 1;
    for (int r = topLeft_.Y; r < rowCount_ && y < limit; ++r) {
        last = r;
        y += RowExtent(r);
    }
    return last;
}

// Only columns that fit entirely count: with a viewport of 200, fixed columns of 65 and columns of
// 65, two fit (ending at 195) and the third would end at 260. The result is the horizontal page
// step.
int TCustomGrid::VisibleColCount() const {
    const int limit = viewport()->width();
    int x = FixedWidth();
    int n = 0;
    for (int c = topLeft_.X; c < colCount_; ++c) {
        x += ColExtent(c);
        if (x > limit)
            break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleRowCount() const {
    const int limit = viewport()->height();
    int y = FixedHeight();
    int n = 0;
    for (int r = topLeft_.Y; r < rowCount_; ++r) {
        y += RowExtent(r);
        if (y > limit)
            break;
        ++n;
    }
    return n;
}

// The right edge of the last drawn column, capped at the viewport width.
int TCustomGrid::GridWidth() const {
    const int limit = viewport()->width();
    int x = FixedWidth();
    for (int c = topLeft_.X; c < colCount_ && x < limit; ++c)
        x += ColExtent(c);
    return std::min(x, limit);
}

int TCustomGrid::GridHeight() const {
    const int limit = viewport()->height();
    int y = FixedHeight();
    for (int r = topLeft_.Y; r < rowCount_ && y < limit; ++r)
        y += RowExtent(r);
    return std::min(y, limit);
}

// The largest LeftCol that still fills the view: columns are added from the last one backwards
// until the next would overflow the width left after the fixed columns. With 135 available and
// extents of 65, the last two columns fit; if the last column alone is too wide, it is the answer.
// Never below fixedCols_.
int TCustomGrid::MaxLeftCol() const {
    const int avail = viewport()->width() - FixedWidth();
    int left = colCount_ - 1;
    int sum = 0;
    for (int c = colCount_ - 1; c >= fixedCols_; --c) {
        sum += ColExtent(c);
        if (sum > avail)
            break;
        left = c;
    }
    return std::max(left, fixedCols_);
}

int TCustomGrid::MaxTopRow() const {
    const int avail = viewport()->height() - FixedHeight();
    int top = rowCount_ - 1;
    int sum = 0;
    for (int r = rowCount_ - 1; r >= fixedRows_; --r) {
        sum += RowExtent(r);
        if (sum > avail)
            break;
        top = r;
    }
    return std::max(top, fixedRows_);
}

// ---------------------------------------------------------------------------
// scrolling

void TCustomGrid::SetTopRow(int value) { MoveTopLeft(topLeft_.X, value); }

// Like SetTopRow, only a request: MoveTopLeft clamps the value and may ignore it.
void TCustomGrid::SetLeftCol(int value) { MoveTopLeft(value, topLeft_.Y); }

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    // Both axes are clamped between the fixed count and the largest useful value, so callers may
    // pass anything, such as topLeft_.Y - page going negative; an unchanged position means no
    // scroll-bar update, repaint or TopLeftChanged.
    ALeft = std::clamp(ALeft, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    ATop = std::clamp(ATop, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    if (ALeft == topLeft_.X && ATop == topLeft_.Y)
        return;
    topLeft_ = {ALeft, ATop};
    UpdateScrollBars();
    viewport()->update();
    PlaceEditor();
    TopLeftChanged();
}

// Scrolls just enough to show the given cell whole: a cell before the view becomes the new first
// one, a cell past the far edge becomes the last fully shown one. Fixed or out-of-range
// coordinates leave that axis alone.
void TCustomGrid::ClampInView(int ACol, int ARow) {
    int left = topLeft_.X;
    int top = topLeft_.Y;
    if (ACol >= fixedCols_ && ACol < colCount_) {
        if (ACol < left) {
            left = ACol;
        } else {
            const int avail = viewport()->width() - FixedWidth();
            int x = 0;
            for (int c = left; c <= ACol; ++c)
                x += ColExtent(c);
            if (x > avail) {
                // The smallest left column that still shows ACol completely.
                int sum = 0;
                // Example: 135 pixels available, extents of 65, LeftCol 2 and ACol 5 need 260
                // pixels; walking back from 5 gives 65 then 130, and 195 overflows, so LeftCol
                // becomes 4.
                left = ACol;
                for (int c = ACol; c >= fixedCols_; --c) {
                    sum += ColExtent(c);
                    if (sum > avail)
                        break;
                    left = c;
                }
            }
        }
    }
    if (ARow >= fixedRows_ && ARow < rowCount_) {
        if (ARow < top) {
            top = ARow;
        } else {
            const int avail = viewport()->height() - FixedHeight();
            int y = 0;
            bool fits = true;
            // The same fit test as for columns, written with an early break on the first overflow.
            for (int r = top; r <= ARow; ++r) {
                y += RowExtent(r);
                if (y > avail) {
                    fits = false;
                    break;
                }
            }
            if (!fits) {
                int sum = 0;
                top = ARow;
                for (int r = ARow; r >= fixedRows_; --r) {
                    sum += RowExtent(r);
                    if (sum > avail)
                        break;
                    top = r;
                }
            }
        }
    }
    MoveTopLeft(left, top);
}

// Scroll-bar values count scrolling columns and rows, not pixels: 0 is the first non-fixed one and
// the maximum is MaxTopRow - fixedRows_. Setting ranges, values or policies can call back into
// scrollContentsBy, resizeEvent and this method; syncingScrollBars_ makes those calls return at
// once so the bars do not feed back into MoveTopLeft.
void TCustomGrid::UpdateScrollBars() {
    if (syncingScrollBars_)
        return;
    FlagGuard guard(syncingScrollBars_);
    QScrollBar* vb = verticalScrollBar();
    QScrollBar* hb = horizontalScrollBar();
    setVerticalScrollBarPolicy((scrollBars_ == ssVertical || scrollBars_ == ssBoth) ? Qt::ScrollBarAsNeeded
                                                                                     : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) ? Qt::ScrollBarAsNeeded
                                                                                         : Qt::ScrollBarAlwaysOff);
    vb->setRange(0, std::max(0, MaxTopRow() - fixedRows_));
    vb->setSingleStep(1);
    // The page step is the number of whole rows in view, at least 1 so paging always moves.
    vb->setPageStep(std::max(1, VisibleRowCount()));
    vb->setValue(topLeft_.Y - fixedRows_);
    hb->setRange(0, std::max(0, MaxLeftCol() - fixedCols_));
    hb->setSingleStep(1);
    hb->setPageStep(std::max(1, VisibleColCount()));
    hb->setValue(topLeft_.X - fixedCols_);
}

// Qt's pixel deltas are ignored: the bars hold row and column offsets, so the new top-left is read
// back from their values and shifted by the fixed counts.
void TCustomGrid::scrollContentsBy(int, int) {
    if (syncingScrollBars_)
        return;
    Guarded([this] {
        MoveTopLeft(horizontalScrollBar()->value() + fixedCols_, verticalScrollBar()->value() + fixedRows_);
    });
}

// A resize can change MaxLeftCol and MaxTopRow, so the top-left is re-clamped before the bars get
// their new ranges and page steps, and the editor follows its cell.
void TCustomGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    MoveTopLeft(topLeft_.X, topLeft_.Y);
    UpdateScrollBars();
    PlaceEditor();
}

// ---------------------------------------------------------------------------
// current cell and selection

void TCustomGrid::SetCol(int value) { MoveColRow(value, current_.Y >= 0 ? current_.Y : fixedRows_, true, true); }

// Keeps the current column, or the first normal column when there is none; the anchor moves too,
// so setting the row collapses any range, and the cell is scrolled into view.
void TCustomGrid::SetRow(int value) { MoveColRow(current_.X >= 0 ? current_.X : fixedCols_, value, true, true); }

// Normalises anchor and current into a rectangle whichever way the range was made, e.g. anchor
// (5,2) and current (3,7) give Left 3, Top 2, Right 5, Bottom 7; in row-select mode it spans from
// the first normal column to the last.
TGridRect TCustomGrid::Selection() const {
    TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
                std::max(anchor_.Y, current_.Y)};
    if ((options_ & goRowSelect) && current_.Y >= 0) {
        r.Left = fixedCols_;
        r.Right = colCount_ - 1;
    }
    return r;
}

// Left/Top becomes the anchor and Right/Bottom the current cell; unlike MoveCurrent, no SelectCell
// is asked, nothing scrolls and the editor is left alone, only the old and new ranges are
// repainted.
void TCustomGrid::SetSelection(const TGridRect& value) {
    const TGridRect old = Selection();
    anchor_ = {value.Left, value.Top};
    current_ = {value.Right, value.Bottom};
    SelectionMoved(old);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
    UpdateEdit();
}

// The path for moves made by key and mouse: like MoveColRow, but raises Click afterwards.
void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit();
    Click();
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    // Out-of-range coordinates throw before SelectCell is asked, and a veto from SelectCell
    // returns before any state changes.
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        IndexOutOfRange();
    if (!SelectCell(ACol, ARow))
        return;
    // The old selection is captured before current_ moves so both the old and the new range get
    // repainted.
    const TGridRect old = Selection();
    const TGridCoord oldCurrent = current_;
    current_ = {ACol, ARow};
    // Closing the editor here writes its text to inplaceCol_/inplaceRow_, not to current_, so
    // doing it after current_ moved still reaches the right cell.
    if (!(options_ & goAlwaysShowEditor))
        HideEditor();
    // The anchor stays put only when the caller asks to extend and goRangeSelect allows ranges;
    // otherwise the selection collapses onto the new cell.
    if (MoveAnchor || !(options_ & goRangeSelect)) {
        anchor_ = current_;
        if (options_ & goRowSelect)
            anchor_.X = colCount_ - 1;
    }
    if (options_ & goRowSelect)
        current_.X = fixedCols_;
    if (Show)
        ClampInView(current_.X, current_.Y);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    SelectionMoved(old);
}

void TCustomGrid::SelectionMoved(const TGridRect& oldSel) {
    InvalidateRect(oldSel);
    InvalidateRect(Selection());
}

// Repaints as little as the shape allows: one cell, one row, otherwise the whole viewport; a range
// of one column over several rows still repaints everything.
void TCustomGrid::InvalidateRect(const TGridRect& r) {
    if (r.Left == r.Right && r.Top == r.Bottom) {
        InvalidateCell(r.Left, r.Top);
    } else if (r.Top == r.Bottom) {
        InvalidateRow(r.Top);
    } else {
        InvalidateGrid();
    }
}

// ---------------------------------------------------------------------------
// repainting

const TCustomGrid::VisibleEnds& TCustomGrid::CurrentVisibleEnds() const {
    // Caches one past the last visible column and row and recomputes them only when
    // layoutVersion_, the top-left or the viewport size changes, so any change to widths, heights
    // or counts must bump layoutVersion_ or the cached ends go stale.
    VisibleEnds& v = visibleEnds_;
    if (v.version != layoutVersion_ || !(v.topLeft == topLeft_) || v.size != viewport()->size()) {
        v.version = layoutVersion_;
        v.topLeft = topLeft_;
        v.size = viewport()->size();
        v.colsEnd = LastVisibleCol() + 1;
        v.rowsEnd = LastVisibleRow() + 1;
    }
    return v;
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    // A hidden viewport has nothing to repaint, and skipping it also keeps the cache above from
    // being filled with a meaningless size.
    if (!viewport()->isVisible())
        return;  // nothing on screen to repaint
    const VisibleEnds& ends = CurrentVisibleEnds();
    // Fixed rows and columns are always in view, so only scrolling indexes are range-tested, which
    // avoids walking the columns for every off-screen cell.
    if ((ARow >= fixedRows_ && (ARow < topLeft_.Y || ARow >= ends.rowsEnd)) ||
        (ACol >= fixedCols_ && (ACol < topLeft_.X || ACol >= ends.colsEnd)))
        return;
    const QRect r = CellRect(ACol, ARow);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, gridLineWidth_, gridLineWidth_));
}

void TCustomGrid::InvalidateCol(int ACol) {
    if (ACol < 0 || ACol >= colCount_)
        return;
    const int x = ColLeft(ACol);
    if (x == INT_MIN || x == INT_MAX)
        return;
    // The update runs over the full viewport height, fixed rows included.
    viewport()->update(QRect(x, 0, ColExtent(ACol), viewport()->height()));
}

void TCustomGrid::InvalidateRow(int ARow) {
    if (ARow < 0 || ARow >= rowCount_)
        return;
    const int y = RowTop(ARow);
    if (y == INT_MIN || y == INT_MAX)
        return;
    // The update runs over the full viewport width, fixed columns included.
    viewport()->update(QRect(0, y, viewport()->width(), RowExtent(ARow)));
}

void TCustomGrid::InvalidateGrid() { viewport()->update(); }

void TCustomGrid::InvalidateEditor() {
    if (!IsEditorOpen())
        return;
    // Reloads the editor's contents from its cell and places it again, for when the cell's data
    // changed under an open editor.
    inplaceEdit_->UpdateContents();
    PlaceEditor();
}

// ---------------------------------------------------------------------------
// moving rows and columns

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    // Moves one column's width and tab stop to ToIndex and shifts those in between by one, as
    // std::rotate does: moving 1 to 4 turns the order 0,1,2,3,4 into 0,2,3,4,1. The editor is
    // closed first, writing any changed text, because its column index would name a different
    // column afterwards.
    if (FromIndex < 0 || FromIndex >= colCount_ || ToIndex < 0 || ToIndex >= colCount_)
        IndexOutOfRange();
    if (FromIndex == ToIndex)
        return;
    HideEdit();
    auto rotate = [&](auto& v) {
        auto first = v.begin();
        if (FromIndex < ToIndex)
            std::rotate(first + FromIndex, first + FromIndex + 1, first + ToIndex + 1);
        else
            std::rotate(first + ToIndex, first + FromIndex, first + FromIndex + 1);
    };
    rotate(colWidths_);
    ++layoutVersion_;
    rotate(tabStops_);
    // current_ and anchor_ follow the column they were on: the moved one takes ToIndex and those
    // in between shift back or forward by one, e.g. moving 1 to 4 turns a current column 3 into 2.
    auto adjust = [&](int& v) {
        if (v == FromIndex)
            v = ToIndex;
        else if (FromIndex < ToIndex && v > FromIndex && v <= ToIndex)
            --v;
        else if (FromIndex > ToIndex && v >= ToIndex && v < FromIndex)
            ++v;
    };
    adjust(current_.X);
    adjust(anchor_.X);
    // The grid holds only sizes and tab stops, so any cell data kept elsewhere must be moved the
    // same way in ColumnMoved.
    ColumnMoved(FromIndex, ToIndex);
    InvalidateGrid();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || FromIndex >= rowCount_ || ToIndex < 0 || ToIndex >= rowCount_)
        IndexOutOfRange();
    if (FromIndex == ToIndex)
        return;
    HideEdit();
    // Rows have no tab stops, so only the heights rotate; current_ and anchor_ then follow their
    // row the same way as in MoveColumn.
    ++layoutVersion_;
    auto first = rowHeights_.begin();
    if (FromIndex < ToIndex)
        std::rotate(first + FromIndex, first + FromIndex + 1, first + ToIndex + 1);
    else
        std::rotate(first + ToIndex, first + FromIndex, first + FromIndex + 1);
    auto adjust = [&](int& v) {
        if (v == FromIndex)
            v = ToIndex;
        else if (FromIndex < ToIndex && v > FromIndex && v <= ToIndex)
            --v;
        else if (FromIndex > ToIndex && v >= ToIndex && v < FromIndex)
            ++v;
    };
    adjust(current_.Y);
    adjust(anchor_.Y);
    RowMoved(FromIndex, ToIndex);
    InvalidateGrid();
}

void TCustomGrid::DeleteColumn(int ACol) {
    // Deletes by moving the column to the end and dropping the last one, so ColumnMoved fires
    // before the count shrinks; with a single column SetColCount keeps it.
    MoveColumn(ACol, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
    MoveRow(ARow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

void TCustomGrid::InsertBlankRows(int Index, int Count) {
    // Index may equal RowCount to append after the last row; the new rows take the default height,
    // while current_ and anchor_ keep their indexes.
    if (Count <= 0)
        return;
    if (Index < 0 || Index > rowCount_)
        IndexOutOfRange();
    HideEdit();
    const int oldRows = rowCount_;
    rowHeights_.insert(rowHeights_.begin() + Index, static_cast<size_t>(Count), defaultRowHeight_);
    ++layoutVersion_;
    rowCount_ += Count;
    RowsInserted(Index, Count);
    // SizeChanged receives the old row count, so an override can tell how many rows arrived.
    SizeChanged(colCount_, oldRows);
    MoveTopLeft(topLeft_.X, topLeft_.Y);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::DeleteRows(int Index, int Count) {
    if (Index < 0 || Index >= rowCount_)
        IndexOutOfRange();
    // Count is cut to the rows that exist from Index, e.g. Index 8 and Count 5 on 10 rows delete
    // 2.
    Count = std::min(Count, rowCount_ - Index);
    if (Count <= 0)
        return;
    HideEdit();
    const int oldRows = rowCount_;
    rowHeights_.erase(rowHeights_.begin() + Index, rowHeights_.begin() + Index + Count);
    ++layoutVersion_;
    rowCount_ -= Count;
    // Deleting every row leaves one default row, and fixedRows_ is lowered so at least one row can
    // still scroll.
    if (rowCount_ == 0) {
        rowCount_ = 1;
        rowHeights_.assign(1, defaultRowHeight_);
    }
    if (fixedRows_ >= rowCount_)
        fixedRows_ = rowCount_ - 1;
    current_.Y = std::min(current_.Y, rowCount_ - 1);
    anchor_.Y = std::min(anchor_.Y, rowCount_ - 1);
    RowsDeleted(Index, Count);
    SizeChanged(colCount_, oldRows);
    MoveTopLeft(topLeft_.X, std::min(topLeft_.Y, rowCount_ - 1));
    UpdateScrollBars();
    InvalidateGrid();
}

// ---------------------------------------------------------------------------
// painting

void TCustomGrid::paintEvent(QPaintEvent* e) {
    // The painter is opened on the viewport, where Qt delivers paint events for a scroll area.
    QPainter p(viewport());
    try {
        PaintVisible(p, e->rect());
    } catch (...) {
        // Painting errors end here; while their box is open the repaints
        // under it do not stack more boxes.
        if (paintErrorShowing_)
            return;
        FlagGuard guard(paintErrorShowing_);
        // The painter is ended before the error is handled, so no painting on the viewport is
        // still in progress while the box is open.
        p.end();
        HandleCurrentException();
    }
}

// Viewport events go to the base class, which routes paint, mouse and wheel events of the viewport
// to this class's handlers.
bool TCustomGrid::viewportEvent(QEvent* e) { return QAbstractScrollArea::viewportEvent(e); }

// Paint and the DrawCell hooks take the painter and dirty area from canvas_ and paintArea_; the
// previous values come back afterwards, also when Paint throws, so a nested call leaves the outer
// painter in place.
void TCustomGrid::PaintVisible(QPainter& painter, const QRect& area) {
    QPainter* const outer = canvas_;
    const QRect outerArea = paintArea_;
    canvas_ = &painter;
    paintArea_ = area;
    try {
        Paint();
    } catch (...) {
        canvas_ = outer;
        paintArea_ = outerArea;
        throw;
    }
    canvas_ = outer;
    paintArea_ = outerArea;
}

// Collects the visible columns and rows with their pixel offsets once, then paints each cell that
// meets the dirty area: background, DrawCell, focus rectangle, then the grid lines to its right
// and below.
void TCustomGrid::Paint() {
    QPainter& p = *canvas_;
    const QRect area = paintArea_;
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int lw = gridLineWidth_;
    const QPalette& pal = palette();
    const QColor base = Color();
    const QColor fixedBg = FixedColor();
    const QColor text = pal.color(QPalette::Text);
    const QColor fixedText = pal.color(QPalette::ButtonText);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor highlightText = pal.color(QPalette::HighlightedText);
    const QColor normalLine(192, 192, 192);
    const QColor fixedLine = pal.color(QPalette::Dark);
    const bool active = IsActiveControl();
    const TGridRect sel = Selection();
    const QFont gridFont = font();

    // The columns and rows in view: the fixed ones, then from LeftCol/TopRow.
    paintCols_.clear();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < width; ++c) {
        paintCols_.emplace_back(c, x);
        x += ColExtent(c);
    }
    for (int c = topLeft_.X; c < colCount_ && x < width; ++c) {
        paintCols_.emplace_back(c, x);
        x += ColExtent(c);
    }
    // gridRight and gridBottom are where the last drawn column and row end, capped at the
    // viewport; the space beyond them is filled after the loop.
    const int gridRight = std::min(x, width);
    paintRows_.clear();
    int y = 0;
    for (int r = 0; r < fixedRows_ && y < height; ++r) {
        paintRows_.emplace_back(r, y);
        y += RowExtent(r);
    }
    for (int r = topLeft_.Y; r < rowCount_ && y < height; ++r) {
        paintRows_.emplace_back(r, y);
        y += RowExtent(r);
    }
    const int gridBottom = std::min(y, height);

    for (const auto& [row, top] : paintRows_) {
        const int h = rowHeights_[static_cast<size_t>(row)];
        // A row is skipped when its height is negative or when it and its bottom line lie wholly
        // outside the dirty area; columns get the same test below.
        if (h < 0 || top > area.bottom() || top + h + lw <= area.top())
            continue;
        for (const auto& [col, left] : paintCols_) {
            const int w = colWidths_[static_cast<size_t>(col)];
            if (w < 0 || left > area.right() || left + w + lw <= area.left())
                continue;
            const QRect rect(left, top, w, h);
            // Fixed cells never get the selected or focused state, whatever the selection covers.
            const bool isFixed = col < fixedCols_ || row < fixedRows_;
            TGridDrawState state;
            if (isFixed) {
                state |= gdFixed;
            } else {
                if (sel.Contains(col, row))
                    state |= gdSelected;
                // Focus is drawn only while the grid or its editor holds the window's focus, which
                // is why focus changes repaint the selection.
                if (active && col == current_.X && row == current_.Y)
                    state |= gdFocused;
            }
            QColor bg = base;
            QColor fg = text;
            if (isFixed) {
                bg = fixedBg;
                fg = fixedText;
            } else if ((state & gdSelected) &&
                       (!(state & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)))) {
                bg = highlight;
                fg = highlightText;
            }
            // Font, pen and brush carry the state's colours before DrawCell, so a handler drawing
            // text gets them without looking up the palette.
            p.setFont(gridFont);
            p.setPen(fg);
            p.setBrush(bg);
            // With default drawing off, DrawCell must paint the background itself, since the
            // opaque viewport is not erased first.
            if (defaultDrawing_)
                p.fillRect(rect, bg);
            DrawCell(col, row, rect, state);
            // Clipping left on by a DrawCell handler is switched off so it cannot cut the grid
            // lines or later cells.
            if (p.hasClipping())
                p.setClipping(false);
            if (defaultDrawing_ && (state & gdFocused) && !(options_ & goRowSelect) && ShowFocusRect()) {
                QPen focusPen(fg, 1, Qt::DotLine);
                p.setPen(focusPen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect.adjusted(0, 0, -1, -1));
            }
            if (lw > 0) {
                const bool vert = options_ & (isFixed ? goFixedVertLine : goVertLine);
                const bool horz = options_ & (isFixed ? goFixedHorzLine : goHorzLine);
                const QColor lineColor = isFixed ? fixedLine : normalLine;
                // A grid line switched off in the options is still filled, in the cell's
                // background colour, so the space between cells never keeps old pixels.
                p.fillRect(QRect(left + w, top, lw, h + lw), vert ? lineColor : (isFixed ? fixedBg : base));
                p.fillRect(QRect(left, top + h, w, lw), horz ? lineColor : (isFixed ? fixedBg : base));
            }
        }
    }
    // The space past the last column and row.
    if (gridRight < width)
        p.fillRect(QRect(gridRight, 0, width - gridRight, height), base);
    // The fill below the last row stops at gridRight because the area to its right was already
    // filled over the full height.
    if (gridBottom < height)
        p.fillRect(QRect(0, gridBottom, gridRight, height - gridBottom), base);
    DrawMarkers(p);
}

// Drawn last, over the cells: a one-pixel line at sizingPos_ while sizing, and while moving a
// three-pixel bar across the fixed header at the target column's right edge when moving right, or
// its left edge when moving left.
void TCustomGrid::DrawMarkers(QPainter& p) {
    const QColor mark = palette().color(QPalette::WindowText);
    switch (gridState_) {
    case gsColSizing: p.fillRect(QRect(sizingPos_, 0, 1, viewport()->height()), mark); break;
    case gsRowSizing: p.fillRect(QRect(0, sizingPos_, viewport()->width(), 1), mark); break;
    case gsColMoving:
        if (moveTo_ != moveFrom_) {
            const int x = ColLeft(moveTo_);
            if (x != INT_MIN && x != INT_MAX) {
                const int at = moveTo_ > moveFrom_ ? x + ColExtent(moveTo_) - 1 : x;
                p.fillRect(QRect(at - 1, 0, 3, FixedHeight()), palette().color(QPalette::Highlight));
            }
        }
        break;
    case gsRowMoving:
        if (moveTo_ != moveFrom_) {
            const int y = RowTop(moveTo_);
            if (y != INT_MIN && y != INT_MAX) {
                const int at = moveTo_ > moveFrom_ ? y + RowExtent(moveTo_) - 1 : y;
                p.fillRect(QRect(0, at - 1, FixedWidth(), 3), palette().color(QPalette::Highlight));
            }
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// the editor

bool TCustomGrid::IsEditorOpen() const { return inplaceEdit_ && inplaceCol_ >= 0 && inplaceRow_ >= 0; }

// Opening through SetEditorMode(true), as F2 does, ends with the editor's Deselect, unlike
// ShowEditorChar which hands the editor the typed character.
void TCustomGrid::SetEditorMode(bool value) {
    if (!value) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (IsEditorOpen())
        inplaceEdit_->Deselect();
}

void TCustomGrid::ShowEditor() {
    // editorMode_ records the wish to edit; the editor opens only if UpdateEdit finds a normal
    // current cell and CanEditShow agrees.
    editorMode_ = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    // Clears the wish and closes the editor, writing changed text back to its cell.
    editorMode_ = false;
    HideEdit();
}

void TCustomGrid::ShowEditorChar(QChar Ch) {
    // If the editor opened on the current cell, the character goes to its PostChar so typing
    // starts the edit with that key; otherwise KeyPress gets it.
    ShowEditor();
    if (IsEditorOpen() && inplaceCol_ == current_.X && inplaceRow_ == current_.Y)
        inplaceEdit_->PostChar(Ch);
    else
        KeyPress(Ch);
}

void TCustomGrid::UpdateEdit() {
    // Opens or moves the editor onto the current cell; a current cell that is fixed or outside the
    // grid leaves everything as it is.
    if (current_.X < fixedCols_ || current_.Y < fixedRows_ || current_.X >= colCount_ || current_.Y >= rowCount_)
        return;
    if (!CanEditShow())
        return;
    if (!inplaceEdit_) {
        // The editor is created on first use and reparented to the viewport, so its geometry is in
        // the same coordinates as CellRect.
        inplaceEdit_ = CreateEditor();
        if (!inplaceEdit_)
            return;
        if (inplaceEdit_->parentWidget() != viewport())
            inplaceEdit_->setParent(viewport());
        inplaceEdit_->hide();
        UpdateEditor();
    } else if (!IsEditorOpen() || current_.X != inplaceCol_ || current_.Y != inplaceRow_) {
        // A change of cell closes the old edit first, writing it back, before the new cell's text
        // is loaded.
        HideEdit();
        UpdateEditor();
    }
    PlaceEditor();
    // The editor takes the focus only when the grid already has it, so opening the editor
    // programmatically does not pull focus from another widget.
    if (IsActiveControl() && inplaceEdit_->isVisible())
        inplaceEdit_->setFocus(Qt::OtherFocusReason);
}

void TCustomGrid::UpdateEditor() {
    // Binds the editor to the current cell. A negative GetEditLimit makes it read-only;
    // editStartText_ is what Esc restores and pushedText_ the last text written to the cell, so a
    // freshly loaded cell counts as already written.
    inplaceCol_ = current_.X;
    inplaceRow_ = current_.Y;
    canEditModify_ = GetEditLimit() >= 0;
    inplaceEdit_->UpdateContents();
    inplaceEdit_->setReadOnly(!canEditModify_);
    editStartText_ = inplaceEdit_->Text();
    pushedText_ = editStartText_;
    editorDirty_ = false;
}

void TCustomGrid::PlaceEditor() {
    if (!IsEditorOpen())
        return;
    const QRect r = CellRect(inplaceCol_, inplaceRow_);
    // An editor whose cell scrolled out of view is hidden but stays bound to it, and shows again
    // when the cell comes back; the grid takes the focus first so hiding the editor does not move
    // focus elsewhere.
    if (r.isEmpty()) {
        if (inplaceEdit_->hasFocus())
            setFocus(Qt::OtherFocusReason);
        inplaceEdit_->hide();
        return;
    }
    inplaceEdit_->setGeometry(r);
    inplaceEdit_->show();
}

void TCustomGrid::HideEdit() {
    if (!IsEditorOpen())
        return;
    // The destructor of this local object unbinds and hides the editor even when UpdateText
    // throws, for instance from an OnSetEditText handler, so a failed write never leaves the
    // editor open over its old cell.
    struct Close {
        TCustomGrid* g;
        ~Close() {
            g->inplaceCol_ = g->inplaceRow_ = -1;
            if (g->inplaceEdit_) {
                if (g->inplaceEdit_->hasFocus())
                    g->setFocus(Qt::OtherFocusReason);
                g->inplaceEdit_->hide();
            }
        }
    } close{this};
    // Every change of the editor reached the cell as it was typed; writing
    // the same text again would undo what the grid's user did to the cell
    // since (a value reformatted when the move began, say).
    if (editorDirty_ || inplaceEdit_->Text() != pushedText_)
        UpdateText();
}

// For code that writes the cell itself: the editor's current text is taken as already written, so
// closing the editor will not push it again.
void TCustomGrid::MarkEditorSynced() {
    if (!IsEditorOpen())
        return;
    pushedText_ = inplaceEdit_->Text();
    editorDirty_ = false;
}

void TCustomGrid::UpdateText() {
    if (IsEditorOpen()) {
        // The synced state is recorded before SetEditText, so a handler that re-enters this code
        // finds nothing left to write.
        editorDirty_ = false;
        pushedText_ = inplaceEdit_->Text();
        SetEditText(inplaceCol_, inplaceRow_, pushedText_);
    }
}

void TCustomGrid::RestoreEditorText() {
    if (!IsEditorOpen())
        return;
    // The Esc path: puts back the text the editor had when it opened on this cell and writes it to
    // the cell too, undoing each change already pushed while typing.
    inplaceEdit_->SetText(editStartText_);
    UpdateText();
    inplaceEdit_->selectAll();
}

// The factory hook for subclasses with a different editor; returning null leaves the grid without
// one, and UpdateEdit then opens nothing.
TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TCustomGrid::CanEditShow() {
    // Needs goEditing without goRowSelect, plus the wish to edit: goEditing|goRowSelect masks to
    // both bits and fails the comparison.
    return (options_ & (goRowSelect | goEditing)) == TGridOptions(goEditing) && editorMode_;
}

bool TCustomGrid::CanEditModify() { return canEditModify_; }

// Accepts every key; an override returning false makes KeyDown clear the key and do nothing.
bool TCustomGrid::CanGridAcceptKey(int, Qt::KeyboardModifiers) { return true; }

QString TCustomGrid::GetEditText(int ACol, int ARow) {
    // Starts from an empty string that OnGetEditText may fill; without a handler the cell's text
    // is empty.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TCustomGrid::SetEditText(int ACol, int ARow, const QString& Value) {
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

QString TCustomGrid::GetEditMask(int ACol, int ARow) {
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

// 0 keeps the editor writable; an override returning a negative value makes it read-only (see
// UpdateEditor).
int TCustomGrid::GetEditLimit() { return 0; }

// ---------------------------------------------------------------------------
// virtual hooks

void TCustomGrid::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    // The base drawing only calls OnDrawCell; with default drawing on, the background is already
    // filled and the painter holds the state's colours and the grid's font.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TCustomGrid::SelectCell(int ACol, int ARow) {
    // The handler may clear canSelect to veto the move; MoveCurrent then changes nothing and
    // repaints nothing.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

void TCustomGrid::TopLeftChanged() {
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// Receives the counts before the change; ColCount and RowCount already hold the new ones.
void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::ColumnMoved(int FromIndex, int ToIndex) {
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowMoved(int FromIndex, int ToIndex) {
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowsInserted(int, int) {}

void TCustomGrid::RowsDeleted(int, int) {}

// The base reaction to any width change: re-clamp the top-left, refresh the bars, repaint and
// re-place the editor; RowHeightsChanged does the same.
void TCustomGrid::ColWidthsChanged() {
    MoveTopLeft(topLeft_.X, topLeft_.Y);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TCustomGrid::RowHeightsChanged() {
    MoveTopLeft(topLeft_.X, topLeft_.Y);
    UpdateScrollBars();
    InvalidateGrid();
    PlaceEditor();
}

void TCustomGrid::Click() {
    if (OnClick)
        OnClick(this);
}

void TCustomGrid::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

// Returning false refuses the drag or the drop; the hooks may rewrite origin and destination, and
// MouseDown and MouseUp use the rewritten values.
bool TCustomGrid::BeginColumnDrag(int&, int&, const QPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, const QPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, const QPoint&) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, const QPoint&) { return true; }

// ---------------------------------------------------------------------------
// keyboard

QChar TCustomGrid::CharOf(const QKeyEvent* e) const {
    // A null character means the key types nothing, and only KeyDown sees it.
    return KeyChar(e);
}

bool TCustomGrid::event(QEvent* e) {
    // Esc and Enter typed in an open editor end that edit and nothing else:
    // a short-cut of the window (a page's undo on Esc) must not take them
    // first. The editor is the focus; the grid is asked on its way up.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QWidget* focus = QApplication::focusWidget();
        // Only a child other than the viewport counts as the editor, so Esc pressed on the grid
        // itself still reaches the window's shortcuts.
        const bool editorFocused = focus && focus != this && focus != viewport() && isAncestorOf(focus);
        if (editorFocused && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press to the
            // focus widget instead of firing a shortcut.
            e->accept();
            return true;
        }
    }
    // Qt's own event handling would use Tab and Backtab to move the focus before keyPressEvent;
    // with goTabs they go straight to the grid's key handling.
    if (e->type() == QEvent::KeyPress && (options_ & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TCustomGrid::keyPressEvent(QKeyEvent* e) {
    // Keys sent to the grid while its editor is open belong to the editor.
    if (IsEditorOpen() && !forwardingKey_ && inplaceEdit_->isVisibleTo(this)) {
        // If the editor passes the event back up to the grid during sendEvent, the flag makes the
        // grid handle it here instead of forwarding it again.
        FlagGuard guard(forwardingKey_);
        QCoreApplication::sendEvent(inplaceEdit_, e);
        return;
    }
    int key = e->key();
    // The keypad flag is dropped so keypad arrows and Enter act like the main ones.
    Qt::KeyboardModifiers shift = e->modifiers() & ~Qt::KeypadModifier;
    // Backtab is folded into Shift+Tab so KeyDown has a single Tab case.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= Qt::ShiftModifier;
    }
    const QChar ch = CharOf(e);
    KeyDown(key, shift);
    if (!ch.isNull())
        WMChar(ch);
    // Esc on a grid with no edit to abandon is the window's (its cancel
    // button), unless a handler used it.
    if (key == Qt::Key_Escape && shift == Qt::NoModifier && !IsEditorOpen())
        e->ignore();
    else
        e->accept();
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* e) {
    if (IsEditorOpen() && !forwardingKey_ && inplaceEdit_->isVisibleTo(this)) {
        FlagGuard guard(forwardingKey_);
        QCoreApplication::sendEvent(inplaceEdit_, e);
        return;
    }
    int key = e->key();
    KeyUp(key, e->modifiers() & ~Qt::KeypadModifier);
    e->accept();
}

void TCustomGrid::KeyUp(int& Key, Qt::KeyboardModifiers Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

// Steps over columns with negative width without entering the fixed ones; it returns col itself
// when none is found, so callers compare the result with col to know whether a move is possible.
int TCustomGrid::NextVisibleCol(int col, int step) const {
    for (int c = col + step; c >= fixedCols_ && c < colCount_; c += step)
        if (colWidths_[static_cast<size_t>(c)] >= 0)
            return c;
    return col;
}

int TCustomGrid::NextVisibleRow(int row, int step) const {
    for (int r = row + step; r >= fixedRows_ && r < rowCount_; r += step)
        if (rowHeights_[static_cast<size_t>(r)] >= 0)
            return r;
    return row;
}

void TCustomGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // OnKeyDown runs first and can swallow the key by setting it to 0; CanGridAcceptKey can refuse
    // it the same way.
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    const bool ctrl = Shift & Qt::ControlModifier;
    const bool shift = Shift & Qt::ShiftModifier;
    const bool rowSelect = options_ & goRowSelect;
    // A selection parked outside the cells starts from the first cell.
    TGridCoord cur = current_;
    if (cur.X < fixedCols_ || cur.X >= colCount_)
        cur.X = NextVisibleCol(fixedCols_ - 1, 1);
    if (cur.Y < fixedRows_ || cur.Y >= rowCount_)
        cur.Y = NextVisibleRow(fixedRows_ - 1, 1);
    if (cur.X < fixedCols_ || cur.Y < fixedRows_)
        return;  // no normal cell at all
    TGridCoord target = cur;
    // Shift extends the selection only where goRangeSelect allows ranges; otherwise the anchor
    // follows the move.
    bool moveAnchor = !(shift && (options_ & goRangeSelect));
    // A page is the count of whole rows in view: with 10 rows shown and the current row 15,
    // PageDown targets row 25 and scrolls the top down by 10 too.
    const int page = std::max(1, VisibleRowCount());
    // Clamps to the normal rows and, when that row's height is negative, looks further in the
    // direction of travel and then back.
    auto rowAtOrNear = [&](int r, int step) {
        r = std::clamp(r, fixedRows_, rowCount_ - 1);
        if (rowHeights_[static_cast<size_t>(r)] >= 0)
            return r;
        const int n = NextVisibleRow(r, step);
        return n != r ? n : NextVisibleRow(r, -step);
    };
    switch (Key) {
    case Qt::Key_Up: target.Y = NextVisibleRow(cur.Y, -1); break;
    case Qt::Key_Down: target.Y = NextVisibleRow(cur.Y, 1); break;
    case Qt::Key_Left:
        // In row-select mode Left and Right scroll the columns instead of moving a cell.
        if (rowSelect) {
            MoveTopLeft(NextVisibleCol(topLeft_.X, -1), topLeft_.Y);
            return;
        }
        target.X = NextVisibleCol(cur.X, -1);
        break;
    case Qt::Key_Right:
        if (rowSelect) {
            MoveTopLeft(NextVisibleCol(topLeft_.X, 1), topLeft_.Y);
            return;
        }
        target.X = NextVisibleCol(cur.X, 1);
        break;
    case Qt::Key_PageUp:
        target.Y = rowAtOrNear(cur.Y - page, -1);
        // The view moves by the same count as the cell, so the current row keeps its place on
        // screen where it can; MoveTopLeft clamps at the ends.
        MoveTopLeft(topLeft_.X, topLeft_.Y - page);
        break;
    case Qt::Key_PageDown:
        target.Y = rowAtOrNear(cur.Y + page, 1);
        MoveTopLeft(topLeft_.X, topLeft_.Y + page);
        break;
    case Qt::Key_Home:
        // Home alone goes to the first column of the row; Ctrl+Home, or Home under row selection,
        // goes to the first row as well.
        if (ctrl || rowSelect)
            target.Y = rowAtOrNear(fixedRows_, 1);
        if (!rowSelect)
            target.X = NextVisibleCol(fixedCols_ - 1, 1);
        break;
    case Qt::Key_End:
        if (ctrl || rowSelect)
            target.Y = rowAtOrNear(rowCount_ - 1, -1);
        if (!rowSelect)
            target.X = NextVisibleCol(colCount_, -1);
        break;
    case Qt::Key_Tab: {
        // Without goTabs, Tab is not the grid's, and Alt+Tab is always left alone.
        if (!(options_ & goTabs) || (Shift & Qt::AltModifier))
            return;
        // Tab never extends a range, even with Shift held for moving backwards.
        moveAnchor = true;
        // Next (previous) tab stop, wrapping to the next (previous) row and
        // from the last cell to the first.
        TGridCoord t = cur;
        // A full lap of the normal cells ends at the start cell, where the t == cur test stops it;
        // the counter, worked out in 64 bits so large grids cannot overflow it, is a further
        // bound.
        const long long guardMax = static_cast<long long>(colCount_) * rowCount_ + 1;
        for (long long guard = 0; guard < guardMax; ++guard) {
            if (!shift) {
                if (++t.X >= colCount_) {
                    t.X = fixedCols_;
                    if (++t.Y >= rowCount_)
                        t.Y = fixedRows_;
                }
            } else {
                if (--t.X < fixedCols_) {
                    t.X = colCount_ - 1;
                    if (--t.Y < fixedRows_)
                        t.Y = rowCount_ - 1;
                }
            }
            if (t == cur)
                break;
            if (TabStops(t.X) && colWidths_[static_cast<size_t>(t.X)] >= 0 &&
                rowHeights_[static_cast<size_t>(t.Y)] >= 0)
                break;
        }
        target = t;
        break;
    }
    case Qt::Key_F2:
        if (options_ & goEditing)
            SetEditorMode(true);
        return;
    default: return;
    }
    // Under row selection every target is put back on the first normal column, matching
    // MoveCurrent.
    if (rowSelect)
        target.X = fixedCols_;
    // FocusCell also runs when the target equals current_ but cur differs, that is when the
    // current cell was outside the normal cells and has just been brought in.
    if (!(target == current_) || !(cur == current_))
        FocusCell(target.X, target.Y, moveAnchor);
}

void TCustomGrid::KeyPress(QChar& Key) {
    // OnKeyPress may clear or replace the character first.
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key.isNull())
        return;
    // Character 13 toggles the editor unless it is always shown, and Key is cleared so callers
    // know it was used.
    if (Key == QChar(13) && !(options_ & goAlwaysShowEditor)) {
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        Key = QChar();
    } else if (Key == QChar(27) && IsEditorOpen()) {
        // Escape abandons the edit: the cell gets its text back.
        RestoreEditorText();
        if (!(options_ & goAlwaysShowEditor))
            HideEditor();
        Key = QChar();
    }
}

void TCustomGrid::WMChar(QChar Ch) {
    // With goEditing, characters from space upwards and character 8 open the editor and go into
    // it; everything else, including 13 and 27, goes to KeyPress.
    if ((options_ & goEditing) && (Ch == QChar(8) || Ch >= QLatin1Char(' ')))
        ShowEditorChar(Ch);
    else
        KeyPress(Ch);
}

// ---------------------------------------------------------------------------
// mouse

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs) {
    // Column sizing is picked up only within the fixed rows, row sizing only within the fixed
    // columns, and only at lines of scrolling columns or rows. The dead zone widens the grab area:
    // with line width 1 and a column ending at x 130, the line is at 129 and the grab runs from
    // 126 to 132. Where two lines are close, the later one wins because the loop keeps
    // overwriting.
    State = gsNormal;
    Index = -1;
    SizingPos = 0;
    SizingOfs = 0;
    const int lw = gridLineWidth_;
    if ((options_ & goColSizing) && Y >= 0 && Y < FixedHeight()) {
        const int limit = viewport()->width();
        int x = FixedWidth();
        for (int c = topLeft_.X; c < colCount_ && x <= limit; ++c) {
            const int e = ColExtent(c);
            x += e;
            if (e == 0)
                continue;
            const int line = x - lw;
            if (X >= line - kSizingDeadZone && X <= line + lw + kSizingDeadZone - 1) {
                State = gsColSizing;
                Index = c;
                SizingPos = line;
                // SizingOfs keeps the marker where it was grabbed: MouseMove adds it to the
                // pointer position instead of jumping the line to the pointer.
                SizingOfs = line - X;
            }
        }
        if (State != gsNormal)
            return;
    }
    if ((options_ & goRowSizing) && X >= 0 && X < FixedWidth()) {
        const int limit = viewport()->height();
        int y = FixedHeight();
        for (int r = topLeft_.Y; r < rowCount_ && y <= limit; ++r) {
            const int e = RowExtent(r);
            y += e;
            if (e == 0)
                continue;
            const int line = y - lw;
            if (Y >= line - kSizingDeadZone && Y <= line + lw + kSizingDeadZone - 1) {
                State = gsRowSizing;
                Index = r;
                SizingPos = line;
                SizingOfs = line - Y;
            }
        }
    }
}

void TCustomGrid::mousePressEvent(QMouseEvent* e) {
    // Read before MouseDown gives the grid focus, so the first click into an unfocused grid
    // selects rather than edits.
    focusedAtPress_ = IsActiveControl();
    doublePress_ = false;
    const QPoint pt = e->position().toPoint();
    MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
    e->accept();
}

// Qt sends press, release, double-click, release; the double-click is run as a second press with
// doublePress_ set, so it opens the editor on the current cell even if the grid had no focus
// before.
void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    focusedAtPress_ = IsActiveControl();
    doublePress_ = true;
    if (e->button() == Qt::LeftButton)
        DblClick();
    const QPoint pt = e->position().toPoint();
    MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
    doublePress_ = false;
    e->accept();
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    MouseMove(e->modifiers(), pt.x(), pt.y());
    e->accept();
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    MouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    e->accept();
}

void TCustomGrid::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    // Any button gives the grid focus first, so IsActiveControl is true for the focus drawing and
    // editor logic below.
    if (!IsActiveControl() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (Button == Qt::LeftButton) {
        TGridState state = gsNormal;
        int index = -1;
        int pos = 0;
        int ofs = 0;
        CalcSizingState(X, Y, state, index, pos, ofs);
        // The left button decides, in order: a sizing line, a drag in a fixed header (columns
        // within fixed rows, rows within fixed columns), an edit of the current cell, or a
        // selection that MouseMove continues; OnMouseDown runs afterwards for every button.
        if (state != gsNormal) {
            HideEditor();
            gridState_ = state;
            sizingIndex_ = index;
            sizingPos_ = pos;
            sizingOfs_ = ofs;
            viewport()->update();
        } else {
            const TGridCoord cell = MouseCoord(X, Y);
            if (cell.X >= 0) {
                const bool inFixedRow = cell.Y < fixedRows_;
                const bool inFixedCol = cell.X < fixedCols_;
                // A press in the corner where fixed rows and columns meet does nothing.
                if (inFixedRow && !inFixedCol && (options_ & goColMoving)) {
                    int origin = cell.X;
                    int destination = cell.X;
                    if (BeginColumnDrag(origin, destination, QPoint(X, Y))) {
                        HideEditor();
                        gridState_ = gsColMoving;
                        moveFrom_ = origin;
                        moveTo_ = destination;
                    }
                } else if (inFixedCol && !inFixedRow && (options_ & goRowMoving)) {
                    int origin = cell.Y;
                    int destination = cell.Y;
                    if (BeginRowDrag(origin, destination, QPoint(X, Y))) {
                        HideEditor();
                        gridState_ = gsRowMoving;
                        moveFrom_ = origin;
                        moveTo_ = destination;
                    }
                } else if (!inFixedRow && !inFixedCol) {
                    const bool onCurrent = cell == current_;
                    if ((options_ & goEditing) && !(options_ & goAlwaysShowEditor) && onCurrent &&
                        (focusedAtPress_ || doublePress_) && !(Shift & Qt::ShiftModifier)) {
                        // A click on the current cell of a focused grid edits it.
                        ShowEditor();
                    } else {
                        // Shift extends only where goRangeSelect allows ranges; otherwise the
                        // click moves both current cell and anchor.
                        const bool extend = (Shift & Qt::ShiftModifier) && (options_ & goRangeSelect);
                        FocusCell(cell.X, cell.Y, !extend);
                        gridState_ = gsSelecting;
                    }
                }
            }
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
    switch (gridState_) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(X, Y);
        // Dragging into fixed cells is ignored; with goRangeSelect the anchor stays where the
        // press left it, so the drag grows a range.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_))
            MoveCurrent(cell.X, cell.Y, !(options_ & goRangeSelect), true);
        break;
    }
    case gsColSizing: {
        const int left = ColLeft(sizingIndex_);
        // The marker cannot go left of the column's left edge, so the width set on release is
        // never negative.
        sizingPos_ = X + sizingOfs_;
        if (left != INT_MIN && left != INT_MAX)
            sizingPos_ = std::max(sizingPos_, left);
        viewport()->update();
        break;
    }
    case gsRowSizing: {
        const int top = RowTop(sizingIndex_);
        sizingPos_ = Y + sizingOfs_;
        if (top != INT_MIN && top != INT_MAX)
            sizingPos_ = std::max(sizingPos_, top);
        viewport()->update();
        break;
    }
    case gsColMoving: {
        // Only the column under the pointer matters, and the drop target only ever changes to a
        // normal column.
        const TGridCoord cell = MouseCoord(X, 0);
        if (cell.X >= fixedCols_ && cell.X != moveTo_) {
            moveTo_ = cell.X;
            viewport()->update();
        }
        break;
    }
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(0, Y);
        if (cell.Y >= fixedRows_ && cell.Y != moveTo_) {
            moveTo_ = cell.Y;
            viewport()->update();
        }
        break;
    }
    case gsNormal: {
        TGridState state = gsNormal;
        int index = -1;
        int pos = 0;
        int ofs = 0;
        CalcSizingState(X, Y, state, index, pos, ofs);
        // With no button down this only shows the sizing cursor where a press would start sizing.
        if (state == gsColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (state == gsRowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    }
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TCustomGrid::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    const TGridState state = gridState_;
    // The state is reset before acting, so an exception from SetColWidths or MoveColumn still
    // leaves the grid out of the drag.
    gridState_ = gsNormal;
    switch (state) {
    case gsColSizing: {
        const int left = ColLeft(sizingIndex_);
        if (left != INT_MIN && left != INT_MAX)
            SetColWidths(sizingIndex_, std::max(0, sizingPos_ - left));
        viewport()->update();
        break;
    }
    case gsRowSizing: {
        const int top = RowTop(sizingIndex_);
        if (top != INT_MIN && top != INT_MAX)
            SetRowHeights(sizingIndex_, std::max(0, sizingPos_ - top));
        viewport()->update();
        break;
    }
    case gsColMoving: {
        int origin = moveFrom_;
        int destination = moveTo_;
        // A drop where it started does nothing; otherwise EndColumnDrag may veto or rewrite the
        // move.
        if (origin != destination && EndColumnDrag(origin, destination, QPoint(X, Y)))
            MoveColumn(origin, destination);
        viewport()->update();
        break;
    }
    case gsRowMoving: {
        int origin = moveFrom_;
        int destination = moveTo_;
        if (origin != destination && EndRowDrag(origin, destination, QPoint(X, Y)))
            MoveRow(origin, destination);
        viewport()->update();
        break;
    }
    default: break;
    }
    moveFrom_ = moveTo_ = -1;
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TCustomGrid::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) {
        e->ignore();
        return;
    }
    // Deltas are gathered until a full notch of 120 arrives, so high-resolution wheels and
    // touchpads move one row per notch rather than per event, and the remainder carries over to
    // the next event.
    wheelAccum_ += delta;
    const QPoint pos = e->position().toPoint();
    while (wheelAccum_ >= 120) {
        wheelAccum_ -= 120;
        DoMouseWheelUp(e->modifiers(), pos);
    }
    while (wheelAccum_ <= -120) {
        wheelAccum_ += 120;
        DoMouseWheelDown(e->modifiers(), pos);
    }
    e->accept();
}

bool TCustomGrid::DoMouseWheelDown(Qt::KeyboardModifiers, const QPoint&) {
    // Moves the current cell one visible row down, from before the first normal row onto it; the
    // move scrolls through ClampInView and collapses any range.
    const int row = current_.Y < fixedRows_ ? fixedRows_ - 1 : current_.Y;
    const int next = NextVisibleRow(row, 1);
    if (next != row && next >= fixedRows_)
        MoveColRow(std::max(current_.X, fixedCols_), next, true, true);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(Qt::KeyboardModifiers, const QPoint&) {
    // With no current row in the normal area the wheel up does nothing, but still counts as
    // handled.
    if (current_.Y < fixedRows_)
        return true;
    const int next = NextVisibleRow(current_.Y, -1);
    if (next != current_.Y)
        MoveColRow(std::max(current_.X, fixedCols_), next, true, true);
    return true;
}

// ---------------------------------------------------------------------------
// focus

bool TCustomGrid::Owns(const QWidget* w) const { return w && (w == this || isAncestorOf(w)); }

// Asks the window's focus widget rather than hasFocus, so the grid counts as active while its
// editor holds the focus, and also while its window is inactive.
bool TCustomGrid::IsActiveControl() const { return Owns(window()->focusWidget()); }

// Turns Qt's focusChanged into paired enter and exit notifications for the grid and its children
// together; focusInside_ keeps DoEnter from repeating when the focus moves between the grid and
// its editor.
void TCustomGrid::OnApplicationFocusChanged(QWidget* oldWidget, QWidget* newWidget) {
    if (destroying_)
        return;
    const bool wasIn = Owns(oldWidget);
    const bool isIn = Owns(newWidget);
    if (!wasIn && isIn) {
        if (!focusInside_) {
            focusInside_ = true;
            DoEnter();
        }
    } else if (wasIn && !isIn) {
        // The window losing activation, or a box or pop-up of another window
        // taking the focus, is no leaving: the focus comes back here.
        if (!newWidget || newWidget->window() != window())
            return;
        focusInside_ = false;
        DoExit();
    } else if (!wasIn && !isIn && focusInside_ && newWidget && newWidget->window() == window()) {
        // The focus went elsewhere in this window while it was away.
        focusInside_ = false;
        DoExit();
    }
}

void TCustomGrid::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TCustomGrid::DoExit() {
    // OnExit runs before the editor closes, so the handler still sees the edit open; closing then
    // writes changed text back.
    if (OnExit)
        OnExit(this);
    if (!(options_ & goAlwaysShowEditor))
        HideEditor();
}

void TCustomGrid::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Repaints the selection because the focused state of the current cell depends on having
    // focus; with goAlwaysShowEditor the editor opens again on entry.
    InvalidateRect(Selection());
    if ((options_ & goAlwaysShowEditor) && !IsEditorOpen())
        UpdateEdit();
}

void TCustomGrid::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    InvalidateRect(Selection());
}

void TCustomGrid::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    // Font and palette changes alter every cell's drawing, so the whole grid is repainted; cell
    // sizes do not follow the font.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)
        InvalidateGrid();
}

// Null until the editor is first needed; the grid keeps it afterwards.
TInplaceEdit* TCustomGrid::InplaceEditor() const { return inplaceEdit_; }
