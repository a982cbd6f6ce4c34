// Drags started from the grid, the markup hint window, scrolling with the
// thumb, moving rows and columns by mouse, and the external editor link.
#include "grid/ExtGrid.h"
#include "grid/ExtRichEdit.h"
#include "grid/GrdDD.h"
#include "grid/HTMLHintWindow.h"
#include "platform/ui/GridInplaceEdit.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The grid with its drag run by the test: what the drag carried and which
// actions it offered are kept, and the drop answers the effect asked for.
class TDragGrid : public TExtStringGrid {
public:
    // The action ExecDrag returns to the grid as each drag's result.
    Qt::DropAction Answer = Qt::IgnoreAction;
    // Count of drags started; tests reset it between cases.
    int Drags = 0;
    QString Text;
    QByteArray Column;
    Qt::DropActions Offered;
    QPixmap Pixmap;
    QPoint HotSpot;
    // Whether an editor was open at the moment the drag began.
    bool EditingWhileDragged = false;

    bool EditorOpen()
    {
        // Open means either editor mode or a visible in-place editor.
        return EditorMode() || (InplaceEditor() && InplaceEditor()->isVisible());
    }

protected:
    // Runs in place of a real drag: it records what the drag carries and the actions offered, then
    // returns Answer at once without running the drag.
    Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction) override
    {
        ++Drags;
        EditingWhileDragged = EditorOpen();
        Text = drag->mimeData()->text();
        Column = drag->mimeData()->data(GrdDD::ColumnFormat());
        Offered = actions;
        // The pixmap and hot spot let header drags be checked for their picture.
        Pixmap = drag->pixmap();
        HotSpot = drag->hotSpot();
        return Answer;
    }
};

class GridDrag : public ::testing::Test {
protected:
    TDragGrid grid;
    void SetUp() override
    {
        // Column 0 gets no text and row 0 holds the headers; every other cell reads its letter
        // plus its row, so column 2 row 3 gives b3.
        grid.SetColCount(4);
        grid.SetRowCount(5);
        grid.SetColumnHeaders({"", "Nome", "Valor", "Data"});
        for (int r = 1; r < 5; ++r)
            for (int c = 1; c < 4; ++c)
                grid.SetCells(c, r, QString("%1%2").arg(QChar(u'a' + c - 1)).arg(r));
        grid.resize(400, 300);
        grid.show();
        // Mouse positions need a laid-out, shown viewport.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Centre of a cell in viewport coordinates, as the mouse helpers expect.
    QPoint At(int col, int row) { return grid.CellRect(col, row).center(); }
    // Press, move by (dx, dy) with the button held, release there.
    void DragBy(const QPoint& from, const QPoint& delta, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(grid.viewport(), Qt::LeftButton, m, from);
        // There is a single move, so whether a drag starts depends on this one distance.
        QTest::mouseMove(grid.viewport(), from + delta);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, m, from + delta);
    }
};

} // namespace

TEST_F(GridDrag, ADataCellDragCarriesTheSelectionAndAMoveEmptiesIt)
{
    struct Case {
        Qt::DropAction answer;
        int stopEffect;
        bool emptied;
    };
    // Each drop answer must reach OnOleDragStop as 0, 1 or 2, and only a move empties the dragged
    // cells.
    const Case cases[] = {
        {Qt::IgnoreAction, 0, false},
        {Qt::CopyAction, 1, false},
        {Qt::MoveAction, 2, true},
    };
    grid.SetOleDropSource(true);
    for (const Case& c : cases) {
        // The cells are refilled on each pass because the move case empties them.
        grid.SetCells(1, 2, QStringLiteral("a2"));
        grid.SetCells(2, 2, QStringLiteral("b2"));
        grid.SetCells(1, 3, QStringLiteral("a3"));
        grid.SetCells(2, 3, QStringLiteral("b3"));
        grid.Answer = c.answer;
        int started = 0;
        std::vector<int> stops;
        grid.OnOleDragStart = [&](QObject*, int ARow, int ACol) {
            ++started;
            // The start event reports the pressed cell, column 2 row 3, and gives the row first in
            // its arguments.
            EXPECT_EQ(std::pair(ACol, ARow), std::pair(2, 3));
        };
        grid.OnOleDragStop = [&](QObject*, int effect) { stops.push_back(effect); };
        // A range chosen with the mouse, then a press inside it keeps it for the drag.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(2, 3));
        ASSERT_EQ(grid.Selection(), (TGridRect{1, 2, 2, 3}));
        // Pressing inside the range keeps it, so the 30-pixel move drags all four cells.
        DragBy(At(2, 3), QPoint(0, 30));
        EXPECT_EQ(started, 1);
        // Cells are joined by tabs and each row ends in CR LF.
        EXPECT_EQ(grid.Text, QStringLiteral("a2\tb2\r\na3\tb3\r\n"));
        EXPECT_EQ(grid.Offered, Qt::CopyAction | Qt::MoveAction);
        EXPECT_EQ(stops, std::vector<int>{c.stopEffect});
        EXPECT_EQ(grid.Cells(1, 2).isEmpty(), c.emptied);
        EXPECT_EQ(grid.Cells(2, 3).isEmpty(), c.emptied);
        EXPECT_EQ(grid.Cells(3, 3), QStringLiteral("c3")); // outside the selection
    }
    // The release after a drag leaves no selecting behind: moving on selects nothing.
    const TGridRect after = grid.Selection();
    // Had the release left selecting active, this move would stretch the selection to (3,4).
    QTest::mouseMove(grid.viewport(), At(3, 4));
    EXPECT_EQ(grid.Selection(), after);
}

TEST_F(GridDrag, SmallMovesClicksAndRefusalsStartNoDrag)
{
    grid.SetOleDropSource(true);
    int started = 0;
    grid.OnOleDragStart = [&](QObject*, int, int) { ++started; };
    // A 3-pixel move is too short to start a drag.
    DragBy(At(1, 1), QPoint(3, 3));
    EXPECT_EQ(grid.Drags, 0);
    // A click inside a range without a drag makes the clicked cell current.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(3, 3));
    // The plain click inside the range (1,1)-(3,3) shrinks it to the clicked cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 2, 2, 2}));

    grid.OnOleDrag = [](QObject*, int, int, const QMimeData* data, bool& Allow) {
        // Refuses exactly the drag of b2 alone.
        Allow = data->text() != QStringLiteral("b2\r\n");
    };
    DragBy(At(2, 2), QPoint(40, 0));
    EXPECT_EQ(grid.Drags, 0);
    // The refusal comes before OnOleDragStart, which is never raised for it.
    EXPECT_EQ(started, 0);
    // Pressing outside the selection picks c4, which the handler allows.
    DragBy(At(3, 4), QPoint(0, -20));
    EXPECT_EQ(grid.Drags, 1);
    EXPECT_EQ(grid.Text, QStringLiteral("c4\r\n"));

    grid.SetOleDropSource(false);
    // With the grid no longer a drag source, the count stays at 1.
    DragBy(At(3, 4), QPoint(0, -20));
    EXPECT_EQ(grid.Drags, 1);
}

// A press that may still become a drag opens no editor, whether the grid's
// rules open one on a press on the current cell or, with DirectEdit, on any
// cell; a release without a drag opens it as the press would have.
TEST_F(GridDrag, APressThatBecomesADragOpensNoEditor)
{
    struct Case {
        const char* what;
        bool onCurrent;  // else the press makes the cell current
        bool directEdit;
        QPoint move;  // with the button held, before the release there
        bool dragged;
        bool editing;  // after the release
    };
    const Case cases[] = {
        {"the current cell dragged away", true, false, QPoint(0, 30), true, false},
        {"the current cell clicked", true, false, QPoint(0, 0), false, true},
        {"the current cell moved too little to drag", true, false, QPoint(3, 2), false, true},
        {"another cell dragged away, DirectEdit", false, true, QPoint(30, 0), true, false},
        {"another cell clicked, DirectEdit", false, true, QPoint(0, 0), false, true},
        {"another cell clicked", false, false, QPoint(0, 0), false, false},
    };
    // goEditing lets a press open an editor; Answer MoveAction makes a finished drag empty b2.
    grid.SetOptions(grid.Options() | goEditing);
    grid.SetOleDropSource(true);
    grid.Answer = Qt::MoveAction;
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    for (const Case& c : cases) {
        grid.SetCells(2, 2, QStringLiteral("b2"));
        grid.Drags = 0;
        grid.MouseActions().SetDirectEdit(c.directEdit);
        // Each case starts with (1,1) current and the editor hidden, so only the case's own clicks
        // decide what opens.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 1));
        grid.HideEditor();
        if (c.onCurrent)
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
        ASSERT_FALSE(grid.EditorOpen()) << c.what;
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
        EXPECT_FALSE(grid.EditorOpen()) << c.what << ": a press that may become a drag opens no editor";
        QTest::mouseMove(grid.viewport(), At(2, 2) + c.move);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 2) + c.move);
        EXPECT_EQ(grid.Drags, c.dragged ? 1 : 0) << c.what;
        if (c.dragged) {
            EXPECT_FALSE(grid.EditingWhileDragged) << c.what;
            EXPECT_EQ(grid.Text, QStringLiteral("b2\r\n")) << c.what;
            // The move answer empties the dragged cell.
            EXPECT_EQ(grid.Cells(2, 2), QString()) << c.what;
        } else {
            EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("b2")) << c.what;
        }
        EXPECT_EQ(grid.EditorOpen(), c.editing) << c.what;
        if (c.editing) {
            EXPECT_EQ(grid.InplaceEditor()->text(), QStringLiteral("b2")) << c.what;
        }
        // Dragged or not, the pressed cell ends up current.
        EXPECT_EQ(std::pair(grid.Col(), grid.Row()), std::pair(2, 2)) << c.what;
        grid.HideEditor();
    }
}

TEST_F(GridDrag, AHeaderDragCarriesItsColumnUnderAPictureOfTheHeader)
{
    grid.SetOleDropSource(true);
    grid.Answer = Qt::MoveAction;
    // A width of 90 lets the header picture size be checked against it.
    grid.SetColWidths(2, 90);
    DragBy(At(2, 0), QPoint(50, 5));
    ASSERT_EQ(grid.Drags, 1);
    EXPECT_EQ(grid.Column, QByteArray("2"));
    // Only a move is offered for a header drag, unlike the copy or move offered for data cells.
    EXPECT_EQ(grid.Offered, Qt::MoveAction);
    EXPECT_EQ(grid.Pixmap.size(), QSize(90, grid.RowHeights(0)));
    EXPECT_EQ(grid.HotSpot, QPoint(0, grid.RowHeights(0))); // the picture sits above the cursor
    EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("Valor"));    // a column drag empties nothing
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("b1"));

    // A header pressed as a button comes up when its drag starts.
    grid.SetFixedAsButtons(true);
    const QRect head = grid.CellRect(2, 0);
    // Renders the grid and checks whether the pixel 3 to the right of the header's top-left corner
    // has the palette's Dark colour.
    auto pressedLook = [&] {
        QImage img(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        grid.PaintVisible(p, img.rect());
        p.end();
        return img.pixel(head.topLeft() + QPoint(3, 0)) == grid.palette().color(QPalette::Dark).rgb();
    };
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_TRUE(pressedLook());
    QTest::mouseMove(grid.viewport(), head.center() + QPoint(30, 0));
    // ExecDrag runs on the move itself, before any release, and by then the header is drawn up
    // again.
    EXPECT_EQ(grid.Drags, 2);
    EXPECT_FALSE(pressedLook());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, head.center() + QPoint(30, 0));
}

TEST_F(GridDrag, AMovedRowSelectionIsRemovedWithOleRemoveRows)
{
    grid.SetOleDropSource(true);
    // With OleRemoveRows and row selection, a moved range is removed as rows rather than emptied.
    grid.SetOleRemoveRows(true);
    grid.SetOptions(grid.Options() | goRowSelect);
    grid.Answer = Qt::MoveAction;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(1, 3));
    // Rows 2 and 3 go, so 5 rows become 3 and a4 moves up to row 2.
    DragBy(At(2, 2), QPoint(0, 40));
    ASSERT_EQ(grid.Drags, 1);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("a1"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("a4"));
}

TEST_F(GridDrag, DropArrowsMarkWhereADraggedColumnLands)
{
    grid.SetOleDropTarget(true);
    // Sends a drag event of the given type to the viewport and reports whether the grid accepted
    // it.
    auto send = [&](QEvent::Type type, QMimeData* data, const QPoint& p) {
        QDragMoveEvent e(p, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier, type);
        QApplication::sendEvent(grid.viewport(), &e);
        return e.isAccepted();
    };
    std::unique_ptr<QMimeData> column(GrdDD::MakeColumnData(1));
    // Collects the visible TArrowWindow children of the grid.
    auto arrows = [&] {
        std::vector<QWidget*> shown;
        for (QWidget* w : grid.findChildren<QWidget*>())
            if (w->inherits("TArrowWindow") && w->isVisible())
                shown.push_back(w);
        return shown;
    };
    ASSERT_TRUE(send(QEvent::DragEnter, column.get(), At(3, 2)));
    auto shown = arrows();
    ASSERT_EQ(shown.size(), 2u);
    // Both at the right border of column 3 (it lies right of the dragged one).
    const int border = grid.viewport()->mapToGlobal(QPoint(grid.CellRect(3, 0).right() + 1, 0)).x();
    for (QWidget* w : shown)
        EXPECT_LE(std::abs(w->geometry().center().x() - border), 1);
    grid.OnOleDragOver = [](QObject*, int, int, bool& Allow) { Allow = false; };
    // Refusing in OnOleDragOver rejects the move and hides the arrows.
    EXPECT_FALSE(send(QEvent::DragMove, column.get(), At(2, 2)));
    EXPECT_TRUE(arrows().empty());
    grid.OnOleDragOver = nullptr;
    ASSERT_TRUE(send(QEvent::DragMove, column.get(), At(2, 2)));
    // Allowed again, the same move shows both arrows.
    EXPECT_EQ(arrows().size(), 2u);
    QDragLeaveEvent leave;
    QApplication::sendEvent(grid.viewport(), &leave);
    EXPECT_TRUE(arrows().empty());

    // Rows dropped with OleInsertRows: one arrow at the left of the row they go above.
    grid.SetOleInsertRows(true);
    grid.SetOptions(grid.Options() | goEditing);
    QMimeData rows;
    rows.setText(QStringLiteral("x\r\ny\r\n"));
    // Two text lines entering over row 3 mark the top edge of row 3.
    ASSERT_TRUE(send(QEvent::DragEnter, &rows, At(2, 3)));
    shown = arrows();
    ASSERT_EQ(shown.size(), 1u);
    const int top = grid.viewport()->mapToGlobal(QPoint(0, grid.CellRect(2, 3).top())).y();
    EXPECT_LE(std::abs(shown[0]->geometry().center().y() - top), 1);
    // The arrow lies entirely to the left of the viewport.
    EXPECT_LE(shown[0]->geometry().right(), grid.viewport()->mapToGlobal(QPoint(0, 0)).x());
    // A drop hides it and inserts the rows there.
    QDropEvent drop(QPointF(At(2, 3)), Qt::CopyAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_TRUE(arrows().empty());
    // Two lines insert two rows: 5 become 7, x and y fill rows 3 and 4, and the old row 3 with b3
    // moves to row 5.
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("x"));
    EXPECT_EQ(grid.Cells(2, 5), QStringLiteral("b3"));
}

TEST(GridHintWindow, MeasuresMarkupAndStaysInsideTheScreen)
{
    THTMLHintWindow hint;
    // Both strings are measured with the same first argument, so only the markup differs.
    const QRect plain = hint.CalcHintRect(1008, QStringLiteral("cw=80"));
    const QRect bold = hint.CalcHintRect(1008, QStringLiteral("cw=<b>80</b>"));
    EXPECT_EQ(plain.topLeft(), QPoint(0, 0));
    EXPECT_GT(plain.width(), 0);
    EXPECT_GE(bold.width(), plain.width()); // bold is measured as bold, not as its tags
    // Escaped tags are shown as text, so that string measures wider than the bold one.
    EXPECT_LT(bold.width(), hint.CalcHintRect(1008, QStringLiteral("cw=&lt;b&gt;80&lt;/b&gt;")).width());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A one-pixel rect at the screen's bottom-right corner would put the hint off screen, so the
    // hint must be moved back inside.
    hint.ActivateHint(QRect(screen.bottomRight(), QSize(1, 1)), QStringLiteral("rh=<b>21</b>"));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.Caption(), QStringLiteral("rh=<b>21</b>"));
    // The window is the text size plus 16 across and 4 down.
    EXPECT_EQ(hint.size(), hint.TextSize() + QSize(16, 4));
    EXPECT_EQ(hint.geometry().right(), screen.right() - 2);
    EXPECT_EQ(hint.geometry().bottom(), screen.bottom() - 2);
    // Showing the hint does not make it the active window.
    EXPECT_NE(QApplication::activeWindow(), &hint);

    // Its face: the hint colour inside a light top-left and dark bottom-right edge.
    hint.SetColor(QColor(255, 255, 225));
    const QImage face = hint.grab().toImage();
    // A pixel just inside the right edge at row 1 shows the set colour.
    EXPECT_EQ(face.pixel(face.width() - 3, 1), QColor(255, 255, 225).rgb());
    EXPECT_EQ(face.pixel(face.width() / 2, 0), hint.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(face.pixel(face.width() / 2, face.height() - 1), hint.palette().color(QPalette::Shadow).rgb());
}

TEST_F(GridDrag, SizingAColumnShowsItsWidthInTheMarkupHintWindow)
{
    grid.SetOptions(grid.Options() | goColSizing);
    grid.SetHintShowSizing(true);
    // The border can be grabbed a little left or right of its line: the hint
    // still tells the width the release gives.
    for (const int grab : {-1, 0, 1}) {
        SCOPED_TRACE(grab);
        // Reset on each pass so every grab starts at 64.
        grid.SetColWidths(1, 64);
        const QRect head = grid.CellRect(1, 0);
        // The grab offset shifts press and move alike, so each pass drags 20 pixels: 64 + 20 = 84.
        const QPoint edge(head.right() + 1 + grab, head.center().y());
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
        QTest::mouseMove(grid.viewport(), edge + QPoint(20, 0));
        THTMLHintWindow* hint = grid.HintWindow();
        ASSERT_TRUE(hint->isVisible());
        // Read while the button is still held, since the release hides the hint.
        const QString shown = hint->Caption();
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(20, 0));
        EXPECT_FALSE(hint->isVisible());
        EXPECT_EQ(grid.ColWidths(1), 84);
        EXPECT_EQ(shown, TExtStringGrid::SizingHintText(true, grid.ColWidths(1))); // the width the release gave
    }
}

TEST(GridScroll, DraggingTheThumbScrollsLiveWithScrollSynch)
{
    for (const bool synch : {false, true}) {
        TExtStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(100);
        grid.SetScrollSynch(synch);
        grid.SetScrollHints(shVertical);
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QScrollBar* bar = grid.verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // The thumb rectangle comes from the style, built from the bar's current state, so the
        // press lands on it.
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.upsideDown = bar->invertedAppearance();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_TRUE(thumb.isValid());
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb.center());
        QTest::mouseMove(bar, thumb.center() + QPoint(0, 60));
        // The row the thumb now points at: slider position plus the fixed rows above.
        const int target = bar->sliderPosition() + grid.FixedRows();
        ASSERT_GT(target, 1);
        // While the button is held: the rows follow only with ScrollSynch; the
        // hint tells the row either way.
        EXPECT_EQ(grid.TopRow(), synch ? target : 1) << synch;
        ASSERT_TRUE(grid.HintWindow()->isVisible());
        EXPECT_EQ(grid.HintWindow()->Caption(), QStringLiteral("Row : %1").arg(target));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, thumb.center() + QPoint(0, 60));
        EXPECT_FALSE(grid.HintWindow()->isVisible());
        // On release, the grid scrolls to that row in both modes.
        EXPECT_EQ(grid.TopRow(), target);
    }
}

TEST(GridMoves, MovedColumnsAndRowsTakeTheirSizesOnlyWithEnhRowColMove)
{
    for (const bool enh : {false, true}) {
        TExtStringGrid grid;
        grid.SetColCount(5);
        grid.SetRowCount(5);
        grid.SetOptions(grid.Options() | goColMoving | goRowMoving);
        grid.SetEnhRowColMove(enh);
        // Widths 40, 50, 60, 70, 80 and heights 18, 20, 22, 24, 26 make every column and row
        // distinguishable by size.
        for (int c = 0; c < 5; ++c)
            grid.SetColWidths(c, 40 + 10 * c);
        for (int r = 0; r < 5; ++r)
            grid.SetRowHeights(r, 18 + 2 * r);
        for (int c = 1; c < 5; ++c) {
            grid.SetCells(c, 0, QString("H%1").arg(c));
            grid.SetCells(c, 1, QString("c%1").arg(c));
        }
        grid.SetCells(0, 3, QStringLiteral("r3"));
        grid.resize(500, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Column 1 dragged by its header onto column 3.
        const QPoint from = grid.CellRect(1, 0).center();
        const QPoint to = grid.CellRect(3, 0).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(grid.viewport(), to);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(grid.Cells(3, 0), QStringLiteral("H1")) << enh;
        EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("c1"));
        // With EnhRowColMove, column 1's 50 travels to position 3 and old column 2's 60 shifts
        // into position 1; without it, each position keeps its width, 70 and 50.
        EXPECT_EQ(grid.ColWidths(3), enh ? 50 : 70);
        EXPECT_EQ(grid.ColWidths(1), enh ? 60 : 50);
        // Row 3 dragged by its fixed cell onto row 1.
        const QPoint rfrom = grid.CellRect(0, 3).center();
        const QPoint rto = grid.CellRect(0, 1).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rfrom);
        QTest::mouseMove(grid.viewport(), rto);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rto);
        EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("r3"));
        // The same holds for rows: with it, row 1 gets row 3's 24 and row 3 gets old row 2's 22;
        // without it, 20 and 24 stay.
        EXPECT_EQ(grid.RowHeights(1), enh ? 24 : 20);
        EXPECT_EQ(grid.RowHeights(3), enh ? 22 : 24);
    }
}

TEST(GridMoves, OnColumnMoveMayRefuseAndHiddenColumnsKeepTheirPlace)
{
    TExtStringGrid grid;
    grid.SetColCount(6);
    grid.SetRowCount(3);
    grid.SetOptions(grid.Options() | goColMoving);
    grid.SetEnhRowColMove(true);
    for (int c = 0; c < 6; ++c)
        grid.SetCells(c, 1, QString("v%1").arg(c));
    grid.HideColumn(2); // visible: v0 v1 v3 v4 v5
    grid.resize(500, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    std::vector<int> asked;
    bool allow = false;
    // Records the real column asked about and answers with allow.
    grid.OnColumnMove = [&](QObject*, int ACol, bool& Allow) {
        asked.push_back(ACol);
        Allow = allow;
    };
    auto drag = [&](int from, int to) {
        const QPoint a = grid.CellRect(from, 0).center();
        const QPoint b = grid.CellRect(to, 0).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(grid.viewport(), b);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, b);
    };
    drag(3, 1); // display 3 is real column 4
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("v1")); // refused
    allow = true;
    drag(3, 1);
    // Once allowed, v4 sits at display 1 and v1 shifts to display 2.
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("v4"));
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("v1"));
    // The hidden column stays between v1 and v3: it is now real column 3.
    EXPECT_TRUE(grid.IsHiddenColumn(3));
    // Display 3 now maps to real column 4, just past the hidden one.
    EXPECT_EQ(grid.RemapCol(3), 4);
    grid.UnHideColumnsAll();
    // When unhidden, v2 reappears right after v1.
    EXPECT_EQ(grid.Rows(1).mid(0, 6), QStringList({"v0", "v4", "v1", "v2", "v3", "v5"}));
}

namespace {

// An external editor: a line edit whose Enter hands the value to the grid.
class TLinkLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Called on Return in place of the edit's own handling.
    std::function<void()> OnEnter;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Return is consumed only when OnEnter is set; every other key goes on to QLineEdit.
        if (e->key() == Qt::Key_Return && OnEnter) {
            OnEnter();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Edit link whose control is a TLinkLineEdit; Return on it ends link editing through the grid.
class TLineLink : public TEditLink {
public:
    // The QPointer becomes null if the control is deleted, which GetEditorValue checks.
    QPointer<TLinkLineEdit> edit;
    QWidget* CreateControl(QWidget* parent) override
    {
        edit = new TLinkLineEdit(parent);
        edit->setObjectName(QStringLiteral("linkEdit"));
        // Return asks the grid to finish the link edit, which writes the value back into the cell.
        edit->OnEnter = [this] { Grid()->FinishEditLink(); };
        return edit;
    }
    QWidget* GetControl() const override { return edit; }
    void SetEditorValue(const QString& s) override { edit->setText(s); }
    QString GetEditorValue() const override { return edit ? edit->text() : QString(); }
};

} // namespace

TEST(GridEditLink, TheLinksValueGoesIntoTheCurrentCell)
{
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetOptions(grid.Options() | goEditing);
    grid.HideColumn(1);
    TLineLink link;
    grid.SetEditLink(&link);
    // Only real column 2 gets a changed editor type; the cell edited below is display column 1,
    // which is that column.
    grid.OnGetEditorType = [](QObject*, int ACol, int, TEditorType& e) {
        if (ACol == 2)
            e = 25;
    };
    grid.SetCells(1, 2, QStringLiteral("antes")); // display column 1 is real column 2
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.SetCol(1);
    grid.SetRow(2);
    // F2 on the current cell opens the link's control and gives it focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(link.edit && link.edit->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), link.edit.data());
    link.edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("depois"));
    // Return goes through OnEnter: the value lands in the cell, the edit hides and focus returns
    // to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("depois"));
    EXPECT_FALSE(link.edit->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &grid);

    // EditorValueToCell writes to the current cell without opening an editor.
    grid.EditorValueToCell(QStringLiteral("direto"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("direto"));
}

TEST(GridRichEdit, TheControlTellsTheSizeItAsksFor)
{
    TExtStringGrid grid;
    TExtRichEdit* edit = grid.RichEdit();
    edit->resize(120, 40);
    edit->setPlainText(QStringLiteral("uma"));
    const int one = edit->ReqHeight();
    EXPECT_GT(one, 0);
    edit->setPlainText(QStringLiteral("uma\nduas\ntrês"));
    // Three lines must ask for more than twice the height of one.
    EXPECT_GT(edit->ReqHeight(), 2 * one);
}

TEST(GridRichEdit, TheRowGrowsWhileTypingWithSizeWhileTyping)
{
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetOptions(grid.Options() | goEditing);
    // SizeWhileTyping with height on lets the row grow as the text wraps.
    grid.SizeWhileTyping().SetHeight(true);
    grid.SetColWidths(1, 80);
    // Column 1 gets editor type 26; the focus check below shows that F2 then opens the grid's
    // RichEdit.
    grid.OnGetEditorType = [](QObject*, int ACol, int, TEditorType& e) {
        if (ACol == 1)
            e = 26;
    };
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.SetCol(1);
    grid.SetRow(1);
    const int before = grid.RowHeights(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), grid.RichEdit());
    // The text is too long for 80 pixels, so it wraps.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("palavras que nao cabem numa linha so"));
    EXPECT_GT(grid.RowHeights(1), before);
    // The editor stays as tall as its row.
    EXPECT_EQ(grid.RichEdit()->height(), grid.RowHeights(1));
    EXPECT_EQ(grid.RowHeights(2), before); // only the edited row
}

// A drag reaches the grid through its window, as the platform delivers it:
// entering, then a move at once at the same spot, moves, and the drop.
TEST_F(GridDrag, ADragEnteringOverBlankSpaceStillDropsOnACell)
{
    grid.SetOleDropTarget(true);
    grid.SetOptions(grid.Options() | goEditing);
    QWindow* window = grid.windowHandle();
    // Maps a viewport point to grid coordinates; the grid has no parent, so these are its window's
    // coordinates.
    auto inWindow = [&](const QPoint& p) { return grid.viewport()->mapTo(&grid, p); };
    // This point is 40 pixels below the last row, inside the viewport but over no cell.
    const QPoint blank(At(2, 4).x(), grid.CellRect(2, 4).bottom() + 40);
    ASSERT_LT(blank.y(), grid.viewport()->height());

    struct Case {
        const char* name;
        bool acceptText;
        QPoint enterAt;
        bool dropped;
    };
    const Case cases[] = {
        {"over blank space", true, blank, true},
        {"over a cell", true, At(3, 1), true},
        {"text not accepted", false, At(3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetOleAcceptText(c.acceptText);
        // Refilled on each pass because a drop replaces it.
        grid.SetCells(2, 3, QStringLiteral("c3"));
        QMimeData data;
        data.setText(QStringLiteral("novo"));
        auto send = [&](QEvent::Type type, const QPoint& p) {
            QDragMoveEvent e(inWindow(p), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier,
                             type);
            QApplication::sendEvent(window, &e);
            return e.isAccepted();
        };
        // Entering is accepted whenever text is accepted, even over blank space.
        EXPECT_EQ(send(QEvent::DragEnter, c.enterAt), c.acceptText);
        send(QEvent::DragMove, c.enterAt);
        EXPECT_FALSE(send(QEvent::DragMove, blank)); // no cell there
        // Over column 2 row 3, the move is accepted only when text is.
        EXPECT_EQ(send(QEvent::DragMove, At(2, 3)), c.dropped);
        QDropEvent drop(QPointF(inWindow(At(2, 3))), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // Only an accepted drop replaces c3 with novo.
        EXPECT_EQ(grid.Cells(2, 3), c.dropped ? QStringLiteral("novo") : QStringLiteral("c3"));
        QDragLeaveEvent leave;
        // The leave event closes each drag before the next case.
        QApplication::sendEvent(window, &leave);
    }

    // Files are taken only by a grid that accepts files.
    grid.SetOleAcceptFiles(false);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dados.csv"))});
    QDragEnterEvent enter(inWindow(At(2, 2)), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // With AcceptFiles off, a file URL is refused on entering.
    EXPECT_FALSE(enter.isAccepted());
}
