/*
 * Shows small frameless windows that float above the grid without taking the focus, all created
 * hidden. TArrowWindow takes its shape from Outline: the constructor sizes the window to the
 * polygon's bounding box and masks it to the polygon, so the solid fill that paintEvent draws
 * appears only as the arrow. TPopupButton is a pop-up panel that paints a raised bevel and centres
 * its caption; SetCaption stores the text and schedules a repaint.
 */
#include "grid/ArrowWindow.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>

TArrowWindow::TArrowWindow(int direction, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), direction_(direction)
{
    // Showing the arrow does not activate it, so the window that has the focus keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QPolygon outline = Outline(direction);
    const QRect r = outline.boundingRect();
    // The outline starts at (0,0), so the bounding box's right and bottom edges give the size:
    // direction 0 reaches x 10 and y 9, giving an 11 by 10 window.
    resize(r.right() + 1, r.bottom() + 1);
    // Winding fill makes the whole enclosed outline opaque; everything outside it is cut from the
    // window.
    setMask(QRegion(outline, Qt::WindingFill));
    hide();
}

QPolygon TArrowWindow::Outline(int direction)
{
    switch (direction) {
    case 0:
        return QPolygon({QPoint(5, 0), QPoint(10, 5), QPoint(7, 5), QPoint(7, 9), QPoint(3, 9), QPoint(3, 5),
                         QPoint(0, 5)});
    case 1:
        return QPolygon({QPoint(3, 0), QPoint(7, 0), QPoint(7, 4), QPoint(9, 4), QPoint(5, 8), QPoint(1, 4),
                         QPoint(3, 4)});
    case 2:
        return QPolygon({QPoint(0, 3), QPoint(0, 7), QPoint(4, 7), QPoint(4, 10), QPoint(8, 5), QPoint(4, 0),
                         QPoint(4, 3)});
    default:
        return QPolygon({QPoint(0, 5), QPoint(4, 10), QPoint(4, 7), QPoint(8, 7), QPoint(8, 3), QPoint(4, 3),
                         QPoint(4, 0)});
    }
}

void TArrowWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The mask limits this full-rectangle fill to the arrow's shape.
    p.fillRect(rect(), QColor(0, 255, 0));
}

TPopupButton::TPopupButton(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    hide();
}

void TPopupButton::SetCaption(const QString& s)
{
    caption_ = s;
    update();
}

void TPopupButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Shrunk by one pixel so the bevel's bottom and right lines fall on the last visible row and
    // column.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), palette().button());
    p.setPen(Qt::white);
    // Light top and left edges with gray bottom and right edges give the raised look.
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::gray);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!caption_.isEmpty()) {
        p.setPen(palette().buttonText().color());
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
}
