#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Override cursors stacked on the application.
int Depth()
{
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return depth;
}

TEST(BusyCursor, RepeatedCallsStayBalanced)
{
    SetBusyCursor(true);
    SetBusyCursor(true);
    EXPECT_TRUE(IsBusyCursor());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(Depth(), 1);
    SetBusyCursor(false);
    SetBusyCursor(false);
    EXPECT_FALSE(IsBusyCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, GuardRestoresThePreviousStateWhenAnExceptionLeaves)
{
    EXPECT_THROW(
        {
            BusyCursorGuard busy;
            EXPECT_TRUE(IsBusyCursor());
            throw std::runtime_error("falhou");
        },
        std::runtime_error);
    EXPECT_FALSE(IsBusyCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    SetBusyCursor(true);
    { BusyCursorGuard inner; }
    EXPECT_TRUE(IsBusyCursor());   // an inner guard leaves the outer busy state alone
    SetBusyCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, FreezingIsRestoredAndOneWindowAtATime)
{
    QWidget w;
    {
        FreezeUpdates frozen(&w);
        EXPECT_FALSE(w.updatesEnabled());
    }
    EXPECT_TRUE(w.updatesEnabled());

    QWidget a, b;
    a.show();
    a.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &a);
    FreezeActiveWindow(true);
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_EQ(FrozenWindow(), &a);

    b.show();
    b.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &b);
    FreezeActiveWindow(true);
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled());

    FreezeActiveWindow(false);
    EXPECT_TRUE(b.updatesEnabled());
    EXPECT_EQ(FrozenWindow(), nullptr);
}


// Counts the paintings of a widget.
class Pintura : public QWidget {
public:
    using QWidget::QWidget;
    int vezes = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++vezes; }
};

// What the window was asked to draw while frozen (a page switched to, the area
// uncovered by a dialog that closed over it) is drawn when the freeze ends, on
// the window that was frozen even when another one is active by then.
TEST(BusyCursor, DrawingAskedForWhileFrozenIsDoneWhenTheFreezeEnds)
{
    QWidget janela;
    janela.resize(200, 100);
    auto* pagina = new Pintura(&janela);
    pagina->resize(200, 100);
    janela.show();
    janela.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &janela);

    FreezeActiveWindow(true);
    pagina->vezes = 0;
    pagina->update();
    QApplication::processEvents();  // the update request comes while frozen
    EXPECT_EQ(pagina->vezes, 0);

    QWidget dialogo;  // another window has become the active one meanwhile
    dialogo.show();
    dialogo.activateWindow();
    QApplication::processEvents();
    FreezeActiveWindow(false);
    QApplication::processEvents();
    EXPECT_TRUE(janela.updatesEnabled());
    EXPECT_GE(pagina->vezes, 1);

    // And an ordinary update after it is drawn too.
    pagina->vezes = 0;
    pagina->update();
    QApplication::processEvents();
    EXPECT_GE(pagina->vezes, 1);
}

} // namespace
