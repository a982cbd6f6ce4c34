#include "grid/GridCombo.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditorExit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

TGridCombo::TGridCombo(TExtStringGrid* grid) : TGrdComboBox(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridCombo"));
    SetButtonWidth(16);
    hide();
    setEnabled(false);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { FireChange(); });
    // Tab in the open list takes the highlighted item and ends the edit,
    // as it does with the list closed (the list's own handling would send
    // the focus out of the grid).
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    view()->window()->installEventFilter(this);
}

void TGridCombo::showPopup()
{
    // A list opened by a press (the grid's DirectComboDrop) gets that
    // press's release, and maybe the second click of a double click on the
    // cell, where it opened.
    const bool byPress = QApplication::mouseButtons() & Qt::LeftButton;
    TGrdComboBox::showPopup();
    openingRelease_ = byPress;
    swallowRelease_ = false;
    haveClickPoint_ = false;
    shownAt_.start();
}

bool TGridCombo::SwallowListClick(QEvent* e)
{
    const auto near = [this](const QPoint& p) {
        return haveClickPoint_ && (p - clickPoint_).manhattanLength() <= QApplication::startDragDistance();
    };
    switch (e->type()) {
    case QEvent::MouseMove: {
        // The opening press dragged onto an item is released there as a pick.
        if (!openingRelease_)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (!haveClickPoint_) {
            clickPoint_ = at;
            haveClickPoint_ = true;
        } else if (!near(at)) {
            openingRelease_ = false;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (openingRelease_) {
            openingRelease_ = false;
            clickPoint_ = at;
            haveClickPoint_ = true;
            return true;
        }
        const bool swallow = swallowRelease_;
        swallowRelease_ = false;
        return swallow;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Only the second click of a double click on the cell, there and
        // then, is not a pick.
        openingRelease_ = false;
        swallowRelease_ = shownAt_.isValid() && shownAt_.elapsed() < QApplication::doubleClickInterval() &&
                          near(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return swallowRelease_;
    }
    default:
        return false;
    }
}

bool TGridCombo::eventFilter(QObject* watched, QEvent* e)
{
    // The click that opened the list neither picks an item nor closes it.
    if (watched == view()->viewport() && SwallowListClick(e))
        return true;
    if (watched == view() && e->type() == QEvent::KeyPress && ListKeyToGrid(static_cast<QKeyEvent*>(e)))
        return true;
    // Nor are they a short-cut of the window behind the list (an undo on Esc).
    if (watched == view() && e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            e->accept();
            return true;
        }
    }
    return TGrdComboBox::eventFilter(watched, e);
}

bool TGridCombo::ListKeyToGrid(QKeyEvent* k)
{
    // In the open list Tab, Enter, Escape and the side arrows end the edit
    // as they do with the list closed (the list's own handling would only
    // close it, or send the focus out of the grid); Up, Down and the page
    // keys stay in the list.
    int key = k->key();
    Qt::KeyboardModifiers mods = k->modifiers();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The highlighted item is the user's choice.
        const QModelIndex i = view()->currentIndex();
        if (i.isValid() && i.row() != currentIndex()) {
            setCurrentIndex(i.row());
            FireChange();
        }
        break;
    }
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    k->accept();
    // The list closes and the edit ends here and now, as with the list
    // closed: the keys typed behind this one belong to whatever the end
    // leaves focused (the grid, the next cell, or a box of the validation,
    // which comes up over the window with the list already gone).
    hidePopup();
    if (isVisible() && !grid_->EndSpecialEdit(key, mods) && lineEdit())
        lineEdit()->end(false);
    return true;
}

bool TGridCombo::ListOnly() const { return Style() == csDropDownList; }

void TGridCombo::SizeDropDownWidth()
{
    const QFontMetrics fm(grid_->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(itemText(i)));
    widest += count() > DropDownCount() ? 25 : 8;
    SetDropWidth(qMax(widest, width()));
}

bool TGridCombo::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (grid_->Options() & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TGrdComboBox::event(e);
}

void TGridCombo::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    Qt::KeyboardModifiers mods = e->modifiers();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    const bool listMode = ListOnly() || DroppedDown();
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        toGrid = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        toGrid = listMode;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
        toGrid = !listMode;
        break;
    default:
        break;
    }
    if (!toGrid) {
        TGrdComboBox::keyPressEvent(e);
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            FireChange();
        const QString typed = e->text();
        if (grid_->Lookup() && lineEdit() && typed.size() == 1 && typed.at(0) >= QLatin1Char(' '))
            Complete();
        return;
    }
    e->accept();
    if (!grid_->EndSpecialEdit(key, mods) && lineEdit())
        lineEdit()->end(false);
}

void TGridCombo::wheelEvent(QWheelEvent* e)
{
    e->accept();
    const int delta = e->angleDelta().y();
    int i = currentIndex();
    if (delta < 0 && i < count() - 1)
        ++i;
    else if (delta > 0 && i > 0)
        --i;
    if (i == currentIndex())
        return;
    setCurrentIndex(i);
    FireChange();
}

void TGridCombo::focusOutEvent(QFocusEvent* e)
{
    TGrdComboBox::focusOutEvent(e);
    if (!GridEditorExit::LeftByUser(this, e))
        return;
    // Opening the list moves the focus into it (a second focus change, not
    // marked as the pop-up's): the edit goes on there.
    const QWidget* f = QApplication::focusWidget();
    if (f && (isAncestorOf(f) || (view() && f->window() == view()->window())))
        return;
    if (grid_->LookupHistory() && !currentText().isEmpty() && findText(currentText()) < 0)
        addItem(currentText());
    grid_->HideCellEditor();
}

void TGridCombo::Complete()
{
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    if (typed.isEmpty() || edit->cursorPosition() < typed.size())
        return;
    const Qt::CaseSensitivity cs = grid_->LookupCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (item.size() > typed.size() && item.startsWith(typed, cs)) {
            edit->setText(item);
            edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
            return;
        }
    }
}

void TGridCombo::FireChange()
{
    if (grid_->Destroying())
        return;
    const int col = grid_->RemapCol(grid_->Col());
    const int row = grid_->Row();
    const int i = currentIndex();
    const QString text = i >= 0 ? itemText(i) : QString();
    if (grid_->OnComboChange)
        grid_->OnComboChange(grid_, col, row, i, text);
    if (grid_->OnComboObjectChange)
        grid_->OnComboObjectChange(grid_, col, row, i, text, i >= 0 ? itemData(i).value<QObject*>() : nullptr);
}
