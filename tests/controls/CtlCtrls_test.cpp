#include "controls/CtlCtrls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A glyph of size w x h per picture, `count` pictures side by side, on an olive
// key colour, each picture holding a black square from (4,4) to (7,7); picture
// i > 0 is drawn in red so that it can be told apart.
QPixmap MakeGlyph(int w, int h, int count = 1)
{
    QImage image(w * count, h, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    for (int i = 0; i < count; ++i)
        for (int y = 4; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                image.setPixelColor(i * w + x, y, i == 0 ? QColor(Qt::black) : QColor(Qt::red));
    return QPixmap::fromImage(image);
}

// Exposes the repeat timer's tick so that tests need not wait for it.
class TickingButton : public TCtlSpeedButton {
public:
    using TCtlSpeedButton::TCtlSpeedButton;
    void Tick() { TimerExpired(); }
    QTimer* Timer() const { return findChild<QTimer*>(QStringLiteral("RepeatTimer")); }
};

struct Clicks {
    void Attach(TCtlSpeedButton& b)
    {
        b.OnClick = [this](QObject*) { ++count; };
    }
    int count = 0;
};

} // namespace

TEST(CtlSpeedButton, GlyphsOfOneSizeShareOneListThatGoesWithTheLast)
{
    ASSERT_EQ(TGlyphCache::Instance(), nullptr);
    auto a = std::make_unique<TCtlSpeedButton>();
    auto b = std::make_unique<TCtlSpeedButton>();
    auto c = std::make_unique<TCtlSpeedButton>();
    a->SetGlyph(MakeGlyph(16, 16));
    b->SetGlyph(MakeGlyph(16, 16));
    c->SetGlyph(MakeGlyph(24, 24));
    for (TCtlSpeedButton* button : {a.get(), b.get(), c.get()})
        button->grab(); // the first paint prepares the images
    TGlyphCache* cache = TGlyphCache::Instance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->ListCount(), 2);
    TGlyphList* list16 = cache->FindList(QSize(16, 16));
    ASSERT_NE(list16, nullptr);
    EXPECT_EQ(a->ButtonGlyph().List(), list16);
    EXPECT_EQ(b->ButtonGlyph().List(), list16);
    EXPECT_EQ(list16->Count(), 2);

    // A freed slot is taken again before the list grows.
    const int slotOfA = a->ButtonGlyph().ImageIndex(rbsUp);
    a->SetGlyph(MakeGlyph(16, 16));
    EXPECT_EQ(list16->Count(), 1);
    a->ButtonGlyph().StateImage(rbsUp);
    EXPECT_EQ(a->ButtonGlyph().ImageIndex(rbsUp), slotOfA);
    EXPECT_EQ(list16->Capacity(), 2);

    c.reset();
    EXPECT_EQ(cache->ListCount(), 1);
    a.reset();
    b.reset();
    EXPECT_EQ(TGlyphCache::Instance(), nullptr);
}

TEST(CtlSpeedButton, StateImages)
{
    TCtlSpeedButton button;
    button.SetGlyph(MakeGlyph(12, 12));
    const QPalette pal = QApplication::palette();
    auto pixel = [](const QPixmap& p, int x, int y) { return p.toImage().pixel(x, y); };

    // Up: the key colour is see-through, the picture kept.
    const QPixmap up = button.ButtonGlyph().StateImage(rbsUp);
    EXPECT_EQ(qAlpha(pixel(up, 1, 1)), 0);
    EXPECT_EQ(pixel(up, 5, 5), QColor(Qt::black).rgba());

    // Disabled with one picture: embossed, shadow on the shape, highlight one
    // pixel right and down of it, nothing else.
    const QPixmap disabled = button.ButtonGlyph().StateImage(rbsDisabled);
    EXPECT_EQ(pixel(disabled, 4, 4), pal.color(QPalette::Dark).rgba());
    EXPECT_EQ(pixel(disabled, 7, 7), pal.color(QPalette::Dark).rgba());
    EXPECT_EQ(pixel(disabled, 8, 8), pal.color(QPalette::Light).rgba());
    EXPECT_EQ(pixel(disabled, 8, 4), 0u);
    EXPECT_EQ(qAlpha(pixel(disabled, 1, 1)), 0);

    // Inactive gray: every opaque pixel gray.
    button.SetGlyph(QPixmap::fromImage([] {
        QImage i(12, 12, QImage::Format_RGB32);
        i.fill(QColor(128, 128, 0));
        i.setPixelColor(5, 5, QColor(200, 40, 40));
        return i;
    }()));
    const QColor gray = button.ButtonGlyph().StateImage(rbsInactive).toImage().pixelColor(5, 5);
    EXPECT_EQ(gray.red(), gray.green());
    EXPECT_EQ(gray.green(), gray.blue());

    // Two pictures: the disabled one is the bitmap's second; down falls back to the first.
    button.SetGlyph(MakeGlyph(12, 12, 2));
    button.SetNumGlyphs(2);
    EXPECT_EQ(button.ButtonGlyph().GlyphSize(), QSize(12, 12));
    EXPECT_EQ(pixel(button.ButtonGlyph().StateImage(rbsDisabled), 5, 5), QColor(Qt::red).rgba());
    EXPECT_EQ(pixel(button.ButtonGlyph().StateImage(rbsDown), 5, 5), QColor(Qt::black).rgba());

    // A disabled button paints the embossed picture; a flat one away from the
    // mouse the gray one.
    button.SetNumGlyphs(1);
    button.SetGlyph(MakeGlyph(12, 12));
    button.setEnabled(false);
    button.grab();
    EXPECT_GE(button.ButtonGlyph().ImageIndex(rbsDisabled), 0);
    EXPECT_LT(button.ButtonGlyph().ImageIndex(rbsUp), 0);
    button.setEnabled(true);
    button.SetFlat(true);
    button.grab();
    EXPECT_GE(button.ButtonGlyph().ImageIndex(rbsInactive), 0);
    EXPECT_LT(button.ButtonGlyph().ImageIndex(rbsUp), 0);
}

TEST(CtlSpeedButton, LayoutPlacesGlyphCaptionAndMark)
{
    TCtlSpeedButton button;
    button.resize(80, 60);
    button.SetGlyph(MakeGlyph(16, 16));
    button.SetCaption(QStringLiteral("Abc"));
    for (TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
        button.SetLayout(layout);
        button.SetMargin(-1);
        button.SetSpacing(4);
        auto r = button.CalcLayout();
        const int gap = 4;
        switch (layout) {
        case blGlyphLeft:
            EXPECT_EQ(r.Glyph.right() + 1 + gap, r.Text.left());
            EXPECT_LE(std::abs(r.Glyph.left() - (80 - 1 - r.Text.right())), 1);
            break;
        case blGlyphRight:
            EXPECT_EQ(r.Text.right() + 1 + gap, r.Glyph.left());
            EXPECT_LE(std::abs(r.Text.left() - (80 - 1 - r.Glyph.right())), 1);
            break;
        case blGlyphTop:
            EXPECT_EQ(r.Glyph.bottom() + 1 + gap, r.Text.top());
            EXPECT_LE(std::abs(r.Glyph.top() - (60 - 1 - r.Text.bottom())), 1);
            break;
        case blGlyphBottom:
            EXPECT_EQ(r.Text.bottom() + 1 + gap, r.Glyph.top());
            break;
        }
        // A margin puts the glyph that far from its edge.
        button.SetMargin(3);
        r = button.CalcLayout();
        switch (layout) {
        case blGlyphLeft: EXPECT_EQ(r.Glyph.left(), 3); break;
        case blGlyphRight: EXPECT_EQ(r.Glyph.right(), 80 - 3 - 1); break;
        case blGlyphTop: EXPECT_EQ(r.Glyph.top(), 3); break;
        case blGlyphBottom: EXPECT_EQ(r.Glyph.bottom(), 60 - 3 - 1); break;
        }
    }

    // Spacing -1 spreads margin and spacing evenly.
    button.SetLayout(blGlyphLeft);
    button.SetMargin(-1);
    button.SetSpacing(-1);
    auto r = button.CalcLayout();
    EXPECT_LE(std::abs((r.Text.left() - r.Glyph.right() - 1) - r.Glyph.left()), 1);

    // The drop-down mark: after the glyph, after the caption, or centred.
    QMenu menu;
    button.SetDropDownMenu(&menu);
    r = button.CalcLayout();
    EXPECT_EQ(r.Mark.left(), r.Glyph.right() + 2);
    button.SetGlyph(QPixmap());
    r = button.CalcLayout();
    EXPECT_EQ(r.Mark.left(), r.Text.right() + 1 + 3);
    button.SetCaption(QString());
    EXPECT_EQ(button.CalcLayout().Mark.left(), (80 - 7) / 2);
    button.SetMarkDropDown(false);
    EXPECT_TRUE(button.CalcLayout().Mark.isEmpty());
}

TEST(CtlSpeedButton, GroupsKeepOneButtonDown)
{
    QWidget parent;
    TCtlSpeedButton a(&parent), b(&parent), other(&parent);
    a.move(0, 0);
    b.move(30, 0);
    other.move(60, 0);
    for (TCtlSpeedButton* btn : {&a, &b})
        btn->SetGroupIndex(1);
    other.SetGroupIndex(2);
    other.SetDown(true);
    Clicks clicks;
    clicks.Attach(a);
    parent.show();

    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(a.State(), rbsExclusive);
    EXPECT_EQ(clicks.count, 1);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(a.State(), rbsUp);
    EXPECT_TRUE(other.Down()); // another group is left alone

    // Without AllowAllUp the down button stays down, by click or by program.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down());
    b.SetDown(false);
    EXPECT_TRUE(b.Down());
    b.SetAllowAllUp(true);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.Down());

    // Only a group button can be down; joining a group releases its down button.
    TCtlSpeedButton loose(&parent);
    loose.SetDown(true);
    EXPECT_FALSE(loose.Down());
    a.SetDown(true);
    other.SetGroupIndex(1);
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(other.Down());
}

TEST(CtlSpeedButton, PressReleaseAndAutoRepeat)
{
    TickingButton button;
    Clicks clicks;
    clicks.Attach(button);
    button.show();

    // A plain button clicks on release over it, not elsewhere.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.State(), rbsDown);
    QTest::mouseMove(&button, QPoint(100, 100));
    EXPECT_EQ(button.State(), rbsUp);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicks.count, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count, 1);

    // Repeat: the first after InitPause, then every RepeatInterval while over the button.
    clicks.count = 0;
    button.SetAllowTimer(true);
    EXPECT_EQ(button.InitPause(), 500);
    EXPECT_EQ(button.RepeatInterval(), 100);
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_TRUE(button.Timer()->isActive());
    EXPECT_EQ(button.Timer()->interval(), 500);
    button.Tick();
    EXPECT_EQ(button.Timer()->interval(), 100);
    button.Tick();
    EXPECT_EQ(clicks.count, 2);
    QTest::mouseMove(&button, QPoint(100, 100));
    button.Tick();
    EXPECT_EQ(clicks.count, 2);
    QTest::mouseMove(&button, QPoint(5, 5));
    button.Tick();
    EXPECT_EQ(clicks.count, 3);
    // The release does not add a click of its own after repeats.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count, 3);
    EXPECT_FALSE(button.Timer()->isActive());
    EXPECT_EQ(button.State(), rbsUp);
}

TEST(CtlSpeedButton, AutoRepeatRunsOnTheClock)
{
    TCtlSpeedButton button;
    Clicks clicks;
    clicks.Attach(button);
    button.SetAllowTimer(true);
    button.SetInitPause(300);
    button.SetRepeatInterval(20);
    button.show();
    QElapsedTimer held;
    held.start();
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.count >= 1; }, 5000));
    // No repeat before the initial pause (a coarse timer may fire up to 5 %
    // early, 285 ms, which elapsed() may read as 284: it cuts off the
    // fraction of a millisecond).
    EXPECT_GE(held.elapsed(), 284);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count >= 3; }, 5000));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST(CtlSpeedButton, ProgrammaticClick)
{
    TCtlSpeedButton button;
    Clicks clicks;
    clicks.Attach(button);
    QElapsedTimer clock;
    clock.start();
    button.ButtonClick();
    EXPECT_GE(clock.elapsed(), 20);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(button.State(), rbsUp);

    button.SetGroupIndex(3);
    button.ButtonClick();
    EXPECT_TRUE(button.Down());
    EXPECT_EQ(clicks.count, 2);

    button.setEnabled(false);
    button.ButtonClick();
    EXPECT_EQ(clicks.count, 2);

    // The modal result closes the dialog that holds the button.
    QDialog dialog;
    TCtlSpeedButton ok(&dialog);
    ok.SetModalResult(6);
    QTimer::singleShot(0, &ok, [&] { ok.ButtonClick(); });
    EXPECT_EQ(dialog.exec(), 6);
}

TEST(CtlSpeedButton, DropDownMenuOpensOnPressAndReleasesWhenClosed)
{
    QWidget parent;
    TCtlSpeedButton button(&parent);
    QMenu menu;
    menu.addAction(QStringLiteral("Um"));
    button.SetDropDownMenu(&menu);
    button.SetMenuPosition(dmpRight);
    Clicks clicks;
    clicks.Attach(button);
    parent.show();

    bool sawMenu = false;
    TCtlButtonState stateWhileOpen = rbsUp;
    bool trackingWhileOpen = false;
    QTimer::singleShot(50, &menu, [&] {
        sawMenu = menu.isVisible();
        stateWhileOpen = button.State();
        trackingWhileOpen = button.MenuTracking();
        button.ButtonClick(); // ignored while the menu is tracked
        menu.close();
    });
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(sawMenu);
    EXPECT_EQ(stateWhileOpen, rbsDown);
    EXPECT_TRUE(trackingWhileOpen);
    EXPECT_EQ(menu.pos(), button.mapToGlobal(QPoint(button.width(), 0)));
    EXPECT_FALSE(button.MenuTracking());
    EXPECT_EQ(button.State(), rbsUp);
    EXPECT_EQ(clicks.count, 1);
}
