/*
 * Draws and measures a small tag markup inside a rectangle of a painter. Render first replaces
 * named entities, then Builder walks the text and turns every word, picture, break, rule, offset
 * and bullet into a flat list of Items, each holding a copy of the style in force when it was
 * added. A layout pass then groups the items into Lines, wrapping words that overflow, stacks the
 * lines and aligns each one. It finds the anchor and picture under the mouse and, unless only
 * measuring, paints. The remaining functions convert between markup, plain text, colours and
 * numbers.
 */
#include "grid/CellMarkup.h"

#include "grid/PictureContainer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace CellMarkup {

namespace {

struct Entity {
    const char* name;
    char16_t ch;
};

// Characters of the Windows-1252 code page, as the program's characters.
constexpr Entity kEntities[] = {
    {"&amp;", u'&'},     {"&quot;", u'"'},     {"&sect;", u'\u00A7'}, {"&permil;", u'\u2030'},
    {"&reg;", u'\u00AE'}, {"&copy;", u'\u00A9'}, {"&para;", u'\u00B6'}, {"&trade;", u'\u2122'},
    {"&euro;", u'\u20AC'},
};

// Decodes only the entities that ReplaceEntities leaves, case-insensitively. Run applies it to
// each text run after the tags are split off, so a decoded "<" can never start a tag.
QString TextEntities(QString s)
{
    if (!s.contains(u'&'))
        return s;
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    s.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    return s;
}

// The quoted value after the attribute's name inside a tag ("" when absent).
QString Attribute(const QString& tag, const QString& name)
{
    // The name may match anywhere in the tag. For the tag <FONT COLOR="red"> and the name COLOR,
    // the match is at 6, the quotes at 12 and 16, and the result is "red".
    const int at = tag.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const int q1 = tag.indexOf(u'"', at + name.size());
    if (q1 < 0)
        return QString();
    const int q2 = tag.indexOf(u'"', q1 + 1);
    if (q2 < 0)
        return QString();
    return tag.mid(q1 + 1, q2 - q1 - 1);
}

// The first quoted value of a tag.
QString FirstQuoted(const QString& tag)
{
    // Used for the anchor tag's target: whatever sits between the first two quotes, whatever the
    // attribute.
    const int q1 = tag.indexOf(u'"');
    const int q2 = q1 < 0 ? -1 : tag.indexOf(u'"', q1 + 1);
    return q2 < 0 ? QString() : tag.mid(q1 + 1, q2 - q1 - 1);
}

// Builder keeps only the starting Style, and tags change it in place. A closing tag therefore
// resets a flag, or pops the font stack, rather than returning to an outer style.
struct Style {
    QFont font;
    QColor color;
    QColor background; // invalid: none
    int anchor = -1;
    bool blink = false;
    bool highlight = false;
    bool shadow = false;
    // Rotation is in degrees; the text is drawn turned by its negative.
    int script = 0; // -1 sub, 1 sup
    int rotation = 0;
};

enum class Kind { Text, Picture, Break, Rule, Offset, Bullet };

// Width, height and ascent are measured by the builder; x and line are set by the layout.
struct Item {
    Kind kind = Kind::Text;
    Style style;
    QString text;
    QPixmap picture;
    QString alt;
    int width = 0;
    int height = 0;
    int ascent = 0;
    int align = 0; // pictures: 0 baseline, 1 top, 2 middle
    int offset = 0;
    // Paragraph state, copied from the builder when the item is pushed.
    int indent = 0;
    Qt::Alignment para = Qt::AlignLeft;
    QColor paraBackground;
    bool space = false;
    // Placed by the layout.
    int x = 0;
    int line = 0;
};

// A line covers items first to last, inclusive; last stays -1 until the line is closed.
struct Line {
    int first = 0;
    int last = -1; // inclusive
    int width = 0;
    int height = 0;
    int ascent = 0;
    int top = 0;
    int left = 0;
};

// Sizes 1 to 5 become 8, 10, 12, 14 and 16 points; any other number is used as points, so 9 stays
// 9.
int FontSizeFor(int n) { return n >= 1 && n <= 5 ? 6 + 2 * n : n; }

// An "IDX:n" source picks entry n of the image list. A source containing "://" goes through the
// cache, and a plain name is looked up in the picture container. Any other source, a bad index or
// a missing provider yields a null pixmap, and Image then adds nothing.
QPixmap PictureFor(const QString& src, const TRenderParams& prm)
{
    if (src.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = src.mid(4).trimmed().toInt(&ok);
        if (!ok || !prm.Images || n < 0 || n >= static_cast<int>(prm.Images->size()))
            return QPixmap();
        return (*prm.Images)[static_cast<size_t>(n)];
    }
    if (src.startsWith(QLatin1String("SSYS:"), Qt::CaseInsensitive) ||
        src.startsWith(QLatin1String("LSYS:"), Qt::CaseInsensitive))
        return QPixmap(); // no shell icons on this platform
    if (src.contains(QLatin1String("://"))) {
        if (!prm.Cache)
            return QPixmap();
        const THTMLPicture* pic = prm.Cache->AddPicture(src);
        return pic && !pic->Empty() ? QPixmap::fromImage(pic->Image()) : QPixmap();
    }
    if (src.contains(u':') || !prm.Pictures)
        return QPixmap();
    const THTMLPicture* pic = prm.Pictures->FindPicture(src);
    return pic && !pic->Empty() ? QPixmap::fromImage(pic->Image()) : QPixmap();
}

class Builder {
public:
    Builder(const TRenderParams& prm, const QFont& font, const QColor& color) : prm_(prm)
    {
        Style s;
        s.font = font;
        s.color = color;
        styles_.push_back(s);
    }

    std::vector<Item> items;
    std::vector<QString> anchors;
    QColor bodyColor;
    QPixmap bodyPicture;

    void Run(const QString& text)
    {
        // Alternates between tags and the text runs between them until the end of the text.
        int i = 0;
        const int n = static_cast<int>(text.size());
        while (i < n) {
            if (text[i] == u'<') {
                // Fewer than three characters cannot hold even "<B>", so the rest of the text is
                // dropped.
                if (n - i < 3)
                    break; // a stray remainder
                int end = text.indexOf(u'>', i);
                // An unclosed tag runs to the end of the text.
                if (end < 0)
                    end = n - 1;
                Tag(text.mid(i, end - i + 1));
                i = end + 1;
            } else {
                int end = text.indexOf(u'<', i);
                if (end < 0)
                    end = n;
                // Text between Z tags is dropped.
                if (hidden_ == 0)
                    AddText(TextEntities(text.mid(i, end - i)));
                i = end;
            }
        }
    }

private:
    const TRenderParams& prm_;
    std::vector<Style> styles_;
    std::vector<std::pair<QFont, QColor>> fontStack_;
    std::vector<QColor> backStack_;
    int hidden_ = 0;
    int listLevel_ = 0;
    int indent_ = 0;
    Qt::Alignment para_ = Qt::AlignLeft;
    QColor paraBackground_;

    Style& Cur() { return styles_.back(); }

    void Push(Kind k, Item it)
    {
        it.kind = k;
        it.style = Cur();
        it.indent = indent_;
        it.para = para_;
        it.paraBackground = paraBackground_;
        items.push_back(std::move(it));
    }

    void AddText(const QString& s)
    {
        // Words with their following blanks, so that a line may break after them.
        QFont f = Cur().font;
        // Subscript and superscript text is set at 70% of the size, at least 1 point; for example,
        // 10 points becomes 7.
        if (Cur().script != 0)
            f.setPointSizeF(std::max(1.0, f.pointSizeF() * 0.7));
        const QFontMetrics fm(f);
        int start = 0;
        const int n = static_cast<int>(s.size());
        while (start < n) {
            int end = start;
            // Takes a word, then its trailing blanks: "ab  cd" yields "ab  " and "cd".
            while (end < n && s[end] != u' ')
                ++end;
            while (end < n && s[end] == u' ')
                ++end;
            Item it;
            it.text = s.mid(start, end - start);
            it.width = fm.horizontalAdvance(it.text);
            it.height = fm.height();
            it.ascent = fm.ascent();
            it.space = it.text.endsWith(u' ');
            Push(Kind::Text, it);
            // Push copied the unshrunk style font, so the measured font replaces it; drawing then
            // uses the same font that gave the width.
            items.back().style.font = f;
            start = end;
        }
    }

    void Break() { Push(Kind::Break, Item{}); }

    void Tag(const QString& tag)
    {
        // Dispatch is by the first two letters after "<" or "</": <BR> has R second, while <B> has
        // ">" second.
        const bool closing = tag.size() > 1 && tag[1] == u'/';
        const QString body = tag.mid(closing ? 2 : 1);
        if (body.isEmpty())
            return;
        const QChar c0 = body[0].toUpper();
        const QChar c1 = body.size() > 1 ? body[1].toUpper() : QChar();
        const QString upper = body.toUpper();
        // Z tags are counted even while hidden, so nested hidden blocks end at the matching close.
        if (c0 == u'Z') {
            hidden_ = closing ? std::max(0, hidden_ - 1) : hidden_ + 1;
            return;
        }
        if (hidden_ > 0)
            return;
        Style& s = Cur();
        switch (c0.unicode()) {
        case u'A':
            if (closing) {
                s.anchor = -1;
                s.font.setUnderline(false);
                // The colour saved when the anchor opened is restored, undoing the anchor colour.
                s.color = anchorSavedColor_;
            } else {
                anchors.push_back(FirstQuoted(tag));
                // The index into anchors lets the hover pass find every item of the same link.
                s.anchor = static_cast<int>(anchors.size()) - 1;
                anchorSavedColor_ = s.color;
                s.font.setUnderline(true);
                s.color = prm_.AnchorColor;
            }
            return;
        case u'B':
            if (c1 == u'>')
                s.font.setBold(!closing);
            else if (c1 == u'R') {
                if (!closing)
                    Break();
            } else if (c1 == u'L')
                s.blink = !closing;
            else if (c1 == u'O' && !closing) {
                const QString bg = Attribute(tag, QStringLiteral("BGCOLOR"));
                if (!bg.isEmpty())
                    bodyColor = ColorFromText(bg);
                const QString pic = Attribute(tag, QStringLiteral("BACKGROUND"));
                if (!pic.isEmpty())
                    bodyPicture = PictureFor(pic, prm_);
            }
            return;
        case u'F':
            if (closing) {
                if (!fontStack_.empty()) {
                    s.font = fontStack_.back().first;
                    s.color = fontStack_.back().second;
                    fontStack_.pop_back();
                }
                if (!backStack_.empty()) {
                    s.background = backStack_.back();
                    backStack_.pop_back();
                }
            } else {
                // Font and background are pushed together so that the closing tag restores both.
                fontStack_.emplace_back(s.font, s.color);
                backStack_.push_back(s.background);
                const QString face = Attribute(tag, QStringLiteral("FACE"));
                if (!face.isEmpty())
                    s.font.setFamily(face);
                // The leading blank keeps this from matching the COLOR inside a BGCOLOR that comes
                // first in the tag.
                const QString color = Attribute(tag, QStringLiteral(" COLOR"));
                // A selected cell keeps its text colour; the tag's colour is ignored.
                if (!color.isEmpty() && !prm_.Selected)
                    s.color = ColorFromText(color);
                const QString bg = Attribute(tag, QStringLiteral("BGCOLOR"));
                if (!bg.isEmpty())
                    s.background = ColorFromText(bg);
                const QString size = Attribute(tag, QStringLiteral("SIZE"));
                if (!size.isEmpty()) {
                    const int pt = FontSizeFor(IntFromText(size));
                    if (pt > 0)
                        s.font.setPointSize(pt);
                }
            }
            return;
        case u'H':
            if (c1 == u'I')
                s.highlight = !closing;
            else if (c1 == u'R' && !closing)
                Push(Kind::Rule, Item{});
            return;
        case u'I':
            if (c1 == u'>')
                s.font.setItalic(!closing);
            else if (c1 == u'N') {
                if (!closing) {
                    Item it;
                    // IND moves the pen to a zoomed x position; the layout only ever moves it
                    // forward.
                    it.offset = static_cast<int>(std::lround(IntFromText(Attribute(tag, QStringLiteral("x"))) * prm_.Zoom));
                    Push(Kind::Offset, it);
                }
            } else if (!closing)
                Image(tag);
            return;
        case u'L':
            if (!closing) {
                Item it;
                // Odd list levels get a round bullet and even levels get "o". The offset is 12 per
                // level: level 1 at x 12, level 2 at x 24.
                it.text = listLevel_ % 2 == 1 ? QString(QChar(0x2022)) : QStringLiteral("o");
                it.offset = 12 * std::max(1, listLevel_);
                const QFontMetrics fm(s.font);
                it.width = fm.horizontalAdvance(it.text) + 4;
                it.height = fm.height();
                it.ascent = fm.ascent();
                // The break puts each list item on its own line.
                Break();
                Push(Kind::Bullet, it);
            }
            return;
        case u'P':
            // A closing P resets the paragraph state and ends the line; an opening P sets the
            // state but does not break.
            if (closing) {
                para_ = Qt::AlignLeft;
                indent_ = 0;
                paraBackground_ = QColor();
                Break();
            } else {
                const QString a = Attribute(tag, QStringLiteral("ALIGN")).toUpper();
                para_ = a == QLatin1String("RIGHT") ? Qt::AlignRight
                        : a == QLatin1String("CENTER") ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
                indent_ = IntFromText(Attribute(tag, QStringLiteral("INDENT")));
                const QString bg = Attribute(tag, QStringLiteral("BGCOLOR"));
                paraBackground_ = bg.isEmpty() ? QColor() : ColorFromText(bg);
            }
            return;
        case u'R':
            s.rotation = closing ? 0 : IntFromText(Attribute(tag, QStringLiteral("a")));
            return;
        case u'S':
            // SUB and SUP are checked before S> and SH, which share the first letter.
            if (upper.startsWith(QLatin1String("SUB")))
                s.script = closing ? 0 : -1;
            else if (upper.startsWith(QLatin1String("SUP")))
                s.script = closing ? 0 : 1;
            else if (c1 == u'>')
                s.font.setStrikeOut(!closing);
            else if (c1 == u'H')
                s.shadow = !closing;
            return;
        case u'U':
            if (c1 == u'>')
                s.font.setUnderline(!closing);
            else
                listLevel_ = closing ? std::max(0, listLevel_ - 1) : listLevel_ + 1;
            return;
        default:
            return; // E and unknown tags change nothing drawn
        }
    }

    void Image(const QString& tag)
    {
        const QPixmap pic = PictureFor(Attribute(tag, QStringLiteral("SRC")), prm_);
        if (pic.isNull())
            return; // takes no room
        Item it;
        it.picture = pic;
        it.alt = Attribute(tag, QStringLiteral("ALT"));
        const QString w = Attribute(tag, QStringLiteral("WIDTH"));
        const QString h = Attribute(tag, QStringLiteral("HEIGHT"));
        // WIDTH and HEIGHT, when given, replace the picture's own size; either way the size is
        // scaled by the zoom.
        it.width = static_cast<int>(std::lround((w.isEmpty() ? pic.width() : IntFromText(w)) * prm_.Zoom));
        it.height = static_cast<int>(std::lround((h.isEmpty() ? pic.height() : IntFromText(h)) * prm_.Zoom));
        it.ascent = it.height;
        // Only the text after ALIGN is searched, for a quoted TOP or MIDDLE; anything else keeps
        // the picture on the baseline.
        const int at = tag.indexOf(QLatin1String("ALIGN"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const QString rest = tag.mid(at).toUpper();
            if (rest.contains(QLatin1String("\"TOP")))
                it.align = 1;
            else if (rest.contains(QLatin1String("\"MIDDLE")))
                it.align = 2;
        }
        Push(Kind::Picture, it);
    }

    QColor anchorSavedColor_;
};

} // namespace

QString ReplaceEntities(const QString& s)
{
    if (!s.contains(u'&'))
        return s;
    QString r = s;
    bool changed = true;
    // Passes repeat until none finds an entity, so decoded output is scanned again: "&amp;sect;"
    // ends as "§".
    while (changed) {
        changed = false;
        for (const Entity& e : kEntities) {
            const QLatin1String name(e.name);
            const int at = r.indexOf(name, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                r.replace(at, name.size(), QChar(e.ch));
                changed = true;
            }
        }
    }
    return r;
}

TRenderResult Render(QPainter& p, const QString& text, const TRenderParams& prm)
{
    TRenderResult res;
    const QFont startFont = p.font();
    const QPen startPen = p.pen();
    const QBrush startBrush = p.brush();
    // A valid TextColor overrides the painter's pen colour as the starting colour.
    const QColor startColor = prm.TextColor.isValid() ? prm.TextColor : startPen.color();

    Builder b(prm, startFont, startColor);
    b.Run(ReplaceEntities(text));
    std::vector<Item>& items = b.items;
    res.AnchorCount = static_cast<int>(b.anchors.size());

    // Lines: a break ends one; a word that does not fit starts the next one.
    const QRect r = prm.Rect;
    std::vector<Line> lines;
    Line cur;
    int x = 0;
    // At least 1, so an empty rectangle still gives a positive limit.
    const int maxWidth = std::max(1, r.width());
    // Closes the current line at item last. A line with no height of its own, such as one ended by
    // consecutive breaks, takes its height from the last item's font, or from the starting font
    // when it is empty.
    auto endLine = [&](int last) {
        cur.last = last;
        cur.width = x;
        if (cur.height == 0) {
            const QFontMetrics fm(last >= cur.first && last >= 0 ? items[static_cast<size_t>(last)].style.font
                                                                 : startFont);
            cur.height = fm.height();
            cur.ascent = fm.ascent();
        }
        lines.push_back(cur);
        cur = Line{};
        cur.first = last + 1;
        x = 0;
    };
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        Item& it = items[static_cast<size_t>(i)];
        if (it.kind == Kind::Break) {
            // The break item belongs to the line it ends.
            endLine(i);
            continue;
        }
        if (it.kind == Kind::Rule) {
            // A rule first closes any pending line, then fills a 4-pixel line of its own.
            if (i > cur.first)
                endLine(i - 1);
            it.height = 4;
            cur.height = 4;
            cur.ascent = 2;
            it.x = 0;
            endLine(i);
            continue;
        }
        if (it.kind == Kind::Offset) {
            // Offsets only push forward: at x 30, an offset of 20 leaves x at 30.
            x = std::max(x, it.offset);
            continue;
        }
        if (it.kind == Kind::Bullet) {
            // A bullet is placed at its absolute offset, not after the preceding items.
            x = it.offset;
            it.x = x;
            x += it.width;
        } else {
            const int start = x == 0 ? it.indent : x;
            // Wraps only when the item is not first on the line, so an overlong word on a fresh
            // line overflows instead of looping. With a width of 100, x at 80 and a 30-wide word,
            // 110 exceeds 100, so the line ends before the word and the word starts at the indent.
            if (x > 0 && start + it.width > maxWidth && i > cur.first)
                endLine(i - 1);
            if (x == 0)
                x = it.indent;
            it.x = x;
            x += it.width;
        }
        // A line is as tall as its tallest element; elements stand on its bottom.
        cur.height = std::max(cur.height, it.height);
        // Provisional; the placement loop below sets the final line index.
        it.line = static_cast<int>(lines.size());
    }
    // Also makes one line when there are no items, so the result is one line of the starting font
    // in height.
    if (cur.first < static_cast<int>(items.size()) || lines.empty())
        endLine(static_cast<int>(items.size()) - 1);

    int y = r.top();
    for (Line& l : lines) {
        l.top = y;
        y += l.height;
        res.Width = std::max(res.Width, l.width);
        // A line takes its alignment from its first item. Right alignment applies only when the
        // line fits, and centring only when there is spare width; otherwise the line stays left.
        const Qt::Alignment a = l.first <= l.last ? items[static_cast<size_t>(l.first)].para : Qt::AlignLeft;
        const int spare = r.width() - l.width;
        l.left = r.left();
        if (a == Qt::AlignRight && r.right() + 1 - l.width > r.left())
            l.left = r.right() + 1 - l.width;
        else if (a == Qt::AlignHCenter && spare > 0)
            l.left = r.left() + spare / 2;
        for (int i = l.first; i <= l.last; ++i)
            items[static_cast<size_t>(i)].line = static_cast<int>(&l - lines.data());
    }
    res.Height = y - r.top();

    auto itemRect = [&](const Item& it) {
        const Line& l = lines[static_cast<size_t>(it.line)];
        // Items stand on the bottom of their line. A middle-aligned 10-pixel picture in a 20-pixel
        // line gets top plus 5.
        int top = l.top + l.height - it.height;
        if (it.kind == Kind::Picture) {
            if (it.align == 1)
                top = l.top;
            else if (it.align == 2)
                top = l.top + (l.height - it.height) / 2;
        }
        return QRect(l.left + it.x, top, it.width, it.height);
    };

    // The anchor and picture under the mouse.
    int hover = -1;
    if (r.contains(prm.Mouse)) {
        // Every item is checked; when items overlap, the last one under the mouse sets the alt
        // text and the anchor.
        for (const Item& it : items) {
            if (it.kind != Kind::Text && it.kind != Kind::Picture)
                continue;
            const QRect ir = itemRect(it);
            if (!ir.contains(prm.Mouse))
                continue;
            if (it.kind == Kind::Picture)
                res.ImageAlt = it.alt;
            if (it.style.anchor >= 0) {
                hover = it.style.anchor;
                res.OnAnchor = true;
                res.Anchor = b.anchors[static_cast<size_t>(hover)];
            }
        }
        if (hover >= 0)
            for (const Item& it : items)
                if (it.style.anchor == hover && (it.kind == Kind::Text || it.kind == Kind::Picture))
                    res.AnchorRect = res.AnchorRect.isNull() ? itemRect(it) : res.AnchorRect.united(itemRect(it));
    }

    if (!prm.MeasureOnly) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        if (b.bodyColor.isValid())
            p.fillRect(r, b.bodyColor);
        if (!b.bodyPicture.isNull())
            p.drawTiledPixmap(r, b.bodyPicture);
        for (const Line& l : lines)
            for (int i = l.first; i <= l.last; ++i)
                if (const QColor bg = items[static_cast<size_t>(i)].paraBackground; bg.isValid()) {
                    p.fillRect(QRect(r.left(), l.top, r.width(), l.height), bg);
                    break;
                }
        for (const Item& it : items) {
            const QRect ir = itemRect(it);
            const Style& s = it.style;
            switch (it.kind) {
            case Kind::Picture: p.drawPixmap(ir, it.picture); break;
            case Kind::Rule: {
                const int ly = ir.top() + 2;
                p.setPen(QPen(QColor(0, 0, 0), 1));
                // The rule spans the whole rectangle, whatever the item's own x.
                p.drawLine(r.left(), ly, r.right(), ly);
                break;
            }
            case Kind::Text:
            case Kind::Bullet: {
                QColor fg = s.color;
                QColor bg = s.background;
                // Highlight overrides the style colours, and a hovered anchor then overrides those
                // with the hover colours that are set.
                if (s.highlight) {
                    bg = QColor(0, 120, 215);
                    fg = QColor(255, 255, 255);
                }
                if (s.anchor >= 0 && s.anchor == hover) {
                    if (prm.HoverColor.isValid())
                        bg = prm.HoverColor;
                    if (prm.HoverFontColor.isValid())
                        fg = prm.HoverFontColor;
                }
                // In the blink's off phase the text is drawn in the background colour and
                // disappears.
                if (s.blink && !prm.BlinkOn)
                    fg = prm.Background;
                if (bg.isValid())
                    p.fillRect(ir, bg);
                p.setFont(s.font);
                // Subscript drops and superscript rises by a third of the ascent: with an ascent
                // of 12, 4 pixels.
                const int shift = s.script < 0 ? it.ascent / 3 : s.script > 0 ? -it.ascent / 3 : 0;
                QPoint base(ir.left(), ir.top() + it.ascent + shift);
                if (s.shadow) {
                    // The shadow is drawn first, 1 pixel down and right, so the text lies over it.
                    p.setPen(prm.ShadowColor);
                    p.drawText(base + QPoint(1, 1), it.text);
                }
                p.setPen(fg);
                if (s.rotation != 0) {
                    p.save();
                    // Rotates about the baseline start, so turned text pivots where unturned text
                    // would begin.
                    p.translate(base);
                    p.rotate(-s.rotation);
                    p.drawText(QPoint(0, 0), it.text);
                    p.restore();
                } else {
                    p.drawText(base, it.text);
                }
                break;
            }
            default: break;
            }
        }
        p.restore();
    }
    // The caller gets back its font, pen and brush, in measuring too.
    p.setFont(startFont);
    p.setPen(startPen);
    p.setBrush(startBrush);
    return res;
}

// Plain text from markup: entities decoded, tags dropped, and each BR or HR tag turned into a CR
// LF pair.
QString StripMarkup(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const QString t = ReplaceEntities(s);
    int i = 0;
    const int n = static_cast<int>(t.size());
    while (i < n) {
        if (t[i] == u'<') {
            int end = t.indexOf(u'>', i);
            if (end < 0)
                end = n - 1;
            const QString tag = t.mid(i, end - i + 1).toUpper();
            if (tag.startsWith(QLatin1String("<BR")) || tag.startsWith(QLatin1String("<HR")))
                out += QLatin1String("\r\n");
            i = end + 1;
        } else {
            int end = t.indexOf(u'<', i);
            if (end < 0)
                end = n;
            out += TextEntities(t.mid(i, end - i));
            i = end;
        }
    }
    return out;
}

QString TextToMarkup(const QString& s, bool lineBreaks)
{
    QString r = s;
    // "a\r\nb" becomes "a<BR>b" with lineBreaks, and "a\rb" without.
    r.remove(u'\n');
    if (lineBreaks)
        r.replace(u'\r', QLatin1String("<BR>"));
    return r;
}

QColor ColorFromText(const QString& s)
{
    const QString t = s.trimmed();
    // "#FF8000" gives (255,128,0); a pair that fails to parse counts as 0.
    if (t.startsWith(u'#') && t.size() >= 7) {
        auto hex = [&](int i) {
            bool ok = false;
            const int v = t.mid(i, 2).toInt(&ok, 16);
            return ok ? v : 0;
        };
        return QColor(hex(1), hex(3), hex(5));
    }
    struct Named {
        const char* name;
        QRgb rgb;
    };
    static constexpr Named kNames[] = {
        {"clred", 0xFF0000},           {"clblack", 0x000000},        {"clblue", 0x0000FF},
        {"clgreen", 0x008000},         {"claqua", 0x00FFFF},         {"clyellow", 0xFFFF00},
        {"clfuchsia", 0xFF00FF},       {"clwhite", 0xFFFFFF},        {"cllime", 0x00FF00},
        {"clsilver", 0xC0C0C0},        {"clgray", 0x808080},         {"clolive", 0x808000},
        {"clnavy", 0x000080},          {"clpurple", 0x800080},       {"clteal", 0x008080},
        {"clmaroon", 0x800000},        {"clbackground", 0x000000},   {"clactivecaption", 0x0054E3},
        {"clinactivecaption", 0x7A96DF}, {"clmenu", 0xFFFFFF},       {"clwindow", 0xFFFFFF},
        {"clwindowframe", 0x000000},   {"clwindowtext", 0x000000},   {"clcaptiontext", 0xFFFFFF},
        {"clactiveborder", 0xD4D0C8},  {"clinactiveborder", 0xD4D0C8}, {"clappworkspace", 0x808080},
        {"clhighlight", 0x316AC5},     {"clhighlighttext", 0xFFFFFF}, {"clbtnface", 0xECE9D8},
        {"clbtnshadow", 0xACA899},     {"clbtntext", 0x000000},      {"clinactivecaptiontext", 0xD8E4F8},
        {"clbtnhighlight", 0xFFFFFF},  {"cl3ddkshadow", 0x716F64},   {"cl3dlight", 0xF1EFE2},
        {"clinfobk", 0xFFFFE1},
    };
    // Names match case-insensitively; an unknown name gives black.
    const QString low = t.toLower();
    for (const Named& n : kNames)
        if (low == QLatin1String(n.name))
            return QColor::fromRgb(n.rgb);
    return QColor(0, 0, 0);
}

int IntFromText(const QString& s)
{
    // Reads an optional sign and the leading digits, stopping at the first other character: "12px"
    // gives 12, "-5" gives -5, and "abc" gives 0.
    const QString t = s.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        neg = t[i++] == u'-';
    long long v = 0;
    while (i < t.size() && t[i].isDigit() && v < 1000000000LL)
        v = v * 10 + t[i++].digitValue();
    return static_cast<int>(neg ? -v : v);
}

} // namespace CellMarkup
