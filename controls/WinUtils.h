#pragma once
// Window and drawing helpers shared by the entry controls: transparent and
// disabled glyphs, the parent's background under a see-through control, text
// shortening, screen metrics and the disabling of the other windows while a
// modal window runs.
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class QFontMetrics;
class QPainter;
class QWidget;

// The library's own cursor numbers.
inline constexpr int crHand = 14000;
inline constexpr int crDragHand = 14001;
// The cursor registered under a number; the arrow for an unknown one.
QCursor ScreenCursor(int id);

// The colour a bitmap treats as see-through: its bottom-left pixel.
QColor BitmapTransparentColor(const QImage& image);
// The image with every pixel of the colour made fully transparent.
QImage MaskedImage(const QImage& image, const QColor& transparent);

// Draws the bitmap (or the src part of it, stretched into dest) with one
// colour left out.
void DrawTransparentBitmap(QPainter& painter, int x, int y, const QPixmap& bitmap, const QColor& transparent);
void DrawTransparentBitmapRect(QPainter& painter, const QRect& dest, const QPixmap& bitmap, const QRect& src,
                               const QColor& transparent);
// Stretches the src part of the bitmap into dest, smoothing as it scales.
void StretchBitmapRect(QPainter& painter, const QRect& dest, const QPixmap& bitmap, const QRect& src);

// The embossed picture of a glyph: the glyph's opaque pixels in the shadow
// colour over the same shape in the highlight colour one pixel right and down;
// everything else transparent.
QImage CreateDisabledBitmap(const QImage& glyph, const QColor& transparent, const QColor& highlight,
                            const QColor& shadow);
void DrawDisabledGlyph(QPainter& painter, int x, int y, const QImage& glyph, const QColor& transparent,
                       const QColor& highlight, const QColor& shadow);
// The glyph with every opaque pixel turned to the gray of its brightness.
QImage CreateGrayedBitmap(const QImage& glyph, const QColor& transparent);

// Paints into the painter (in the control's coordinates) the part of the
// parent, and of the sibling controls beneath it, that lies behind the control.
void CopyParentImage(QWidget* control, QPainter& painter);

void DefaultBeep();

int ScreenWidth();
int ScreenHeight();
void CenterWindow(QWidget* window);

// The text cut to fit maxWidth, with "..." appended when anything was cut.
QString ShortenString(const QString& text, const QFontMetrics& metrics, int maxWidth);

// A command-line parameter that holds blanks, wrapped in double quotes (left
// alone when it already starts with one).
QString QuotedParameter(const QString& param);

// Draws the text inside the rectangle with the alignment, wrapping words when
// asked, without filling the background.
void DrawTextInRect(QPainter& painter, const QString& text, const QRect& rect, Qt::Alignment alignment,
                    bool wordWrap);

// The top-level windows that DisableTaskWindows turned off.
using TTaskWindowList = std::vector<QPointer<QWidget>>;
// Disables every other visible, enabled top-level window while `active` runs
// modally; EnableTaskWindows turns back on those that still exist.
TTaskWindowList DisableTaskWindows(QWidget* active);
void EnableTaskWindows(const TTaskWindowList& list);
