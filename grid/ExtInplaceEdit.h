#pragma once
// The grid's default in-place text editor. It filters typed and pasted text
// by the cell's editor number (GridEditKind.h), validates on Enter and when
// left, puts the starting text back on Escape, completes from the grid's
// lookup list and walks to the next cell at the text's edges when asked.
#include "platform/ui/GridInplaceEdit.h"

class QPlainTextEdit;
class TExtStringGrid;

class TExtInplaceEdit : public TInplaceEdit {
    Q_OBJECT
public:
    explicit TExtInplaceEdit(TExtStringGrid* grid);
    ~TExtInplaceEdit() override;

    TExtStringGrid* ExtGrid() const { return grid_; }
    // Right-aligned text.
    bool VAlign() const { return vAlign_; }
    void SetVAlign(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    // 0: no limit.
    int LengthLimit() const { return MaxLength(); }
    void SetLengthLimit(int v) { SetMaxLength(v); }

    void UpdateContents() override;
    // The editor's text when the edit began: the cell's edit text, which may
    // differ from what the cell shows (OnGetEditText).
    const QString& StartText() const { return startText_; }
    // True while the cell is edited on several lines (the grid's
    // Multilinecells): a multi-line view then lies over the edit and has the
    // focus; the edit keeps the text (line breaks as CR LF), the caret and
    // the selection, and every key that is not a move between lines.
    bool MultiLine() const { return multiLine_; }
    // The multi-line view (null until first needed).
    QPlainTextEdit* LinesView() const { return lines_; }
    // Puts the caret on the character under a point of the editor.
    void PlaceCaretAt(QPoint pos);
    // With Navigation.AdvanceAuto, a character that filled the text is
    // followed by an Enter, given here at once (the grid advances).
    void AdvanceIfFull();
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    void DoExit() override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetMultiLine(bool on);
    // The text, caret and selection shown in the view, and back.
    void ShowInLines();
    void TakeFromLines();
    // Ctrl+Enter with SizeWhileTyping.Height: room for one line more.
    void GrowRowForNewLine();
    // Keys typed on the view: false leaves the key to the view itself.
    bool LinesKey(QKeyEvent* e);
    void Complete();
    void InsertLineBreak();
    int SelStart() const;
    int SelLength() const;

    TExtStringGrid* grid_;
    bool vAlign_ = false;
    bool wordWrap_ = false;
    bool typedChar_ = false;
    bool properCasePending_ = false;
    bool inChange_ = false;
    bool dropChar_ = false;
    // The key being handled is the numeric keypad's ".".
    bool keypadDot_ = false;
    QPlainTextEdit* lines_ = nullptr;
    bool multiLine_ = false;
    bool syncing_ = false;
    QString startText_;
    bool advanceDue_ = false;
};
