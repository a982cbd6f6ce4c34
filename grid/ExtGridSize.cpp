// TExtStringGrid: sizing columns and rows to their content, zoom, the mouse
// zones and cursors, cell hints, sizing permission and the wheel.
#include "grid/CellMarkup.h"
#include "grid/ExtGrid.h"
#include "grid/HTMLHintWindow.h"
#include "grid/ExtUtil.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoomLimit = 10;

// The hint of a long text lies over its cell, under the pointer. A hint
// that took the pointer would make the cell lose it, and a cell that loses
// the pointer closes its hint: each cell hint lets the pointer through to
// the cell below it.
void LetPointerThrough(QWidget* hint)
{
    // The widget attribute is set at once. The native window, if it already exists, gets the
    // input-transparent flag only when it lacks it, so a window that already lets input through is
    // left untouched.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWindow* native = hint->windowHandle(); native && !(native->flags() & Qt::WindowTransparentForInput))
        native->setFlag(Qt::WindowTransparentForInput, true);
}

// A tool tip here is a top-level QLabel of the ToolTip window type. Any other widget gives false,
// and so does a non-widget object, since the cast yields null.
bool IsToolTip(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && w->isWindow() && w->windowType() == Qt::ToolTip && w->inherits("QLabel");
}

// Catches a tool tip being made, before it has a window: it gets one that
// lets the pointer through from the start, never having taken it. Its flags
// include those the window system adds to every tool tip, so that the
// window is not made again, without them, as it shows.
class TPointerThroughHint : public QObject {
public:
    // The filter sees every event in the application for as long as the object lives. It is made
    // on the stack around a single show call, and the destructor removes it.
    TPointerThroughHint() { qApp->installEventFilter(this); }
    ~TPointerThroughHint() override { qApp->removeEventFilter(this); }
    TPointerThroughHint(const TPointerThroughHint&) = delete;
    TPointerThroughHint& operator=(const TPointerThroughHint&) = delete;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish && IsToolTip(o)) {
            auto* hint = static_cast<QWidget*>(o);
            // A tip that already has a native window keeps its window flags here. It only gets the
            // widget attribute below, and PlaceToolTip sets its window's input flag.
            if (!hint->testAttribute(Qt::WA_WState_Created))
                hint->setWindowFlags(hint->windowFlags() | Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint |
                                     Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // The filter only adds flags and never eats the event, so the tip is still polished as
        // usual.
        return false;
    }
};

// The tool tip puts itself below and right of the point it is given, clear
// of the mouse pointer; a cell hint's place is the grid's to choose, so the
// shown tip is moved there (kept on the screen).
void PlaceToolTip(const QPoint& global)
{
    // This acts on each visible top-level widget that IsToolTip would accept.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() != Qt::ToolTip || !w->inherits("QLabel"))
            continue;
        // A tip shown again in place was not caught being made.
        LetPointerThrough(w);
        QPoint p = global;
        if (const QScreen* screen = QGuiApplication::screenAt(global)) {
            const QRect a = screen->availableGeometry();
            // The clamp keeps the tip wholly on the available area. For example, with an area 1920
            // wide and a tip 300 wide, an x of 1800 becomes 1620. The max handles a tip wider than
            // the screen: its left edge stays at the screen's left.
            p.setX(std::clamp(p.x(), a.left(), std::max(a.left(), a.right() + 1 - w->width())));
            p.setY(std::clamp(p.y(), a.top(), std::max(a.top(), a.bottom() + 1 - w->height())));
        }
        // The tip is moved only when it is not already in place.
        if (w->pos() != p)
            w->move(p);
    }
}

} // namespace

// ---- content sizes ---------------------------------------------------------------------------

void TExtStringGrid::SetAutoSize(bool v)
{
    // Setting the same value does nothing. Turning the option on fits every non-fixed column once
    // with 10 pixels of padding. Turning it off keeps the widths as they are.
    if (AutoSize_ == v)
        return;
    AutoSize_ = v;
    if (v)
        AutoSizeColumns(false, 10);
    InvalidateGrid();
}

void TExtStringGrid::AutoSizeColumns(bool DoFixedCols, int Padding)
{
    // Each column is first fitted to its content, then padded. A negative padding that would bring
    // the width to zero or below is skipped, so the fitted width stays.
    for (int c = DoFixedCols ? 0 : TStringGrid::FixedCols(); c < ColCount(); ++c) {
        AutoSizeCol(c);
        if (Padding != 0 && ColWidths(c) + Padding > 0)
            SetColWidths(c, ColWidths(c) + Padding);
    }
}

void TExtStringGrid::AutoSizeCol(int ACol, bool GrowOnly)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    QFont normal = font();
    QFont fixed = FixedFont();
    // The zoom level is added to the point size so the measurements match the zoomed drawing. For
    // example, a 9 pt font at zoom -10 would become -1, and is held at 1 pt.
    if (zoomLevel_ != 0) {
        normal.setPointSize(std::max(1, normal.pointSize() + zoomLevel_));
        fixed.setPointSize(std::max(1, fixed.pointSize() + zoomLevel_));
    }
    const QFontMetrics fmNormal(normal);
    const QFontMetrics fmFixed(fixed);
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r) {
        // Cells are kept in display order (hidden ones parked at the end):
        // the display index is the cell the user sees.
        QString t = Cells(ACol, r);
        if (t.isEmpty())
            continue;
        if (ExtUtil::TextKind(t, EnableHTML()) == ExtUtil::tkMarkup)
            t = CellMarkup::StripMarkup(t);
        // Cells in fixed rows or fixed columns are measured in the fixed font, and all others in
        // the normal font.
        const bool isFixed = r < TStringGrid::FixedRows() || ACol < TStringGrid::FixedCols();
        const QFontMetrics& fm = isFixed ? fmFixed : fmNormal;
        // CR LF, a lone CR and a lone LF each break a line. Each line is measured alone, so the
        // widest line sets the width.
        for (const QString& line : t.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            widest = std::max(widest, fm.horizontalAdvance(line));
    }
    // A margin of 4 pixels is added: a widest line of 96 gives a width of 100, and a column of
    // empty cells gets 4.
    const int w = widest + 4;
    // With GrowOnly set, a column that is already wider keeps its width.
    if (GrowOnly && w < ColWidths(ACol))
        return;
    if (ColWidths(ACol) != w)
        SetColWidths(ACol, w);
}

void TExtStringGrid::AutoSizeRow(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    int tallest = 0;
    // The pixmap only gives the painter a device to measure with; nothing drawn on it is shown.
    QPixmap scratch(1, 1);
    QPainter p(&scratch);
    for (int c = 0; c < ColCount(); ++c) {
        const QString t = Cells(c, ARow);
        if (t.isEmpty())
            continue;
        const bool isFixed = ARow < TStringGrid::FixedRows() || c < TStringGrid::FixedCols();
        const QFont f = isFixed ? FixedFont() : font();
        p.setFont(f);
        // Text wraps within the column width less the 4-pixel margin, and never within less than 1
        // pixel.
        const int width = std::max(1, ColWidths(c) - 4);
        int h = 0;
        switch (ExtUtil::TextKind(t, EnableHTML())) {
        case ExtUtil::tkMarkup: {
            CellMarkup::TRenderParams prm;
            // The rectangle is as wide as the cell's text and very tall. The Height of the result
            // is taken as the cell's height.
            prm.Rect = QRect(0, 0, width, 10000);
            prm.Images = &imageList_;
            prm.Pictures = pictureContainer_;
            prm.Cache = &pictureCache_;
            prm.MeasureOnly = true;
            h = CellMarkup::Render(p, t, prm).Height;
            break;
        }
        default:
            h = QFontMetrics(f).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, t).height();
            break;
        }
        tallest = std::max(tallest, h);
    }
    // A row never gets lower than the default row height. With a default of 18, a tallest cell of
    // 14 gives 18, and one of 30 gives 34.
    const int height = std::max(tallest + 4, DefaultRowHeight());
    if (RowHeights(ARow) != height)
        SetRowHeights(ARow, height);
}

void TExtStringGrid::SetRowLines(int ARow, int Lines, int Extra)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    // One line is the height of "gh" times 5/4, in integer arithmetic. For example, 16 gives 20,
    // so 3 lines with Extra 4 give 64.
    const int line = QFontMetrics(font()).boundingRect(QStringLiteral("gh")).height() * 5 / 4;
    const int h = line * Lines + Extra;
    // A result of zero or less leaves the row's height as it was.
    if (h > 0)
        SetRowHeights(ARow, h);
}

int TExtStringGrid::RowLineCount(int ARow)
{
    // Without multi-line cells, or for a row out of range, the count is 1.
    if (!Multilinecells() || ARow < 0 || ARow >= RowCount())
        return 1;
    int lines = 1;
    for (int c = 0; c < ColCount(); ++c) {
        QString t = Cells(c, ARow);
        // Each break is turned into a single LF so it counts once. For example, "a\r\nb\rc" has
        // two breaks and gives 3 lines.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        lines = std::max(lines, static_cast<int>(t.count(u'\n')) + 1);
    }
    return lines;
}

void TExtStringGrid::Zoom(int Delta)
{
    // A step that would take the level past ±kZoomLimit is refused whole: no size changes, and the
    // level stays.
    if (std::abs(zoomLevel_ + Delta) > kZoomLimit)
        return;
    // Sizes change by Delta pixels. Columns and rows of size zero stay hidden, and any that would
    // drop to zero or below keep their size. The new level then feeds AutoSizeCol's font sizes.
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) > 0 && ColWidths(c) + Delta > 0)
            SetColWidths(c, ColWidths(c) + Delta);
    for (int r = 0; r < RowCount(); ++r)
        if (RowHeights(r) > 0 && RowHeights(r) + Delta > 0)
            SetRowHeights(r, RowHeights(r) + Delta);
    zoomLevel_ += Delta;
    InvalidateGrid();
}

bool TExtStringGrid::IsCellSelected(int ACol, int ARow) const
{
    // Outside the rectangle selection, a cell still counts as selected under disjunct row
    // selection when its row is marked. A row beyond rowMarks_ counts as unmarked.
    if (Selection().Contains(ACol, ARow))
        return true;
    return mouseActions_.DisjunctRowSelect() && ARow >= 0 && static_cast<size_t>(ARow) < rowMarks_.size() &&
           rowMarks_[static_cast<size_t>(ARow)];
}

void TExtStringGrid::InvalidateCellRange(const TGridRect& R)
{
    // A range with a negative left or top is ignored. Otherwise the repaint covers the bounding
    // box of its two corner cells.
    if (R.Left < 0 || R.Top < 0)
        return;
    const QRect a = CellRect(R.Left, R.Top);
    const QRect b = CellRect(R.Right, R.Bottom);
    viewport()->update(a.united(b));
}

// ---- mouse moves and hints ---------------------------------------------------------------------

void TExtStringGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs)
{
    // The base grid first finds whether the pointer is on a sizing border; the handlers may then
    // refuse that sizing.
    TStringGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
    if (destroying_)
        return;
    bool allow = true;
    if (State == gsColSizing && OnColumnSize)
        OnColumnSize(this, Index, allow);
    else if (State == gsRowSizing && OnRowSize)
        OnRowSize(this, Index, allow);
    // A refused border acts as a normal area, so no sizing starts there.
    if (!allow) {
        State = gsNormal;
        Index = -1;
    }
}

QString TExtStringGrid::SizingHintText(bool Column, int Size)
{
    // The size is shown in bold: column width 120 gives "cw=<b>120</b>".
    return (Column ? QStringLiteral("cw=<b>") : QStringLiteral("rh=<b>")) + QString::number(Size) +
           QStringLiteral("</b>");
}

void TExtStringGrid::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    // The state is read before the base MouseMove can change it.
    const TGridState state = GridState();
    // A drag starts before the move can extend the selection it carries.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && pressOnCell_ && OleDropSource() &&
        state != gsColSizing && state != gsRowSizing && state != gsColMoving && state != gsRowMoving &&
        (std::abs(X - pressPoint_.x()) > 3 || std::abs(Y - pressPoint_.y()) > 3)) {
        // The drag carries the cell under the press point, not the current point. Clearing both
        // flags lets the drag start only once and keeps MouseUp from focusing the pressed cell.
        pressOnCell_ = false;
        pressKeptSelection_ = false;
        int c = -1, r = -1;
        MouseToCell(pressPoint_.x(), pressPoint_.y(), c, r);
        // When the press point lies outside any cell, the move goes on as a normal move.
        if (c >= 0 && r >= 0) {
            StartOleDrag(c, r, Shift);
            return;
        }
    }
    TStringGrid::MouseMove(Shift, X, Y);
    // When the grid is being destroyed after the base handler, nothing more is done.
    if (destroying_)
        return;

    // Zones: the sizing borders belong to the standard grid.
    TGridState sizing = gsNormal;
    {
        int index = -1, pos = 0, ofs = 0;
        // This calls the base grid's own test directly, so the sizing handlers are not called. A
        // border that a handler refused still counts as a border here.
        TStringGrid::CalcSizingState(X, Y, sizing, index, pos, ofs);
    }
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    const int fc = TStringGrid::FixedCols();
    const int fr = TStringGrid::FixedRows();
    // Zone 1 is the column headers, 2 the row headers and 3 the top-left corner. Zones are found
    // only in the normal state. The header zones yield to a sizing border; the corner does not.
    int zone = 0;
    if (col >= 0 && row >= 0 && state == gsNormal) {
        if (col < fc && row < fr && mouseActions_.AllSelect())
            zone = 3;
        else if (row < fr && col >= fc && mouseActions_.ColSelect() && sizing == gsNormal)
            zone = 1;
        else if (col < fc && row >= fr && mouseActions_.RowSelect() && sizing == gsNormal)
            zone = 2;
    }
    mouseZone_ = zone;

    if (state == gsColSizing || state == gsRowSizing) {
        if (HintShowSizing() && sizingIndex_ >= 0) {
            const bool colSizing = state == gsColSizing;
            // start is the left edge of the sized column or the top edge of the sized row. For
            // example, a start of 200, an X of 318 and an offset of 2 give 120.
            const int start = colSizing ? CellRect(sizingIndex_, 0).left() : CellRect(0, sizingIndex_).top();
            // The border follows the pointer at the offset it was grabbed
            // with, and never passes the cell's start: the size shown is the
            // size the release applies.
            const int size = std::max(0, (colSizing ? X : Y) + sizingOfs_ - start);
            THTMLHintWindow* hint = HintWindow();
            const QString text = SizingHintText(colSizing, size);
            QRect r = hint->CalcHintRect(200, text);
            // The hint sits 10 pixels below and to the right of the pointer, in screen
            // coordinates.
            r.moveTopLeft(viewport()->mapToGlobal(QPoint(X + 10, Y + 10)));
            hint->ActivateHint(r, text);
        }
        // While sizing, no zone cursor is set and no anchor is tracked.
        return;
    }

    if (zone == 1)
        viewport()->setCursor(Qt::UpArrowCursor);
    if (zone == 2)
        viewport()->setCursor(Qt::PointingHandCursor);
    if (zone == 3)
        viewport()->setCursor(Qt::CrossCursor);

    // Anchors are tracked only outside the zones and the sizing borders, and only over a cell.
    if (zone == 0 && sizing == gsNormal && col >= 0 && row >= 0) {
        const QString anchor = ExtUtil::TextKind(Cells(col, row), EnableHTML()) == ExtUtil::tkMarkup
                                   ? AnchorAt(col, row, X, Y)
                                   : QString();
        // Exit comes before enter, and each is sent once per change. Moving straight from one
        // anchor to another sends both.
        if (anchor != lastAnchor_) {
            if (!lastAnchor_.isEmpty() && OnAnchorExit)
                OnAnchorExit(this, row, RemapCol(col), lastAnchor_);
            if (!anchor.isEmpty() && OnAnchorEnter)
                OnAnchorEnter(this, row, RemapCol(col), anchor);
            lastAnchor_ = anchor;
        }
        // The pointing hand shows over an anchor or over a URL cell outside the fixed area.
        // Anywhere else, the widget's own cursor is put back.
        if (!anchor.isEmpty() || (col >= fc && row >= fr && UrlCell(col, row)))
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->setCursor(cursor());
    }

    // Once a hint has been given for a cell, moving into another cell hides the tool tip.
    if ((col != hintCol_ || row != hintRow_) && hintCol_ >= 0)
        QToolTip::hideText();
}

bool TExtStringGrid::CellHint(int X, int Y, QString& Hint, QPoint& Pos)
{
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    if (col < 0 || row < 0)
        return false;
    // The cell is remembered so that MouseMove can hide the tip when the pointer leaves it.
    hintCol_ = col;
    hintRow_ = row;
    const QString text = Cells(col, row);
    Hint.clear();
    // With anchor hints on, the hint starts as the anchor under the pointer, and the handler is
    // told about it first.
    if (AnchorHint() && ExtUtil::TextKind(text, EnableHTML()) == ExtUtil::tkMarkup) {
        QString anchor = AnchorAt(col, row, X, Y);
        if (!anchor.isEmpty() && OnAnchorHint)
            OnAnchorHint(this, row, RemapCol(col), anchor);
        Hint = anchor;
    }
    const QRect r = CellRect(col, row);
    // By default the hint goes 6 pixels below the cell's bottom edge, at its left.
    Pos = QPoint(r.left(), r.bottom() + 1 + 6);
    // Only data cells qualify: not fixed, not in the fixed right columns and not in the footer
    // rows.
    const bool data = col >= TStringGrid::FixedCols() && row >= TStringGrid::FixedRows() &&
                      col < ColCount() - fixedRightCols_ && row < RowCount() - fixedFooters_;
    if (data && (HintShowCells() || HintShowLargeText())) {
        const QString plain = ExtUtil::TextKind(text, EnableHTML()) == ExtUtil::tkMarkup
                                  ? CellMarkup::StripMarkup(text)
                                  : text;
        // With HintShowCells, every data cell's text is shown. Otherwise the text is shown only
        // when it is wider than the column in the normal font. Either way it replaces any anchor
        // and is placed over the cell.
        if (HintShowCells() || QFontMetrics(font()).horizontalAdvance(plain) > ColWidths(col)) {
            Hint = plain;
            Pos = r.topLeft();
        }
    }
    // The handler gets the last word and may change or clear the hint. It is given the unmapped
    // column.
    if (OnGridHint)
        OnGridHint(this, row, col, Hint);
    return true;
}

bool TExtStringGrid::viewportEvent(QEvent* e)
{
    // Drop events are handled before anything else.
    if (DropEvent(e))
        return true;
    if (e->type() == QEvent::ToolTip && panning_)
        return true; // no hints while panning
    if (e->type() == QEvent::ToolTip && !destroying_) {
        auto* he = static_cast<QHelpEvent*>(e);
        QString hint;
        QPoint pos;
        // Outside any cell, the base grid handles the tool tip.
        if (!CellHint(he->pos().x(), he->pos().y(), hint, pos))
            return TStringGrid::viewportEvent(e);
        // The tip's background is set to the grid's hint color before the tip shows.
        QPalette pal = QToolTip::palette();
        pal.setColor(QPalette::ToolTipBase, HintColor());
        QToolTip::setPalette(pal);
        // An empty hint hides any tip that is showing.
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            // It goes when the mouse leaves the cell.
            int col = -1, row = -1;
            MouseToCell(he->pos().x(), he->pos().y(), col, row);
            {
                // The filter lives only for the showText call, so it catches a tip only if that
                // call makes one.
                const TPointerThroughHint through;
                QToolTip::showText(viewport()->mapToGlobal(pos), hint, viewport(), CellRect(col, row));
            }
            // Once the tip is shown, it is moved to the place CellHint chose.
            PlaceToolTip(viewport()->mapToGlobal(pos));
        }
        return true;
    }
    // Leaving the viewport ends the current anchor, reported with row and column -1.
    if (e->type() == QEvent::Leave && !lastAnchor_.isEmpty()) {
        if (OnAnchorExit)
            OnAnchorExit(this, -1, -1, lastAnchor_);
        lastAnchor_.clear();
    }
    return TStringGrid::viewportEvent(e);
}

THTMLHintWindow* TExtStringGrid::HintWindow()
{
    // The hint window is made on first use, with the grid as its parent and the grid's font at
    // that time. Its color is refreshed on every call.
    if (!hintWindow_) {
        hintWindow_ = new THTMLHintWindow(this);
        hintWindow_->setFont(font());
    }
    hintWindow_->SetColor(HintColor());
    return hintWindow_;
}
