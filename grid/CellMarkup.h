#pragma once
// The small HTML-like markup that grid cells, fixed cells and hints may hold:
// measured, drawn and hit-tested by one routine. Measuring runs the same
// layout as drawing and paints nothing, so sizes and anchor positions agree.
//
// Tags are recognised by their first letter (and for some the next one), a
// closing tag undoes the opening tag of the same letter; attribute values are
// the quoted text after the attribute's name, searched case-insensitively.
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;
class TPictureContainer;
class THTMLPictureCache;

namespace CellMarkup {

struct TRenderParams {
    QRect Rect;
    // "IDX:n" pictures; n must be below the list's size.
    const std::vector<QPixmap>* Images = nullptr;
    // Pictures by name, and pictures by URL ("://" in the source).
    TPictureContainer* Pictures = nullptr;
    THTMLPictureCache* Cache = nullptr;
    // The point to test for anchors and pictures (outside Rect: none).
    QPoint Mouse{-1, -1};
    QColor AnchorColor = QColor(0, 0, 255);
    // The anchor under the mouse: its background (invalid: none) and text colour.
    QColor HoverColor;
    QColor HoverFontColor;
    QColor ShadowColor = QColor(128, 128, 128);
    // Starting text colour and the colour blinking text takes in its off phase.
    QColor TextColor = QColor(0, 0, 0);
    QColor Background = QColor(255, 255, 255);
    bool MeasureOnly = false;
    // The blink timer's phase: false draws blinking text in the background colour.
    bool BlinkOn = true;
    // A selected cell keeps the painter's text colour for its coloured text.
    bool Selected = false;
    // Canvas resolution over a 96 dots-per-inch screen.
    double Zoom = 1.0;
};

struct TRenderResult {
    int Width = 0;
    int Height = 0;
    bool OnAnchor = false;
    QString Anchor;
    QRect AnchorRect;
    int AnchorCount = 0;
    // The ALT text of the picture under the mouse.
    QString ImageAlt;
};

// The painter's font, pen and brush are the starting style and are put back.
TRenderResult Render(QPainter& p, const QString& text, const TRenderParams& params);

// "<BR>" and "<HR>" become CR LF, every other tag goes; entities are replaced.
QString StripMarkup(const QString& s);
// Line feeds dropped; with lineBreaks each carriage return becomes "<BR>".
QString TextToMarkup(const QString& s, bool lineBreaks);
// A colour name ("clred", any case) or "#RRGGBB"; black for anything else.
QColor ColorFromText(const QString& s);
// The leading integer of a text (blanks skipped, optional sign); 0 when none.
int IntFromText(const QString& s);
// The named character entities, repeated until nothing changes.
QString ReplaceEntities(const QString& s);

} // namespace CellMarkup
