#pragma once
// The editing state of one grid: which cell is being edited and the text it had
// when the edit began, which editor is up, and the end-of-edit validation that
// either writes the new value or puts the user back into the same cell. The
// grid widget is the host; tests drive the session with a host of their own.
#include "grid/GridEditKind.h"

#include <QChar>
#include <QString>
#include <functional>

class TGridEditHost {
public:
    virtual ~TGridEditHost() = default;
    virtual QString HostCellText(int col, int row) const = 0;
    virtual void HostSetCellText(int col, int row, const QString& text) = 0;
    // The cell checker's correction, the validation event and the checker's
    // marking, in this order; valid starts true.
    virtual void HostValidate(int col, int row, QString& value, bool& valid) = 0;
    // The cell's rectangle changed through the grid's own operation.
    virtual void HostCellsChanged(int col, int row) = 0;
    // Make the cell current again and show its editor again.
    virtual void HostReopen(int col, int row) = 0;
};

class TGridEditSession {
public:
    enum TChoice {
        chNone,    // no editor shows
        chText,    // the grid's own text editor
        chSpecial, // one of the other editor controls (Kind())
    };

    // MarkEditCell: the cell about to be edited and its text.
    void MarkEditCell(int col, int row, const QString& text);
    int EditCol() const { return editCol_; }
    int EditRow() const { return editRow_; }
    const QString& EditText() const { return editText_; }

    // The choice when the base grid is about to show its editor. inherited is
    // the base grid's answer; askKind asks the cell's editor number (it starts
    // at 0 for every question). Sets the flags of the chosen editor.
    TChoice Choose(bool inherited, bool cellHasCheckOrRadio, bool pickersAvailable, int col, int row,
                   const QString& cellText, const std::function<TEditorType()>& askKind);

    // Ends the edit: nothing unless an edit is pending. When the value differs
    // from the remembered text the host validates it and either writes it or
    // puts the cell back (the handler's own value when it changed it) and
    // reopens the editor. Returns the verdict (true when nothing ran).
    bool CellValidate(TGridEditHost& host, const QString& value);

    TEditorType Kind() const { return kind_; }
    void SetKind(TEditorType k) { kind_ = k; }
    bool EditorShown() const { return editorShown_; }
    void SetEditorShown(bool b) { editorShown_ = b; }
    bool EditPending() const { return editPending_; }
    void SetEditPending(bool b) { editPending_ = b; }
    bool Validating() const { return validating_; }
    bool SpecialEditor() const { return special_; }
    void SetSpecialEditor(bool b) { special_ = b; }
    // The character typed on the grid that opened the editor (null when the
    // editor was opened otherwise).
    QChar StartKey() const { return startKey_; }
    void SetStartKey(QChar c) { startKey_ = c; }

private:
    int editCol_ = -1;
    int editRow_ = -1;
    QString editText_;
    TEditorType kind_ = 0;
    bool editorShown_ = false;
    bool editPending_ = false;
    bool validating_ = false;
    bool special_ = false;
    QChar startKey_;
};
