// The hint of a cell whose text does not fit: where it shows and how long it
// stays while the pointer rests on the cell.
#include "grid/ExtGrid.h"
#include "tests/grid/DicaMostrada.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The window system under a resting pointer, as far as a hint over it
// matters: the pointer belongs to the topmost window under it that takes
// input. A window that comes between the pointer and the grid makes the grid
// lose the pointer; else the grid's viewport gets the pointer's moves.
class Pointer {
public:
    explicit Pointer(QWidget* viewport) : viewport_(viewport) {}
    void MoveTo(const QPoint& local)
    {
        const QPoint global = viewport_->mapToGlobal(local);
        QWidget* over = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == viewport_->window() || !w->geometry().contains(global))
                continue;
            const QWindow* native = w->windowHandle();
            if ((native && (native->flags() & Qt::WindowTransparentForInput)) ||
                (w->windowFlags() & Qt::WindowTransparentForInput))
                continue;
            over = w;
        }
        if (over) {
            if (!lost_) {
                lost_ = true;
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(viewport_, &leave);
                const QPointF at = over->mapFromGlobal(QPointF(global));
                QEnterEvent enter(at, at, QPointF(global));
                QApplication::sendEvent(over, &enter);
            }
            return;
        }
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport_, &move);
    }

private:
    QWidget* viewport_;
    bool lost_ = false;
};

class GridCellHint : public ::testing::Test {
protected:
    TExtStringGrid grid;
    void SetUp() override
    {
        grid.SetColCount(4);
        grid.SetRowCount(5);
        grid.SetCells(1, 1, QStringLiteral("um texto bem mais largo que a coluna"));
        grid.SetCells(2, 3, QStringLiteral("x"));
        grid.SetHintShowLargeText(true);
        grid.resize(400, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    void TearDown() override
    {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
};

} // namespace

TEST_F(GridCellHint, ALongTextsHintStaysOverItsCellWhileThePointerRestsThere)
{
    const QRect cell = grid.CellRect(1, 1);
    struct Case {
        const char* where;
        QPoint at;
    };
    const Case cases[] = {
        {"the cell's top left", cell.topLeft() + QPoint(3, 2)},
        {"the cell's middle", cell.center()},
        {"the cell's bottom right", cell.bottomRight() - QPoint(3, 2)},
    };
    for (const Case& c : cases) {
        // Coming from a cell without a hint.
        QTest::mouseMove(grid.viewport(), grid.CellRect(2, 3).center());
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << c.where;

        QTest::mouseMove(grid.viewport(), c.at);
        QWidget* hint = ShownHint();
        ASSERT_NE(hint, nullptr) << c.where;
        EXPECT_EQ(hint->pos(), grid.viewport()->mapToGlobal(cell.topLeft())) << c.where;
        // The pointer stays still, then moves a little, all within the cell.
        Pointer pointer(grid.viewport());
        for (const QPoint& step : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1)}) {
            pointer.MoveTo(c.at + step);
            QTest::qWait(200);
        }
        EXPECT_TRUE(QToolTip::isVisible()) << c.where;
        EXPECT_EQ(QToolTip::text(), grid.Cells(1, 1)) << c.where;
    }
    // It goes when the pointer leaves the cell.
    QTest::mouseMove(grid.viewport(), grid.CellRect(2, 3).center());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}
