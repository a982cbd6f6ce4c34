/*
 * Helpers behind the entry controls, built on Qt painting. MaskedImage turns one key colour into
 * fully transparent pixels, and the transparent, disabled and grayed glyph functions all start
 * from that masked ARGB32 image. CopyParentImage renders the parent and the siblings stacked under
 * a control into an offscreen pixmap, so a see-through control can paint what lies behind it.
 * DisableTaskWindows and EnableTaskWindows are called as a pair around a modal window.
 */
#include "controls/WinUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

QCursor ScreenCursor(int id)
{
    // Only crHand and crDragHand map to Qt shapes; every other number yields the arrow.
    switch (id) {
    case crHand: return QCursor(Qt::PointingHandCursor);
    case crDragHand: return QCursor(Qt::ClosedHandCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

QColor BitmapTransparentColor(const QImage& image)
{
    // A null image has no pixel to read, so an invalid colour is returned, which MaskedImage takes
    // as "mask nothing".
    if (image.isNull())
        return QColor();
    return image.pixelColor(0, image.height() - 1);
}

QImage MaskedImage(const QImage& image, const QColor& transparent)
{
    // Converting first gives the 32-bit lines that the reinterpret_cast below relies on, plus an
    // alpha channel to clear.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (!transparent.isValid())
        return result;
    // Pixels are compared on red, green and blue only, so a pixel matches the key whatever its
    // alpha.
    const QRgb key = transparent.rgb() & RGB_MASK;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
    return result;
}

void DrawTransparentBitmap(QPainter& painter, int x, int y, const QPixmap& bitmap, const QColor& transparent)
{
    painter.drawImage(QPoint(x, y), MaskedImage(bitmap.toImage(), transparent));
}

void DrawTransparentBitmapRect(QPainter& painter, const QRect& dest, const QPixmap& bitmap, const QRect& src,
                               const QColor& transparent)
{
    // Masking before scaling keeps the see-through colour from bleeding into
    // the smoothed edge pixels.
    painter.drawImage(dest, MaskedImage(bitmap.toImage(), transparent), src);
}

void StretchBitmapRect(QPainter& painter, const QRect& dest, const QPixmap& bitmap, const QRect& src)
{
    // Save and restore keep the smoothing hint from reaching the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(dest, bitmap, src);
    painter.restore();
}

namespace {

bool Opaque(const QImage& masked, int x, int y)
{
    // Coordinates outside the image count as transparent, so the up-left lookup at row 0 or column
    // 0 stays in bounds.
    return x >= 0 && y >= 0 && x < masked.width() && y < masked.height() && qAlpha(masked.pixel(x, y)) != 0;
}

} // namespace

QImage CreateDisabledBitmap(const QImage& glyph, const QColor& transparent, const QColor& highlight,
                            const QColor& shadow)
{
    const QImage masked = MaskedImage(glyph, transparent);
    QImage result(masked.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int y = 0; y < masked.height(); ++y)
        for (int x = 0; x < masked.width(); ++x) {
            // The shadow wins over the highlight. A glyph with one opaque pixel at (3,3) gives
            // shadow at (3,3) and highlight at (4,4). Highlight that would fall past the last row
            // or column is lost, since the result keeps the glyph's size.
            if (Opaque(masked, x, y))
                result.setPixel(x, y, shadow.rgba());
            else if (Opaque(masked, x - 1, y - 1))
                result.setPixel(x, y, highlight.rgba());
        }
    return result;
}

void DrawDisabledGlyph(QPainter& painter, int x, int y, const QImage& glyph, const QColor& transparent,
                       const QColor& highlight, const QColor& shadow)
{
    painter.drawImage(QPoint(x, y), CreateDisabledBitmap(glyph, transparent, highlight, shadow));
}

QImage CreateGrayedBitmap(const QImage& glyph, const QColor& transparent)
{
    QImage result = MaskedImage(glyph, transparent);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            // Alpha is kept, so half-transparent pixels stay half-transparent once grayed.
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return result;
}

void CopyParentImage(QWidget* control, QPainter& painter)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    // A null control, or one with no parent widget, paints nothing.
    if (!parent)
        return;
    const QRect area = control->geometry();
    QPixmap buffer(area.size());
    // Filling with the parent's background colour first covers any part the render below leaves
    // unpainted.
    buffer.fill(parent->palette().color(parent->backgroundRole()));
    // The parent alone first, then the siblings that lie beneath the control.
    parent->render(&buffer, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // Widgets listed before the control lie beneath it in stacking order, so the loop stops at the
    // control itself.
    for (QObject* child : parent->children()) {
        if (child == control)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || !sibling->isVisible() || sibling->isWindow())
            continue;
        const QRect overlap = sibling->geometry() & area;
        if (overlap.isEmpty())
            continue;
        // With the area at (10,10) sized 50x20 and a sibling at (30,0) sized 40x40, the overlap is
        // (30,10) sized 30x20. It is drawn at offset (20,0) in the buffer from the sibling's own
        // region (0,10) sized 30x20.
        sibling->render(&buffer, overlap.topLeft() - area.topLeft(),
                        QRegion(overlap.translated(-sibling->geometry().topLeft())),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.drawPixmap(0, 0, buffer);
}

void DefaultBeep()
{
    QApplication::beep();
}

int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Returns 0 when there is no primary screen.
    return screen ? screen->geometry().width() : 0;
}

int ScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void CenterWindow(QWidget* window)
{
    if (!window)
        return;
    // Falls back to the primary screen when the window reports none.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // The whole screen area is used, taskbars included: on a 1920-wide screen at left 0, a
    // 400-wide frame moves to x = 760.
    window->move(avail.left() + (avail.width() - size.width()) / 2, avail.top() + (avail.height() - size.height()) / 2);
}

QString ShortenString(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // Characters are dropped one at a time until text plus dots fits. If even "..." is too wide,
    // the result is "..." alone, wider than maxWidth.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > maxWidth)
        cut.chop(1);
    return cut + dots;
}

QString QuotedParameter(const QString& param)
{
    // Only the space character triggers quoting: `my file` becomes `"my file"`, while `ab` and `"a
    // b` stay as given.
    if (!param.contains(u' ') || param.startsWith(u'"'))
        return param;
    return u'"' + param + u'"';
}

void DrawTextInRect(QPainter& painter, const QString& text, const QRect& rect, Qt::Alignment alignment,
                    bool wordWrap)
{
    painter.save();
    // The transparent mode keeps the text from filling a background box.
    painter.setBackgroundMode(Qt::TransparentMode);
    int flags = static_cast<int>(alignment);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    painter.drawText(rect, flags, text);
    painter.restore();
}

TTaskWindowList DisableTaskWindows(QWidget* active)
{
    TTaskWindowList list;
    // A null active disables all qualifying windows; otherwise the active control's own window
    // stays enabled.
    const QWidget* activeWindow = active ? active->window() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows already disabled are left out of the list, so EnableTaskWindows does not turn
        // them on.
        if (w == activeWindow || !w->isVisible() || !w->isEnabled())
            continue;
        w->setEnabled(false);
        list.emplace_back(w);
    }
    return list;
}

void EnableTaskWindows(const TTaskWindowList& list)
{
    // Entries for windows destroyed in the meantime are null and are skipped.
    for (const QPointer<QWidget>& w : list)
        if (w)
            w->setEnabled(true);
}
