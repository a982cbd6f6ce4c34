// TExtStringGrid: painting of one cell and of the grid lines of the extra
// fixed cells.
#include "grid/CellMarkup.h"
#include "grid/ExtGrid.h"
#include "grid/ExtUtil.h"
#include "grid/RichTextCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Gap in pixels between a header's text and its sort indicator; DrawCell also takes it off the
// right of the text area in sort headers (markup, and centred plain text), so the text leaves room
// for the indicator.
constexpr int kSortMargin = 10;

// Any value other than centre or bottom, top included, gives AlignTop.
Qt::Alignment VerticalFlag(TVAlignment v)
{
    switch (v) {
    case vtaCenter: return Qt::AlignVCenter;
    case vtaBottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
    }
}

} // namespace

// Returns early on an unchanged value, so nothing is repainted. update() repaints the widget,
// frame included, because PaintSoftFrame depends on Look_; InvalidateGrid repaints the cells,
// whose fixed edges also depend on it.
void TExtStringGrid::SetLook(TGridLook v)
{
    if (Look_ == v)
        return;
    Look_ = v;
    update(); // the window's frame
    InvalidateGrid();
}

// Draws w nested one-pixel rectangles, each inset by k, so the whole frame width is covered. For
// example, a frame width of 2 gives the outer rectangle and one inset by 1. The -1 on the right
// and bottom keeps each rectangle inside rect().
void TExtStringGrid::PaintSoftFrame()
{
    // Over the standard frame, in one colour.
    const int w = frameWidth();
    if (Look_ != glSoft || w <= 0)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < w; ++k)
        p.drawRect(rect().adjusted(k, k, -1 - k, -1 - k));
}

// A cell shows a sort indicator only in row 0, with sorting shown, more than two rows and at least
// one fixed row. Fixed columns also need SortFixedCols. The column is remapped before it is
// compared, so a moved column keeps its indicator. With SortIndexShow, any column in the sort
// index list qualifies; otherwise only the sort column does.
bool TExtStringGrid::IsSortHeader(int ACol, int ARow) const
{
    if (ARow != 0 || !SortShow() || RowCount() <= 2 || FixedRows() <= 0)
        return false;
    if (ACol < TStringGrid::FixedCols() && !SortFixedCols())
        return false;
    const int real = RemapCol(ACol);
    if (SortIndexShow())
        return sortIndexes_.FindIndex(real) >= 0;
    return real == SortColumn();
}

// Collects colours, font, text, alignment and graphic data for one cell without painting. DrawCell
// calls it first and works only from the result.
TCellPaint TExtStringGrid::CellPaint(int ACol, int ARow, TGridDrawState AState)
{
    TCellPaint cp;
    const bool fixed = ACol < TStringGrid::FixedCols() || ARow < TStringGrid::FixedRows();
    cp.Fixed = fixed || IsFixedCell(ARow, RemapCol(ACol));
    // Cells fixed only through IsFixedCell lose the selected and focused flags and gain gdFixed,
    // so GetCellColor and the selection colouring below treat them like the grid's own fixed
    // cells.
    if (cp.Fixed && !fixed) {
        AState &= ~TGridDrawState(gdSelected | gdFocused);
        AState |= gdFixed;
    }
    const QPalette& pal = palette();
    // cellFontColor_ is set before GetCellColor and read back after it, so that call may change
    // the text colour, as well as the brush and the font.
    QBrush brush(cp.Fixed ? FixedColor() : Color());
    QFont font = cp.Fixed ? FixedFont() : this->font();
    cellFontColor_ = pal.color(cp.Fixed ? QPalette::ButtonText : QPalette::Text);
    GetCellColor(ACol, ARow, AState, brush, font);
    // The level is added in points or in pixels, whichever the font uses, and the size never drops
    // below 1. For example, 9 pt at level -3 gives 6 pt, and at level -12 gives 1 pt.
    if (zoomLevel_ != 0) {
        // Zoomed cells draw their fonts larger (smaller) by the level.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(std::max(1.0, font.pointSizeF() + zoomLevel_));
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, font.pixelSize() + zoomLevel_));
    }
    cp.Background = brush.color();
    cp.TextColor = cellFontColor_;
    cp.Font = font;

    const TCellGraphic* g = GetCellGraphic(ACol, ARow);
    // 10 stands for a cell without a graphic. Text is hidden for kinds 5, 6, 7, 9 and 15, and the
    // check state is read only for kinds 4 and 5.
    cp.GraphicKind = g ? g->Kind : 10;
    cp.ShowText = !(g && (g->Kind == 5 || g->Kind == 6 || g->Kind == 7 || g->Kind == 9 || g->Kind == 15));
    if (g && (g->Kind == 4 || g->Kind == 5))
        cp.Checked = GetCheckBoxState(ACol, ARow);

    // Selection colours; clNone (an invalid colour) keeps the cell's own.
    QColor urlColor = URLColor();
    // Fixed cells never take selection colours. A cell counts as selected by its draw state or,
    // with disjunct row selection and goRowSelect, by a marked row. A focused cell takes them only
    // with goDrawFocusSelected.
    if (!cp.Fixed) {
        const bool disjunct = mouseActions_.DisjunctRowSelect();
        // rowMarks_ may be shorter than the row count; rows past its end count as unmarked.
        const bool rowMarked = static_cast<size_t>(ARow) < rowMarks_.size() && rowMarks_[static_cast<size_t>(ARow)];
        const bool selected = (AState & gdSelected) || (disjunct && rowMarked && (Options() & goRowSelect));
        const bool focused = AState & gdFocused;
        // Unmarked rows of a disjunct selection keep their own colours.
        const bool ownColours = (disjunct && !rowMarked) ||
                                (!ShowSelection() && (!IsActiveControl() || (g && (g->Kind == 4 || g->Kind == 5))));
        if (selected && (!focused || (Options() & goDrawFocusSelected)) && !ownColours) {
            if (SelectionColor().isValid())
                cp.Background = SelectionColor();
            if (SelectionTextColor().isValid()) {
                cp.TextColor = SelectionTextColor();
                // Link text in a selected cell takes the selection text colour, not URLColor.
                urlColor = SelectionTextColor();
            }
        }
    }

    // Formula text is replaced by GetDisplText's display text and then drawn as plain text.
    QString text = Cells(ACol, ARow);
    cp.Kind = ExtUtil::TextKind(text, EnableHTML());
    if (cp.Kind == ExtUtil::tkFormula) {
        GetDisplText(ACol, ARow, text);
        cp.Kind = ExtUtil::tkPlain;
    }
    // Each character is replaced by the first character of passwordChar_, or '*' when it is empty,
    // so the length stays the same. Empty cells stay empty.
    if (IsPasswordCell(ARow, RemapCol(ACol)) && !text.isEmpty()) {
        text = QString(text.size(), passwordChar_.isEmpty() ? QChar(u'*') : passwordChar_[0]);
        cp.Kind = ExtUtil::tkPlain;
    }

    // Text starts left-aligned, is right-aligned when AutoNumAlign is on and it reads as a number,
    // and GetCellAlignment has the last word. Only the horizontal bits are kept; the vertical
    // placement comes from VAlignment in DrawCell.
    Qt::Alignment align = Qt::AlignLeft;
    if (AutoNumAlign() && ExtUtil::NumberKind(text) != ExtUtil::nkNone)
        align = Qt::AlignRight;
    GetCellAlignment(ACol, ARow, align);
    cp.Alignment = align & Qt::AlignHorizontal_Mask;

    // Only plain text can be a link. Unless URLFull is set, the protocol is stripped from the text
    // shown, but not from the cell.
    if (cp.Kind == ExtUtil::tkPlain && URLShow() && ExtUtil::IsURL(text)) {
        cp.URL = true;
        cp.TextColor = urlColor;
        cp.Font.setUnderline(true);
        if (!URLFull())
            text = ExtUtil::StripURLProtocol(text);
    }
    cp.Text = text;
    return cp;
}

// Paints in layers: background, row indicator, selection outline, text, sort indicator, borders,
// fixed edges, pressed look, node line and graphic, with the base DrawCell last. Each later layer
// is drawn over the earlier ones. Without a canvas, or while destroying, only the base DrawCell
// runs.
void TExtStringGrid::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    QPainter* canvas = Canvas();
    if (!canvas || destroying_) {
        TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
        return;
    }
    QPainter& p = *canvas;
    const TCellPaint cp = CellPaint(ACol, ARow, AState);
    const QPalette& pal = palette();

    // Background: the grid's picture where its cell setting matches, else the colour.
    const QPixmap& bmp = backGround_.Bitmap;
    // The picture is used for every cell with bcAll, for fixed cells with bcFixed, and for normal
    // cells with any other setting.
    const bool pictureHere = !bmp.isNull() && (backGround_.Cells == bcAll || (backGround_.Cells == bcFixed) == cp.Fixed);
    if (pictureHere) {
        // The colour is filled first, so transparent parts of the picture show the cell colour.
        p.fillRect(ARect, cp.Background);
        p.save();
        p.setClipRect(ARect);
        // The tile origin is offset by the cell's position, so tiles line up across cells. For
        // example, a 64-pixel-wide picture in a cell at x 100 starts 36 pixels into the picture,
        // just as if tiling had begun at x 64.
        if (backGround_.Display == bdTile)
            p.drawTiledPixmap(ARect, bmp, QPoint(ARect.left() % bmp.width(), ARect.top() % bmp.height()));
        else
            p.drawPixmap(backGround_.Left, backGround_.Top, bmp);
        p.restore();
    } else {
        p.fillRect(ARect, cp.Background);
    }

    QRect textRect = ARect;
    // The row indicator at the left of the current row's first cell.
    if (ACol == 0 && ARow == Row() && TStringGrid::FixedCols() > 0 && !RowIndicator().isNull()) {
        const QPixmap& ind = RowIndicator_;
        p.drawPixmap(ARect.left(), ARect.top() + (ARect.height() - ind.height()) / 2, ind);
        textRect.setLeft(textRect.left() + ind.width());
    }

    // The selection's outline on the cells at its border.
    const TGridRect sel = Selection();
    // Each side is drawn only on cells at that edge of the selection, so together the cells draw
    // one rectangle around the whole selection.
    if (SelectionRectangle() && !cp.Fixed && sel.Contains(ACol, ARow)) {
        p.save();
        p.setPen(QPen(pal.color(QPalette::WindowText), 2));
        const QRect r = ARect.adjusted(1, 1, -1, -1);
        if (ACol == sel.Left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (ACol == sel.Right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (ARow == sel.Top)
            p.drawLine(r.topLeft(), r.topRight());
        if (ARow == sel.Bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
    }

    const TCellGraphic* g = GetCellGraphic(ACol, ARow);
    const bool sortHeader = IsSortHeader(ACol, ARow);
    p.setFont(cp.Font);
    p.setPen(cp.TextColor);
    // Where the text went, for the sort indicator.
    int textLeft = textRect.left() + xOffset_;
    int textWidth = 0;
    if (cp.Kind == ExtUtil::tkMarkup) {
        // In sort headers the markup area loses kSortMargin on the right, whatever the alignment.
        QRect r = textRect.adjusted(2, 2, 0, 0);
        if (sortHeader)
            r.setRight(r.right() - kSortMargin);
        CellMarkup::TRenderParams prm;
        prm.Rect = r;
        prm.Images = &imageList_;
        prm.Pictures = pictureContainer_;
        prm.Cache = &pictureCache_;
        prm.AnchorColor = URLColor();
        prm.HoverColor = QColor(128, 128, 128);
        prm.TextColor = cp.TextColor;
        prm.Background = cp.Background;
        prm.BlinkOn = blinkOn_;
        prm.Selected = (AState & gdSelected) && !cp.Fixed;
        p.save();
        p.setClipRect(ARect, Qt::IntersectClip);
        // Clipping is intersected with the cell so markup cannot spill into neighbours; the render
        // result gives the width for the indicator.
        textWidth = CellMarkup::Render(p, cp.Text, prm).Width;
        p.restore();
        textLeft = r.left();
    } else if (cp.Kind == ExtUtil::tkRichText) {
        // One document is created on first use and reused for every rich-text cell, being refilled
        // each time.
        if (!richPaintDoc_)
            richPaintDoc_ = std::make_unique<QTextDocument>();
        QTextDocument& doc = *richPaintDoc_;
        doc.setDefaultFont(cp.Font);
        doc.setDocumentMargin(0);
        RichTextCodec::Read(cp.Text, &doc);
        const QRect r = textRect.adjusted(2, 1, -2, 0);
        // Kept at least 1 pixel wide for very narrow cells.
        doc.setTextWidth(std::max(1, r.width()));
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = pal;
        ctx.palette.setColor(QPalette::Text, cp.TextColor);
        // The clip is in document coordinates, because the painter is translated to the text
        // area's corner before drawing.
        ctx.clip = QRectF(0, 0, r.width(), r.height());
        p.save();
        p.setClipRect(ARect, Qt::IntersectClip);
        p.translate(r.topLeft());
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
        textLeft = r.left();
        textWidth = static_cast<int>(std::ceil(doc.idealWidth()));
    } else if (cp.ShowText && !cp.Text.isEmpty()) {
        QRect r = textRect.adjusted(xOffset_, yOffset_, -2, 0);
        // With HorzPos 3 or 4, the text area may lose the graphic's width plus 2 on one side,
        // depending on the alignment. For example, HorzPos 3 with non-right text starts the text
        // width+2 pixels further right.
        if (g && (g->HorzPos == 3 || g->HorzPos == 4)) {
            const int w = GetCellGraphicSize(ACol, ARow).width() + 2;
            if (g->HorzPos == 3 && !(cp.Alignment & Qt::AlignRight))
                r.setLeft(r.left() + w);
            else if (g->HorzPos == 4 && (cp.Alignment & Qt::AlignRight))
                r.setRight(r.right() - w);
        }
        if (sortHeader && (cp.Alignment & Qt::AlignHCenter))
            r.setRight(r.right() - kSortMargin);
        QString shown = cp.Text;
        // CRLF is replaced before lone CR, so a CRLF pair becomes one break and not two.
        const bool lines = shown.contains(u'\r') || shown.contains(u'\n');
        if (lines) {
            shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            shown.replace(u'\r', u'\n');
        }
        int flags = static_cast<int>(cp.Alignment | VerticalFlag(VAlignment()));
        // Line breaks of the text start its lines; only WordWrap breaks a
        // line that is wider than the cell (otherwise it is clipped), so a
        // header keeps the lines it was written with.
        flags |= WordWrap() ? Qt::TextWordWrap : lines ? 0 : Qt::TextSingleLine;
        p.save();
        p.setClipRect(ARect, Qt::IntersectClip);
        QRect used;
        // used receives the rectangle the text actually took, which positions the sort indicator.
        p.drawText(r, flags, shown, &used);
        p.restore();
        textLeft = used.left();
        textWidth = used.width();
    }
    // Drawn after the text, so it stays visible over it.
    if (sortHeader)
        DrawSortIndicator(p, ACol, ARect, cp.Alignment, textLeft, textWidth);

    // Borders asked of OnGetCellBorder: 1 left, 2 top, 4 right, 8 bottom.
    QPen pen(pal.color(QPalette::WindowText));
    // The pen starts as the window-text colour; GetCellBorder may change both it and the sides.
    // The rectangle is shrunk by one so the right and bottom lines fall inside the cell.
    TCellBorders borders = 0;
    GetCellBorder(ACol, ARow, pen, borders);
    if (borders) {
        p.save();
        p.setPen(pen);
        const QRect r = ARect.adjusted(0, 0, -1, -1);
        if (borders & 1)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (borders & 2)
            p.drawLine(r.topLeft(), r.topRight());
        if (borders & 4)
            p.drawLine(r.topRight(), r.bottomRight());
        if (borders & 8)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
    }

    // Grid fixed cells get these edges only in the soft look; cells fixed only through IsFixedCell
    // get them in every look.
    if (cp.Fixed && (Look() == glSoft || !(ACol < TStringGrid::FixedCols() || ARow < TStringGrid::FixedRows())))
        DrawFixedEdges(p, ARect);
    if (ACol == pressedFixedCol_ && ARow == pressedFixedRow_) {
        // A fixed cell pressed as a button: shadow top and left, light bottom and right.
        p.save();
        const QRect e = ARect.adjusted(0, 0, -1, -1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
        p.restore();
    }

    // Only non-fixed rows of column 0 get a node line, and not a row whose own graphic is kind 8,
    // which draws the node box itself.
    if (EnableGraphics() && ACol == 0 && ARow >= TStringGrid::FixedRows() && !graphics_.empty() &&
        !(g && g->Kind == 8))
        DrawNodeLine(p, ARow, ARect);
    // The graphic is drawn after the text and borders, so it lies on top of them.
    if (g)
        DrawCellGraphic(p, ACol, ARow, ARect, *g, cp);

    TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
}

// Draws dark right and bottom lines per the fixed-line options, and light left and top lines
// unless the look is non-standard and flat. In the soft, non-flat look the rectangle grows by one,
// so the dark lines land on the cell's last pixel instead of one inside it.
void TExtStringGrid::DrawFixedEdges(QPainter& p, const QRect& r)
{
    const QPalette& pal = palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Mid);
    p.save();
    const QRect e = Look() == glSoft && !Flat() ? r.adjusted(0, 0, 1, 1) : r;
    if (Options() & goFixedVertLine) {
        p.setPen(dark);
        p.drawLine(e.right() - 1, e.top(), e.right() - 1, e.bottom() - 1);
    }
    if (Options() & goFixedHorzLine) {
        p.setPen(dark);
        p.drawLine(e.left(), e.bottom() - 1, e.right() - 1, e.bottom() - 1);
    }
    if (Look() == glStandard || !Flat()) {
        p.setPen(light);
        p.drawLine(e.left(), e.top(), e.left(), e.bottom() - 1);
        p.drawLine(e.left(), e.top(), e.right() - 1, e.top());
    }
    p.restore();
}

void TExtStringGrid::DrawSortIndicator(QPainter& p, int ACol, const QRect& r, Qt::Alignment align, int TextLeft,
                                       int TextWidth)
{
    // The indicator (8 pixels wide around x) keeps 10 pixels from its text,
    // 8 from the cell's left edge for centred text, and stays in the cell.
    constexpr int half = 4;
    // x is the indicator's centre. For example, left text at 10 and 40 wide gives 10+40+10+4 = 64;
    // right text puts it 14 pixels left of the text; centred text puts it at the cell's left + 12.
    int x = TextLeft + TextWidth + kSortMargin + half;
    if (align & Qt::AlignRight)
        x = TextLeft - kSortMargin - half;
    else if (align & Qt::AlignHCenter)
        x = r.left() + 8 + half;
    // The clamp keeps the centre 5 pixels inside either edge; the max keeps the range valid when
    // the cell is narrower than that.
    x = std::clamp(x, r.left() + half + 1, std::max(r.left() + half + 1, r.right() - half - 1));
    int y = r.top() + r.height() / 2;
    if (VAlignment() == vtaTop)
        y = r.top() + 8;
    else if (VAlignment() == vtaBottom)
        y = r.bottom() - 8;

    const int real = RemapCol(ACol);
    // With SortIndexShow, the direction and the 1-based place in the sort order come from the
    // column's entry in the index list. A column that is not listed keeps the overall direction
    // and shows no number.
    bool ascending = SortDirection() == sdAscending;
    int position = 0;
    if (SortIndexShow()) {
        const int at = sortIndexes_.FindIndex(real);
        if (at >= 0) {
            ascending = !TSortIndexList::Descending(sortIndexes_.Items(at));
            position = at + 1;
        }
    }
    p.save();
    // The glyphs are used only without index display and only when both are set; otherwise a
    // triangle is drawn, pointing up for ascending.
    if (!SortIndexShow() && !SortUpGlyph().isNull() && !SortDownGlyph().isNull()) {
        const QPixmap& glyph = ascending ? SortUpGlyph_ : SortDownGlyph_;
        p.drawPixmap(x - glyph.width() / 2, y - glyph.height() / 2, glyph);
    } else {
        QPolygon tri;
        if (ascending)
            tri << QPoint(x - 4, y + 2) << QPoint(x + 4, y + 2) << QPoint(x, y - 3);
        else
            tri << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 3);
        const QColor c = palette().color(QPalette::Mid);
        p.setPen(c);
        p.setBrush(SortIndexShow() ? palette().color(QPalette::WindowText) : c);
        p.drawPolygon(tri);
        if (position > 0) {
            QFont small = p.font();
            // Three points smaller, but at least 5. A pixel-sized font reports a point size of -1
            // and also ends at 5.
            small.setPointSize(std::max(5, small.pointSize() - 3));
            p.setFont(small);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QPoint(x + 6, y + 4), QString::number(position));
        }
    }
    p.restore();
}

void TExtStringGrid::DrawCellGraphic(QPainter& p, int ACol, int ARow, const QRect& r, const TCellGraphic& g,
                                     const TCellPaint& cp)
{
    const QSize size = GetCellGraphicSize(ACol, ARow);
    // Gives the rectangle of size s placed by HorzPos and VertPos, with 0 meaning 1 pixel in from
    // the top left. For example, HorzPos 2 in a 50-pixel cell at x 0 with a 20-pixel image gives x
    // 15. An image as wide as the cell or wider starts at the cell's left edge.
    auto place = [&](QSize s) {
        int x = r.left() + 1;
        int y = r.top() + 1;
        switch (g.HorzPos) {
        case 1: x = r.right() - 1 - s.width(); break;
        case 2: x = s.width() < r.width() ? r.left() + (r.width() - s.width()) / 2 : r.left(); break;
        case 3: x = cp.Alignment & Qt::AlignRight ? r.right() - 1 - s.width() : r.left() + 1; break;
        case 4: x = cp.Alignment & Qt::AlignRight ? r.left() + 1 : r.right() - 1 - s.width(); break;
        default: break;
        }
        switch (g.VertPos) {
        case 1: y = r.bottom() - 1 - s.height(); break;
        case 2: y = s.height() < r.height() ? r.top() + (r.height() - s.height()) / 2 : r.top() + 1; break;
        case 3: y = r.top() + QFontMetrics(cp.Font).height() + 2; break;
        default: break;
        }
        return QRect(QPoint(x, y), s);
    };
    QStyle* style = this->style();
    p.save();
    // Every kind is clipped to the cell, and the painter is restored at the end.
    p.setClipRect(r, Qt::IntersectClip);
    switch (g.Kind) {
    case 0:
    case 1:
    case 12:
    case 13:
        if (!g.Picture.isNull()) {
            // Kind 12 with Width 0 stretches the picture over the whole cell.
            if (g.Kind == 12 && g.Width == 0)
                p.drawPixmap(r, g.Picture);
            else
                p.drawPixmap(place(g.Picture.size()), g.Picture);
        }
        break;
    case 3:
    case 7:
    case 11: {
        int x = 0;
        // Kind 11 draws a row of images whose indexes come from Strings, each shifted right by the
        // widths before it; the other kinds draw the one image at g.Index. Out-of-range indexes
        // are skipped, and kind 11 with no Strings draws g.Index once.
        const int count = g.Kind == 11 ? std::max(1, static_cast<int>(g.Strings.size())) : 1;
        for (int k = 0; k < count; ++k) {
            const int idx = g.Kind == 11 && k < g.Strings.size() ? g.Strings[k].toInt() : g.Index;
            if (idx < 0 || idx >= static_cast<int>(imageList_.size()))
                continue;
            const QPixmap& img = imageList_[static_cast<size_t>(idx)];
            QRect at = place(img.size());
            at.translate(x, 0);
            p.drawPixmap(at, img);
            x += img.width();
        }
        break;
    }
    case 4:
    case 5: {
        QStyleOptionButton opt;
        // A 15 x 15 box, centred when both positions are 0. It is disabled when CanEditCell
        // refuses and raised unless the graphic or the grid is flat.
        opt.rect = g.HorzPos == 0 && g.VertPos == 0 ? QRect(r.center() - QPoint(7, 7), QSize(15, 15))
                                                    : place(QSize(15, 15));
        opt.state = QStyle::State_Enabled | (cp.Checked ? QStyle::State_On : QStyle::State_Off);
        bool canEdit = true;
        CanEditCell(ARow, RemapCol(ACol), canEdit);
        if (!canEdit)
            opt.state &= ~QStyle::State_Enabled;
        if (!(g.Flat || FlatCheckBox()))
            opt.state |= QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        break;
    }
    case 6:
    case 9: {
        bool canEdit = true;
        CanEditCell(ARow, RemapCol(ACol), canEdit);
        const QFontMetrics fm(cp.Font);
        int chosen = g.Index;
        // Without an index, the button whose label equals the cell text is on; indexOf gives -1
        // when none matches, so no button is on.
        if (chosen < 0)
            chosen = static_cast<int>(g.Strings.indexOf(Cells(ACol, ARow)));
        // Kind 6 stacks the buttons by the font's height, while kind 9 lines them up by label
        // width plus 25. With no Strings, one centred button without a label is drawn.
        const int n = std::max(1, static_cast<int>(g.Strings.size()));
        int x = r.left() + 2;
        int y = r.top() + 2;
        for (int k = 0; k < n; ++k) {
            const QString label = k < g.Strings.size() ? g.Strings[k] : QString();
            QStyleOptionButton opt;
            opt.rect = g.Strings.isEmpty() ? QRect(r.center() - QPoint(6, 6), QSize(13, 13)) : QRect(x, y, 13, 13);
            opt.state = (canEdit ? QStyle::State_Enabled : QStyle::State_None) |
                        (k == chosen ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &opt, &p, this);
            if (!label.isEmpty()) {
                p.setPen(cp.TextColor);
                p.drawText(QPoint(x + 15, y + fm.ascent()), label);
            }
            if (g.Kind == 6)
                y += fm.height();
            else
                x += fm.horizontalAdvance(label) + 12 + 13;
        }
        break;
    }
    case 8: {
        // The node's box with its sign; g.State is set while contracted.
        const QRect box = QRect(r.left() + 2, r.top() + (r.height() - 9) / 2, 9, 9);
        if (cellNode_.NodeType() == cnGlyph) {
            const QPixmap glyph = g.State ? cellNode_.ExpandGlyph() : cellNode_.ContractGlyph();
            if (!glyph.isNull()) {
                p.drawPixmap(r.left() + 2, r.top() + (r.height() - glyph.height()) / 2, glyph);
                break;
            }
        }
        p.setPen(Qt::NoPen);
        p.setBrush(cellNode_.Color());
        p.drawRect(box);
        if (cellNode_.NodeType() == cn3D) {
            // Raised while contracted, sunken while expanded.
            const QColor hi = palette().color(QPalette::Light);
            const QColor lo = palette().color(QPalette::Dark);
            p.setPen(g.State ? hi : lo);
            p.drawLine(box.topLeft(), box.topRight());
            p.drawLine(box.topLeft(), box.bottomLeft());
            p.setPen(g.State ? lo : hi);
            p.drawLine(box.bottomLeft(), box.bottomRight());
            p.drawLine(box.topRight(), box.bottomRight());
        } else {
            p.setPen(cellNode_.NodeColor());
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
        }
        p.setPen(cellNode_.NodeColor());
        // The minus is always drawn; the vertical bar, which makes it a plus, is drawn only while
        // State is set.
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (g.State)
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        break;
    }
    case 15: {
        // The value is clamped to 0..100, so the bar never overflows. For example, a 102-pixel
        // cell at 40 fills 100*40/100 = 40 pixels.
        const int value = std::clamp(IntCells(RemapCol(ACol), ARow), 0, 100);
        const int w = (r.width() - 2) * value / 100;
        const QRect bar = r.adjusted(1, 1, -1, -1);
        const QString pct = QString::number(value) + u'%';
        p.fillRect(QRect(bar.left(), bar.top(), w, bar.height()), palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        // The percentage is drawn twice, clipped to the filled and unfilled parts, so each part
        // has its own contrasting text colour.
        p.setClipRect(QRect(bar.left(), bar.top(), w, bar.height()));
        p.drawText(bar, Qt::AlignCenter, pct);
        p.setClipRect(QRect(bar.left() + w, bar.top(), bar.width() - w, bar.height()));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(bar, Qt::AlignCenter, pct);
        break;
    }
    case 16: {
        // A red corner triangle whose side is the graphic's width (6 when unset), capped by the
        // row height, and at least 4.
        const int s = std::max(4, std::min(size.width() > 0 ? size.width() : 6, r.height()));
        QPolygon tri;
        tri << QPoint(r.right() - s, r.top()) << QPoint(r.right(), r.top()) << QPoint(r.right(), r.top() + s);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawPolygon(tri);
        break;
    }
    case 17: {
        QStyleOptionButton opt;
        // Unset sizes take the cell's size less 2; the caption is the first string, and State
        // draws the button sunken.
        opt.rect = place(QSize(g.Width > 0 ? g.Width : r.width() - 2, g.Height > 0 ? g.Height : r.height() - 2));
        opt.text = g.Strings.isEmpty() ? QString() : g.Strings.first();
        opt.state = QStyle::State_Enabled | (g.State ? QStyle::State_Sunken : QStyle::State_Raised);
        style->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        break;
    }
    default: break;
    }
    p.restore();
}

void TExtStringGrid::DrawNodeLine(QPainter& p, int ARow, const QRect& r)
{
    // Rows under a node are joined to its box by a line: down the box's
    // centre, with a tick towards the row, ending at the group's last row.
    int node = -1;
    // The nearest node above the row owns it; with no node above, no line is drawn.
    for (int k = ARow - 1; k >= TStringGrid::FixedRows(); --k)
        if (IsNode(k)) {
            node = k;
            break;
        }
    if (node < 0)
        return;
    const TCellGraphic* ng = GetCellGraphic(0, node);
    const int span = ng ? ng->Value1 : 0;
    // Value1 counts the group's rows from the node. For example, node 5 with span 4 ends at row 8,
    // and a span of 0 or less sets no end.
    const int groupEnd = span > 0 ? node + span - 1 : INT_MAX;
    if (ARow > groupEnd)
        return;
    const int lastNormal = RowCount() - 1 - fixedFooters_;
    // The vertical line stops at the middle on the group's last row, on the last row before the
    // footers, or before the next node.
    const bool last = ARow == groupEnd || ARow >= lastNormal || IsNode(ARow + 1);
    // The centre of the node box, which sits 2 pixels in and is 9 pixels wide.
    const int x = r.left() + 2 + 4;
    const int mid = r.top() + r.height() / 2;
    p.save();
    p.setPen(QPen(cellNode_.NodeColor(), 1, Qt::DotLine));
    p.drawLine(x, r.top(), x, last ? mid : r.bottom());
    p.drawLine(x, mid, std::min(r.right(), x + 6), mid);
    p.restore();
}

void TExtStringGrid::Paint()
{
    // No painting at all while updates are held.
    if (updateCount_ > 0)
        return;
    TStringGrid::Paint();
    if (panning_ && Canvas())
        DrawPanMarker(*Canvas());
    if (fixedFooters_ <= 0 && fixedRightCols_ <= 0)
        return;
    QPainter* canvas = Canvas();
    if (!canvas || GridLineWidth() <= 0)
        return;
    // The base grid drew these cells' lines as normal ones: they get the
    // fixed lines, looked up only over the cells in view.
    QPainter& p = *canvas;
    // Footer rows and right fixed columns are drawn by the base grid as normal cells, so their
    // lines are repainted here in the fixed-line colour, right of and below each cell,
    // GridLineWidth thick.
    const int lw = GridLineWidth();
    const QColor line = palette().color(QPalette::Dark);
    auto lines = [&](int c, int r) {
        const QRect rc = CellRect(c, r);
        if (rc.isEmpty())
            return;
        if (Options() & goFixedVertLine)
            p.fillRect(QRect(rc.right() + 1, rc.top(), lw, rc.height() + lw), line);
        if (Options() & goFixedHorzLine)
            p.fillRect(QRect(rc.left(), rc.bottom() + 1, rc.width() + lw, lw), line);
    };
    // One row and column past the visible counts are included, so a partly shown cell at the edge
    // is covered.
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount() + 1);
    const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount() + 1);
    auto eachVisibleCol = [&](auto f) {
        for (int c = 0; c < TStringGrid::FixedCols(); ++c)
            f(c);
        for (int c = std::max(LeftCol(), TStringGrid::FixedCols()); c <= lastCol; ++c)
            f(c);
    };
    // max(0) starts at row 0 when there are more footers than rows.
    for (int r = std::max(0, RowCount() - fixedFooters_); r < RowCount(); ++r)
        eachVisibleCol([&](int c) { lines(c, r); });
    if (fixedRightCols_ > 0) {
        auto rowsInView = [&](int c) {
            for (int r = 0; r < TStringGrid::FixedRows(); ++r)
                lines(c, r);
            for (int r = std::max(TopRow(), TStringGrid::FixedRows()); r <= lastRow; ++r)
                lines(c, r);
        };
        for (int c = std::max(0, ColCount() - fixedRightCols_); c < ColCount(); ++c)
            rowsInView(c);
    }
}

void TExtStringGrid::DrawPanMarker(QPainter& p)
{
    // A dot with the directions panning can take, 32 x 32 around the press.
    const QRect box(panOrigin_.x() - 16, panOrigin_.y() - 16, 32, 32);
    const QPoint c = box.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(c, 2, 2);
    // Vertical arrows appear unless panning is horizontal only, and horizontal ones unless it is
    // vertical only; any other mode shows all four.
    const bool vert = IntelliPan() != ipHorizontal;
    const bool horz = IntelliPan() != ipVertical;
    auto arrow = [&](QPoint tip, QPoint a, QPoint b) { p.drawPolygon(QPolygon({tip, a, b})); };
    if (vert) {
        arrow(QPoint(c.x(), box.top()), QPoint(c.x() - 5, box.top() + 6), QPoint(c.x() + 5, box.top() + 6));
        arrow(QPoint(c.x(), box.bottom()), QPoint(c.x() - 5, box.bottom() - 6), QPoint(c.x() + 5, box.bottom() - 6));
    }
    if (horz) {
        arrow(QPoint(box.left(), c.y()), QPoint(box.left() + 6, c.y() - 5), QPoint(box.left() + 6, c.y() + 5));
        arrow(QPoint(box.right(), c.y()), QPoint(box.right() - 6, c.y() - 5), QPoint(box.right() - 6, c.y() + 5));
    }
    p.restore();
}
