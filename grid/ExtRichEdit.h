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

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    TExtStringGrid* grid_;
};
