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

} // namespace
