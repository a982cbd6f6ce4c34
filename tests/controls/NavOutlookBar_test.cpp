#include "controls/NavOutlookBar.h"

#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A shown bar of 150 x 400 with the given number of groups, the last one open.
struct BarFixture {
    explicit BarFixture(int groups, QSize size = QSize(150, 400))
    {
        bar.resize(size);
        for (int i = 0; i < groups; ++i) {
            auto* g = new TNavOutlookGroup(&bar);
            g->SetCaption(QStringLiteral("Grupo %1").arg(i));
        }
        bar.show();
        bar.OnChangeActiveGroup = [this](QObject*) { ++changes; };
        bar.OnClick = [this](QObject*) { ++clicks; };
    }
    TNavOutlookGroup* G(int i) const { return bar.Groups(i); }
    void ClickHeader(int i) { QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.HeaderRect(i).center()); }

    TNavOutlookBar bar;
    int changes = 0;
    int clicks = 0;
};

} // namespace

TEST(NavOutlookBar, HeadersStackAboveAndBelowTheOpenGroup)
{
    BarFixture f(3);
    f.bar.SetActiveGroup(f.G(1));
    const int h = f.bar.HeaderSize();
    ASSERT_GT(h, 8);
    EXPECT_EQ(f.bar.HeaderRect(0), QRect(2, 2, 146, h));
    EXPECT_EQ(f.bar.HeaderRect(1), QRect(2, 2 + h, 146, h));
    EXPECT_EQ(f.bar.HeaderRect(2), QRect(2, 400 - h - 2, 146, h));
    EXPECT_EQ(f.bar.ClientRect(), QRect(QPoint(2, 2 + 2 * h), QPoint(147, 400 - 2 - h - 1)));
    // Only the open group's page shows, filling the client area.
    EXPECT_TRUE(f.G(1)->isVisible());
    EXPECT_EQ(f.G(1)->geometry(), f.bar.ClientRect());
    EXPECT_FALSE(f.G(0)->isVisible());
    EXPECT_FALSE(f.G(2)->isVisible());
    EXPECT_EQ(f.bar.GroupAt(f.bar.HeaderRect(2).center()), f.G(2));
    EXPECT_EQ(f.bar.GroupAt(f.bar.ClientRect().center()), nullptr);

    // Side by side: the same along the horizontal axis.
    f.bar.SetOrientation(0);
    EXPECT_EQ(f.bar.HeaderRect(0), QRect(2, 2, h, 396));
    EXPECT_EQ(f.bar.HeaderRect(2), QRect(150 - h - 2, 2, h, 396));
    EXPECT_EQ(f.bar.ClientRect(), QRect(QPoint(2 + 2 * h, 2), QPoint(150 - 2 - h - 1, 397)));
}

TEST(NavOutlookBar, SingleGroupFillsTheBarAndItsHeaderOnlyRepaints)
{
    BarFixture f(1);
    const int h = f.bar.HeaderSize();
    EXPECT_EQ(f.bar.ActiveGroup(), f.G(0));
    EXPECT_EQ(f.G(0)->geometry(), QRect(QPoint(2, 2 + h), QPoint(147, 397)));
    f.ClickHeader(0);
    EXPECT_EQ(f.bar.ActiveGroup(), f.G(0));
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.clicks, 1);
}

TEST(NavOutlookBar, ClickingAHeaderOpensItsGroupWithTheSlide)
{
    BarFixture f(3);
    TNavOutlookGroup* asked = nullptr;
    f.bar.OnBeforeChangeActiveGroup = [&](QObject*, TNavOutlookGroup* g, bool& allow) {
        asked = g;
        EXPECT_TRUE(allow);
    };
    f.ClickHeader(0);
    EXPECT_EQ(asked, f.G(0));
    EXPECT_EQ(f.bar.ActiveGroup(), f.G(0));
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.bar.LastAnimationFrames(), 21);
    // The new header lies above the old one: the picture slides the other way.
    EXPECT_LT(f.bar.LastAnimationPlan().StepOffset, 0);

    // A release outside the bar opens nothing.
    QTest::mousePress(&f.bar, Qt::LeftButton, {}, f.bar.HeaderRect(2).center());
    QTest::mouseRelease(&f.bar, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(f.bar.ActiveGroup(), f.G(0));
    EXPECT_EQ(f.clicks, 1);
}

TEST(NavOutlookBar, AVetoLeavesTheOpenGroupAndHeaders)
{
    BarFixture f(3);
    f.bar.OnBeforeChangeActiveGroup = [](QObject*, TNavOutlookGroup*, bool& allow) { allow = false; };
    const QRect header = f.bar.HeaderRect(1);
    const QRect client = f.bar.ClientRect();
    f.ClickHeader(0);
    f.bar.SetActiveGroup(f.G(1));
    EXPECT_EQ(f.bar.ActiveGroup(), f.G(2));
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.bar.HeaderRect(1), header);
    EXPECT_EQ(f.bar.ClientRect(), client);
    EXPECT_EQ(f.bar.LastAnimationFrames(), 0);
}

TEST(NavOutlookBar, AHeaderStopsBeingHotWhenThePointerReachesTheButtons)
{
    BarFixture f(2);
    auto* botao = new QPushButton(QStringLiteral("Contratos"), f.G(1)->Page());
    f.G(1)->Page()->layout()->addWidget(botao);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return botao->isVisible() && botao->width() > 0; }));

    QTest::mouseMove(&f.bar, f.bar.HeaderRect(1).center());
    EXPECT_EQ(f.bar.HotGroup(), f.G(1));
    QTest::mouseMove(&f.bar, botao->mapTo(&f.bar, botao->rect().center()));
    EXPECT_EQ(f.bar.HotGroup(), nullptr);
    // Back over a header it is hot again.
    QTest::mouseMove(&f.bar, f.bar.HeaderRect(0).center());
    EXPECT_EQ(f.bar.HotGroup(), f.G(0));
}

TEST(NavOutlookBar, AnimationPlan)
{
    struct Case { int extent, count, header; bool above; int offset, stepMs; };
    const Case cases[] = {
        {400, 3, 21, false, 16, 6},  // distance 337: 112 ms in all
        {400, 3, 21, true, -16, 6},
        {60, 3, 20, false, 1, 0},    // nothing left to slide: one pixel a step
        {50, 3, 20, true, -1, 0},
    };
    for (const Case& c : cases) {
        const TNavAnimationPlan p = TNavOutlookBar::PlanAnimation(c.extent, c.count, c.header, c.above);
        EXPECT_EQ(p.Frames, 21);
        EXPECT_EQ(p.StepOffset, c.offset) << c.extent << " " << c.above;
        EXPECT_EQ(p.StepMs, c.stepMs) << c.extent;
    }
    // A very short bar still draws every frame, a pixel at a time.
    BarFixture f(3, QSize(150, 3 * 20));
    f.bar.SetActiveGroup(f.G(0));
    EXPECT_EQ(f.bar.LastAnimationFrames(), 21);
    EXPECT_EQ(f.bar.LastAnimationPlan().StepOffset, -1);
}

TEST(NavOutlookBar, GroupListChanges)
{
    BarFixture f(3);
    TNavOutlookGroup* g0 = f.G(0);
    TNavOutlookGroup* g1 = f.G(1);
    TNavOutlookGroup* g2 = f.G(2);
    // Adding appends and opens.
    auto* extra = new TNavOutlookGroup(&f.bar);
    EXPECT_EQ(extra->Index(), 3);
    EXPECT_EQ(f.bar.ActiveGroup(), extra);
    extra->SetIndex(0);
    EXPECT_EQ(f.bar.Groups(0), extra);
    EXPECT_EQ(g0->Index(), 1);

    // Destroying a group first opens the group at index 0, or 1 when it is at 0.
    delete extra;
    EXPECT_EQ(f.bar.GroupCount(), 3);
    EXPECT_EQ(f.bar.ActiveGroup(), g0);
    f.bar.SetActiveGroup(g1);
    delete g2;
    EXPECT_EQ(f.bar.ActiveGroup(), g0);
    EXPECT_EQ(f.bar.GroupCount(), 2);

    // Taking the open group away leaves none open; a group of another bar is ignored.
    g0->SetOutlookBar(nullptr);
    std::unique_ptr<TNavOutlookGroup> loose(g0);
    EXPECT_EQ(f.bar.ActiveGroup(), nullptr);
    EXPECT_EQ(f.bar.GroupCount(), 1);
    f.bar.SetActiveGroup(loose.get());
    EXPECT_EQ(f.bar.ActiveGroup(), nullptr);
    TNavOutlookBar other;
    loose->SetOutlookBar(&other);
    EXPECT_EQ(other.ActiveGroup(), loose.get());
    loose.release(); // a child of the other bar now
}
