// TExtStringGrid: hidden columns and rows, the row filter, bringing a cell
// into view, the stretched last column and the scroll-bar settings.
#include "grid/ExtGrid.h"
#include "grid/HTMLHintWindow.h"

#include <QApplication>
#include <QCursor>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The style of the grid's scroll bars: the application's, with the bars'
// thickness the grid's ScrollWidth.
class TScrollBarExtentStyle : public QProxyStyle {
public:
    // The proxy wraps a fresh instance of the application's style, looked up by its name, so only
    // the metric overridden below differs from the rest of the application.
    explicit TScrollBarExtentStyle(QObject* owner) : QProxyStyle(QApplication::style()->name())
    {
        // Parenting to the owner ties the style's lifetime to the owner through ordinary QObject
        // ownership.
        setParent(owner);
    }
    void SetExtent(int v) { extent_ = v; }
    // Only PM_ScrollBarExtent is answered here, and only once a positive extent has been set; zero
    // or a negative value falls through to the wrapped style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent && extent_ > 0)
            return extent_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    // Stays zero until SetExtent is called.
    int extent_ = 0;
};

} // namespace

// ---- hidden columns ------------------------------------------------------------------------

int TExtStringGrid::RemapCol(int ACol) const
{
    // Turns a visible column index into a real one by walking the sorted hiddenCols_ list: each
    // hidden real index at or below the running value pushes it one further. With hidden {1,3} and
    // visible 2: 2 becomes 3 at h=1, then 4 at h=3, so the result is 4. Negative indices pass
    // through unchanged.
    if (ACol < 0)
        return ACol;
    int real = ACol;
    for (const int h : hiddenCols_) {
        if (h > real)
            break;
        ++real;
    }
    return real;
}

// Inverse of RemapCol: the real index minus the number of hidden columns below it. With hidden
// {1,3}, real 4 gives 4-2=2. For a hidden real index the result is the visible index of the next
// shown column, e.g. real 3 gives 2.
int TExtStringGrid::RemapColInv(int ACol) const
{
    if (ACol < 0)
        return ACol;
    const auto before = std::lower_bound(hiddenCols_.begin(), hiddenCols_.end(), ACol) - hiddenCols_.begin();
    return ACol - static_cast<int>(before);
}

bool TExtStringGrid::IsHiddenColumn(int ACol) const
{
    // The binary search depends on hiddenCols_ being kept in ascending order, which HideColumn's
    // lower_bound insertion maintains.
    return std::binary_search(hiddenCols_.begin(), hiddenCols_.end(), ACol);
}

namespace {

// Moves one element from index from to index to and shifts the ones between by one. Rows too short
// to hold the lower index have nothing stored there and are left alone. Otherwise the row is grown
// to cover the higher index so the rotate stays in range. With from=1 and to=4 on a 3-element row,
// the row grows to 5, and the old element 1 ends at 4 while elements 2 to 4 move down to 1 to 3.
template <class Row>
void MoveInRow(Row& row, int from, int to)
{
    if (static_cast<int>(row.size()) <= std::min(from, to))
        return;
    const size_t need = static_cast<size_t>(std::max(from, to)) + 1;
    if (row.size() < need)
        row.resize(need);
    if (from < to)
        std::rotate(row.begin() + from, row.begin() + from + 1, row.begin() + to + 1);
    else
        std::rotate(row.begin() + to, row.begin() + from, row.begin() + from + 1);
}

} // namespace

void TExtStringGrid::HideColumn(int ACol)
{
    // ACol is a real index. Already hidden columns, columns past the grid and the last visible
    // column are all refused, so the grid always keeps at least one column.
    if (ACol < 0 || IsHiddenColumn(ACol))
        return;
    const int vis = RemapColInv(ACol);
    const int n = ColCount();
    if (vis >= n || n <= 1)
        return;
    // The editor is closed before the columns move under it.
    if (EditorMode())
        SetEditorMode(false);
    // k counts the hidden columns with a lower real index, which is both the insertion slot in the
    // hidden lists and the offset inside the parked block.
    const auto at = std::lower_bound(hiddenCols_.begin(), hiddenCols_.end(), ACol) - hiddenCols_.begin();
    const int k = static_cast<int>(at);
    // The width is read before the widths below are shifted left over it.
    const int width = ColWidths(vis);
    // Parked columns follow the visible ones in real order.
    CellStore().MoveColumn(vis, n - 1 + k);
    for (auto& row : graphics_)
        MoveInRow(row, vis, n - 1 + k);
    // Widths shift one place left to follow their cells; a width is only set where it differs.
    for (int c = vis; c < n - 1; ++c)
        if (ColWidths(c) != ColWidths(c + 1))
            SetColWidths(c, ColWidths(c + 1));
    hiddenCols_.insert(hiddenCols_.begin() + at, ACol);
    // hiddenColWidths_ runs parallel to hiddenCols_, index for index, and is read back by
    // UnHideColumn.
    hiddenColWidths_.insert(hiddenColWidths_.begin() + at, width);
    // The base grid's count drops by one, leaving the moved column beyond the visible range.
    TStringGrid::SetColCount(n - 1);
    InvalidateGrid();
}

void TExtStringGrid::HideColumns(int AFrom, int ATo)
{
    // Indices are real, so hiding one column does not renumber the others.
    for (int c = ATo; c >= AFrom; --c)
        HideColumn(c);
}

void TExtStringGrid::UnHideColumn(int ACol)
{
    const auto it = std::lower_bound(hiddenCols_.begin(), hiddenCols_.end(), ACol);
    // Columns that are not hidden are ignored.
    if (it == hiddenCols_.end() || *it != ACol)
        return;
    if (EditorMode())
        SetEditorMode(false);
    const auto k = it - hiddenCols_.begin();
    const int width = hiddenColWidths_[static_cast<size_t>(k)];
    // The entry is erased before RemapColInv below, so that call counts only the other hidden
    // columns. With hidden {1,3}, unhiding 3 gives k=1 and vis=3-1=2.
    hiddenCols_.erase(it);
    hiddenColWidths_.erase(hiddenColWidths_.begin() + k);
    const int n = ColCount();
    const int vis = RemapColInv(ACol);
    // The parked column sits at n+k, matching where HideColumn placed it.
    CellStore().MoveColumn(n + static_cast<int>(k), vis);
    for (auto& row : graphics_)
        MoveInRow(row, n + static_cast<int>(k), vis);
    TStringGrid::SetColCount(n + 1);
    // Copying runs from the top down, so each width is read before it is overwritten.
    for (int c = n; c > vis; --c)
        if (ColWidths(c) != ColWidths(c - 1))
            SetColWidths(c, ColWidths(c - 1));
    SetColWidths(vis, width);
    InvalidateGrid();
}

void TExtStringGrid::UnHideColumns(int AFrom, int ATo)
{
    for (int c = AFrom; c <= ATo; ++c)
        UnHideColumn(c);
}

void TExtStringGrid::UnHideColumnsAll()
{
    // UnHideColumn erases the front entry each time, so the loop always ends.
    while (!hiddenCols_.empty())
        UnHideColumn(hiddenCols_.front());
}

// ---- hidden rows -----------------------------------------------------------------------------

bool TExtStringGrid::IsHiddenRow(int ARow) const
{
    // hiddenRows_ is searched by its Real field and is expected in ascending order.
    const auto it = std::lower_bound(hiddenRows_.begin(), hiddenRows_.end(), ARow,
                                     [](const THiddenRow& h, int r) { return h.Real < r; });
    return it != hiddenRows_.end() && it->Real == ARow;
}

int TExtStringGrid::DisplRowIndex(int ARow) const
{
    // Real to display index: the real index minus the number of hidden rows below it.
    const auto before = std::lower_bound(hiddenRows_.begin(), hiddenRows_.end(), ARow,
                                         [](const THiddenRow& h, int r) { return h.Real < r; }) -
                        hiddenRows_.begin();
    return ARow - static_cast<int>(before);
}

int TExtStringGrid::RealRowIndex(int ARow) const
{
    // Display to real index, walking the hidden rows as RemapCol does. With hidden reals {2,3},
    // display 2 becomes 3 and then 4.
    int real = ARow;
    for (const THiddenRow& h : hiddenRows_) {
        if (h.Real > real)
            break;
        ++real;
    }
    return real;
}

void TExtStringGrid::HideRowRange(int AFrom, int ATo, bool keepFooters)
{
    // Both bounds are real indices. A reversed range is swapped and the lower bound is clamped to
    // 0.
    if (AFrom > ATo)
        std::swap(AFrom, ATo);
    AFrom = std::max(0, AFrom);
    std::vector<int> reals;
    // Visible real rows in the range are collected. The walk stops at the first one whose display
    // index lies past the grid.
    for (int r = AFrom; r <= ATo; ++r) {
        if (IsHiddenRow(r))
            continue;
        if (DisplRowIndex(r) >= RowCount())
            break;
        reals.push_back(r);
    }
    // The grid keeps at least one row.
    if (static_cast<int>(reals.size()) >= RowCount())
        reals.resize(static_cast<size_t>(RowCount() - 1));
    if (reals.empty())
        return;
    if (EditorMode())
        SetEditorMode(false);
    // Visible real rows inside one range have consecutive display indices, so the i-th collected
    // row sits at d0+i.
    const int d0 = DisplRowIndex(reals.front());
    std::vector<THiddenRow> taken;
    taken.reserve(reals.size());
    for (size_t i = 0; i < reals.size(); ++i) {
        const int d = d0 + static_cast<int>(i);
        THiddenRow h;
        h.Real = reals[i];
        // The snapshot holds the texts and objects up to the stored row width, plus graphics, mark
        // and height, so UnHideRows can rebuild the row.
        const int width = CellStore().RowWidth(d);
        for (int c = 0; c < width; ++c) {
            h.Texts << Cells(c, d);
            h.Objects.push_back(Objects(c, d));
        }
        if (static_cast<size_t>(d) < graphics_.size())
            h.Graphics = graphics_[static_cast<size_t>(d)];
        h.Mark = static_cast<size_t>(d) < rowMarks_.size() && rowMarks_[static_cast<size_t>(d)];
        h.Height = RowHeights(d);
        taken.push_back(std::move(h));
    }
    const auto at = std::lower_bound(hiddenRows_.begin(), hiddenRows_.end(), reals.front(),
                                     [](const THiddenRow& h, int r) { return h.Real < r; });
    hiddenRows_.insert(at, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    // With keepFooters set, the footer rows stay in place below the removed block.
    if (keepFooters)
        RemoveRowsKeepFooters(d0, static_cast<int>(reals.size()));
    else
        RemoveRows(d0, static_cast<int>(reals.size()));
}

void TExtStringGrid::HideRows(int AFrom, int ATo) { HideRowRange(AFrom, ATo, false); }

void TExtStringGrid::UnHideRows(int AFrom, int ATo)
{
    // Bounds are real indices and inclusive; first..last selects every hidden row in the range.
    if (AFrom > ATo)
        std::swap(AFrom, ATo);
    auto first = std::lower_bound(hiddenRows_.begin(), hiddenRows_.end(), AFrom,
                                  [](const THiddenRow& h, int r) { return h.Real < r; });
    auto last = std::upper_bound(hiddenRows_.begin(), hiddenRows_.end(), ATo,
                                 [](int r, const THiddenRow& h) { return r < h.Real; });
    if (first == last)
        return;
    if (EditorMode())
        SetEditorMode(false);
    // The rows are moved out and erased before any reinsertion, so DisplRowIndex below counts only
    // rows that stay hidden.
    std::vector<THiddenRow> back(std::make_move_iterator(first), std::make_move_iterator(last));
    hiddenRows_.erase(first, last);
    // Runs of consecutive real rows go back in one insertion each.
    size_t i = 0;
    while (i < back.size()) {
        size_t j = i + 1;
        while (j < back.size() && back[j].Real == back[j - 1].Real + 1)
            ++j;
        // Runs are handled in ascending order, so earlier runs already occupy their display slots.
        // A run whose slot lies past the end is appended.
        const int d = std::min(DisplRowIndex(back[i].Real), RowCount());
        const int count = static_cast<int>(j - i);
        InsertRows(d, count);
        for (size_t k = i; k < j; ++k) {
            const THiddenRow& h = back[k];
            const int row = d + static_cast<int>(k - i);
            for (int c = 0; c < h.Texts.size(); ++c) {
                // Empty texts and null objects are not written.
                if (!h.Texts[c].isEmpty())
                    CellStore().SetText(c, row, h.Texts[c]);
                if (h.Objects[static_cast<size_t>(c)])
                    CellStore().SetObject(c, row, h.Objects[static_cast<size_t>(c)]);
            }
            if (!h.Graphics.empty()) {
                // graphics_ is grown only for a row that had graphics.
                graphics_.resize(std::max<size_t>(graphics_.size(), RowCount()));
                graphics_[static_cast<size_t>(row)] = h.Graphics;
            }
            if (h.Mark)
                SetRowSelected(row, true);
            if (RowHeights(row) != h.Height)
                SetRowHeights(row, h.Height);
        }
        i = j;
    }
    InvalidateGrid();
}

// INT_MAX covers every hidden row.
void TExtStringGrid::UnHideRowsAll() { UnHideRows(0, INT_MAX); }

// ---- row filter ----------------------------------------------------------------------------------

void TExtStringGrid::ApplyFilter()
{
    // Only normal rows are tested; the fixed header rows and fixed footers are never filtered.
    const int first = TStringGrid::FixedRows();
    const int last = RowCount() - 1 - fixedFooters_;
    const int total = last - first + 1;
    if (total <= 0)
        return;
    std::vector<std::pair<int, int>> runs;
    int runStart = -1;
    int runEnd = -1;
    // Display rows failing MatchFilterRow are gathered into runs of real indices. A run may span
    // rows that are already hidden, which HideRowRange skips.
    for (int d = first; d <= last; ++d) {
        const int real = RealRowIndex(d);
        if (!MatchFilterRow(d)) {
            if (runStart < 0)
                runStart = real;
            runEnd = real;
        } else if (runStart >= 0) {
            runs.emplace_back(runStart, runEnd);
            runStart = -1;
        }
        if (OnFilterProgress && !destroying_)
            OnFilterProgress(this, static_cast<qint16>(std::lround((d - first + 1) * 100.0 / total)));
    }
    if (runStart >= 0)
        runs.emplace_back(runStart, runEnd);
    // The catch keeps BeginUpdate and EndUpdate paired when hiding throws.
    BeginUpdate();
    try {
        // Runs are hidden from last to first, and the footers are kept.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            HideRowRange(it->first, it->second, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TExtStringGrid::SetFilterActive(bool v)
{
    if (v == FilterActive_)
        return;
    FilterActive_ = v;
    if (v) {
        // The fixed-row count at activation is kept so it can be restored when the filter is
        // turned off.
        filterFixedRows_ = FixedRows();
        filterRowAdded_ = false;
        ApplyFilter();
        // When no normal row survives and FixedRowAlways is off, a blank row is added above the
        // footers. If the base fixed-row count changed meanwhile, it is set back.
        if (RowCount() - filterFixedRows_ - fixedFooters_ <= 0 && !FixedRowAlways()) {
            // The fixed rows survive on one empty row.
            InsertRows(RowCount() - fixedFooters_, 1);
            if (TStringGrid::FixedRows() != filterFixedRows_ && filterFixedRows_ < RowCount())
                SetFixedRows(filterFixedRows_);
            filterRowAdded_ = true;
        }
        return;
    }
    // The added blank row is removed only while it is still the sole normal row.
    if (filterRowAdded_ && RowCount() - filterFixedRows_ - fixedFooters_ == 1)
        RemoveRows(filterFixedRows_, 1);
    filterRowAdded_ = false;
    UnHideRowsAll();
    // A negative or out-of-range saved count is not applied.
    if (filterFixedRows_ >= 0 && filterFixedRows_ < RowCount() && TStringGrid::FixedRows() != filterFixedRows_)
        SetFixedRows(filterFixedRows_);
}

// ---- view ------------------------------------------------------------------------------------------

void TExtStringGrid::GotoCell(int ACol, int ARow)
{
    // Indices are display indices; anything outside the grid is ignored.
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    const int fixedRows = TStringGrid::FixedRows();
    const int fixedCols = TStringGrid::FixedCols();
    // The view scrolls only when the target is off screen, and then centres it. Row 100 with 20
    // visible rows gives TopRow 90, never above the first normal row.
    if (ARow >= fixedRows && (ARow < TopRow() || ARow >= TopRow() + VisibleRowCount()))
        SetTopRow(std::max(fixedRows, ARow - VisibleRowCount() / 2));
    if (ACol >= fixedCols && (ACol < LeftCol() || ACol >= LeftCol() + VisibleColCount()))
        SetLeftCol(std::max(fixedCols, ACol - VisibleColCount() / 2));
    MoveColRow(ACol, ARow, true, true);
}

void TExtStringGrid::StretchLastColumn()
{
    // stretching_ blocks re-entry, because SetColWidths leads back here through ColWidthsChanged.
    if (stretching_ || ColCount() < 1)
        return;
    const bool old = stretching_;
    stretching_ = true;
    const int client = viewport()->width();
    if (ColCount() == 1) {
        if (ColWidths(0) != client)
            SetColWidths(0, client);
    } else {
        // Each column but the last counts its width plus one grid line. With a 500 px viewport,
        // widths 100 and 150 and 1 px lines, used is 252 and rest is 500-252-1 = 247.
        int used = 0;
        for (int c = 0; c < ColCount() - 1; ++c)
            used += std::max(0, ColWidths(c)) + GridLineWidth();
        const int rest = client - used - 1;
        // When the other columns already fill the viewport, the last column keeps its width.
        if (rest > 0 && ColWidths(ColCount() - 1) != rest)
            SetColWidths(ColCount() - 1, rest);
    }
    stretching_ = old;
}

void TExtStringGrid::ColWidthsChanged()
{
    TStringGrid::ColWidthsChanged();
    // Re-stretching runs after every width change, including changes made by the user.
    if (columnSize_.Stretch() && !destroying_)
        StretchLastColumn();
}

void TExtStringGrid::resizeEvent(QResizeEvent* e)
{
    TStringGrid::resizeEvent(e);
    if (destroying_)
        return;
    if (columnSize_.Stretch()) {
        StretchLastColumn();
    } else if (columnSize_.SynchWithGrid() && e->oldSize().width() >= 1 && e->size().width() != e->oldSize().width()) {
        // Every column keeps its share of the grid's width.
        const double factor = static_cast<double>(e->size().width()) / e->oldSize().width();
        for (int c = 0; c < ColCount(); ++c)
            if (ColWidths(c) > 0)
                SetColWidths(c, std::max(1, static_cast<int>(std::lround(ColWidths(c) * factor))));
    }
}

// All -1 marks an empty selection.
void TExtStringGrid::ClearSelection() { SetSelection(TGridRect{-1, -1, -1, -1}); }

// ---- scroll bars ------------------------------------------------------------------------------------

QString TExtStringGrid::ScrollHintText(int ARow) const
{
    // OnScrollHint may rewrite s through its reference parameter; const_cast lets it receive the
    // grid.
    QString s = QStringLiteral("Row : ") + QString::number(ARow);
    if (OnScrollHint && !destroying_)
        OnScrollHint(const_cast<TExtStringGrid*>(this), ARow, s);
    return s;
}

QString TExtStringGrid::ScrollHintColText(int ACol) const { return QStringLiteral("Col : ") + QString::number(ACol); }

void TExtStringGrid::ScrollHintMoved(Qt::Orientation o, int value)
{
    // The scroll bars count rows (columns) from the first normal one.
    const bool vertical = o == Qt::Vertical;
    // value counts from the first normal row or column, so the fixed count is added to get a grid
    // index.
    const int target = value + (vertical ? TStringGrid::FixedRows() : TStringGrid::FixedCols());
    if (ScrollSynch()) {
        // The rows follow the thumb while it is dragged.
        if (vertical)
            SetTopRow(target);
        else
            SetLeftCol(target);
    }
    const TScrollHintType h = ScrollHints();
    const bool show = vertical ? (h == shVertical || h == shBoth) : (h == shHorizontal || h == shBoth);
    if (!show)
        return;
    const QString text = vertical ? ScrollHintText(target) : ScrollHintColText(target);
    THTMLHintWindow* hint = HintWindow();
    // The hint is placed 10 px below and right of the cursor.
    QRect r = hint->CalcHintRect(1008, text);
    r.moveTopLeft(QCursor::pos() + QPoint(10, 10));
    hint->ActivateHint(r, text);
}

void TExtStringGrid::SetScrollWidth(int v)
{
    // The value is stored even when it is zero or negative, but then the bars are left as they
    // are.
    ScrollWidth_ = v;
    if (v <= 0)
        return;
    // The scroll area lays a bar out in a slot as wide as the bar's style
    // says bars are; fixing the bar alone would cut it at the slot's edge.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // A style installed by an earlier call is reused, so each bar gets at most one proxy.
        auto* style = dynamic_cast<TScrollBarExtentStyle*>(bar->style());
        if (!style) {
            // Owned by the bar, so that it outlives the bar's own use of it.
            style = new TScrollBarExtentStyle(bar);
            bar->setStyle(style);
        }
        style->SetExtent(v);
        if (bar->orientation() == Qt::Vertical)
            bar->setFixedWidth(v);
        else
            bar->setFixedHeight(v);
        bar->updateGeometry();
    }
    // A new width takes its slot at once on a shown grid.
    QEvent relayout(QEvent::LayoutRequest);
    // sendEvent delivers the layout request synchronously, before this call returns.
    QApplication::sendEvent(this, &relayout);
}

void TExtStringGrid::SetFlatCheckBox(bool v)
{
    // Only graphics of Kind 4 or 5 take the flag; empty graphic slots are skipped.
    FlatCheckBox_ = v;
    for (auto& row : graphics_)
        for (auto& g : row)
            if (g && (g->Kind == 4 || g->Kind == 5))
                g->Flat = v;
    InvalidateGrid();
}

// ---- user sizing -------------------------------------------------------------------------------------

void TExtStringGrid::EndUserSizing()
{
    if (hintWindow_)
        hintWindow_->hide();
    // The sizing state is copied and reset before any handler runs, so handlers already see the
    // normal state.
    const TGridState st = sizingState_;
    const int index = sizingIndex_;
    const int old = sizingOld_;
    sizingState_ = gsNormal;
    sizingIndex_ = -1;
    if (st == gsColSizing && index >= 0 && index < ColCount()) {
        const int now = ColWidths(index);
        // Other columns scale by the same ratio: 100 to 150 px turns an 80 px column into 120.
        // old>0 guards the division.
        if (mouseActions_.AllColumnSize() && old > 0 && now != old)
            for (int c = 0; c < ColCount(); ++c)
                if (c != index)
                    SetColWidths(c, static_cast<int>(std::lround(ColWidths(c) * (static_cast<double>(now) / old))));
        if (OnEndColumnSize && !destroying_)
            OnEndColumnSize(this, RemapCol(index));
    } else if (st == gsRowSizing && index >= 0 && index < RowCount()) {
        const int now = RowHeights(index);
        if (mouseActions_.AllRowSize() && old > 0 && now != old)
            for (int r = 0; r < RowCount(); ++r)
                if (r != index)
                    SetRowHeights(r, static_cast<int>(std::lround(RowHeights(r) * (static_cast<double>(now) / old))));
        if (OnEndRowSize && !destroying_)
            OnEndRowSize(this, index);
    }
}
