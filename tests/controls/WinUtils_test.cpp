/*
 * Exercises the free helpers of WinUtils against real Qt widgets, images and fonts, so a
 * QApplication instance must exist while these run. Text helpers come first: parameter quoting and
 * eliding a string to a pixel width. Image helpers follow: picking a bitmap's key colour, turning
 * it into alpha, drawing with it, and copying what a parent and its lower siblings show beneath a
 * child control. Solid widgets paint known colours so that each sampled pixel reveals which widget
 * produced it. Last come disabling and restoring top-level windows around a modal one, cursor
 * mapping, screen size and centring.
 */
#include "controls/WinUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A widget that fills itself with one colour.
class Solid : public QWidget {
public:
    // Keeps the colour that paintEvent uses to cover the whole widget; the parent is passed on to
    // QWidget, so a child Solid is stacked among its siblings in creation order.
    Solid(QWidget* parent, QColor color) : QWidget(parent), color_(color) {}

protected:
    // Fills the full rect, so any pixel taken from this widget's area has exactly color_.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

} // namespace

TEST(WinUtils, Texts)
{
    // Each case pairs an input with the expected result: a path with a space gets wrapped in
    // double quotes, a path without one is unchanged, text already quoted is not quoted twice, and
    // empty stays empty.
    struct Case { const char* in; const char* out; };
    const Case quoted[] = {
        {"C:/Arquivos de Programas/jqt.exe", "\"C:/Arquivos de Programas/jqt.exe\""},
        {"/tmp/a.txt", "/tmp/a.txt"},
        {"\"ja entre aspas\"", "\"ja entre aspas\""},
        {"", ""},
    };
    for (const Case& c : quoted)
        EXPECT_EQ(QuotedParameter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    const QFontMetrics fm(QApplication::font());
    const QString text = QStringLiteral("Comunicado de reajuste de planos coletivos");
    // A width equal to the text's own advance is enough, so the text comes back unchanged; the
    // limit is inclusive.
    EXPECT_EQ(ShortenString(text, fm, fm.horizontalAdvance(text)), text);
    // Half the full advance cannot hold the text, so eliding is forced.
    const int width = fm.horizontalAdvance(text) / 2;
    const QString shortened = ShortenString(text, fm, width);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("...")));
    // chopped(3) drops the trailing "...", and what remains must be a prefix of the original, so
    // cutting happens only at the end.
    EXPECT_TRUE(text.startsWith(shortened.chopped(3)));
    // The width limit applies to the result including the ellipsis.
    EXPECT_LE(fm.horizontalAdvance(shortened), width);
    // With no room at all the result is still the bare ellipsis, not an empty string.
    EXPECT_EQ(ShortenString(text, fm, 0), QStringLiteral("..."));
}

TEST(WinUtils, TransparentColourAndMask)
{
    // A 4x3 white image with green at (0,2), the bottom-left pixel, and at (2,0); the second green
    // pixel checks that every key-coloured pixel is masked, not only the corner one.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 2, Qt::green); // bottom-left: the key colour
    image.setPixelColor(2, 0, Qt::green);
    EXPECT_EQ(BitmapTransparentColor(image), QColor(Qt::green));
    const QImage masked = MaskedImage(image, QColor(Qt::green));
    // Both key pixels become fully transparent.
    EXPECT_EQ(qAlpha(masked.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(2, 0)), 0);
    // A non-key pixel keeps its colour and stays opaque, since rgba() of white carries alpha 255.
    EXPECT_EQ(masked.pixel(1, 1), QColor(Qt::white).rgba());

    // Drawn transparently, the key colour leaves the background as it was.
    QImage target(4, 3, QImage::Format_RGB32);
    // A blue background lets the check tell a transparent pixel (blue stays) from a drawn one.
    target.fill(Qt::blue);
    {
        // The painter lives only in this block, so it has ended before the target's pixels are
        // read.
        QPainter p(&target);
        DrawTransparentBitmap(p, 0, 0, QPixmap::fromImage(image), QColor(Qt::green));
    }
    // (2,0) was green, the key colour, so the blue beneath shows through.
    EXPECT_EQ(target.pixelColor(2, 0), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::white));
}

TEST(WinUtils, ParentImageUnderATransparentControl)
{
    // Parent is red over 100x100; the blue sibling covers x 0..29; the control sits at x 20..39, y
    // 10..29. The green sibling, created later and so stacked above, covers exactly the control's
    // area.
    Solid parent(nullptr, Qt::red);
    parent.resize(100, 100);
    Solid below(&parent, Qt::blue);
    below.setGeometry(0, 0, 30, 100);
    QWidget control(&parent);
    control.setGeometry(20, 10, 20, 20);
    Solid above(&parent, Qt::green); // over the control: not part of its background
    above.setGeometry(20, 10, 20, 20);
    parent.show();

    // Same size as the control and filled black, so any pixel the copy misses would read black
    // rather than a parent colour.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The copy is expected in the control's own coordinates: image point (x, y) corresponds to
        // parent point (x + 20, y + 10).
        CopyParentImage(&control, p);
    }
    // (5,5) maps to parent (25,15), which is inside the blue sibling, so the green sibling above
    // the control is left out.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue)); // x 25: the sibling beneath
    // (15,5) maps to parent (35,15), which is past the blue sibling's x 29, so only the red parent
    // is there.
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::red)); // x 35: the parent
}

TEST(WinUtils, TaskWindowsAreDisabledAndRestored)
{
    // hidden is never shown and alreadyOff is disabled before the call; both cases check that only
    // shown, enabled windows other than the modal one are affected.
    QWidget modal, other, hidden, alreadyOff;
    for (QWidget* w : {&modal, &other, &alreadyOff})
        w->show();
    alreadyOff.setEnabled(false);
    // The returned list is what EnableTaskWindows later restores from.
    const TTaskWindowList list = DisableTaskWindows(&modal);
    EXPECT_TRUE(modal.isEnabled());
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(hidden.isEnabled());
    {
        // A window is shown, disabled by a second call, and then destroyed before that call's list
        // is restored.
        auto gone = std::make_unique<QWidget>();
        gone->show();
        TTaskWindowList withGone = DisableTaskWindows(&modal);
        gone.reset();
        EnableTaskWindows(withGone); // a window closed meanwhile is skipped
    }
    // Restoring re-enables other; alreadyOff stays disabled because it was already off before
    // DisableTaskWindows ran.
    EnableTaskWindows(list);
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(alreadyOff.isEnabled());
}

TEST(WinUtils, CursorsAndScreen)
{
    // crHand maps to the pointing hand and crDragHand to the closed hand; a plain value of 1 falls
    // back to the arrow.
    EXPECT_EQ(ScreenCursor(crHand).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ScreenCursor(crDragHand).shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(ScreenCursor(1).shape(), Qt::ArrowCursor);
    EXPECT_GT(ScreenWidth(), 0);
    EXPECT_GT(ScreenHeight(), 0);
    QWidget w;
    w.resize(100, 50);
    CenterWindow(&w);
    // Only the horizontal centre is checked, with one pixel of slack for the odd halves of integer
    // division.
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - ScreenWidth() / 2), 1);
}
