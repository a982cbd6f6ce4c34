#pragma once
// The edit-mask engine of the masked edits and of the grid's in-place editor.
//
// A mask reads "mask;saveLiterals;blank". The mask part is a run of position
// characters:
//   0 digit (required)          9 digit (optional)       # digit, "+" or "-" (optional)
//   L letter (required)         l letter (optional)
//   A letter or digit (req.)    a letter or digit (optional)
//   C any character (required)  c any character (optional)
// and of modifiers that take no position:
//   >  upper-case the following positions   <  lower-case them   <> stop converting
//   \  the next character is a literal      !  optional positions are leading blanks
// Any other character is a literal that the user cannot change. "saveLiterals"
// is "0" when the value keeps only the typed characters (default "1"), and
// "blank" is the character shown in an empty position (default "_").
//
// The engine is pure text work: the widgets keep a display text (literals and
// blanks included, one character per position) and ask the engine to type,
// erase, paste, format and extract.
#include <QChar>
#include <QString>
#include <vector>

class TEditMask {
public:
    // One display position of the mask.
    enum class Kind : unsigned char {
        Literal,
        Digit,        // 0 / 9
        DigitOrSign,  // #
        Letter,       // L / l
        AlphaNum,     // A / a
        AnyChar       // C / c
    };
    enum class Case : unsigned char { Keep, Upper, Lower };

    struct Position {
        Kind kind = Kind::Literal;
        bool required = false;
        Case charCase = Case::Keep;
        QChar literal;  // for Kind::Literal
    };

    // The outcome of an editing operation on a display text.
    struct Edit {
        QString text;       // the new display text
        int cursor = 0;     // where the caret goes
        bool accepted = true;  // false: nothing changed (the caller beeps)
    };

    TEditMask() = default;
    explicit TEditMask(const QString& editMask);

    const QString& Source() const { return source_; }
    // False for an empty mask part (";0;_" included): the edit is a plain edit.
    bool IsMasked() const { return !positions_.empty(); }
    bool SaveLiterals() const { return saveLiterals_; }
    QChar BlankChar() const { return blank_; }
    bool LeadingBlanks() const { return leadingBlanks_; }

    int Length() const { return static_cast<int>(positions_.size()); }
    const Position& At(int pos) const { return positions_[static_cast<size_t>(pos)]; }
    bool IsLiteral(int pos) const;
    bool IsRequired(int pos) const;
    int InputCount() const { return inputCount_; }

    // Whether a typed character fits an input position, and the character the
    // position stores for it (case conversion applied).
    bool Accepts(int pos, QChar c) const;
    QChar Convert(int pos, QChar c) const;

    // The display text of an empty edit: literals in place, blanks elsewhere.
    QString BlankText() const;
    // Any text made well-formed: exactly Length() characters, literals in
    // place, characters that do not fit their position blanked.
    QString Normalize(const QString& editText) const;
    // The value (with or without literals) laid into the mask for display.
    QString FormatValue(const QString& value) const;
    // The value of a display text: literals kept when SaveLiterals, empty
    // positions as spaces. A text with no position filled gives "".
    QString ExtractValue(const QString& editText) const;
    // True when no input position holds a character.
    bool IsBlank(const QString& editText) const;
    // True when every required position holds a character; otherwise the
    // first missing position is returned through firstMissing.
    bool IsComplete(const QString& editText, int* firstMissing = nullptr) const;

    // Caret helpers. NextInputPos: the first input position at or after pos
    // (Length() when none); PrevInputPos: the last input position before pos
    // (-1 when none).
    int NextInputPos(int pos) const;
    int PrevInputPos(int pos) const;
    int FirstInputPos() const { return NextInputPos(0); }

    // Editing. selStart/selLength describe the selection (length 0: none).
    // Typing a literal character that stands at the caret steps over it.
    Edit TypeChar(const QString& editText, int cursor, int selStart, int selLength, QChar c) const;
    Edit Backspace(const QString& editText, int cursor, int selStart, int selLength) const;
    Edit Delete(const QString& editText, int cursor, int selStart, int selLength) const;
    // Characters that fit are laid into the positions from the caret on;
    // literal characters of the pasted text matching the mask are stepped
    // over, the others dropped.
    Edit Paste(const QString& editText, int cursor, int selStart, int selLength, const QString& pasted) const;
    // Blanks the input positions of [start, start + length).
    QString ClearRange(const QString& editText, int start, int length) const;

private:
    QString source_;
    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = QLatin1Char('_');
    int inputCount_ = 0;
};
