#pragma once
// The rich-text editor of editor number 26, also used hidden to measure rich
// cell texts.
#include <QTextEdit>

class TExtStringGrid;

class TExtRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TExtRichEdit(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }
    // The size the control last asked for: its text's extent plus the frame.
    int ReqWidth() const { return reqWidth_; }
    int ReqHeight() const { return reqHeight_; }
    // Set while the grid loads the control, whose requests then change
    // nothing in the grid.
    bool Loading() const { return loading_; }
    void SetLoading(bool v) { loading_ = v; }
    // Loads a cell's text (rich text, or plain text as such) for editing,
    // the caret after the last character.
    void LoadCellText(const QString& text);
    // The content as the cell's rich text; the loaded text itself while
    // nothing was changed, so that an untouched edit changes nothing.
    QString CellText() const;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    // Escape abandons the edit (the text it began with stays in the cell).
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The control asks for the size of its text: remembered, and while it
    // edits a cell with SizeWhileTyping.Height, the row grows to it.
    void RequestResize(QSizeF docSize);

    TExtStringGrid* grid_;
    int reqWidth_ = 0;
    int reqHeight_ = 0;
    bool loading_ = false;
    QString loadedText_;
};
