/*
 * Builds, places and paints the frameless tooltip window that shows cell markup. ActivateHint
 * stores the caption, measures it through CalcHintRect at a fixed maximum width, sizes the window
 * to the measure plus margins, keeps it inside the screen and shows it. paintEvent then draws a
 * bevelled frame and renders the stored caption, centred vertically by textSize_ from the last
 * measure. A caption set only through SetCaption is therefore painted with the height of the
 * previous measure.
 */
#include "grid/HTMLHintWindow.h"

#include "grid/CellMarkup.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int kMaxHintWidth = 1008;

} // namespace

THTMLHintWindow::THTMLHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("THTMLHintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QRect THTMLHintWindow::CalcHintRect(int MaxWidth, const QString& AHint)
{
    // Measuring paints nothing: a one-pixel image lends the painter.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    p.setFont(font());
    CellMarkup::TRenderParams prm;
    // The height of 100000 leaves the markup unbounded downward, so only MaxWidth wraps it; a
    // width of 0 or less becomes 1.
    prm.Rect = QRect(0, 0, std::max(1, MaxWidth), 100000);
    prm.MeasureOnly = true;
    const CellMarkup::TRenderResult r = CellMarkup::Render(p, AHint, prm);
    // Kept for paintEvent, which centres the text vertically by this height.
    textSize_ = QSize(r.Width, r.Height);
    return QRect(0, 0, r.Width, r.Height);
}

void THTMLHintWindow::ActivateHint(const QRect& Rect, const QString& AHint)
{
    caption_ = AHint;
    const QRect measured = CalcHintRect(kMaxHintWidth, AHint);
    // The window is 16 pixels wider and 4 taller than the text, and paintEvent starts the text 4
    // pixels in from the left; a 100x14 text gives a 116x18 window.
    const QSize size(measured.width() + 16, measured.height() + 4);
    QPoint at = Rect.topLeft();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect s = screen->geometry();
        // The last column (row) of the window 2 pixels inside the screen's.
        if (at.x() + size.width() - 1 > s.right() - 2)
            at.setX(s.right() - 2 - size.width() + 1);
        if (at.y() + size.height() - 1 > s.bottom() - 2)
            at.setY(s.bottom() - 2 - size.height() + 1);
        // The left and top limits come last, so a window larger than the screen keeps its top-left
        // corner 2 pixels inside and overflows right or down.
        at.setX(std::max(at.x(), s.left() + 2));
        at.setY(std::max(at.y(), s.top() + 2));
    }
    setGeometry(QRect(at, size));
    if (!isVisible())
        show();
    raise();
    update();
}

void THTMLHintWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, color_);
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    p.setFont(font());
    CellMarkup::TRenderParams prm;
    // An 18-pixel window with 14-pixel text gives top = 2; text taller than the window starts at
    // 0.
    const int top = std::max(0, (r.height() - textSize_.height()) / 2);
    prm.Rect = QRect(4, top, std::max(1, r.width() - 4), std::max(1, r.height() - top));
    prm.AnchorColor = QColor(0, 0, 255);
    prm.ShadowColor = QColor(128, 128, 128);
    prm.TextColor = pal.color(QPalette::ToolTipText);
    prm.Background = color_;
    CellMarkup::Render(p, caption_, prm);
}
