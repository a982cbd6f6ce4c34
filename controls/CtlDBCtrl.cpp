/*
 * A data-aware table widget built on QTableView that shows and edits the records of a dataset
 * reached through a data source. The Model maps rows and columns onto records and fields, reading
 * rows other than the current one through Peek; the Header turns title clicks into button presses
 * and lets a right-button drag resize columns; the Delegate paints cells and supplies a line-edit
 * editor whose keys pass the grid's key handler first. The grid listens to the dataset's change
 * and state signals, refreshes the model and keeps the view's current row and the dataset's record
 * number in step, with syncing_ stopping each side from echoing the other. Fixed columns are drawn
 * by a second view that shares the model and selection model, lies over the grid's left edge, and
 * forwards its mouse input to the grid. Horizontal scrolling then snaps to column edges, and
 * column order and widths can be saved to and restored from an ini file.
 */
#include "controls/CtlDBCtrl.h"

#include "controls/DBUtils.h"
#include "controls/Placemnt.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <utility>

namespace {

// Reads a row other than the one in the edit buffer without moving the cursor.
class Peek {
public:
    // When buffered is true the row is the one held in the edit buffer, so ds_ stays null and
    // nothing is peeked, leaving the unposted values visible; otherwise BeginPeek points field
    // reads at row and the destructor's EndPeek undoes it, so a Peek must be scoped tightly around
    // the reads it serves.
    Peek(TDataSet* ds, int row, bool buffered) : ds_(buffered ? nullptr : ds)
    {
        if (ds_)
            ds_->BeginPeek(row);
    }
    ~Peek()
    {
        if (ds_)
            ds_->EndPeek();
    }
    // Copying is deleted so that each BeginPeek is paired with exactly one EndPeek.
    Peek(const Peek&) = delete;
    Peek& operator=(const Peek&) = delete;

private:
    TDataSet* ds_;
};

// True only when glyphs are switched on and the field's type has a glyph name; such a cell shows a
// picture instead of text, and CellEditable refuses to edit it.
bool HasGlyph(const TField* f, bool showGlyphs)
{
    return showGlyphs && f && !TCtlDBGrid::FieldGlyph(f->DataType()).isEmpty();
}

// Drives the model's alignment role: numeric fields are right-aligned, all others left-aligned.
bool IsNumeric(const TField* f)
{
    return f && (f->DataType() == TFieldType::ftFloat || IsIntegerType(f->DataType()));
}

// The field glyphs, centred in the cell: a sheet with text lines (memo), a
// sheet of bits (blob) and a small landscape (picture).
void DrawFieldGlyph(QPainter* p, const QRect& cell, const QString& glyph)
{
    // A 12 by 10 box around the cell's centre: for a centre at (50, 20) the box starts at x 44, y
    // 15.
    const QRect r(cell.center().x() - 6, cell.center().y() - 5, 12, 10);
    p->save();
    p->setPen(QColor(0x00, 0x00, 0x80));
    p->setBrush(Qt::white);
    p->drawRect(r);
    // The memo sheet has a line every 2 pixels starting 3 below the top, the picture a green
    // triangle, and every other glyph name a grid of 2x2 dots spaced 3 pixels apart; save and
    // restore keep the pen and brush from leaking into later drawing.
    if (glyph == QLatin1String("DBG_MEMO")) {
        for (int y = r.top() + 3; y < r.bottom(); y += 2)
            p->drawLine(r.left() + 2, y, r.right() - 2, y);
    } else if (glyph == QLatin1String("DBG_PICT")) {
        p->setBrush(QColor(0x00, 0x80, 0x00));
        p->drawPolygon(QPolygon({QPoint(r.left() + 1, r.bottom() - 1), QPoint(r.left() + 5, r.top() + 3),
                                 QPoint(r.right() - 1, r.bottom() - 1)}));
    } else {
        for (int y = r.top() + 2; y < r.bottom(); y += 3)
            for (int x = r.left() + 2; x < r.right() - 1; x += 3)
                p->fillRect(QRect(x, y, 2, 2), QColor(0x00, 0x00, 0x80));
    }
    p->restore();
}

// The character a key press stands for in the old key events, null for none.
// Esc is not one of them here: it always cancels, whatever the handler says.
QChar KeyChar(const QKeyEvent* e)
{
    // Backspace and Enter are mapped before the printable-character test, which would otherwise
    // drop them as control characters.
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    default: break;
    }
    // Combinations with Ctrl or Alt are not passed on as typed characters, so Ctrl+C yields null.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    // Other control characters (Esc, Tab) move or cancel before any handler.
    if (e->text().size() != 1 || e->text().at(0).unicode() < 32 || e->text().at(0).unicode() == 127)
        return {};
    // A single printable character comes back as it is, for example 'a' gives 'a'; text longer
    // than one character, below space or equal to DEL gives null.
    return e->text().at(0);
}

}  // namespace

// ---- model --------------------------------------------------------------------------
class TCtlDBGrid::Model : public QAbstractTableModel {
public:
    // The grid is the model's QObject parent, so the model is deleted with it.
    explicit Model(TCtlDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    // A flat table: any valid parent has no children. In insert state one row is added for the new
    // record, so 10 records in insert state give 11 rows, the last one being the row BufferedRow
    // reports.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        TDataSet* ds = grid_->DataSet();
        if (!ds || !ds->Active())
            return 0;
        return ds->RecordCount() + (ds->State() == TDataSetState::dsInsert ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->ColumnCount();
    }

    // The row the edit buffer stands for, -1 in browse state.
    int BufferedRow() const
    {
        TDataSet* ds = grid_->DataSet();
        if (!ds)
            return -1;
        if (ds->State() == TDataSetState::dsInsert)
            return ds->RecordCount();
        if (ds->State() == TDataSetState::dsEdit)
            return ds->RecNo() - 1;
        return -1;
    }

    // forEdit chooses the raw AsString value for the editor over the formatted DisplayText shown
    // in the cell.
    QString Text(int row, TField* f, bool forEdit) const
    {
        Peek peek(grid_->DataSet(), row, row == BufferedRow());
        return forEdit ? f->AsString() : f->DisplayText();
    }

    // Glyph columns answer the display role with an empty string, so any text the base painting
    // draws stays blank while the delegate draws the glyph.
    QVariant data(const QModelIndex& index, int role) const override
    {
        TField* f = grid_->ColumnField(index.column());
        if (!f || !index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            if (HasGlyph(f, grid_->ShowGlyphs()))
                return QString();
            return Text(index.row(), f, false);
        case Qt::EditRole:
            return Text(index.row(), f, true);
        case Qt::TextAlignmentRole:
            return int((IsNumeric(f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    // Writes an edited cell into the dataset. The target record is made current first, then Edit
    // puts it into the buffer and SetText converts the text; EAbort is a silent refusal, any other
    // Exception is shown in a message box, and both return false so nothing is reported as stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TField* f = grid_->ColumnField(index.column());
        TDataSet* ds = grid_->DataSet();
        if (role != Qt::EditRole || !f || !ds)
            return false;
        try {
            // Browsing record 2 while editing row 4 moves to record 5 before Edit; during an
            // insert the new record is the target, so no move is made.
            if (index.row() != BufferedRow() && ds->State() != TDataSetState::dsInsert)
                ds->SetRecNo(index.row() + 1);
            ds->Edit();
            f->SetText(value.toString());
        } catch (const EAbort&) {
            return false;
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
            return false;
        }
        return true;
    }

    // Every cell is enabled and selectable; only CellEditable decides editability, and it also
    // rules out the fixed columns.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && grid_->CellEditable(index.column()))
            fl |= Qt::ItemIsEditable;
        return fl;
    }

    // Horizontal titles fall back from the column's Title to the field's label and then, with the
    // dataset closed, to the stored field name. The vertical header is the record indicator: only
    // the view's current row gets a state mark, "*" in insert, "I" in edit and another mark in
    // browse, and a row in the multi-select set gets a second mark appended.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            if (section < 0 || section >= grid_->ColumnCount())
                return {};
            const TColumn& c = grid_->Columns(section);
            if (role == Qt::DisplayRole) {
                if (!c.Title.isEmpty())
                    return c.Title;
                TField* f = grid_->ColumnField(section);
                return f ? f->DisplayLabel() : c.FieldName;
            }
            if (role == Qt::TextAlignmentRole)
                return int(c.TitleAlignment | Qt::AlignVCenter);
            return {};
        }
        if (role != Qt::DisplayRole)
            return {};
        TDataSet* ds = grid_->DataSet();
        // The indicator follows the view's current row rather than the dataset's record number;
        // SyncCurrent and currentChanged keep the two the same.
        const bool current = grid_->currentIndex().row() == section;
        QString mark;
        if (current && ds) {
            if (ds->State() == TDataSetState::dsInsert)
                mark = QStringLiteral("*");
            else if (ds->State() == TDataSetState::dsEdit)
                mark = QStringLiteral("I");
            else
                mark = QString(QChar(0x25B6));
        }
        if (grid_->MultiSelect() && grid_->RowSelected(section))
            mark += QChar(0x2022);
        return mark;
    }

    // The row and column counts come straight from the dataset without insert or remove notices,
    // so a change in either count needs a full reset; with the same shape every cell and the
    // indicator column are just marked changed and repainted.
    void Refresh()
    {
        // Starting an insert on 10 records gives 11 rows against the cached 10, so the model is
        // reset rather than repainted.
        const int rows = rowCount(), cols = columnCount();
        if (rows != rows_ || cols != cols_) {
            beginResetModel();
            rows_ = rows;
            cols_ = cols;
            endResetModel();
            return;
        }
        if (rows > 0 && cols > 0)
            emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        if (rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    }
    // Resets whatever the shape, for changes in the column list itself, which the counts alone may
    // not reveal.
    void Reset()
    {
        beginResetModel();
        rows_ = rowCount();
        cols_ = columnCount();
        endResetModel();
    }

private:
    TCtlDBGrid* grid_;
    // The shape last announced to the views, compared against by Refresh.
    int rows_ = 0, cols_ = 0;
};

// ---- title row -----------------------------------------------------------------------
class TCtlDBGrid::Header : public QHeaderView {
public:
    // Section clicks are turned off so the base class does not select or sort on them; title
    // presses are handled in the mouse handlers instead.
    explicit Header(TCtlDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    // Near a section's edge the press resizes the column.
    bool OnEdge(const QPoint& pos) const
    {
        // With a grip margin of 4 and a section spanning 100 to 180, presses at x 102 or 177 are
        // on an edge and x 140 is not; the first visual section has no left-hand edge because
        // nothing lies to its left.
        const int s = logicalIndexAt(pos);
        if (s < 0)
            return false;
        const int left = sectionViewportPosition(s), right = left + sectionSize(s);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        return (pos.x() - left <= margin && visualIndex(s) > 0) || right - pos.x() <= margin;
    }
    // Title buttons act only while the dataset is open.
    bool Buttons() const
    {
        TDataSet* ds = grid_->DataSet();
        return grid_->TitleButtons() && ds && ds->Active();
    }
    // Rewrites a right-button event as a left-button one, so the base class's left-button resizing
    // runs for a right-button drag; a held right button becomes a held left button and anything
    // else becomes no button.
    static QMouseEvent AsLeft(const QMouseEvent* e)
    {
        const Qt::MouseButtons held = e->buttons() & Qt::RightButton ? Qt::MouseButtons(Qt::LeftButton)
                                                                      : Qt::MouseButtons(Qt::NoButton);
        return QMouseEvent(e->type(), e->position(), e->scenePosition(), e->globalPosition(),
                           e->button() == Qt::RightButton ? Qt::LeftButton : e->button(), held, e->modifiers());
    }

    // rightDrag_ stays set until the right button comes up, so the moves and the release in
    // between are translated as well. A left press away from a resize edge becomes a title-button
    // press; presses on an edge fall through to the base class and resize the column.
    void mousePressEvent(QMouseEvent* e) override
    {
        const bool resize = grid_->Options() & dgColumnResize;
        if (e->button() == Qt::RightButton && resize) {
            rightDrag_ = true;
            QMouseEvent left = AsLeft(e);
            QHeaderView::mousePressEvent(&left);
            return;
        }
        if (e->button() == Qt::LeftButton && Buttons() && !(resize && OnEdge(e->position().toPoint()))) {
            const int s = logicalIndexAt(e->position().toPoint());
            if (s >= 0) {
                grid_->TitleMousePress(s, Qt::LeftButton);
                return;
            }
        }
        QHeaderView::mousePressEvent(e);
    }
    // While a title is pressed, a move only updates whether it looks pushed in; the base class
    // never sees it.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (grid_->PressedTitle() >= 0) {
            // Below or above the title row the pointer is over no title,
            // whatever column it is in.
            const QPoint p = e->position().toPoint();
            grid_->TitleMouseMove(viewport()->rect().contains(p) ? logicalIndexAt(p) : -1);
            return;
        }
        if (rightDrag_) {
            QMouseEvent left = AsLeft(e);
            QHeaderView::mouseMoveEvent(&left);
            return;
        }
        QHeaderView::mouseMoveEvent(e);
    }
    // The title press ends on any button release, and TitleMouseRelease reports a click only if
    // the pointer is still over the pressed title.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (grid_->PressedTitle() >= 0) {
            const QPoint p = e->position().toPoint();
            grid_->TitleMouseRelease(rect().contains(p) ? logicalIndexAt(p) : -1);
            return;
        }
        // Only the release of the right button itself ends a right-button drag.
        if (rightDrag_ && e->button() == Qt::RightButton) {
            rightDrag_ = false;
            QMouseEvent left = AsLeft(e);
            QHeaderView::mouseReleaseEvent(&left);
            return;
        }
        QHeaderView::mouseReleaseEvent(e);
    }

    // Base painting is used unless title buttons are on and either this title is pressed down or a
    // button-parameter handler exists. The handler may change the font, colour and background;
    // while pressed, the frame is sunken and the text moves down and right by one pixel, down
    // converting to 1, so the left inset goes from 3 to 4.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const bool down = grid_->PressedTitle() == logicalIndex && grid_->pressedDown_;
        if (!grid_->TitleButtons() || (!down && !grid_->OnGetBtnParams)) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        TCellFont font{font_(), palette().color(QPalette::ButtonText)};
        QColor background = palette().color(QPalette::Button);
        if (grid_->OnGetBtnParams)
            grid_->OnGetBtnParams(grid_, grid_->ColumnField(logicalIndex), font, background, down);
        painter->save();
        painter->fillRect(rect, background);
        QStyleOptionFrame frame;
        frame.rect = rect;
        frame.state = down ? QStyle::State_Sunken : QStyle::State_Raised;
        frame.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, painter, this);
        painter->setFont(font.Font);
        painter->setPen(font.Color);
        const QVariant align = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
        painter->drawText(rect.adjusted(3 + down, 1 + down, -3 + down, -1 + down), align.toInt(),
                          model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    QFont font_() const { return font(); }
    TCtlDBGrid* grid_;
    // Set between a right-button press and its release while column resizing is allowed.
    bool rightDrag_ = false;
};

// ---- cells and their editor ----------------------------------------------------------
namespace {

// The three dots of an ellipsis button, in the colour of button text.
QIcon EllipsisIcon(const QColor& color)
{
    // Three 2x2 dots at x 3, 7 and 11 on row 10 of a transparent 16x16 pixmap, so they sit low
    // like an ellipsis.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (int x : {3, 7, 11})
        p.fillRect(x, 10, 2, 2, color);
    return QIcon(pixmap);
}

}  // namespace

class TCtlDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TCtlDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Picks the cell's background in order: column colour or base colour, the button colour for
    // fixed columns, then highlight colours. Only after that do the handlers adjust font and
    // background, so they start from the colours the cell would otherwise get.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TField* f = grid_->ColumnField(index.column());
        const bool highlight = grid_->CellHighlighted(index.row(), index.column());
        const TColumn& col = grid_->Columns(index.column());
        TCellFont font{option.font, option.palette.color(QPalette::Text)};
        QColor background = col.Color.isValid() ? col.Color : option.palette.color(QPalette::Base);
        if (index.column() < grid_->FixedCols())
            background = option.palette.color(QPalette::Button);
        if (highlight) {
            background = option.palette.color(QPalette::Highlight);
            font.Color = option.palette.color(QPalette::HighlightedText);
        }
        {
            // The colour handlers read the painted record's fields.
            const auto* m = static_cast<const Model*>(index.model());
            Peek peek(grid_->DataSet(), index.row(), index.row() == m->BufferedRow());
            grid_->GetCellProps(f, font, background, highlight);
        }
        p->save();
        p->fillRect(option.rect, background);
        // With DefaultDrawing off, only the background and the grid lines are painted, leaving the
        // content to other drawing code.
        if (grid_->DefaultDrawing()) {
            if (HasGlyph(f, grid_->ShowGlyphs())) {
                DrawFieldGlyph(p, option.rect, TCtlDBGrid::FieldGlyph(f->DataType()));
            } else {
                p->setFont(font.Font);
                p->setPen(font.Color);
                p->drawText(option.rect.adjusted(2, 0, -2, 0), index.data(Qt::TextAlignmentRole).toInt(),
                            index.data(Qt::DisplayRole).toString());
            }
            const QModelIndex cur = grid_->currentIndex();
            // The focus frame marks the single current cell only when the grid has focus and rows
            // are not selected whole.
            if (highlight && grid_->hasFocus() && !(grid_->Options() & dgRowSelect) && cur == index) {
                QStyleOptionFocusRect fr;
                fr.rect = option.rect;
                fr.backgroundColor = background;
                grid_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, p, grid_);
            }
        }
        // Each cell draws its own right and bottom line, so that the column
        // and the row lines come and go apart.
        const TDBGridOptions options = grid_->Options();
        if (options & (dgColLines | dgRowLines)) {
            // The line colour is the style's own grid-line colour, since the view's own grid
            // painting is switched off.
            const QColor line = QColor::fromRgba(
                static_cast<QRgb>(grid_->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid_)));
            const QRect& r = option.rect;
            if (options & dgColLines)
                p->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
            if (options & dgRowLines)
                p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        }
        p->restore();
    }

    // Builds a frameless line edit for the cell. For text fields with a positive size, the length
    // is capped at that size. The ellipsis action is parented to the editor, so it is deleted with
    // it. textEdited fires only for user changes and not for setText, so loading the editor raises
    // no OnEditChange.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("InplaceEditor"));
        e->setFrame(false);
        TField* f = grid_->ColumnField(index.column());
        if (f && IsTextType(f->DataType()) && f->Size() > 0)
            e->setMaxLength(f->Size());
        if (grid_->Columns(index.column()).ButtonStyle == TColumnButtonStyle::cbsEllipsis) {
            // A line edit draws only the icon of its actions: without one the
            // button would be there but unseen.
            auto* a = new QAction(EllipsisIcon(e->palette().color(QPalette::ButtonText)), QStringLiteral("..."), e);
            a->setObjectName(QStringLiteral("acEllipsis"));
            e->addAction(a, QLineEdit::TrailingPosition);
            TCtlDBGrid* grid = grid_;
            // The grid is the connection's context object, so the connection ends if the grid is
            // destroyed first.
            connect(a, &QAction::triggered, grid, [grid] { grid->EditButtonClick(); });
        }
        TCtlDBGrid* grid = grid_;
        connect(e, &QLineEdit::textEdited, grid, [grid] {
            if (grid->OnEditChange)
                grid->OnEditChange(grid);
        });
        return e;
    }
    // The editor leaves the cell's own lines showing.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const TDBGridOptions options = grid_->Options();
        // With row lines on, the editor is one pixel shorter so the cell's bottom line stays
        // visible; with column lines on, it is one pixel narrower.
        editor->setGeometry(option.rect.adjusted(0, 0, (options & dgColLines) ? -1 : 0, (options & dgRowLines) ? -1 : 0));
    }
    // The loaded text is kept as the dynamic property "original" for setModelData to compare
    // against.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const QString t = index.data(Qt::EditRole).toString();
            e->setText(t);
            e->setProperty("original", t);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Any other editor type casts to null and writes nothing.
        auto* e = qobject_cast<QLineEdit*>(editor);
        // An untouched cell leaves the record as it was.
        if (e && e->text() != e->property("original").toString())
            model->setData(index, e->text(), Qt::EditRole);
    }

protected:
    // The editor's typed keys pass the grid's key event first.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // QStyledItemDelegate installs itself as the filter of its editors, so every key typed in
        // the editor arrives here. A null key from the handler swallows the press. A key replaced
        // by another printable one is inserted in its place, for example 'a' turned into 'A'
        // inserts 'A'. An unchanged key, or one replaced by a control character, goes on to normal
        // handling.
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            QChar key = KeyChar(ke);
            if (!key.isNull()) {
                const QChar typed = key;
                if (!grid_->FilterKey(key))
                    return true;
                if (key != typed && key.unicode() >= 32) {
                    if (auto* e = qobject_cast<QLineEdit*>(object))
                        e->insert(QString(key));
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TCtlDBGrid* grid_;
};

// ---- the grid --------------------------------------------------------------------------
TCtlDBGrid::TCtlDBGrid(QWidget* parent)
    : QTableView(parent), model_(new Model(this)), header_(new Header(this)), delegate_(new Delegate(this))
{
    // The custom title row is installed before the model, so it is the header that receives the
    // column sections.
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    // The view selects nothing itself; highlighting comes from CellHighlighted, which reads the
    // current index and the selected_ row set.
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed font height plus 4 pixels; rowsHeight_ keeps that value because the title
    // row's height is derived from it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(16);
    rowsHeight_ = verticalHeader()->defaultSectionSize();
    // Widths dragged in the title row are written back into the column records, which
    // ApplyColumnWidths and SaveLayout read.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < ColumnCount())
            Columns(logical).Width = size;
    });
    // Watches application-wide focus changes for dgCancelOnExit.
    connect(qApp, &QApplication::focusChanged, this, &TCtlDBGrid::FocusMoved);
    ApplyOptions();
}

void TCtlDBGrid::FocusMoved(QWidget* from, QWidget* to)
{
    // Leaving the grid for another control of its window; another window
    // taking the focus (a modal one, a message box) is no exit.
    const auto inside = [this](QWidget* w) { return w == this || isAncestorOf(w); };
    // Acts only when the focus moves from inside the grid to a widget outside it in the same
    // window, and dgCancelOnExit is set.
    if (!from || !to || !inside(from) || inside(to) || to->window() != window() || !(options_ & dgCancelOnExit))
        return;
    TDataSet* ds = DataSet();
    // An inserted record nobody filled in goes away.
    if (ds && ds->State() == TDataSetState::dsInsert && !ds->Modified())
        ds->Cancel();
}

// Returns false when adding is not possible at all, so the caller lets the key go through normal
// handling. It returns true when the key is consumed, even if the post or the insert was refused.
bool TCtlDBGrid::AddRecord(bool append)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !(options_ & dgEditing))
        return false;
    // The open cell's text belongs to the record being left.
    if (state() == EditingState)
        if (QWidget* editor = indexWidget(currentIndex())) {
            // The open editor is committed first, so its text belongs to the record that LeaveRow
            // is about to post.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    // An inserted record still blank is where the new one would go.
    if (ds->State() == TDataSetState::dsInsert && !ds->Modified())
        return true;
    // If posting the current record fails, the grid stays on it; the message, if any, was already
    // shown.
    if (!LeaveRow())
        return true;
    try {
        // Append adds after the last record, Insert at the current one.
        append ? ds->Append() : ds->Insert();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    return true;
}

TCtlDBGrid::~TCtlDBGrid()
{
    // The view's own teardown moves the focus: this part is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    // Its cells read the columns, which go with this part.
    delete std::exchange(fixedView_, nullptr);
}

// The low byte is red, the next byte green and the third blue, so 0x0080FF gives red 255, green
// 128, blue 0; any higher byte is ignored.
QColor TCtlDBGrid::ColorFromTColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The previous source's connections are dropped, so only one source drives the grid; Rebind runs
// even for a null source to clear the grid.
void TCtlDBGrid::SetDataSource(TDataSource* source)
{
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = source;
    if (source)
        connect(source, &TDataSource::dataSetChanged, this, &TCtlDBGrid::Rebind);
    Rebind();
}

// A disabled source makes the grid behave as if it had no dataset.
TDataSet* TCtlDBGrid::DataSet() const
{
    return dataSource_ && dataSource_->Enabled() ? dataSource_->DataSet() : nullptr;
}

// Follows the source to its current dataset. The selected row numbers referred to the old
// dataset's rows, so they are cleared.
void TCtlDBGrid::Rebind()
{
    if (boundDataSet_)
        disconnect(boundDataSet_, nullptr, this, nullptr);
    boundDataSet_ = DataSet();
    if (boundDataSet_) {
        connect(boundDataSet_, &TDataSet::dataChanged, this, &TCtlDBGrid::DataSetChanged);
        connect(boundDataSet_, &TDataSet::stateChanged, this, &TCtlDBGrid::DataSetChanged);
    }
    selected_.clear();
    DataSetChanged();
    ApplyColumnWidths();
}

void TCtlDBGrid::ApplyColumnWidths()
{
    for (int i = 0; i < ColumnCount(); ++i)
        setColumnWidth(i, Columns(i).Width);
}

// The stored widths are re-applied each time the grid is shown.
void TCtlDBGrid::showEvent(QShowEvent* e)
{
    ApplyColumnWidths();
    QTableView::showEvent(e);
}

// Runs on every data or state change. Nothing is done while the dataset's controls are disabled.
void TCtlDBGrid::DataSetChanged()
{
    TDataSet* ds = DataSet();
    if (ds && ds->ControlsDisabled())
        return;
    // Without declared columns, the visible fields of the open dataset.
    std::vector<TColumn> autos;
    if (columns_.empty() && ds && ds->Active())
        for (const TField* f : ds->DisplayFields())
            if (f->Visible()) {
                TColumn c;
                c.FieldName = f->FieldName();
                autos.push_back(c);
            }
    // The automatic columns are replaced only when the list of field names differs, so widths set
    // on the existing TColumn entries survive ordinary refreshes.
    const bool columnsChanged =
        autos.size() != autoColumns_.size() ||
        !std::equal(autos.begin(), autos.end(), autoColumns_.begin(),
                    [](const TColumn& a, const TColumn& b) { return a.FieldName == b.FieldName; });
    if (columnsChanged)
        autoColumns_ = std::move(autos);
    const int before = model_->columnCount();
    model_->Refresh();
    // Widths are pushed to the view only when the columns changed, so user-dragged widths are
    // otherwise left alone.
    if (columnsChanged || before != model_->columnCount())
        ApplyColumnWidths();
    SyncCurrent();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// Moves the view's current cell to the dataset's record: the row at RecordCount() during an
// insert, otherwise RecNo() - 1. syncing_ keeps currentChanged from moving the dataset back or
// trying to post.
void TCtlDBGrid::SyncCurrent()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || model_->rowCount() == 0)
        return;
    const int row = ds->State() == TDataSetState::dsInsert ? ds->RecordCount() : ds->RecNo() - 1;
    const QModelIndex cur = currentIndex();
    if (row < 0 || (cur.isValid() && cur.row() == row))
        return;
    syncing_ = true;
    // A reset model (rows deleted or added) loses the current index: the
    // column stays the one last entered.
    int column = cur.isValid() ? cur.column() : lastColumn_;
    // The column is kept outside the fixed ones: with 1 fixed column of 5, column 0 becomes 1;
    // with a single column, min(1, 0) gives 0.
    if (column < fixedCols_ || column >= ColumnCount())
        column = std::min(fixedCols_, ColumnCount() - 1);
    setCurrentIndex(model_->index(row, column));
    syncing_ = false;
}

// Declared columns replace the automatic ones once the first is added. The returned reference
// points into the vector and does not survive a later AddColumn.
TColumn& TCtlDBGrid::AddColumn(const QString& fieldName, const QString& title)
{
    TColumn c;
    c.FieldName = fieldName;
    c.Title = title;
    columns_.push_back(c);
    model_->Reset();
    ApplyColumnWidths();
    return columns_.back();
}

void TCtlDBGrid::ClearColumns()
{
    columns_.clear();
    autoColumns_.clear();
    DataSetChanged();
}

int TCtlDBGrid::ColumnCount() const
{
    // Declared columns take precedence; the automatic ones count only when none are declared.
    return int(columns_.empty() ? autoColumns_.size() : columns_.size());
}

TColumn& TCtlDBGrid::Columns(int i)
{
    // at() throws std::out_of_range for an index outside the active list.
    return columns_.empty() ? autoColumns_.at(size_t(i)) : columns_.at(size_t(i));
}

// Null for a closed dataset, an index out of range or a field name the dataset does not have.
TField* TCtlDBGrid::ColumnField(int i) const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || i < 0 || i >= ColumnCount())
        return nullptr;
    const TColumn& c = columns_.empty() ? autoColumns_[size_t(i)] : columns_[size_t(i)];
    return ds->FindField(c.FieldName);
}

TDBGridOptions TCtlDBGrid::Options() const
{
    // Multi-select lives in multiSelect_ rather than in options_, and is folded back in here so
    // callers see a single set of flags.
    return multiSelect_ ? (options_ | dgMultiSelect) : (options_ & ~unsigned(dgMultiSelect));
}

void TCtlDBGrid::SetOptions(TDBGridOptions value)
{
    // The flag is split off again here, so options_ never holds it and SetMultiSelect alone
    // decides it.
    options_ = value & ~unsigned(dgMultiSelect);
    ApplyOptions();
    SetMultiSelect(value & dgMultiSelect);
}

// Maps each flag onto view settings. Editing allows double-click, F2, typing and a second click on
// the current cell. dgAlwaysShowEditor adds CurrentChanged, so the editor opens on every move. The
// title row is 2 pixels taller than a data row.
void TCtlDBGrid::ApplyOptions()
{
    header_->setVisible(options_ & dgTitles);
    verticalHeader()->setVisible(options_ & dgIndicator);
    header_->setSectionResizeMode((options_ & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setShowGrid(false);  // the cells draw the lines the options ask for
    setTabKeyNavigation(options_ & dgTabs);
    setSelectionBehavior((options_ & dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    EditTriggers triggers = NoEditTriggers;
    if (options_ & dgEditing) {
        triggers = DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked;
        if (options_ & dgAlwaysShowEditor)
            triggers |= CurrentChanged;
    }
    setEditTriggers(triggers);
    if (options_ & dgTitles)
        header_->setFixedHeight(rowsHeight_ + 2);
    viewport()->update();
}

void TCtlDBGrid::SetFixedCols(int value)
{
    // Negative counts become 0. The current cell is moved off a fixed column because fixed cells
    // are never current, but only when a non-fixed column exists to move to.
    fixedCols_ = std::max(0, value);
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.column() < fixedCols_ && fixedCols_ < ColumnCount())
        setCurrentIndex(model_->index(cur.row(), fixedCols_));
    UpdateFixedView();
    viewport()->update();
}

// The pressed title may be in the fixed overlay's header as well as the grid's, so both are
// repainted.
void TCtlDBGrid::UpdateTitles()
{
    header_->viewport()->update();
    if (fixedView_)
        fixedView_->horizontalHeader()->viewport()->update();
}

// The summed width of the fixed columns, using the grid's own widths: fixed widths 60 and 40 give
// 100. It is 0 while the overlay is missing or hidden, which turns off the overlay handling in
// indexAt, visualRect, scrollTo and ColumnStops.
int TCtlDBGrid::FixedWidth() const
{
    if (!fixedView_ || fixedView_->isHidden())
        return 0;
    int width = 0;
    for (int i = 0; i < std::min(fixedCols_, ColumnCount()); ++i)
        width += columnWidth(i);
    return width;
}

// Creates the overlay once, then shows, sizes and places it on each call; with no fixed columns it
// is only hidden.
void TCtlDBGrid::UpdateFixedView()
{
    const int fixed = std::min(fixedCols_, ColumnCount());
    if (fixed <= 0) {
        if (fixedView_)
            fixedView_->hide();
        return;
    }
    if (!fixedView_) {
        fixedView_ = new QTableView(this);
        fixedView_->setObjectName(QStringLiteral("FixedColumns"));
        // The overlay's header is a Header of this grid, so title buttons and right-button
        // resizing work over the fixed titles too.
        fixedView_->setHorizontalHeader(new Header(this));
        fixedView_->setModel(model_);
        // Sharing the selection model gives both views the same current index.
        fixedView_->setSelectionModel(selectionModel());
        fixedView_->setItemDelegate(new Delegate(this));
        // The overlay never takes focus, so keys always reach the grid.
        fixedView_->setFocusPolicy(Qt::NoFocus);
        fixedView_->setFrameShape(QFrame::NoFrame);
        fixedView_->setSelectionMode(NoSelection);
        fixedView_->setEditTriggers(NoEditTriggers);
        fixedView_->setShowGrid(false);
        fixedView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixedView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixedView_->verticalHeader()->hide();
        fixedView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        fixedViewport_ = fixedView_->viewport();
        fixedViewport_->installEventFilter(this);
        // Vertical scrolling of the grid carries the overlay along, row for row.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, fixedView_->verticalScrollBar(), &QScrollBar::setValue);
        // A fixed column resized by its own title is resized in the grid too.
        connect(fixedView_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical < fixedCols_ && columnWidth(logical) != size)
                setColumnWidth(logical, size);
        });
        // Scrolled to the left edge, the first scrolling column lies at the
        // fixed view's right edge; every other position keeps a column there.
        setHorizontalScrollMode(ScrollPerPixel);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TCtlDBGrid::SnapHorizontal);
    }
    QHeaderView* titles = fixedView_->horizontalHeader();
    titles->setVisible(header_->isVisible());
    titles->setFixedHeight(header_->height());
    titles->setSectionResizeMode((options_ & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    fixedView_->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    fixedView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // Only the fixed columns are visible in the overlay, at the grid's widths.
    for (int i = 0; i < ColumnCount(); ++i) {
        fixedView_->setColumnHidden(i, i >= fixed);
        if (i < fixed)
            fixedView_->setColumnWidth(i, columnWidth(i));
    }
    // Placed just right of the frame and the indicator column, and tall enough to cover both the
    // title row and the cell area.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int titleHeight = header_->isVisible() ? header_->height() : 0;
    fixedView_->show();
    fixedView_->setGeometry(left, frameWidth(), FixedWidth(), viewport()->height() + titleHeight);
    fixedView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // Raised so the overlay sits above the grid's own viewport and scroll bars.
    fixedView_->raise();
}

// The base class computes the scroll range first, then the overlay is placed, and only then is the
// maximum moved onto a stop. With stops {0, 80, 200}, a base maximum of 150 becomes 200; a maximum
// past every stop becomes the last stop.
void TCtlDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFixedView();
    const std::vector<int> stops = ColumnStops();
    if (stops.empty())
        return;
    // The last column comes wholly into sight at the first stop that shows
    // it, past the pixel range's end.
    QScrollBar* bar = horizontalScrollBar();
    const auto last = std::lower_bound(stops.begin(), stops.end(), bar->maximum());
    const int maximum = last == stops.end() ? stops.back() : *last;
    if (bar->maximum() != maximum)
        bar->setMaximum(maximum);
    // Uses directional snapping from the last settled value, so a new range does not leave the
    // view between two columns.
    if (const int v = SnapScroll(bar->value(), scrolledTo_, false); v != bar->value())
        bar->setValue(v);
}

// Scroll offsets at which a non-fixed column's left edge meets the overlay's right edge.
// sectionPosition ignores scrolling, so with a fixed width of 100 and columns starting at 100 and
// 180 the stops are 0 and 80. Hidden columns are skipped; sorting and removing repeats keep the
// list usable for lower_bound.
std::vector<int> TCtlDBGrid::ColumnStops() const
{
    const int fixed = FixedWidth();
    if (fixed <= 0 || horizontalScrollMode() != ScrollPerPixel)
        return {};
    std::vector<int> stops;
    for (int i = fixedCols_; i < ColumnCount(); ++i)
        if (!isColumnHidden(i))
            stops.push_back(header_->sectionPosition(i) - fixed);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    return stops;
}

// A value on a stop is kept. Otherwise, with stops {0, 80, 200} and value 100, Nearest picks 80
// (20 away against 100), a tie going down. Without Nearest, a value coming from 80 goes up to 200
// and one coming from 150 goes down to 80. Past the last stop, up and down are both the last stop.
int TCtlDBGrid::SnapScroll(int Value, int From, bool Nearest) const
{
    const std::vector<int> stops = ColumnStops();
    if (stops.empty())
        return Value;
    const auto above = std::lower_bound(stops.begin(), stops.end(), Value);
    if (above != stops.end() && *above == Value)
        return Value;
    const int up = above == stops.end() ? stops.back() : *above;
    const int down = above == stops.begin() ? stops.front() : *std::prev(above);
    if (Nearest)
        return Value - down <= up - Value ? down : up;
    // A step goes on to the next column in its direction.
    return Value > From ? up : down;
}

void TCtlDBGrid::SnapHorizontal(int value)
{
    // setValue below emits valueChanged again; snapping_ makes that nested call return at once.
    if (snapping_)
        return;
    QScrollBar* bar = horizontalScrollBar();
    // The thumb under the pointer settles on the column nearest to it.
    const int settled = SnapScroll(value, scrolledTo_, bar->isSliderDown());
    // The settled value is the reference for the direction of the next step.
    scrolledTo_ = settled;
    if (settled != value) {
        const QScopedValueRollback guard(snapping_, true);
        bar->setValue(settled);
    }
}

bool TCtlDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer over the fixed columns is the grid's: the positions are
    // the same, the fixed view lying exactly over the grid's cells.
    if (fixedView_ && watched == fixedViewport_) {
        // Each mouse event is copied and sent to the grid's viewport, so clicks, drags and wheel
        // turns over fixed cells run the grid's own logic. Returning true keeps the overlay's
        // handlers from acting on them as well.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            QMouseEvent copy(me->type(), me->position(), me->scenePosition(), me->globalPosition(), me->button(),
                             me->buttons(), me->modifiers());
            QApplication::sendEvent(viewport(), &copy);
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(event);
            QWheelEvent copy(we->position(), we->globalPosition(), we->pixelDelta(), we->angleDelta(), we->buttons(),
                             we->modifiers(), we->phase(), we->inverted());
            QApplication::sendEvent(viewport(), &copy);
            return true;
        }
        default: break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

QModelIndex TCtlDBGrid::indexAt(const QPoint& pos) const
{
    // Over the overlay, the column comes from the overlay's layout, since the grid's own columns
    // underneath may be scrolled, while the row comes from the grid's layout, which the overlay
    // follows.
    if (pos.x() >= 0 && pos.x() < FixedWidth()) {
        const int row = rowAt(pos.y());
        const int column = fixedView_->columnAt(pos.x());
        return row >= 0 && column >= 0 ? model_->index(row, column) : QModelIndex();
    }
    return QTableView::indexAt(pos);
}

QRect TCtlDBGrid::visualRect(const QModelIndex& index) const
{
    // A fixed cell's rectangle is where the overlay shows it, so repaints and editors for it land
    // on the visible cell.
    if (index.isValid() && index.column() < fixedCols_ && FixedWidth() > 0)
        return QRect(fixedView_->columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                     columnWidth(index.column()), rowHeight(index.row()));
    return QTableView::visualRect(index);
}

void TCtlDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int fixed = FixedWidth();
    if (!index.isValid() || index.column() < fixedCols_ || fixed <= 0)
        return;
    // A cell that went under the fixed columns comes out to their right.
    const int x = QTableView::visualRect(index).x();
    // A cell at x 30 with fixed columns 100 wide is scrolled back by 70, leaving it just right of
    // the overlay.
    if (x < fixed)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - fixed);
}

QModelIndex TCtlDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // With 2 fixed columns, Left from column 2 gives column 1, which is turned back into column 2,
    // so the cursor stops at the first scrolling column.
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // The fixed data columns are passed over, never entered.
    if (next.isValid() && next.column() < fixedCols_ && fixedCols_ < ColumnCount())
        next = model_->index(next.row(), fixedCols_);
    return next;
}

// Only blob, memo and graphic fields have a glyph; the empty string for other types means no glyph
// to HasGlyph.
QString TCtlDBGrid::FieldGlyph(TFieldType type)
{
    switch (type) {
    case TFieldType::ftBlob: return QStringLiteral("DBG_BLOB");
    case TFieldType::ftMemo: return QStringLiteral("DBG_MEMO");
    case TFieldType::ftGraphic: return QStringLiteral("DBG_PICT");
    default: return {};
    }
}

void TCtlDBGrid::SetShowGlyphs(bool value)
{
    showGlyphs_ = value;
    viewport()->update();
}

void TCtlDBGrid::SetMultiSelect(bool value)
{
    multiSelect_ = value;
    // Turning multi-select off drops the selected rows, so no marks or highlights remain.
    if (!value)
        selected_.clear();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TCtlDBGrid::SetTitleButtons(bool value)
{
    if (titleButtons_ == value)
        return;
    titleButtons_ = value;
    header_->viewport()->update();
    // Re-runs ApplyOptions and SetMultiSelect with the current options.
    SetOptions(Options());
}

void TCtlDBGrid::SetRowsHeight(int value)
{
    // Repeated or non-positive heights are ignored.
    if (value == rowsHeight_ || value <= 0)
        return;
    rowsHeight_ = value;
    // The minimum is lowered when needed so the new default can take effect: a minimum of 20 with
    // a value of 15 becomes 15.
    verticalHeader()->setMinimumSectionSize(std::min(value, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(value);
    if (options_ & dgTitles)
        header_->setFixedHeight(value + 2);
    updateGeometries();
}

int TCtlDBGrid::SelectedIndex() const
{
    // Without a current cell, for example on an empty dataset, the last entered column stands in.
    return currentIndex().isValid() ? currentIndex().column() : lastColumn_;
}

void TCtlDBGrid::SetSelectedIndex(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid()) {
        // With a current cell, currentChanged raises the column exit and enter events.
        setCurrentIndex(model_->index(cur.row(), column));
    } else if (lastColumn_ != column) {
        // No record yet: the column is still the selected one.
        if (lastColumn_ >= 0 && OnColExit)
            OnColExit(this);
        lastColumn_ = column;
        if (OnColEnter)
            OnColEnter(this);
    }
}

TField* TCtlDBGrid::SelectedField() const
{
    return ColumnField(SelectedIndex());
}

bool TCtlDBGrid::CellEditable(int column) const
{
    // Editing must be on and the column must be a non-fixed one in range; the column, the field,
    // calculation and glyph display may each still forbid it.
    if (!(options_ & dgEditing) || column < fixedCols_ || column < 0 || column >= ColumnCount())
        return false;
    const TColumn& c = columns_.empty() ? autoColumns_[size_t(column)] : columns_[size_t(column)];
    TField* f = ColumnField(column);
    return f && !c.ReadOnly && !f->ReadOnly() && !f->Calculated() && !HasGlyph(f, showGlyphs_);
}

bool TCtlDBGrid::CellHighlighted(int row, int column) const
{
    const QModelIndex cur = currentIndex();
    // The current cell, or the whole current row with row selection, is highlighted only while the
    // grid has focus, unless the selection is always shown. Every other cell is highlighted by
    // multi-select membership.
    if (cur.isValid() && cur.row() == row && (cur.column() == column || (options_ & dgRowSelect)))
        return (options_ & dgAlwaysShowSelection) || hasFocus();
    return multiSelect_ && selected_.count(row) > 0;
}

void TCtlDBGrid::GetCellProps(TField* field, TCellFont& font, QColor& background, bool highlight)
{
    // OnGetCellParams takes precedence and may change everything. For OnGetCellProps on a
    // highlighted cell, the background it sets is thrown away and the font colour is restored,
    // while other font changes still apply.
    if (OnGetCellParams) {
        OnGetCellParams(this, field, font, background, highlight);
    } else if (OnGetCellProps) {
        if (highlight) {
            // The highlight keeps its colours: the handler sees scratch values.
            QColor scratch = background;
            const QColor color = font.Color;
            OnGetCellProps(this, field, font, scratch);
            font.Color = color;
        } else {
            OnGetCellProps(this, field, font, background);
        }
    }
}

void TCtlDBGrid::TitleMousePress(int section, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || section < 0 || section >= ColumnCount())
        return;
    bool enabled = true;
    // OnCheckButton may veto the press, in which case the application beeps and nothing is
    // pressed.
    if (OnCheckButton)
        OnCheckButton(this, section, ColumnField(section), enabled);
    if (!enabled) {
        QApplication::beep();
        return;
    }
    pressedTitle_ = section;
    pressedDown_ = true;
    UpdateTitles();
}

void TCtlDBGrid::TitleMouseMove(int section)
{
    if (pressedTitle_ < 0)
        return;
    // The title looks pressed only while the pointer is over it; it is repainted only when that
    // changes.
    const bool down = section == pressedTitle_;
    if (down != pressedDown_) {
        pressedDown_ = down;
        UpdateTitles();
    }
}

void TCtlDBGrid::TitleMouseRelease(int section)
{
    // The press state is cleared before the click handler runs, so the title is already drawn
    // raised by then.
    const int pressed = pressedTitle_;
    pressedTitle_ = -1;
    pressedDown_ = false;
    UpdateTitles();
    if (pressed >= 0 && section == pressed && OnTitleBtnClick)
        OnTitleBtnClick(this, pressed, ColumnField(pressed));
}

// True when no edit or insert is pending. Otherwise CheckBrowseMode posts the record: EAbort fails
// quietly and other exceptions are shown before failing.
bool TCtlDBGrid::LeaveRow()
{
    TDataSet* ds = DataSet();
    if (!ds || (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert))
        return true;
    try {
        ds->CheckBrowseMode();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return false;
    }
    return true;
}

void TCtlDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class runs first. Row changes made by the user then move the dataset, while
    // syncing_ lets SyncCurrent's own moves through untouched.
    QTableView::currentChanged(current, previous);
    if (!syncing_ && current.isValid() && previous.isValid() && current.row() != previous.row()) {
        TDataSet* ds = DataSet();
        if (!LeaveRow()) {
            // The record stays where it is until it is mended or cancelled.
            syncing_ = true;
            // NoUpdate restores the previous row without touching the selection; syncing_ keeps
            // this call from trying to leave the row again.
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
            syncing_ = false;
            return;
        }
        // The row at RecordCount() is the inserted record, which has no record number to move to.
        if (ds && ds->Active() && current.row() < ds->RecordCount()) {
            syncing_ = true;
            ds->SetRecNo(current.row() + 1);
            syncing_ = false;
        }
        verticalHeader()->viewport()->update();
    }
    // Column exit and enter events fire on any column change, including the first one, where only
    // enter fires because lastColumn_ is negative.
    if (current.isValid() && current.column() != lastColumn_) {
        if (lastColumn_ >= 0 && OnColExit)
            OnColExit(this);
        lastColumn_ = current.column();
        if (OnColEnter)
            OnColEnter(this);
    }
}

bool TCtlDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // QAbstractItemView::edit(index) calls with AllEditTriggers, so such calls skip CellEditable
    // and OnShowEditor; NoEditTriggers is likewise passed through to the base class.
    if (trigger == SelectedClicked) {
        // No cell is ever selected in the view's sense: the view's own
        // clicked-again test would never pass, so the grid decides.
        if (!clickEdit_ || !(editTriggers() & SelectedClicked))
            return false;
        // The click is rerun as an F2-style open, a trigger the editing options always include,
        // and the event is dropped so it does not count as a key.
        event = nullptr;
        trigger = EditKeyPressed;
    }
    if (trigger != AllEditTriggers && trigger != NoEditTriggers) {
        if (!CellEditable(index.column()))
            return false;
        bool allow = true;
        if (OnShowEditor)
            OnShowEditor(this, ColumnField(index.column()), allow);
        if (!allow)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

// The handler may change the character or null it; null means the key is swallowed.
bool TCtlDBGrid::FilterKey(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    return !key.isNull();
}


// Checked in order: Ctrl+Delete deletes, Ctrl+Enter acts as the ellipsis button, Insert inserts
// and Down on the last row appends. Then a typed character passes the key handler, Escape cancels,
// and Enter opens the editor. Insert and Down fall through when AddRecord cannot add.
void TCtlDBGrid::keyPressEvent(QKeyEvent* e)
{
    TDataSet* ds = DataSet();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && e->key() == Qt::Key_Delete) {
        DeleteRecords();
        return;
    }
    if (ctrl && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        EditButtonClick();
        return;
    }
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && e->key() == Qt::Key_Insert && AddRecord(false))
        return;
    // Down on the last record adds one after it.
    if (plain && e->key() == Qt::Key_Down && currentIndex().isValid() &&
        currentIndex().row() == model_->rowCount() - 1 && AddRecord(true))
        return;
    QChar key = KeyChar(e);
    if (!key.isNull()) {
        const QChar typed = key;
        if (!FilterKey(key))
            return;
        if (key != typed && key.unicode() >= 32) {
            // A replaced character is sent on as a key without a code, so a handler turning 'a'
            // into 'b' makes typing open the editor with "b".
            QKeyEvent changed(e->type(), 0, e->modifiers(), QString(key));
            QTableView::keyPressEvent(&changed);
            return;
        }
    }
    // Escape cancels the edit or insert in the dataset, even while the handler is given no say.
    if (e->key() == Qt::Key_Escape && ds && ds->Active()) {
        ds->Cancel();
        return;
    }
    // Enter on a cell opens its editor, as F2 does; in the editor it ends the edit.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState &&
        currentIndex().isValid() && edit(currentIndex(), EditKeyPressed, e))
        return;
    QTableView::keyPressEvent(e);
}

void TCtlDBGrid::mousePressEvent(QMouseEvent* e)
{
    // Whether the press is on the already current cell is decided before the base class moves the
    // current cell.
    const QModelIndex index = indexAt(e->position().toPoint());
    // A press on the cell that is already current is the first half of a
    // second click, which opens the editor once the button comes up.
    secondClick_ = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && index.isValid() &&
                   index == currentIndex() && state() != EditingState;
    if (index.isValid() && index.column() < fixedCols_) {
        // A fixed cell is never current: without the indicator it moves to
        // its record, keeping the column.
        const QModelIndex cur = currentIndex();
        if (!(options_ & dgIndicator) && e->button() == Qt::LeftButton && cur.isValid() && cur.row() != index.row())
            setCurrentIndex(model_->index(index.row(), cur.column()));
        secondClick_ = false;
        e->accept();
        return;
    }
    TDataSet* ds = DataSet();
    if (multiSelect_ && e->button() == Qt::LeftButton && ds && ds->Active() && index.isValid()) {
        // Ctrl toggles the row: erase returns 0 when the row was not selected, and then it is
        // added. A plain click empties the set and, when clearSelection_ is on, selects only the
        // clicked row.
        if (e->modifiers() & Qt::ControlModifier) {
            if (!selected_.erase(index.row()))
                selected_.insert(index.row());
        } else {
            selected_.clear();
            if (clearSelection_)
                selected_.insert(index.row());
        }
        viewport()->update();
        verticalHeader()->viewport()->update();
    }
    QTableView::mousePressEvent(e);
}

void TCtlDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class runs first, so the current cell is already final when the click is judged.
    QTableView::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    const bool second = secondClick_;
    secondClick_ = false;
    if (e->button() != Qt::LeftButton || !index.isValid() || index != currentIndex())
        return;
    // The click handler may switch editing for the cell before the editor opens.
    if (OnCellClick)
        OnCellClick(Columns(index.column()));
    if (second && state() != EditingState && index == currentIndex()) {
        // clickEdit_ lets edit() accept SelectedClicked only on this path.
        clickEdit_ = true;
        edit(index, SelectedClicked, e);
        clickEdit_ = false;
    }
}

// Each wheel event moves the current record by one row whatever the size of the turn, instead of
// scrolling. With no current cell, no open dataset or no focus, the wheel scrolls normally.
void TCtlDBGrid::wheelEvent(QWheelEvent* e)
{
    TDataSet* ds = DataSet();
    const int dy = e->angleDelta().y();
    if (!ds || !ds->Active() || dy == 0 || focusPolicy() == Qt::NoFocus || !currentIndex().isValid()) {
        QTableView::wheelEvent(e);
        return;
    }
    const QModelIndex cur = currentIndex();
    // Clamped at both ends: turning up on row 0 stays on row 0 and changes nothing.
    const int row = std::clamp(cur.row() + (dy < 0 ? 1 : -1), 0, model_->rowCount() - 1);
    if (row != cur.row())
        setCurrentIndex(model_->index(row, cur.column()));
    e->accept();
}

void TCtlDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Raised after every scroll, in either direction, however it was caused.
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

bool TCtlDBGrid::viewportEvent(QEvent* e)
{
    // The fixed cells show the same highlight and marks as the rest.
    if (e->type() == QEvent::Paint && fixedView_ && fixedView_->isVisible())
        fixedView_->viewport()->update();
    // The hint replaces the per-cell tooltip. Returning true stops the base class from showing its
    // own.
    if (e->type() == QEvent::ToolTip) {
        if (showHint_ && !Hint().isEmpty())
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), DisplayText(Hint()), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(e);
}

void TCtlDBGrid::DeleteRecords()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // The several-record path needs at least two selected rows; otherwise only the current record
    // is deleted.
    const bool several = multiSelect_ && selected_.size() >= 2;
    if (options_ & dgConfirmDelete) {
        const QString texto = several ? QStringLiteral("Delete all selected records?") : QStringLiteral("Delete record?");
        if (MessageDlg(texto, mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
    }
    try {
        if (several) {
            // Cancel drops any pending edit first, so moving between records does not post it.
            ds->Cancel();
            // Rows are deleted from the highest down, so the lower row numbers still point at the
            // same records; rows past the current count are skipped.
            for (auto it = selected_.rbegin(); it != selected_.rend(); ++it)
                if (*it < ds->RecordCount()) {
                    ds->SetRecNo(*it + 1);
                    ds->Delete();
                }
            selected_.clear();
        } else {
            ds->Delete();
            selected_.clear();
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    // Refreshes even after a failure, since some records may already be gone.
    DataSetChanged();
}

void TCtlDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

QString TCtlDBGrid::IniFile() const
{
    // Empty without ini storage, which makes both SaveLayout and RestoreLayout do nothing.
    return iniStorage_ ? iniStorage_->IniFileName() : QString();
}

QString TCtlDBGrid::LayoutKey(int column) const
{
    const TColumn& c = columns_.empty() ? autoColumns_[size_t(column)] : columns_[size_t(column)];
    // The key joins the grid's object name and the field name with a dot, so each column keeps its
    // entry after being moved.
    return QStringLiteral("%1.%2").arg(objectName(), c.FieldName);
}

void TCtlDBGrid::SaveLayout(const QString& section)
{
    const QString file = IniFile();
    if (file.isEmpty())
        return;
    const QString sec = section.isEmpty() ? iniStorage_->IniSection() : section;
    TIniFile ini(file);
    for (int i = 0; i < ColumnCount(); ++i)
        ini.WriteString(sec, LayoutKey(i), QStringLiteral("%1,%2").arg(i).arg(columnWidth(i)));
}

void TCtlDBGrid::RestoreLayout(const QString& section)
{
    const QString file = IniFile();
    if (file.isEmpty())
        return;
    const QString sec = section.isEmpty() ? iniStorage_->IniSection() : section;
    TIniFile ini(file);
    // Works on whichever list is active, declared or automatic.
    std::vector<TColumn>& cols = columns_.empty() ? autoColumns_ : columns_;
    std::multimap<int, QString> order;  // stored index -> field
    for (int i = 0; i < ColumnCount(); ++i) {
        const QString value = ini.ReadString(sec, LayoutKey(i), QString());
        if (value.isEmpty())
            continue;
        // An entry may give a position, a width, both or neither; each part is applied only if
        // present. Widths are set before reordering and move with their column.
        const TLayoutEntry entry = ParseLayoutEntry(value);
        if (entry.Index)
            order.emplace(*entry.Index, cols[size_t(i)].FieldName);
        if (entry.Width)
            cols[size_t(i)].Width = *entry.Width;
    }
    // Ascending order, so that each column lands where it was.
    for (const auto& [index, field] : order) {
        auto it = std::find_if(cols.begin(), cols.end(),
                               [&field = field](const TColumn& c) { return c.FieldName == field; });
        // Stored positions past the end are clamped: with 3 columns, position 5 becomes 2.
        const int to = std::clamp(index, 0, int(cols.size()) - 1);
        TColumn moved = *it;
        cols.erase(it);
        cols.insert(cols.begin() + to, moved);
    }
    // The column list changed in place, so the model is reset and all widths are pushed to the
    // view before the current cell is re-synced.
    model_->Reset();
    for (int i = 0; i < ColumnCount(); ++i)
        setColumnWidth(i, Columns(i).Width);
    SyncCurrent();
}
