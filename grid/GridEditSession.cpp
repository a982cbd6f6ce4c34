/*
 * Choose records the cell and its starting text and raises editorShown_ and editPending_;
 * CellValidate consumes editPending_ and compares the final value with that text. Choose returns
 * chNone throughout CellValidate, HostReopen included.
 */
#include "grid/GridEditSession.h"

void TGridEditSession::MarkEditCell(int col, int row, const QString& text)
{
    editCol_ = col;
    editRow_ = row;
    editText_ = text;
}

TGridEditSession::TChoice TGridEditSession::Choose(bool inherited, bool cellHasCheckOrRadio, bool pickersAvailable,
                                                   int col, int row, const QString& cellText,
                                                   const std::function<TEditorType()>& askKind)
{
    if (validating_ || !inherited)
        return chNone;
    if (special_)
        return chNone; // its control is already up
    if (cellHasCheckOrRadio)
        return chNone; // clicked in place, never edited

    // Recorded before askKind runs, and kept even when the choice ends in chNone.
    MarkEditCell(col, row, cellText);
    kind_ = 0;
    if (askKind)
        kind_ = askKind();
    const GridEditKind::TEditorFamily family = GridEditKind::FamilyOf(kind_);
    if (family == GridEditKind::efInplace) {
        editorShown_ = true;
        editPending_ = true;
        return chText;
    }
    // Neither flag is raised on this path.
    if (family == GridEditKind::efNone || (family == GridEditKind::efDatePicker && !pickersAvailable))
        return chNone;
    editorShown_ = true;
    editPending_ = true;
    return chSpecial;
}

bool TGridEditSession::CellValidate(TGridEditHost& host, const QString& value)
{
    if (!editPending_)
        return true;
    // Cleared before the host runs, so a nested CellValidate returns true at once.
    editPending_ = false;
    validating_ = true;
    // Clears validating_ on every return and on an exception.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{validating_};

    const int col = editCol_;
    const int row = editRow_;
    bool valid = true;
    // An unchanged value skips the host entirely.
    if (value != editText_) {
        QString v = value;
        host.HostValidate(col, row, v, valid);
        host.HostCellsChanged(col, row);
        if (valid) {
            host.HostSetCellText(col, row, v);
        } else {
            // Typed abc: a handler that turns it into ABC leaves ABC in the cell; one that leaves
            // abc restores the starting text.
            host.HostSetCellText(col, row, v != value ? v : editText_);
            MarkEditCell(col, row, host.HostCellText(col, row));
            editPending_ = true;
            editorShown_ = true;
            host.HostReopen(col, row);
            return false;
        }
    }
    // The next comparison is against what the host stored.
    MarkEditCell(col, row, host.HostCellText(col, row));
    return valid;
}
