#pragma once
// The grid's editor numbers (0-26) and what each of them means for the
// editors: which control shows, which characters a text editor lets in and
// what a paste turns into. Pure rules; the editor widgets apply them.
#include <QChar>
#include <QString>
#include <optional>

using TEditorType = int;

namespace GridEditKind {

enum TEditorFamily {
    efInplace,    // the grid's own text editor
    efSpin,
    efCombo,
    efEditBtn,
    efCheckBox,
    efDatePicker,
    efButton,
    efNone,       // no editor at all
    efUnitEditBtn,
    efEditLink,
    efRichEdit,
};

TEditorFamily FamilyOf(TEditorType kind);
// Kinds 0, 11-16, 18 and 19 edit in the grid's own text editor.
inline bool IsTextKind(TEditorType k) { return FamilyOf(k) == efInplace; }

// What the text editor does with one typed character.
struct TCharVerdict {
    enum Action {
        Accept,    // insert ch (possibly changed from the typed one)
        Drop,      // nothing happens
        Beep,      // nothing happens and the user hears it
        LineBreak, // a line break is inserted instead
    };
    Action action = Accept;
    QChar ch;
    // After the insertion the whole text is put in proper case and the caret
    // goes one place after where it was.
    bool properCase = false;
};

struct TCharContext {
    TEditorType kind = 0;
    QChar ch;
    QString text;
    int selStart = 0;  // caret when nothing is selected
    int selLength = 0;
    int lengthLimit = 0;          // 0: no limit
    bool fromKeypadDot = false;   // "." of the numeric keypad
    bool excelStyleDecimal = false;
    bool advanceOnEnter = false;  // Navigation.AdvanceOnEnter
    bool lineFeedOnEnter = false; // Navigation.LineFeedOnEnter
};

inline constexpr QChar kBackspace = QChar(8);
inline constexpr QChar kTab = QChar(9);
inline constexpr QChar kEnter = QChar(13);
inline constexpr QChar kEscape = QChar(27);

TCharVerdict FilterChar(const TCharContext& c);

// The signed-integer and number filters, shared with the edit-with-button
// editors (kinds 23 and 24).
TCharVerdict SignedIntegerChar(QChar ch, const QString& text, int selStart, int selLength);
TCharVerdict NumberChar(QChar ch, const QString& text, int selStart, int selLength);

// The text a paste would leave: the selection replaced by the clipboard text.
QString ComposePaste(const QString& text, int selStart, int selLength, const QString& clip);
// The kind's verdict on a composed paste: the text to put in the editor, or
// nothing when the paste is refused. lengthLimit 0 means no limit.
std::optional<QString> PasteByKind(TEditorType kind, const QString& composed, int lengthLimit);

} // namespace GridEditKind
