/*
 * Implements the grid's combo box on top of QComboBox. Most setters store a member and call
 * update() so that paintEvent redraws with the new value. The style decides whether the combo is
 * editable. The max length can only be applied while a line edit exists, so SetStyle and
 * SetMaxLength both reapply it. When Flat is on, paintEvent draws the text area and a button of
 * ButtonWidth itself. That button is raised while the mouse is inside (tracked by enterEvent and
 * leaveEvent), while the combo has focus, or when Etched is set. showPopup fires OnDropDown and
 * widens the list to DropWidth before it opens.
 */
#include "grid/GrdComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TGrdCustomCombo::TGrdCustomCombo(QWidget* parent) : QComboBox(parent)
{
    // The default width is the style's scroll-bar thickness plus two pixels; SetButtonWidth's
    // 14..32 range is not applied here, so this value may lie outside it.
    buttonWidth_ = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    setMaxVisibleItems(8);
    // Run once so that the initial style's editable state and line-edit cap are set up; csDropDown
    // is editable and maxLength_ is 0, so the cap becomes 32767.
    SetStyle(csDropDown);
}

void TGrdCustomCombo::SetButtonWidth(int v)
{
    // Out-of-range widths are dropped without notice; for example, 40 keeps the old width.
    if (v < 14 || v > 32)
        return;
    buttonWidth_ = v;
    update();
}

void TGrdCustomCombo::SetFlat(bool v)
{
    flat_ = v;
    // Flat and the native frame are opposites: a flat combo hides Qt's frame.
    setFrame(!v);
    update();
}

void TGrdCustomCombo::SetEtched(bool v)
{
    etched_ = v;
    update();
}

void TGrdCustomCombo::SetDropWidth(int v)
{
    // Negative widths become 0; showPopup uses the larger of this and the control's width, so 0
    // gives the control's width.
    dropWidth_ = v < 0 ? 0 : v;
}

void TGrdCustomCombo::SetStyle(TComboStyle s)
{
    style_ = s;
    // Only csDropDown and csSimple take typed text; the list and owner-draw styles become
    // non-editable.
    const bool editable = s == csDropDown || s == csSimple;
    // The text part goes later, and would take the focus of the combo with
    // it: it no longer stands for the combo.
    if (QLineEdit* old = editable ? nullptr : lineEdit())
        old->setFocusProxy(nullptr);
    setEditable(editable);
    if (editable && lineEdit())
        lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

QStringList TGrdCustomCombo::Items() const
{
    QStringList r;
    r.reserve(count());
    for (int i = 0; i < count(); ++i)
        r << itemText(i);
    return r;
}

void TGrdCustomCombo::SetItems(const QStringList& items)
{
    // The text is saved before clear() empties it, so an editable combo shows the same text after
    // its list is replaced.
    const QString keep = currentText();
    clear();
    addItems(items);
    if (sorted_)
        model()->sort(0);
    if (isEditable())
        setEditText(keep);
}

void TGrdCustomCombo::SetMaxLength(int v)
{
    maxLength_ = v < 0 ? 0 : v;
    if (lineEdit())
        lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TGrdCustomCombo::SetSorted(bool v)
{
    sorted_ = v;
    // Turning Sorted off keeps the current order; it only stops later SetItems calls from sorting.
    if (v)
        model()->sort(0);
}

void TGrdCustomCombo::SetText(const QString& s)
{
    if (isEditable()) {
        // Exact, case-sensitive match: "abc" does not select "ABC".
        const int i = findText(s, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i >= 0)
            setCurrentIndex(i);
        // An editable combo shows the given text even when no item matches; a matching item is
        // selected first.
        setEditText(s);
        return;
    }
    // On a non-editable combo, no match gives index -1, which leaves no item selected.
    setCurrentIndex(findText(s, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TGrdCustomCombo::SetDroppedDown(bool v)
{
    if (v)
        showPopup();
    else
        hidePopup();
}

void TGrdCustomCombo::showPopup()
{
    // OnDropDown runs before the list is sized and shown, so a handler can still change the items.
    if (OnDropDown)
        OnDropDown(this);
    if (view())
        view()->setMinimumWidth(qMax(dropWidth_, width()));
    // DroppedDown reads this flag rather than the view's visibility.
    droppedDown_ = true;
    QComboBox::showPopup();
}

void TGrdCustomCombo::hidePopup()
{
    droppedDown_ = false;
    QComboBox::hidePopup();
}

void TGrdCustomCombo::paintEvent(QPaintEvent* e)
{
    // A non-flat combo is drawn entirely by the style.
    if (!flat_) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionComboBox o;
    initStyleOption(&o);
    // The frame is dropped from the option so the label is drawn without a 3D border.
    o.frame = false;
    // A disabled control gets the window colour behind its text instead of the base colour.
    p.fillRect(rect(), isEnabled() ? palette().base() : palette().window());
    p.drawControl(QStyle::CE_ComboBoxLabel, o);
    // A simple combo has no drop-down button, so only the label is drawn.
    if (style_ == csSimple)
        return;
    // The flat button: a face-coloured box with the arrow, raised while the
    // mouse is over the control or it has the focus.
    const QRect button(width() - buttonWidth_, 0, buttonWidth_, height());
    p.fillRect(button, palette().button());
    // Light on the top and left edges with dark on the bottom and right gives the raised look.
    if (mouseInside_ || hasFocus() || etched_) {
        p.setPen(palette().light().color());
        p.drawLine(button.topLeft(), button.bottomLeft());
        p.drawLine(button.topLeft(), button.topRight());
        p.setPen(palette().dark().color());
        p.drawLine(button.bottomLeft(), button.bottomRight());
        p.drawLine(button.topRight(), button.bottomRight());
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow sits 3 pixels inside the button on every side.
    arrow.rect = button.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void TGrdCustomCombo::enterEvent(QEnterEvent* e)
{
    mouseInside_ = true;
    // Repaint so that the flat button's raised edge follows the mouse.
    update();
    QComboBox::enterEvent(e);
}

void TGrdCustomCombo::leaveEvent(QEvent* e)
{
    mouseInside_ = false;
    update();
    QComboBox::leaveEvent(e);
}

void TGrdCustomCombo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Repaint so that the raised edge follows the focus.
    update();
}

void TGrdCustomCombo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    update();
}
