/*
 * Exercises TCtlWindowHook, which lets callbacks see a control's events before the control does,
 * and stop them, and again after it has handled them. All hooks active on one control share a
 * single child object named CtlHookChain. Chains counts those children to show when the chain is
 * installed and removed. The tests cover the order of two hooks, the handled flag, deactivating
 * inside a callback, moving a hook to another control and the control being destroyed.
 */
#include "controls/CtlHook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

int Chains(QWidget& w)
{
    // Only direct children are counted, since that is where the chain object sits while a hook on
    // the control is active.
    return static_cast<int>(w.findChildren<QObject*>(QStringLiteral("CtlHookChain"), Qt::FindDirectChildrenOnly).size());
}

} // namespace

TEST(CtlWindowHook, SeesEventsBeforeAndAfterTheControl)
{
    QLineEdit edit;
    QStringList log;
    TCtlWindowHook first;
    TCtlWindowHook second;
    first.OnBeforeMessage = [&](QObject*, QEvent* e, bool& handled) {
        if (e->type() != QEvent::KeyPress)
            return;
        const auto* k = static_cast<QKeyEvent*>(e);
        log << QStringLiteral("before1:") + k->text() + u':' + edit.text();
        handled = k->text() == QStringLiteral("x"); // kept from the edit
    };
    second.OnBeforeMessage = [&](QObject*, QEvent* e, bool&) {
        if (e->type() == QEvent::KeyPress)
            log << QStringLiteral("before2");
    };
    second.OnAfterMessage = [&](QObject*, QEvent* e) {
        if (e->type() == QEvent::KeyPress)
            log << QStringLiteral("after2:") + edit.text();
    };
    first.SetWinControl(&edit);
    second.SetWinControl(&edit);
    first.SetActive(true);
    second.SetActive(true);
    // Two active hooks on one control still add only one chain.
    EXPECT_EQ(Chains(edit), 1);

    // For "a", first and then second run before the edit inserts the character, and second's after
    // callback sees the new text. For "x" only first runs: marking it handled keeps it from second
    // and from the edit.
    QTest::keyClicks(&edit, QStringLiteral("ax"));
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    EXPECT_EQ(log, QStringList({QStringLiteral("before1:a:"), QStringLiteral("before2"), QStringLiteral("after2:a"),
                                QStringLiteral("before1:x:a")}));

    // The control's own handling comes back with the last hook gone.
    second.SetActive(false);
    EXPECT_EQ(Chains(edit), 1);
    first.SetActive(false);
    EXPECT_EQ(Chains(edit), 0);
    log.clear();
    QTest::keyClicks(&edit, QStringLiteral("x"));
    // With no hook left, "x" reaches the edit again and no callback logs anything.
    EXPECT_EQ(edit.text(), QStringLiteral("ax"));
    EXPECT_TRUE(log.isEmpty());
}

TEST(CtlWindowHook, SurvivesUnhookingInsideAHandlerAndLosingTheControl)
{
    auto edit = std::make_unique<QLineEdit>();
    TCtlWindowHook hook;
    int seen = 0;
    hook.OnBeforeMessage = [&](QObject*, QEvent* e, bool&) {
        if (e->type() == QEvent::KeyPress) {
            ++seen;
            // Deactivating during dispatch leaves the event in flight intact: the first key still
            // reaches the edit, and the second key is no longer seen.
            hook.SetActive(false);
        }
    };
    hook.SetWinControl(edit.get());
    hook.SetActive(true);
    QTest::keyClicks(edit.get(), QStringLiteral("ab"));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    // Moving an active hook takes it along; a control that goes leaves it idle.
    hook.SetActive(true);
    QLineEdit other;
    // Reassigning the control while active removes the chain from the old edit and installs one on
    // the new.
    hook.SetWinControl(&other);
    EXPECT_EQ(Chains(*edit), 0);
    EXPECT_EQ(Chains(other), 1);
    auto* doomed = new QLineEdit;
    hook.SetWinControl(doomed);
    // Destroying the hooked control sets WinControl to null.
    delete doomed;
    EXPECT_EQ(hook.WinControl(), nullptr);
    hook.SetActive(false);
}
