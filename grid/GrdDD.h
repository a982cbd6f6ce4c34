#pragma once
// Drag-and-drop plumbing of the grid: what a drag carries (plain text, rich
// text when allowed, a grid column), what a drop target accepts, and the two
// drag starters. The grid decides what a drop does.
#include <QMimeData>
#include <QString>
#include <functional>

class QWidget;

namespace GrdDD {

inline QString TextFormat() { return QStringLiteral("text/plain"); }
inline QString RichTextFormat() { return QStringLiteral("text/rtf"); }
inline QString FilesFormat() { return QStringLiteral("text/uri-list"); }
inline QString ColumnFormat() { return QStringLiteral("application/x-grid-column"); }

// Kinds found in a drag.
enum TDropKind { dkFiles = 1, dkText = 2, dkColumn = 4, dkRichText = 8 };

// The kinds a drag offers.
int KindsOf(const QMimeData* data, bool allowRichText);

// What a drop target accepts and what the current drag offers.
class TGridDropTarget {
public:
    bool AcceptFiles = true;
    bool AcceptText = true;
    bool AcceptColumns = false;
    bool AllowRichText = false;

    // Records the kinds of the entering drag; true when the target takes it.
    bool DragEnter(const QMimeData* data);
    int Found() const { return found_; }
    // Copy with Ctrl held, otherwise move.
    static Qt::DropAction Effect(Qt::KeyboardModifiers mods);

    std::function<void(const QMimeData* data, const QPoint& pos, Qt::DropAction effect)> OnDrop;

private:
    int found_ = 0;
};

// The data object of a drag: plain text, the rich text when allowed, and a
// column index.
QMimeData* MakeTextData(const QString& text, const QString& richText, bool allowRichText);
QMimeData* MakeColumnData(int col);
// False when the data carries no column.
bool ReadColumn(const QMimeData* data, int& col);

// Starters; they return the effect of the drop (Qt::IgnoreAction when it was
// cancelled with Escape).
Qt::DropAction StartTextDrag(QWidget* source, const QString& text, const QString& richText, bool allowRichText);
Qt::DropAction StartColumnDrag(QWidget* source, int col);

} // namespace GrdDD
