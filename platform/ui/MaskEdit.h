#pragma once
// A single-line edit with an optional edit mask (EditMask.h). Without a mask
// it is a plain edit with a length limit. With one, the display text always
// holds one character per mask position: typing overwrites the position at
// the caret and steps over literals, Backspace and Delete blank positions, and
// pasted text is filtered through the mask.
#include "platform/rtl/Exceptions.h"
#include "platform/ui/EditMask.h"

#include <QLineEdit>
#include <functional>

// Raised by ValidateEdit when a required position is empty.
class QKeyEvent;

// The character a key event types, in the old framework's terms: Enter,
// Tab, Escape and Backspace are control characters, Ctrl with a letter gives
// its control code; keys that type nothing give a null character.
QChar KeyChar(const QKeyEvent* e);

class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    ~TMaskEdit() override;

    QString EditMask() const { return mask_.Source(); }
    void SetEditMask(const QString& mask);
    const TEditMask& Mask() const { return mask_; }
    bool IsMasked() const { return mask_.IsMasked(); }

    // The display text (literals and blanks included when masked).
    QString EditText() const { return text(); }
    void SetEditText(const QString& value);
    // The value: literals kept or dropped by the mask's second field; an
    // edit with no position filled gives "".
    QString Text() const;
    void SetText(const QString& value);

    // 0 means no limit. Ignored while a mask fixes the length.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);

    bool Modified() const { return isModified(); }
    void SetModified(bool value) { setModified(value); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

    // Raises EDBEditError "Invalid input value. Use escape key to abandon
    // changes" when the edit is masked, modified and a required position is
    // empty; the caret goes to that position first.
    virtual void ValidateEdit();
    // Puts back the text of the last SetText/SetEditText when modified.
    void Reset();

    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    // Replaces the selection by text as typing would (through the mask).
    void InsertText(const QString& text);

    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;
    std::function<void(QObject* Sender)> OnEnter;
    std::function<void(QObject* Sender)> OnExit;

protected:
    // Key handling in the old order: KeyDown (OnKeyDown) may swallow the key
    // by setting it to 0; a key that types a character then goes through
    // KeyPress (OnKeyPress), which may change or swallow the character.
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void KeyPress(QChar& Key);
    // Runs after every change of the text.
    virtual void Change();
    virtual void DoEnter();
    // A masked edit validates when left (ValidateEdit).
    virtual void DoExit();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    // Types one character at the caret as the user would.
    void TypeCharacter(QChar c);
    // Sets the display text without touching the Modified flag's meaning.
    void SetDisplayText(const QString& value, int cursor);

private:
    void ApplyEdit(const TEditMask::Edit& edit);
    void HandleTextChanged();

    TEditMask mask_;
    int maxLength_ = 0;
    QString resetText_;
    bool settingText_ = false;
};
