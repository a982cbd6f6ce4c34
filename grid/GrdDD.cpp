/*
 * Implements the grid's drag-and-drop helpers with QMimeData and QDrag. KindsOf turns the formats
 * a drag carries into a bit set of TDropKind flags. TGridDropTarget::DragEnter stores that set and
 * checks it against its Accept switches. A drag starts by wrapping text or a column index in new
 * mime data and running QDrag::exec, whose result goes back to the caller.
 */
#include "grid/GrdDD.h"

#include <QDrag>
#include <QWidget>

namespace GrdDD {

int KindsOf(const QMimeData* data, bool allowRichText)
{
    if (!data)
        return 0;
    int k = 0;
    if (data->hasUrls())
        k |= dkFiles;
    if (data->hasText())
        k |= dkText;
    if (data->hasFormat(ColumnFormat()))
        k |= dkColumn;
    // Rich text counts only when the caller allows it; with allowRichText false, an rtf drag gets
    // no dkRichText bit.
    if (allowRichText && data->hasFormat(RichTextFormat()))
        k |= dkRichText;
    return k;
}

bool TGridDropTarget::DragEnter(const QMimeData* data)
{
    found_ = KindsOf(data, AllowRichText);
    // Rich text needs no Accept switch, because KindsOf only reports it when AllowRichText is on.
    // For example, a drag with URLs and text is still taken through AcceptText when AcceptFiles is
    // false.
    return ((found_ & dkFiles) && AcceptFiles) || ((found_ & dkText) && AcceptText) || (found_ & dkRichText) ||
           ((found_ & dkColumn) && AcceptColumns);
}

Qt::DropAction TGridDropTarget::Effect(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

QMimeData* MakeTextData(const QString& text, const QString& richText, bool allowRichText)
{
    auto* d = new QMimeData;
    d->setText(text);
    if (allowRichText && !richText.isEmpty())
        d->setData(RichTextFormat(), richText.toUtf8());
    return d;
}

QMimeData* MakeColumnData(int col)
{
    auto* d = new QMimeData;
    // The column travels as decimal text, so 3 becomes "3", which ReadColumn parses back.
    d->setData(ColumnFormat(), QByteArray::number(col));
    return d;
}

bool ReadColumn(const QMimeData* data, int& col)
{
    if (!data || !data->hasFormat(ColumnFormat()))
        return false;
    bool ok = false;
    const int c = data->data(ColumnFormat()).toInt(&ok);
    // A payload that is not a number leaves col unchanged.
    if (!ok)
        return false;
    col = c;
    return true;
}

Qt::DropAction StartTextDrag(QWidget* source, const QString& text, const QString& richText, bool allowRichText)
{
    // The drag is a child of the source widget, and QDrag takes ownership of the mime data.
    auto* drag = new QDrag(source);
    drag->setMimeData(MakeTextData(text, richText, allowRichText));
    // Offers both copy and move, with move as the default.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

Qt::DropAction StartColumnDrag(QWidget* source, int col)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(MakeColumnData(col));
    // Columns can only be moved, never copied.
    return drag->exec(Qt::MoveAction, Qt::MoveAction);
}

} // namespace GrdDD
