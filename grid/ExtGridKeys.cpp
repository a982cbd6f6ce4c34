// TExtStringGrid: keys, mouse buttons, the blink timer and the clipboard
// short-cuts.
#include "grid/CellMarkup.h"
#include "grid/ExtGrid.h"
#include "grid/ExtUtil.h"
#include "grid/GridCombo.h"
#include "platform/rtl/FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimerEvent>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Navigation keys also clear the incremental search text in KeyDown.
bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Only these schemes are handed to the desktop; anything else could start a program.
bool OpenableLink(const QString& link)
{
    const QString l = link.trimmed().toLower();
    return l.startsWith(QStringLiteral("http://")) || l.startsWith(QStringLiteral("https://")) ||
           l.startsWith(QStringLiteral("mailto:"));
}

} // namespace

// ---- keys ------------------------------------------------------------------------------------

bool TExtStringGrid::event(QEvent* e)
{
    // A character short-cut of the window reaches it only with Alt held;
    // otherwise the grid keeps the character.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes the key arrive as an ordinary key press on the grid instead
        // of triggering the window's short-cut.
        auto* k = static_cast<QKeyEvent*>(e);
        if (!(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && !k->text().isEmpty() &&
            k->text().at(0).isPrint()) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::Paint) {
        const bool done = TStringGrid::event(e);
        // The soft frame is painted after the base paint, so it lies on top.
        PaintSoftFrame();
        return done;
    }
    return TStringGrid::event(e);
}

void TExtStringGrid::keyPressEvent(QKeyEvent* e)
{
    if (panning_) {
        // Any key ends panning, and is spent on it.
        EndPanning();
        e->accept();
        return;
    }
    // The keypad's "." is told apart from the main one for the character that follows.
    numpadDot_ = (e->modifiers() & Qt::KeypadModifier) && e->text() == QStringLiteral(".");
    // numpadDot_ holds only while the base handler runs, since WMChar reads it during that call.
    TStringGrid::keyPressEvent(e);
    numpadDot_ = false;
}

void TExtStringGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // While destroying_ is set, only the base handling runs.
    if (destroying_) {
        TStringGrid::KeyDown(Key, Shift);
        return;
    }
    // The old selection and the current cell are captured before the base moves them, so both
    // rectangles can be repainted and the original cell acted on.
    const TGridRect oldSel = Selection();
    const int keyRow = Row();
    const int keyCol = Col();
    const bool ctrl = Shift & Qt::ControlModifier;
    const bool shift = Shift & Qt::ShiftModifier;
    const bool alt = Shift & Qt::AltModifier;

    // Editing permission starts from goEditing or editingSwitchedOff_, and CanEditCell may
    // overrule it. The key still goes on to the base afterwards; WMChar swallows the space
    // character itself.
    if (Key == Qt::Key_Space && HasCheckBox(keyCol, keyRow)) {
        bool canEdit = (Options() & goEditing) || editingSwitchedOff_;
        CanEditCell(keyRow, RemapCol(keyCol), canEdit);
        if (canEdit && ToggleCheckBox(keyCol, keyRow, false) && OnCheckBoxClick)
            OnCheckBoxClick(this, RemapCol(keyCol), keyRow, GetCheckBoxState(keyCol, keyRow));
    }
    if (IsNavigationKey(Key))
        searchText_.clear();

    // Alt+Down on a list cell opens its list, as it does on any combo box.
    if (Key == Qt::Key_Down && alt && !ctrl && OpenComboList(keyCol, keyRow)) {
        // Zeroing Key tells the caller the key is spent.
        Key = 0;
        return;
    }

    TStringGrid::KeyDown(Key, Shift);
    // The base may consume the key or the grid may start being destroyed during that call.
    if (Key == 0 || destroying_)
        return;

    if (SelectionRectangle() && !(Selection() == oldSel)) {
        InvalidateCellRange(oldSel);
        InvalidateCellRange(Selection());
        lastSelection_ = Selection();
    }

    if (navigation_.AllowClipboardShortCuts() && ClipboardShortCut(Key, Shift))
        return;

    // OnCanInsertRow can veto the insertion. With pInsertAfter a row goes in below and becomes
    // current; otherwise a row goes in at the current row.
    if (Key == Qt::Key_Insert && navigation_.AllowInsertRow() && !ctrl && !shift && !alt && keyRow >= 0) {
        bool canInsert = true;
        if (OnCanInsertRow)
            OnCanInsertRow(this, keyRow, canInsert);
        if (!canInsert || destroying_)
            return;
        if (navigation_.InsertPosition() == pInsertAfter) {
            InsertRows(keyRow + 1, 1);
            if (OnAutoInsertRow)
                OnAutoInsertRow(this, keyRow + 1);
            if (keyRow + 1 < RowCount())
                SetRow(keyRow + 1);
        } else {
            // The row being edited moves down: what was typed stays in it and
            // is judged there first; a refused value keeps the user in it.
            if (!EndPendingEdit() || destroying_)
                return;
            InsertRows(keyRow, 1);
            if (OnAutoInsertRow)
                OnAutoInsertRow(this, keyRow);
        }
        return;
    }

    if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && mouseActions_.DisjunctRowSelect()) {
        if (!shift && !ctrl)
            ClearRowSelect();
        SelectRows(Shift);
    }

    if (Key == Qt::Key_Space && mouseActions_.DisjunctRowSelect() && Row() >= 0 && Row() < RowCount())
        SetRowSelected(Row(), !RowSelected(Row()));

    if (Key == Qt::Key_Delete && navigation_.AllowDeleteRow() && !alt) {
        // Only normal rows, between the fixed rows and the footers, can be deleted. The last
        // remaining normal row is cleared instead, so one always stays.
        const int normalRows = RowCount() - fixedFooters_ - FixedRows();
        if (normalRows < 1 || keyRow < FixedRows() || keyRow >= RowCount() - fixedFooters_)
            return;
        bool canDelete = true;
        if (OnCanDeleteRow)
            OnCanDeleteRow(this, keyRow, canDelete);
        if (!canDelete || destroying_)
            return;
        if (normalRows == 1)
            ClearRows(keyRow, 1);
        else
            RemoveRowsKeepFooters(keyRow, 1);
        if (OnAutoDeleteRow)
            OnAutoDeleteRow(this, keyRow);
        return;
    }

    // Tab in the last column before the right fixed columns wraps to the first normal column of
    // the next row, and from the last normal row back to the first.
    if (Key == Qt::Key_Tab && (Options() & goTabs) && fixedRightCols_ >= 1 &&
        keyCol == ColCount() - fixedRightCols_ - 1) {
        int next = keyRow + 1;
        if (keyRow >= RowCount() - fixedFooters_ - 1)
            next = FixedRows();
        FocusCell(FixedCols(), next, true);
    }
}

bool TExtStringGrid::ClipboardShortCut(int Key, Qt::KeyboardModifiers Shift)
{
    const bool ctrl = Shift & Qt::ControlModifier;
    const bool shift = Shift & Qt::ShiftModifier;
    // Ctrl+X and Shift+Del cut, Ctrl+V and Shift+Ins paste, and Ctrl+C and Ctrl+Ins copy.
    enum { none, copy, cut, paste } op = none;
    if (ctrl && Key == Qt::Key_X)
        op = cut;
    else if (ctrl && Key == Qt::Key_V)
        op = paste;
    else if (ctrl && (Key == Qt::Key_C || Key == Qt::Key_Insert))
        op = copy;
    else if (shift && Key == Qt::Key_Insert)
        op = paste;
    else if (shift && Key == Qt::Key_Delete)
        op = cut;
    if (op == none)
        return false;
    bool allow = true;
    if (op == cut && OnClipboardCut)
        OnClipboardCut(this, allow);
    else if (op == paste && OnClipboardPaste)
        OnClipboardPaste(this, allow);
    else if (op == copy && OnClipboardCopy)
        OnClipboardCopy(this, allow);
    // A recognised short-cut returns true even when a handler refuses it, so KeyDown stops
    // processing the key.
    if (!allow || destroying_)
        return true;
    if (op == cut)
        CutSelectionToClipboard();
    else if (op == paste)
        PasteFromClipboard();
    else
        CopySelectionToClipboard();
    return true;
}

void TExtStringGrid::WMChar(QChar Ch)
{
    // The keypad's "." becomes the decimal separator of the format settings when
    // ExcelStyleDecimalSeparator is on.
    if (Ch == u'.' && numpadDot_ && ExcelStyleDecimalSeparator())
        Ch = FormatSettings().DecimalSeparator;
    const int col = Col();
    const int row = Row();
    const bool check = HasCheckBox(col, row);
    // Space on a checkbox or radio cell is swallowed here; KeyDown already toggled the checkbox.
    if (Ch == u' ' && (check || IsRadio(col, row)))
        return;
    // Control characters other than backspace (8), and every character when editing is off, go to
    // KeyPress instead of opening the editor.
    if (!(Options() & goEditing) || (Ch.unicode() < 32 && Ch != QChar(8))) {
        KeyPress(Ch);
        return;
    }
    // The start key is recorded before the base may open the editor with it.
    session_.SetStartKey(Ch);
    if (!check)
        TStringGrid::WMChar(Ch);
}

void TExtStringGrid::KeyPress(QChar& Key)
{
    if (Key == QChar(27) && (Options() & goEditing)) {
        // Only an edit in progress has a text to give back; a cell changed by
        // the program after it became current keeps that change.
        if (!destroying_ && (session_.EditPending() || EditorMode()))
            RestoreEditText();
        // The base grid puts the editor's starting text back too, and would
        // hand it to the cell, which has its own text back already.
        const bool wasRestoring = std::exchange(restoringEdit_, true);
        const auto restored = qScopeGuard([&] { restoringEdit_ = wasRestoring; });
        TStringGrid::KeyPress(Key);
        return;
    }
    // Enter advances when focus is not on the grid itself, as when an editor has it, or when the
    // cell has a checkbox. Landing on a checkbox keeps Enter from the base.
    if (Key == QChar(13) && !destroying_) {
        const bool gridFocused = hasFocus() || viewport()->hasFocus();
        if (!(gridFocused && !HasCheckBox(Col(), Row()))) {
            AdvanceCell(Col(), Row(), true, false, false);
            if (HasCheckBox(Col(), Row()))
                return;
        }
    }
    // Typing searches only when editing is off.
    if (!Key.isNull() && !(Options() & goEditing) && navigation_.AutoGotoWhenSorted())
        SearchTyped(Key);
    TStringGrid::KeyPress(Key);
}

void TExtStringGrid::SearchTyped(QChar Key)
{
    if (Key == QChar(13) || Key == QChar(27))
        return;
    // In incremental mode characters are appended and backspace removes one; otherwise only the
    // last character is sought. Matching is a case-insensitive prefix test.
    if (navigation_.AutoGotoIncremental()) {
        if (Key == QChar(8))
            searchText_.chop(1);
        else
            searchText_ += Key;
    } else {
        searchText_ = QString(Key);
    }
    searchText_ = searchText_.toUpper();
    if (RowCount() < 2 || searchText_.isEmpty())
        return;
    // The sort column is used when sorting is shown; otherwise column 1 is searched.
    const int col = SortShow() ? RemapColInv(SortColumn()) : 1;
    if (col < 0 || col >= ColCount())
        return;
    // The first matching normal row from the top becomes current.
    for (int r = FixedRows(); r < RowCount() - fixedFooters_; ++r)
        if (Cells(col, r).toUpper().startsWith(searchText_)) {
            if (r != Row())
                SetRow(r);
            return;
        }
}

void TExtStringGrid::SelectRows(Qt::KeyboardModifiers Shift)
{
    if (Row() < 0 || Row() >= RowCount())
        return;
    // With Shift, every row in the selection's vertical span is marked.
    if (Shift & Qt::ShiftModifier) {
        const TGridRect s = Selection();
        for (int r = std::max(0, s.Top); r <= s.Bottom && r < RowCount(); ++r)
            SetRowSelected(r, true);
    } else {
        SetRowSelected(Row(), true);
    }
}

void TExtStringGrid::AdvanceCell(int ACol, int ARow, bool Forward, bool ShowEditor, bool Force)
{
    // Force advances even when AdvanceOnEnter is off.
    if (!navigation_.AdvanceOnEnter() && !Force)
        return;
    const int firstCol = FixedCols();
    const int firstRow = FixedRows();
    // The bounds are lambdas because inserting a row or column inside the walk changes them.
    auto lastCol = [this] { return ColCount() - fixedRightCols_ - 1; };
    auto lastRow = [this] { return RowCount() - fixedFooters_ - 1; };
    if (lastCol() < firstCol || lastRow() < firstRow)
        return;
    const bool leftRight = navigation_.AdvanceDirection() == adLeftRight;
    int c = std::clamp(ACol, firstCol, lastCol());
    int r = std::clamp(ARow, firstRow, lastRow());
    // A 3 by 2 normal area gives 6 cells, so the walk takes at most 7 steps.
    const long long cells = static_cast<long long>(lastCol() - firstCol + 1) * (lastRow() - firstRow + 1);
    // One full round at most: a grid where no cell can be entered stays put.
    for (long long guard = 0; guard <= cells; ++guard) {
        if (Forward) {
            if (leftRight) {
                // Moving left to right, the walk wraps to the next row. Past the last row it
                // either adds a row, which OnCanAddRow can refuse, or wraps to the top.
                if (++c > lastCol()) {
                    c = firstCol;
                    if (++r > lastRow()) {
                        if (navigation_.AdvanceInsert()) {
                            bool canAdd = true;
                            if (OnCanAddRow)
                                OnCanAddRow(this, canAdd);
                            if (!canAdd)
                                return;
                            // Above the footers, which keep their cells, graphics and heights.
                            InsertRows(RowCount() - fixedFooters_, 1);
                            r = lastRow();
                            if (OnAutoAddRow)
                                OnAutoAddRow(this, RowCount() - 1 - fixedFooters_);
                        } else {
                            r = firstRow;
                        }
                    }
                }
            } else {
                // Moving top to bottom, the walk wraps to the next column, and past the last
                // column it either adds a column or wraps to the first.
                if (++r > lastRow()) {
                    r = firstRow;
                    if (++c > lastCol()) {
                        if (navigation_.AdvanceInsert()) {
                            SetColCount(ColCount() + 1);
                            c = lastCol();
                            if (OnAutoInsertCol)
                                OnAutoInsertCol(this, ColCount() - 1);
                        } else {
                            c = firstCol;
                        }
                    }
                }
            }
        } else {
            // Going backward always wraps and never inserts.
            if (leftRight) {
                if (--c < firstCol) {
                    c = lastCol();
                    if (--r < firstRow)
                        r = lastRow();
                }
            } else {
                if (--r < firstRow) {
                    r = lastRow();
                    if (--c < firstCol)
                        c = lastCol();
                }
            }
        }
        if (destroying_)
            return;
        if (c == Col() && r == Row())
            return; // back where the walk started
        bool canEdit = (Options() & goEditing) || editingSwitchedOff_ || HasCheckBox(c, r);
        CanEditCell(r, RemapCol(c), canEdit);
        // Cells that cannot be edited, or that are fixed by rule, are stepped over.
        if (!canEdit || IsFixedCell(r, RemapCol(c)))
            continue;
        const int oldRow = Row();
        const int oldCol = RemapCol(Col());
        bool moved = false;
        {
            // advancing_ is true only while FocusCell runs and is cleared again on an exception.
            advancing_ = true;
            try {
                FocusCell(c, r, true);
            } catch (...) {
                advancing_ = false;
                throw;
            }
            advancing_ = false;
            // moved confirms that the focus really reached the target cell.
            moved = Col() == c && Row() == r;
        }
        if (moved && OnCellChanging) {
            bool allow = true;
            OnCellChanging(this, oldRow, oldCol, r, RemapCol(c), allow);
        }
        // The editor opens only when requested, and never on a checkbox cell.
        if (moved && (ShowEditor || HasCheckBox(c, r)) && !HasCheckBox(c, r))
            this->ShowEditor();
        return;
    }
}

// ---- mouse -------------------------------------------------------------------------------------

bool TExtStringGrid::UrlCell(int ACol, int ARow) const
{
    // Only plain text that is a URL counts, and only with URLShow on.
    return URLShow() && ExtUtil::TextKind(Cells(ACol, ARow), EnableHTML()) == ExtUtil::tkPlain &&
           ExtUtil::IsURL(Cells(ACol, ARow));
}

QString TExtStringGrid::AnchorAt(int ACol, int ARow, int X, int Y)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return QString();
    const QString text = Cells(ACol, ARow);
    if (ExtUtil::TextKind(text, EnableHTML()) != ExtUtil::tkMarkup)
        return UrlCell(ACol, ARow) ? text : QString();
    // Markup is laid out measure-only on a 1x1 scratch pixmap, with the mouse point, to find the
    // anchor under it. The rectangle is inset 2 px at top and left.
    QPixmap scratch(1, 1);
    QPainter p(&scratch);
    p.setFont(font());
    CellMarkup::TRenderParams prm;
    prm.Rect = CellRect(ACol, ARow).adjusted(2, 2, 0, 0);
    prm.Images = &imageList_;
    prm.Pictures = pictureContainer_;
    prm.Cache = &pictureCache_;
    prm.Mouse = QPoint(X, Y);
    prm.MeasureOnly = true;
    const CellMarkup::TRenderResult res = CellMarkup::Render(p, text, prm);
    return res.OnAnchor ? res.Anchor : QString();
}

bool TExtStringGrid::ParseCellAnchor(const QString& Anchor, int& ACol, int& ARow)
{
    // The prefix is found case-insensitively, and the text after its 7 characters is parsed as a
    // cell reference.
    const int at = Anchor.toUpper().indexOf(QStringLiteral("CELL://"));
    if (at < 0)
        return false;
    int row = 0, col = 0;
    if (!ExtUtil::CellReference(Anchor.mid(at + 7).trimmed(), row, col))
        return false;
    ACol = col;
    ARow = row;
    return true;
}

bool TExtStringGrid::HandleAnchorPress(int col, int row, int X, int Y)
{
    if (!URLShow() && ExtUtil::TextKind(Cells(col, row), EnableHTML()) != ExtUtil::tkMarkup)
        return false;
    const QString anchor = AnchorAt(col, row, X, Y);
    if (anchor.isEmpty())
        return false;
    bool autoHandle = true;
    // The handler may clear autoHandle. The press still counts as handled.
    if (OnAnchorClick)
        OnAnchorClick(this, row, RemapCol(col), anchor, autoHandle);
    if (!autoHandle || destroying_)
        return true;
    if (anchor.toUpper().contains(QStringLiteral("CELL://"))) {
        int c = 0, r = 0;
        // A reference outside the grid goes nowhere.
        if (ParseCellAnchor(anchor, c, r) && c >= FixedCols() && c < ColCount() && r >= FixedRows() &&
            r < RowCount())
            GotoCell(c, r);
        return true;
    }
    if (OpenableLink(anchor))
        QDesktopServices::openUrl(QUrl(anchor.trimmed()));
    return true;
}

bool TExtStringGrid::HandleZonePress(int col, int row)
{
    if (!(Options() & goRangeSelect))
        return false;
    const int fc = TStringGrid::FixedCols();
    const int fr = TStringGrid::FixedRows();
    const int lastCol = ColCount() - 1;
    const int lastRow = RowCount() - 1;
    if (lastCol < fc || lastRow < fr)
        return false;
    TGridRect target{-1, -1, -1, -1};
    // Zone 3 in the fixed corner selects every normal cell, zone 2 in a fixed column selects that
    // row, and zone 1 in a fixed row selects that column.
    if (mouseZone_ == 3 && mouseActions_.AllSelect() && col < fc && row < fr)
        target = TGridRect{fc, fr, lastCol, lastRow};
    else if (mouseZone_ == 2 && mouseActions_.RowSelect() && col < fc && row >= fr)
        target = TGridRect{fc, row, lastCol, row};
    else if (mouseZone_ == 1 && mouseActions_.ColSelect() && row < fr && col >= fc)
        target = TGridRect{col, fr, col, lastRow};
    else
        return false;
    FocusGrid();
    SetSelection(target);
    InvalidateGrid();
    return true;
}

bool TExtStringGrid::HandleRadioPress(int col, int row, int X, int Y)
{
    TCellGraphic* g = GetCellGraphic(col, row);
    // Only graphics of Kind 6 or 9 with at least one string take radio clicks.
    if (!g || (g->Kind != 6 && g->Kind != 9) || g->Strings.isEmpty())
        return false;
    bool canEdit = (Options() & goEditing) || editingSwitchedOff_;
    CanEditCell(row, RemapCol(col), canEdit);
    if (!canEdit)
        return false;
    const QRect r = CellRect(col, row);
    const QFontMetrics fm(font());
    // Kind 9 is always laid out vertically; Kind 6 only when Value1 is 0.
    const bool vertical = g->Kind == 6 ? g->Value1 == 0 : true;
    int idx = -1;
    if (vertical) {
        // An offset of 40 px with 16 px lines picks item 2.
        idx = (Y - r.top()) / std::max(1, fm.height());
    } else {
        int x = r.left();
        for (int i = 0; i < g->Strings.size(); ++i) {
            // Each horizontal item spans its text width plus 12 px; the first one whose right edge
            // lies past X is picked.
            x += fm.horizontalAdvance(g->Strings.at(i)) + 12;
            if (X < x) {
                idx = i;
                break;
            }
        }
    }
    if (idx < 0 || idx >= g->Strings.size())
        return false;
    g->Index = idx;
    // Kind 9 also writes the chosen string into the cell.
    if (g->Kind == 9)
        SetCells(col, row, g->Strings.at(idx));
    InvalidateCell(col, row);
    if (OnRadioClick)
        OnRadioClick(this, RemapCol(col), row, idx);
    return true;
}

void TExtStringGrid::ContractNode(int ARow)
{
    TCellGraphic* g = GetCellGraphic(0, ARow);
    // Only a column-0 graphic of Kind 8 whose State is false is contracted; true State marks it
    // contracted.
    if (!g || g->Kind != 8 || g->State)
        return;
    const int real = RealRowIndex(ARow);
    int last = RowCount() - 1 - fixedFooters_;
    // A positive Value1 limits the span. Row 4 with Value1 3 hides display rows 5 and 6. Otherwise
    // the span runs up to the next node.
    if (g->Value1 > 0) {
        last = std::min(last, ARow + g->Value1 - 1);
    } else {
        for (int r = ARow + 1; r <= last; ++r)
            if (IsNode(r)) {
                last = r - 1;
                break;
            }
    }
    g->State = true;
    if (last > ARow)
        HideRows(real + 1, real + (last - ARow));
    InvalidateCell(0, ARow);
}

void TExtStringGrid::ExpandNode(int ARow)
{
    TCellGraphic* g = GetCellGraphic(0, ARow);
    if (!g || g->Kind != 8 || !g->State)
        return;
    const int real = RealRowIndex(ARow);
    // The span ends just before the next node's real row, or at the end of the grid.
    int nextReal = INT_MAX;
    for (int r = ARow + 1; r < RowCount(); ++r)
        if (IsNode(r)) {
            nextReal = RealRowIndex(r) - 1;
            break;
        }
    g->State = false;
    int to = nextReal;
    if (g->Value1 > 0)
        to = std::min(to, real + g->Value1 - 1);
    UnHideRows(real + 1, to);
    InvalidateCell(0, ARow);
}

bool TExtStringGrid::IsNodeExpanded(int ARow) const
{
    const TCellGraphic* g = GetCellGraphic(0, ARow);
    return g && g->Kind == 8 && !g->State;
}

void TExtStringGrid::mousePressEvent(QMouseEvent* e)
{
    if (panning_) {
        // Any click ends panning.
        EndPanning();
        e->accept();
        return;
    }
    const QPoint pt = e->position().toPoint();
    // A middle click starts panning when IntelliPan allows it: a 50 ms timer drives PanStep and
    // the viewport grabs the mouse.
    if (e->button() == Qt::MiddleButton && IntelliPan() != ipNone) {
        panning_ = true;
        panOrigin_ = pt;
        panTimer_ = startTimer(50);
        viewport()->grabMouse();
        QToolTip::hideText();
        viewport()->update();
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && !destroying_) {
        // The hint cell is reset and the press point recorded before the grid's own handling.
        hintCol_ = hintRow_ = -1;
        pressPoint_ = pt;
        int col = -1, row = -1;
        MouseToCell(pt.x(), pt.y(), col, row);
        pressOnCell_ = col >= 0 && row >= 0;
        unmarkRow_ = -1;
        if (pressOnCell_ && HandleLeftPress(col, row, e->modifiers(), pt.x(), pt.y())) {
            e->accept();
            return;
        }
    }
    // Presses that HandleLeftPress did not take go on to the base grid.
    TStringGrid::mousePressEvent(e);
}

bool TExtStringGrid::HandleLeftPress(int col, int row, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const int fc = TStringGrid::FixedCols();
    const int fr = TStringGrid::FixedRows();
    const int real = RemapCol(col);
    const bool fixedByRule = row >= fr && col >= fc && IsFixedCell(row, real);
    // With fixed-as-buttons on and both fixed grid lines shown, a fixed cell is marked pressed.
    if (FixedAsButtons() && (Options() & goFixedVertLine) && (Options() & goFixedHorzLine) &&
        (col < fc || row < fr || fixedByRule)) {
        // Drawn pressed until the release.
        pressedFixedCol_ = col;
        pressedFixedRow_ = row;
        InvalidateCell(col, row);
    }
    // Without Shift or Ctrl, a press inside a selection of more than one cell keeps it and skips
    // the base handling.
    if (OleDropSource() && col >= fc && row >= fr && !(Shift & (Qt::ShiftModifier | Qt::ControlModifier))) {
        const TGridRect sel = Selection();
        if (sel.Contains(col, row) && (sel.Left != sel.Right || sel.Top != sel.Bottom)) {
            // The selection stays for a drag; a release without one selects the cell.
            pressKeptSelection_ = true;
            FocusGrid();
            return true;
        }
    }
    // Cells fixed by rule get the base press and then OnClickCell with the real column.
    if (fixedByRule) {
        TStringGrid::MouseDown(Qt::LeftButton, Shift, X, Y);
        if (OnClickCell && !destroying_)
            OnClickCell(this, row, real);
        return true;
    }
    // A click in column 0 on a node toggles it between expanded and contracted.
    if (col == 0 && IsNode(row)) {
        const int realRow = RealRowIndex(row);
        if (IsNodeExpanded(row)) {
            ContractNode(row);
            if (OnContractNode)
                OnContractNode(this, row, realRow);
        } else {
            ExpandNode(row);
            if (OnExpandNode)
                OnExpandNode(this, row, realRow);
        }
        if (row >= fr)
            SetRow(row);
        return true;
    }
    const bool normal = col >= fc && row >= fr;
    if (normal && HandleRadioPress(col, row, X, Y))
        return true;
    // Graphics of Kind 17 are marked pressed until the release.
    if (normal && GetCellGraphicKind(col, row) == 17) {
        pressedButtonCol_ = col;
        pressedButtonRow_ = row;
        InvalidateCell(col, row);
        return true;
    }
    if (mouseActions_.DisjunctRowSelect() && normal) {
        // Ctrl on an already marked row records it in unmarkRow_; without Ctrl, row marks are
        // cleared.
        if (Shift & Qt::ControlModifier) {
            if (RowSelected(row))
                unmarkRow_ = row;
        } else {
            ClearRowSelect();
        }
    }
    if (HandleAnchorPress(col, row, X, Y))
        return true;
    if (HandleZonePress(col, row))
        return true;
    // The checkbox toggles only when editing is allowed, and focus then moves to its cell.
    if (normal && HasCheckBox(col, row)) {
        bool canEdit = (Options() & goEditing) || editingSwitchedOff_;
        CanEditCell(row, real, canEdit);
        if (canEdit) {
            FocusGrid();
            if (ToggleCheckBox(col, row, false) && OnCheckBoxClick)
                OnCheckBoxClick(this, real, row, GetCheckBoxState(col, row));
            if (!destroying_ && (col != Col() || row != Row()))
                FocusCell(col, row, true);
            InvalidateCell(col, row);
            return true;
        }
    }
    return false;
}

void TExtStringGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    // A double click within 4 px of a border in row 0 autosizes the column to the left of that
    // border. The right edge sizes this column, the left edge the one before it.
    if (e->button() == Qt::LeftButton && (Options() & goColSizing) && TStringGrid::FixedRows() > 0) {
        int col = -1, row = -1;
        MouseToCell(pt.x(), pt.y(), col, row);
        if (row == 0 && col >= 0) {
            const QRect r = CellRect(col, row);
            if (pt.x() - r.left() < 4 && col - 1 >= TStringGrid::FixedCols()) {
                AutoSizeCol(col - 1);
                e->accept();
                return;
            }
            if (r.left() + r.width() - pt.x() <= 4 && col >= TStringGrid::FixedCols()) {
                AutoSizeCol(col);
                e->accept();
                return;
            }
        }
    }
    TStringGrid::mouseDoubleClickEvent(e);
}

// ---- timer --------------------------------------------------------------------------------------

void TExtStringGrid::timerEvent(QTimerEvent* e)
{
    // A timer id of 0 means that timer is not running.
    if (e->timerId() == blinkTimer_ && blinkTimer_ != 0) {
        TimerTick();
        return;
    }
    if (e->timerId() == panTimer_ && panTimer_ != 0) {
        PanStep();
        return;
    }
    TStringGrid::timerEvent(e);
}

void TExtStringGrid::TimerTick()
{
    if (destroying_)
        return;
    // While hovering, focus follows the cursor over normal cells, but only when the viewport is
    // the widget under it.
    if (Hovering() && isVisible()) {
        const QPoint global = QCursor::pos();
        if (QApplication::widgetAt(global) == viewport()) {
            const QPoint p = viewport()->mapFromGlobal(global);
            int col = -1, row = -1;
            MouseToCell(p.x(), p.y(), col, row);
            if (col >= TStringGrid::FixedCols() && row >= TStringGrid::FixedRows() &&
                col < ColCount() - fixedRightCols_ && row < RowCount() - fixedFooters_) {
                FocusGrid();
                if (col != Col() || row != Row())
                    FocusCell(col, row, true);
            }
        }
    }
    blinkOn_ = !blinkOn_;
    const int fc = TStringGrid::FixedCols();
    const int fr = TStringGrid::FixedRows();
    // The bounds reach one past the visible count, clamped, so partly visible cells are included.
    const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
    // Cells whose text contains "<BLI" in any case are repainted on each tick.
    auto blinks = [this](int c, int r) { return Cells(c, r).toUpper().contains(QStringLiteral("<BLI")); };
    for (int r = TopRow(); r <= lastRow; ++r)
        for (int c = LeftCol(); c <= lastCol; ++c)
            if (blinks(c, r))
                InvalidateCell(c, r);
    // Fixed rows and fixed columns are scanned too, within the visible span.
    for (int r = 0; r < fr && r < RowCount(); ++r)
        for (int c = LeftCol(); c <= lastCol; ++c)
            if (blinks(c, r))
                InvalidateCell(c, r);
    for (int c = 0; c < fc && c < ColCount(); ++c)
        for (int r = TopRow(); r <= lastRow; ++r)
            if (blinks(c, r))
                InvalidateCell(c, r);
}

void TExtStringGrid::EndPanning()
{
    panning_ = false;
    if (panTimer_ != 0)
        killTimer(panTimer_);
    panTimer_ = 0;
    // The mouse is released only if the viewport still holds it.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    viewport()->update();
}

void TExtStringGrid::PanStep()
{
    if (!panning_)
        return;
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const int dx = p.x() - panOrigin_.x();
    const int dy = p.y() - panOrigin_.y();
    const bool vert = IntelliPan() == ipVertical || IntelliPan() == ipBoth;
    const bool horz = IntelliPan() == ipHorizontal || IntelliPan() == ipBoth;
    int top = TopRow();
    int left = LeftCol();
    // With the cursor more than 16 px from the origin, each 50 ms tick scrolls one row or column,
    // clamped to the normal area.
    if (vert && std::abs(dy) > 16)
        top += dy > 0 ? 1 : -1;
    if (horz && std::abs(dx) > 16)
        left += dx > 0 ? 1 : -1;
    top = std::clamp(top, TStringGrid::FixedRows(), std::max(TStringGrid::FixedRows(), RowCount() - 1));
    left = std::clamp(left, TStringGrid::FixedCols(), std::max(TStringGrid::FixedCols(), ColCount() - 1));
    if (top != TopRow())
        SetTopRow(top);
    if (left != LeftCol())
        SetLeftCol(left);
}

bool TExtStringGrid::OpenComboList(int ACol, int ARow)
{
    // Only the current normal cell with editing on, and with no special editor open yet,
    // qualifies.
    if (!(Options() & goEditing) || session_.SpecialEditor() || ACol < TStringGrid::FixedCols() ||
        ARow < TStringGrid::FixedRows() || ACol != Col() || ARow != Row())
        return false;
    TEditorType kind = 0;
    GetCellEditor(RemapCol(ACol), ARow, kind);
    // Only editor kinds 2 and 3 have a list to drop down.
    if (kind != 2 && kind != 3)
        return false;
    ShowEditor();
    // The popup opens only when it is not already dropped down; the key is taken either way.
    if (session_.SpecialEditor() && combo_->isVisible() && !combo_->DroppedDown())
        combo_->showPopup();
    return true;
}
