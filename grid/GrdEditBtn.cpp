/*
 * Implements an edit with a small button at its right edge. TGrdEditButton paints a bevel, sunken
 * while pressed, and then a centred glyph or its caption. TGrdEditBtn owns the button as a child
 * and places it on every resize. It also reserves a right text margin so that text does not run
 * under the button. A click focuses the edit and then calls the virtual ClickButton.
 * TGrdUnitEditBtn widens that margin by UnitSpace through ExtraSpace, pops up its unit list from
 * ClickButton and paints the chosen unit just left of the button.
 */
#include "grid/GrdEditBtn.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// ---- TGrdEditButton -------------------------------------------------------------

TGrdEditButton::TGrdEditButton(QWidget* parent) : QAbstractButton(parent)
{
    // The button never takes focus, so clicking it leaves keyboard focus with the edit.
    setFocusPolicy(Qt::NoFocus);
    resize(20, 25);
}

void TGrdEditButton::SetGlyph(const QPixmap& g)
{
    glyph_ = g;
    update();
}

void TGrdEditButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton o;
    o.initFrom(this);
    o.rect = rect();
    o.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    p.fillRect(rect(), palette().button());
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &o, &p, this);
    // Pressed content moves one pixel right and down.
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
    if (!glyph_.isNull()) {
        p.drawPixmap(rect().center() - QPoint(glyph_.width() / 2, glyph_.height() / 2) + shift, glyph_);
        return;
    }
    p.setPen(palette().buttonText().color());
    p.drawText(rect().translated(shift), Qt::AlignCenter, text());
}

// ---- TGrdEditBtn ----------------------------------------------------------------

TGrdEditBtn::TGrdEditBtn(QWidget* parent) : TMaskEdit(parent), button_(new TGrdEditButton(this))
{
    button_->resize(15, 17);
    // Focus moves to the edit first, so an OnClickBtn handler sees it focused.
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (isEnabled() && !hasFocus())
            setFocus();
        ClickButton();
    });
    PlaceButton();
}

TGrdEditBtn::~TGrdEditBtn() = default;

void TGrdEditBtn::ClickButton()
{
    if (OnClickBtn)
        OnClickBtn(this);
}

void TGrdEditBtn::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // F4 is consumed: setting Key to 0 keeps the masked edit from handling it.
    if (Key == Qt::Key_F4) {
        ClickButton();
        Key = 0;
        return;
    }
    // With EditorEnabled off, Enter is swallowed before the masked edit sees it.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !editorEnabled_) {
        Key = 0;
        return;
    }
    TMaskEdit::KeyDown(Key, Shift);
}

void TGrdEditBtn::DoEnter()
{
    TMaskEdit::DoEnter();
    if (autoSelect_)
        selectAll();
}

void TGrdEditBtn::resizeEvent(QResizeEvent* e)
{
    TMaskEdit::resizeEvent(e);
    PlaceButton();
}

void TGrdEditBtn::PlaceButton()
{
    const int h = qMin(17, height());
    const int frame = hasFrame() ? 2 : 0;
    // The button is 15 pixels wide, at most 17 tall and centred vertically; for example, height 21
    // with a frame gives (width-17, 2, 15, 17).
    button_->setGeometry(width() - 15 - frame, (height() - h) / 2, 15, h);
    // The right margin is the button width plus 3 plus ExtraSpace, for example 15+3+20 = 38 for a
    // unit edit.
    setTextMargins(0, 0, 15 + 3 + ExtraSpace(), 0);
}

// ---- TGrdUnitEditBtn --------------------------------------------------------------

TGrdUnitEditBtn::TGrdUnitEditBtn(QWidget* parent) : TGrdEditBtn(parent)
{
    // Placed again because, inside TGrdEditBtn's constructor, the virtual ExtraSpace still
    // resolved to the base version and returned 0.
    PlaceButton();
}

void TGrdUnitEditBtn::SetUnitID(const QString& u)
{
    unitID_ = u;
    update();
}

void TGrdUnitEditBtn::SetUnitSpace(int v)
{
    // Negative space becomes 0, and the margin is recomputed because ExtraSpace returns this
    // value.
    unitSpace_ = v < 0 ? 0 : v;
    PlaceButton();
    update();
}

void TGrdUnitEditBtn::ClickButton()
{
    // With no units, no menu opens and OnClickBtn is not fired.
    if (units_.isEmpty())
        return;
    QMenu menu(this);
    for (const QString& u : units_)
        menu.addAction(u);
    // The menu opens below the button's bottom-left corner and blocks until it closes; a null
    // result means it was dismissed.
    const QAction* chosen = menu.exec(Button()->mapToGlobal(QPoint(0, Button()->height())));
    if (chosen)
        SetUnitID(chosen->text());
    // OnClickBtn fires after the choice, including when the menu was dismissed.
    TGrdEditBtn::ClickButton();
}

void TGrdUnitEditBtn::paintEvent(QPaintEvent* e)
{
    TGrdEditBtn::paintEvent(e);
    if (unitID_.isEmpty())
        return;
    QPainter p(this);
    const int right = Button()->geometry().left() - 2;
    p.setPen(palette().text().color());
    // The unit is drawn in the UnitSpace pixels that end 2 pixels left of the button.
    p.drawText(QRect(right - unitSpace_, 0, unitSpace_, height()), Qt::AlignVCenter | Qt::AlignLeft, unitID_);
}
