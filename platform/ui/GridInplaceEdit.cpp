#include "platform/ui/GridInplaceEdit.h"

#include "platform/ui/CustomGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : TMaskEdit(grid ? grid->viewport() : nullptr), grid_(grid) {
    setFrame(false);
    setObjectName(QStringLiteral("InplaceEdit"));
    hide();
}

TInplaceEdit::~TInplaceEdit() = default;

void TInplaceEdit::UpdateContents() {
    if (!grid_)
        return;
    const bool wasUpdating = updating_;
    updating_ = true;
    try {
        const int col = grid_->Col();
        const int row = grid_->Row();
        // The limit is the one of the cell being edited: a refill of the same
        // cell (its text changed under the editor while the cursor is on its
        // way to another column) keeps it, whatever the grid's limit is now.
        const bool sameCell = col == limitCol_ && row == limitRow_ && isVisible();
        SetText(QString());
        if (!sameCell)
            SetMaxLength(0);
        SetEditMask(grid_->GetEditMask(col, row));
        SetText(grid_->GetEditText(col, row));
        if (!sameCell) {
            SetMaxLength(std::max(0, grid_->GetEditLimit()));
            limitCol_ = col;
            limitRow_ = row;
        }
    } catch (...) {
        updating_ = wasUpdating;
        throw;
    }
    updating_ = wasUpdating;
    selectAll();
}

void TInplaceEdit::Deselect() {
    deselect();
    setCursorPosition(static_cast<int>(text().size()));
}

void TInplaceEdit::PostChar(QChar Ch) {
    KeyPress(Ch);
    if (!Ch.isNull() && (Ch == QChar(8) || Ch >= QLatin1Char(' ')))
        TypeCharacter(Ch);
    PushTyped();
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
    TMaskEdit::keyPressEvent(e);
    PushTyped();
}

void TInplaceEdit::PushTyped() {
    // A character typed over the same one changes no text, yet it is the
    // user's value: the cell gets it as it would any other.
    if (grid_ && grid_->editorDirty_ && isVisible())
        grid_->UpdateText();
}

void TInplaceEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (!grid_) {
        TMaskEdit::KeyDown(Key, Shift);
        return;
    }
    auto sendToParent = [&] {
        grid_->KeyDown(Key, Shift);
        Key = 0;
    };
    const bool ctrl = Shift & Qt::ControlModifier;
    // Left and right leave the editor only in an always-editing grid, and
    // then only from the ends of the text.
    const bool forwardMovement = grid_->Options() & goAlwaysShowEditor;
    const int len = static_cast<int>(text().size());
    const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const int selStart = selLen ? selectionStart() : cursorPosition();
    const bool leftSide = selStart == 0 && (selLen == 0 || selLen == len);
    const bool rightSide = (selStart + selLen == len || cursorPosition() == len) && (selLen == 0 || selLen == len);
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape: sendToParent(); break;
    case Qt::Key_Insert:
        if (Shift == Qt::NoModifier)
            sendToParent();
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        if (forwardMovement && (ctrl || leftSide))
            sendToParent();
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        if (forwardMovement && (ctrl || rightSide))
            sendToParent();
        break;
    case Qt::Key_F2:
        if (grid_->OnKeyDown)
            grid_->OnKeyDown(grid_, Key, Shift);
        if (Key == Qt::Key_F2) {
            Deselect();
            Key = 0;
        }
        return;
    case Qt::Key_Tab:
        if (!(Shift & Qt::AltModifier))
            sendToParent();
        break;
    case Qt::Key_Delete:
        if (ctrl)
            sendToParent();
        else if (!grid_->CanEditModify())
            Key = 0;
        break;
    default: break;
    }
    if (Key != 0) {
        if (grid_->OnKeyDown)
            grid_->OnKeyDown(grid_, Key, Shift);
        if (Key != 0)
            TMaskEdit::KeyDown(Key, Shift);
    }
}

void TInplaceEdit::KeyPress(QChar& Key) {
    if (grid_) {
        grid_->KeyPress(Key);
        if (Key.isNull())
            return;
        const ushort c = Key.unicode();
        if (c == 9 || c == 27) {
            Key = QChar();
        } else if (c == 13) {
            // Enter in an always-open editor toggles between the whole text
            // selected and the caret at its end.
            if (hasSelectedText() && selectedText().size() == text().size())
                Deselect();
            else
                selectAll();
            Key = QChar();
        } else if ((c == 8 || c == 0x16 || c == 0x18 || c >= 32) && !grid_->CanEditModify()) {
            Key = QChar();
        }
        if (Key.isNull())
            return;
    }
    TMaskEdit::KeyPress(Key);
    if (grid_ && !Key.isNull() && (Key == QChar(8) || Key >= QLatin1Char(' ')))
        grid_->editorDirty_ = true;
}

void TInplaceEdit::Change() {
    TMaskEdit::Change();
    if (!updating_ && grid_)
        grid_->UpdateText();
}

void TInplaceEdit::DoExit() {
    if (OnExit)
        OnExit(this);
}

void TInplaceEdit::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (grid_)
        grid_->DblClick();
    TMaskEdit::mouseDoubleClickEvent(e);
}

bool TInplaceEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress && grid_ && (grid_->Options() & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return TMaskEdit::event(e);
}
