/*
 * Implements TMaskEdit on QLineEdit. With a mask, the editing paths (typed keys, input method,
 * clipboard, context menu) go through TypeCharacter, InsertText or the mask's Delete, Backspace
 * and Paste, and ApplyEdit writes their result through SetDisplayText. Key events run KeyDown,
 * then KeyPress, then the edit, and any text change ends in Change and OnChange. resetText_ holds
 * the display text of the last SetText, SetEditText or SetEditMask, which Reset restores. Leaving
 * the edit runs DoExit, and a validation error from it keeps the focus in the edit.
 */
#include "platform/ui/MaskEdit.h"

#include "platform/ui/Application.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

// Ctrl with a letter gives its control code, for example Ctrl+C gives 3 (C minus A plus 1). Ctrl
// with any other key gives nothing, so it is handled as a command. Ctrl together with Alt falls
// through to the typed text.
QChar KeyChar(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(9);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Delete: return QChar();
    default: break;
    }
    const auto mods = e->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            return QChar(e->key() - Qt::Key_A + 1);
        return QChar();
    }
    const QString t = e->text();
    // Multi-character text, control characters and 0x7f type nothing.
    if (t.size() != 1 || t[0] < QLatin1Char(' ') || t[0] == QChar(0x7f))
        return QChar();
    return t[0];
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
    // Fires for program changes as well as typing, so Change runs for both.
    connect(this, &QLineEdit::textChanged, this, [this] { HandleTextChanged(); });
}

TMaskEdit::~TMaskEdit() = default;

void TMaskEdit::SetEditMask(const QString& mask) {
    // An unchanged mask keeps the text and caret as they are.
    if (mask == mask_.Source())
        return;
    // The value under the old mask is formatted again under the new one, or kept as plain text
    // when the mask is removed.
    const QString value = Text();
    mask_ = TEditMask(mask);
    // Drops are accepted only without a mask, as a drop would not go through it.
    setAcceptDrops(!mask_.IsMasked());
    if (mask_.IsMasked()) {
        QLineEdit::setMaxLength(mask_.Length());
        SetDisplayText(mask_.FormatValue(value), 0);
    } else {
        // A limit of 0 means none, so the line edit gets its own large limit instead.
        QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        SetDisplayText(value, static_cast<int>(value.size()));
    }
    // The new display text becomes the baseline that Reset goes back to.
    resetText_ = text();
}

void TMaskEdit::SetEditText(const QString& value) {
    // A masked text is normalized to the mask with the caret at 0. An unmasked one puts the caret
    // after the text.
    SetDisplayText(mask_.IsMasked() ? mask_.Normalize(value) : value, mask_.IsMasked() ? 0 : static_cast<int>(value.size()));
    resetText_ = text();
    setModified(false);
}

QString TMaskEdit::Text() const {
    return mask_.IsMasked() ? mask_.ExtractValue(text()) : text();
}

void TMaskEdit::SetText(const QString& value) {
    if (mask_.IsMasked())
        SetDisplayText(mask_.FormatValue(value), 0);
    else
        SetDisplayText(value, static_cast<int>(value.size()));
    resetText_ = text();
    setModified(false);
}

void TMaskEdit::SetMaxLength(int value) {
    // Negative values count as no limit. While masked, the mask's length stays in force, and
    // SetEditMask applies this value once the mask is removed.
    maxLength_ = value < 0 ? 0 : value;
    if (!mask_.IsMasked())
        QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TMaskEdit::SetDisplayText(const QString& value, int cursor) {
    const bool wasSetting = settingText_;
    settingText_ = true;
    // The same text skips setText, so textChanged and Change do not fire; the caret still moves.
    if (value != text())
        setText(value);
    setCursorPosition(cursor);
    settingText_ = wasSetting;
}

void TMaskEdit::ValidateEdit() {
    // An untouched or unmasked edit always passes.
    if (!mask_.IsMasked() || !isModified())
        return;
    int pos = 0;
    // IsComplete reports the first empty required position through pos, and the caret goes there
    // before the throw.
    if (!mask_.IsComplete(text(), &pos)) {
        setCursorPosition(pos);
        throw EDBEditError(QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    }
}

void TMaskEdit::Reset() {
    if (!isModified())
        return;
    SetDisplayText(resetText_, 0);
    setModified(false);
}

void TMaskEdit::CopyToClipboard() {
    // Nothing is copied unless the echo mode is Normal, so hidden text stays off the clipboard.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal)
        QApplication::clipboard()->setText(selectedText());
}

void TMaskEdit::CutToClipboard() {
    if (isReadOnly() || !hasSelectedText())
        return;
    CopyToClipboard();
    // A masked cut blanks the selected positions rather than shortening the text.
    if (mask_.IsMasked())
        ApplyEdit(mask_.Delete(text(), cursorPosition(), selectionStart(), static_cast<int>(selectedText().size())));
    else {
        del();
        setModified(true);
    }
}

void TMaskEdit::PasteFromClipboard() {
    if (isReadOnly())
        return;
    InsertText(QApplication::clipboard()->text());
}

void TMaskEdit::InsertText(const QString& value) {
    if (isReadOnly())
        return;
    if (mask_.IsMasked()) {
        // Without a selection, the insert point is the caret and the length is 0.
        const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        ApplyEdit(mask_.Paste(text(), cursorPosition(), selLen ? selectionStart() : cursorPosition(), selLen, value));
        return;
    }
    // A single-line edit keeps the first line only.
    QString line = value;
    // For example, "ab\r\ncd" inserts "ab".
    const int brk = static_cast<int>(line.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    if (brk >= 0)
        line.truncate(brk);
    insert(line);
    setModified(true);
}

void TMaskEdit::ApplyEdit(const TEditMask::Edit& edit) {
    // A rejected edit only beeps; the text and caret stay as they are.
    if (!edit.accepted) {
        QApplication::beep();
        return;
    }
    if (edit.text != text()) {
        SetDisplayText(edit.text, edit.cursor);
        setModified(true);
    } else {
        setCursorPosition(edit.cursor);
    }
}

void TMaskEdit::TypeCharacter(QChar c) {
    if (isReadOnly())
        return;
    if (c == QChar(8)) {
        if (mask_.IsMasked()) {
            const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
            ApplyEdit(mask_.Backspace(text(), cursorPosition(), selLen ? selectionStart() : cursorPosition(), selLen));
        } else {
            backspace();
            setModified(true);
        }
        return;
    }
    // Other control characters, such as Tab, Enter and Escape, type nothing.
    if (c < QLatin1Char(' '))
        return;
    if (mask_.IsMasked()) {
        const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        ApplyEdit(mask_.TypeChar(text(), cursorPosition(), selLen ? selectionStart() : cursorPosition(), selLen, c));
        return;
    }
    // With maxLength_ 5 and five characters, a new character beeps unless it would replace a
    // selection.
    if (!hasSelectedText() && maxLength_ > 0 && text().size() >= maxLength_) {
        QApplication::beep();
        return;
    }
    insert(QString(c));
    setModified(true);
}

void TMaskEdit::HandleTextChanged() { Change(); }

void TMaskEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TMaskEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    // This runs after OnKeyDown. A modified masked edit goes back to its baseline and the key is
    // swallowed, so the parent never sees that Escape.
    if (Key == Qt::Key_Escape && Shift == Qt::NoModifier && mask_.IsMasked() && isModified()) {
        Reset();
        Key = 0;
    }
}

void TMaskEdit::KeyPress(QChar& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TMaskEdit::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TMaskEdit::DoExit() {
    ValidateEdit();
    if (OnExit)
        OnExit(this);
}

void TMaskEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    Qt::KeyboardModifiers shift = e->modifiers();
    // Shift+Tab arrives as Backtab; reporting it as Tab with Shift gives KeyDown a single key for
    // both.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= Qt::ShiftModifier;
    }
    // Kept because KeyDown may zero or change key, while the command checks below need the key as
    // pressed.
    const int originalKey = key;
    QChar ch = KeyChar(e);
    KeyDown(key, shift);
    if (!ch.isNull()) {
        KeyPress(ch);
        // KeyPress nulled the character, so the key is swallowed.
        if (ch.isNull()) {
            e->accept();
            return;
        }
        if (ch >= QLatin1Char(' ') || ch == QChar(8)) {
            TypeCharacter(ch);
            e->accept();
            return;
        }
        // When KeyDown set the key to 0, these end here. Otherwise ignoring the event lets Qt pass
        // it to the parent.
        if (ch == QChar(9) || ch == QChar(13) || ch == QChar(27)) {
            // A single-line edit types none of these; the parent may want them.
            if (key == 0)
                e->accept();
            else
                e->ignore();
            return;
        }
    }
    // A key that KeyDown swallowed and that types no character ends here.
    if (key == 0) {
        e->accept();
        return;
    }
    // Keys that type nothing: editing commands go through the mask.
    if (e->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
    } else if (e->matches(QKeySequence::Cut)) {
        CutToClipboard();
    } else if (e->matches(QKeySequence::Copy)) {
        CopyToClipboard();
    } else if (mask_.IsMasked()) {
        // Delete without Ctrl or Alt blanks positions through the mask instead of removing
        // characters.
        if (originalKey == Qt::Key_Delete && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!isReadOnly()) {
                const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
                ApplyEdit(mask_.Delete(text(), cursorPosition(), selLen ? selectionStart() : cursorPosition(), selLen));
            }
        } else if (e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::MoveToNextChar) ||
                   e->matches(QKeySequence::MoveToPreviousChar) || e->matches(QKeySequence::MoveToStartOfLine) ||
                   e->matches(QKeySequence::MoveToEndOfLine) || e->matches(QKeySequence::SelectNextChar) ||
                   e->matches(QKeySequence::SelectPreviousChar) || e->matches(QKeySequence::SelectStartOfLine) ||
                   e->matches(QKeySequence::SelectEndOfLine) || e->matches(QKeySequence::MoveToNextWord) ||
                   e->matches(QKeySequence::MoveToPreviousWord) || e->matches(QKeySequence::SelectNextWord) ||
                   e->matches(QKeySequence::SelectPreviousWord) || originalKey == Qt::Key_Home ||
                   originalKey == Qt::Key_End || originalKey == Qt::Key_Left || originalKey == Qt::Key_Right) {
            // Caret movement keeps the text well-formed.
            QLineEdit::keyPressEvent(e);
        } else {
            // Other editing commands (undo, delete word...) would break the
            // one-character-per-position text.
            e->ignore();
        }
    } else {
        QLineEdit::keyPressEvent(e);
    }
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Focus coming back with the window or after a popup is not a new entry, so OnEnter does not
    // run for it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        DoEnter();
}

void TMaskEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The same reasons skip validation, so switching windows or opening a menu leaves a
    // half-filled value alone.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        DoExit();
    } catch (...) {
        // The user stays in the edit until the value is complete. The error
        // ends here: the focus change that brought it is Qt's own work.
        setFocus(Qt::OtherFocusReason);
        HandleCurrentException();
    }
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu's own editing actions would bypass the mask: route them here.
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut") ||
            name == QLatin1String("edit-copy")) {
            // Removes every existing connection of the action so only the routed slot runs.
            a->disconnect();
            if (name == QLatin1String("edit-paste"))
                connect(a, &QAction::triggered, this, [this] { PasteFromClipboard(); });
            else if (name == QLatin1String("edit-cut"))
                connect(a, &QAction::triggered, this, [this] { CutToClipboard(); });
            else
                connect(a, &QAction::triggered, this, [this] { CopyToClipboard(); });
        } else if (mask_.IsMasked() && (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo") ||
                                        name == QLatin1String("edit-delete"))) {
            // Disabled because these actions change the text outside the mask.
            a->setEnabled(false);
        }
    }
    // The menu deletes itself when closed, and popup does not block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!mask_.IsMasked()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Composed text is typed character by character through the mask.
    for (const QChar c : event->commitString())
        TypeCharacter(c);
    event->accept();
}
