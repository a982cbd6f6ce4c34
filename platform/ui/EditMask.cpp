/*
 * Turns a mask string into one Position per display character and then does pure text work on
 * display texts of that length, never changing the object after construction. Most methods first
 * pass their input through Normalize, so any text becomes exactly Length() characters with the
 * literals taken from the mask. The editing methods (TypeChar, Backspace, Delete, Paste) return an
 * Edit holding the new text, the caret and whether anything was accepted. FormatValue lays a
 * stored value into the mask, and ExtractValue takes it back out.
 */
#include "platform/ui/EditMask.h"

#include <algorithm>

namespace {

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

// Modifiers take no position, and the current case carries on to every later position, literals
// included. For example, "!>LL-00;0;*" gives five positions: L, L, '-', 0, 0. It sets leading
// blanks, no saved literals and '*' as the blank, and counts four inputs.
TEditMask::TEditMask(const QString& editMask) : source_(editMask) {
    // The mask part ends at the first ';' that is not escaped.
    int i = 0;
    const int n = static_cast<int>(editMask.size());
    Case charCase = Case::Keep;
    for (; i < n; ++i) {
        const QChar c = editMask[i];
        if (c == QLatin1Char(';'))
            break;
        Position p;
        p.charCase = charCase;
        switch (c.unicode()) {
        case '\\':
            // A backslash that ends the mask part adds nothing.
            if (i + 1 < n) {
                ++i;
                p.kind = Kind::Literal;
                p.literal = editMask[i];
                positions_.push_back(p);
            }
            continue;
        case '!':
            leadingBlanks_ = true;
            continue;
        case '>':
            // Both "><" and "<>" return to Keep, and the second character is consumed.
            if (i + 1 < n && editMask[i + 1] == QLatin1Char('<')) {
                ++i;
                charCase = Case::Keep;
            } else {
                charCase = Case::Upper;
            }
            continue;
        case '<':
            if (i + 1 < n && editMask[i + 1] == QLatin1Char('>')) {
                ++i;
                charCase = Case::Keep;
            } else {
                charCase = Case::Lower;
            }
            continue;
        case '0': p.kind = Kind::Digit; p.required = true; break;
        case '9': p.kind = Kind::Digit; break;
        case '#': p.kind = Kind::DigitOrSign; break;
        case 'L': p.kind = Kind::Letter; p.required = true; break;
        case 'l': p.kind = Kind::Letter; break;
        case 'A': p.kind = Kind::AlphaNum; p.required = true; break;
        case 'a': p.kind = Kind::AlphaNum; break;
        case 'C': p.kind = Kind::AnyChar; p.required = true; break;
        case 'c': p.kind = Kind::AnyChar; break;
        case '_':
            // Stands for a blank the user cannot change.
            p.kind = Kind::Literal;
            p.literal = QLatin1Char(' ');
            break;
        default:
            p.kind = Kind::Literal;
            p.literal = c;
            break;
        }
        positions_.push_back(p);
    }
    // Second field: "0" drops the literals from the value.
    if (i < n) {
        // Only the first character of the second field is checked, and anything but '0' keeps the
        // literals. An empty field (";;") leaves the default of true.
        ++i;
        if (i < n && editMask[i] != QLatin1Char(';')) {
            saveLiterals_ = editMask[i] != QLatin1Char('0');
            ++i;
        }
        // Third field: the blank character.
        while (i < n && editMask[i] != QLatin1Char(';'))
            ++i;
        if (i < n) {
            ++i;
            // An empty third field keeps '_', and a control character becomes a space.
            if (i < n)
                blank_ = editMask[i] < QLatin1Char(' ') ? QLatin1Char(' ') : editMask[i];
        }
    }
    // Counted once here, since positions_ never changes afterwards.
    inputCount_ = static_cast<int>(std::count_if(positions_.begin(), positions_.end(),
                                                 [](const Position& p) { return p.kind != Kind::Literal; }));
}

bool TEditMask::IsLiteral(int pos) const {
    return pos >= 0 && pos < Length() && At(pos).kind == Kind::Literal;
}

bool TEditMask::IsRequired(int pos) const {
    return pos >= 0 && pos < Length() && At(pos).kind != Kind::Literal && At(pos).required;
}

bool TEditMask::Accepts(int pos, QChar c) const {
    if (pos < 0 || pos >= Length())
        return false;
    switch (At(pos).kind) {
    case Kind::Literal: return false;
    case Kind::Digit: return IsAsciiDigit(c);
    case Kind::DigitOrSign: return IsAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-');
    case Kind::Letter: return c.isLetter();
    case Kind::AlphaNum: return c.isLetterOrNumber();
    // Space and non-ASCII characters also fit here; only control characters and DEL are refused.
    case Kind::AnyChar: return c >= QLatin1Char(' ') && c != QChar(0x7f);
    }
    return false;
}

QChar TEditMask::Convert(int pos, QChar c) const {
    if (pos < 0 || pos >= Length())
        return c;
    switch (At(pos).charCase) {
    case Case::Upper: return c.toUpper();
    case Case::Lower: return c.toLower();
    case Case::Keep: break;
    }
    return c;
}

QString TEditMask::BlankText() const {
    QString s(Length(), blank_);
    for (int i = 0; i < Length(); ++i)
        if (At(i).kind == Kind::Literal)
            s[i] = At(i).literal;
    return s;
}

// Positions beyond the end of editText stay blank, a space or blank character leaves its position
// blank, and a character that does not fit is dropped. For example, mask "00-00" with text "1a-3"
// gives "1_-3_".
QString TEditMask::Normalize(const QString& editText) const {
    if (!IsMasked())
        return editText;
    QString s = BlankText();
    const int n = std::min(Length(), static_cast<int>(editText.size()));
    for (int i = 0; i < n; ++i) {
        if (At(i).kind == Kind::Literal)
            continue;
        const QChar c = editText[i];
        if (c != blank_ && c != QLatin1Char(' ') && Accepts(i, c))
            s[i] = Convert(i, c);
    }
    return s;
}

// The value is split into groups, one for each run of input positions between literals. For
// example, mask "!99/99" with value "1/5" gives "_1/_5"; the same mask without '!' gives "1_/5_".
QString TEditMask::FormatValue(const QString& value) const {
    if (!IsMasked())
        return value;
    QString s = BlankText();
    const int n = static_cast<int>(value.size());
    int vi = 0;
    int pos = 0;
    while (pos < Length()) {
        if (At(pos).kind == Kind::Literal) {
            // A value saved without literals does not hold the separator, so the value index only
            // moves on a match.
            if (vi < n && value[vi] == At(pos).literal)
                ++vi;
            ++pos;
            continue;
        }
        // One group: the run of input positions up to the next literal.
        int end = pos;
        while (end < Length() && At(end).kind != Kind::Literal)
            ++end;
        const QChar stop = end < Length() ? At(end).literal : QChar();
        QString taken;
        // A group takes up to its width of characters even if some do not fit. Those characters
        // are consumed here and left blank below.
        while (vi < n && static_cast<int>(taken.size()) < end - pos) {
            const QChar c = value[vi];
            // A separator that ends the group early leaves the rest blank.
            if (!stop.isNull() && c == stop && !Accepts(pos + static_cast<int>(taken.size()), c))
                break;
            taken.append(c);
            ++vi;
        }
        const int width = end - pos;
        // With '!', a short group is pushed to the right, leaving its leading positions blank.
        const int offset = (leadingBlanks_ && static_cast<int>(taken.size()) < width)
                               ? width - static_cast<int>(taken.size())
                               : 0;
        for (int k = 0; k < static_cast<int>(taken.size()); ++k) {
            const int at = pos + offset + k;
            const QChar c = taken[k];
            if (c != blank_ && c != QLatin1Char(' ') && Accepts(at, c))
                s[at] = Convert(at, c);
        }
        pos = end;
    }
    return s;
}

bool TEditMask::IsBlank(const QString& editText) const {
    const QString s = Normalize(editText);
    for (int i = 0; i < Length(); ++i)
        if (At(i).kind != Kind::Literal && s[i] != blank_)
            return false;
    return true;
}

QString TEditMask::ExtractValue(const QString& editText) const {
    if (!IsMasked())
        return editText;
    const QString s = Normalize(editText);
    // An untouched edit gives an empty value rather than a string of spaces and literals.
    if (IsBlank(s))
        return QString();
    QString out;
    out.reserve(Length());
    for (int i = 0; i < Length(); ++i) {
        if (At(i).kind == Kind::Literal) {
            if (saveLiterals_)
                out.append(At(i).literal);
        } else {
            // An empty optional position is read as a space, not as the blank character.
            out.append(s[i] == blank_ ? QLatin1Char(' ') : s[i]);
        }
    }
    return out;
}

bool TEditMask::IsComplete(const QString& editText, int* firstMissing) const {
    const QString s = Normalize(editText);
    for (int i = 0; i < Length(); ++i) {
        // Only required positions count, so an empty optional position still leaves the text
        // complete.
        if (IsRequired(i) && s[i] == blank_) {
            if (firstMissing)
                *firstMissing = i;
            return false;
        }
    }
    return true;
}

int TEditMask::NextInputPos(int pos) const {
    for (int i = std::max(0, pos); i < Length(); ++i)
        if (At(i).kind != Kind::Literal)
            return i;
    return Length();
}

int TEditMask::PrevInputPos(int pos) const {
    // A pos beyond Length() is clamped so that the search starts at the last position.
    for (int i = std::min(pos, Length()) - 1; i >= 0; --i)
        if (At(i).kind != Kind::Literal)
            return i;
    return -1;
}

QString TEditMask::ClearRange(const QString& editText, int start, int length) const {
    QString s = Normalize(editText);
    const int from = std::max(0, start);
    // This range is clipped to the mask at both ends.
    const int to = std::min(Length(), start + length);
    for (int i = from; i < to; ++i)
        if (At(i).kind != Kind::Literal)
            s[i] = blank_;
    return s;
}

// A selection is blanked first, and typing starts at its start. A rejected character returns the
// original text, so the cleared selection is discarded too. For example, mask "00/00" with text
// "1_/__", the caret at 1 and '/' typed: position 1 refuses '/', so the caret skips to 3 and the
// text is unchanged.
TEditMask::Edit TEditMask::TypeChar(const QString& editText, int cursor, int selStart, int selLength, QChar c) const {
    const QString original = Normalize(editText);
    QString s = original;
    int pos = cursor;
    if (selLength > 0) {
        s = ClearRange(s, selStart, selLength);
        pos = selStart;
    }
    pos = std::clamp(pos, 0, Length());
    // A literal typed where it stands, or where the current group ends,
    // steps over it (a short field is left with its blanks).
    if (!(pos < Length() && At(pos).kind != Kind::Literal && Accepts(pos, c))) {
        // The caret steps over a literal by itself once the group before it
        // is full; the separator the user types next is that same literal.
        if (selLength == 0 && pos > 0 && At(pos - 1).kind == Kind::Literal && At(pos - 1).literal == c)
            return {s, pos, true};
        int q = pos;
        while (q < Length() && At(q).kind != Kind::Literal)
            ++q;
        for (int r = q; r < Length() && At(r).kind == Kind::Literal; ++r)
            if (At(r).literal == c)
                return {s, NextInputPos(r + 1), true};
    }
    const int at = NextInputPos(pos);
    // When no input position lies at or after the caret, nothing is typed.
    if (at >= Length())
        return {original, cursor, false};
    // A space on an optional position erases it and moves on. On a required position the space
    // must fit: only AnyChar takes it, and Normalize later turns it into a blank.
    if (c == QLatin1Char(' ') && !At(at).required) {
        s[at] = blank_;
        return {s, NextInputPos(at + 1), true};
    }
    if (!Accepts(at, c))
        return {original, cursor, false};
    s[at] = Convert(at, c);
    return {s, NextInputPos(at + 1), true};
}

TEditMask::Edit TEditMask::Backspace(const QString& editText, int cursor, int selStart, int selLength) const {
    if (selLength > 0)
        return {ClearRange(editText, selStart, selLength), std::clamp(selStart, 0, Length()), true};
    // The caret moves back to the erased position and skips literals, so backspacing over "12/3"
    // from the end erases '3' and then '2'.
    const int at = PrevInputPos(cursor);
    if (at < 0)
        return {Normalize(editText), cursor, false};
    QString s = Normalize(editText);
    s[at] = blank_;
    return {s, at, true};
}

TEditMask::Edit TEditMask::Delete(const QString& editText, int cursor, int selStart, int selLength) const {
    if (selLength > 0)
        return {ClearRange(editText, selStart, selLength), std::clamp(selStart, 0, Length()), true};
    // Unlike Backspace, the caret stays where it was after the erase.
    const int at = NextInputPos(cursor);
    if (at >= Length())
        return {Normalize(editText), cursor, false};
    QString s = Normalize(editText);
    s[at] = blank_;
    return {s, cursor, true};
}

// A pasted character that does not fit is dropped without using up its position. A mismatched
// character at a literal moves on to the next input position and is tried there. Clearing a
// selection counts as a change even when nothing is pasted, and the caret ends after the last
// character placed.
TEditMask::Edit TEditMask::Paste(const QString& editText, int cursor, int selStart, int selLength,
                                 const QString& pasted) const {
    QString s = Normalize(editText);
    int pos = cursor;
    bool changed = false;
    if (selLength > 0) {
        s = ClearRange(s, selStart, selLength);
        pos = selStart;
        changed = true;
    }
    pos = std::clamp(pos, 0, Length());
    for (const QChar c : pasted) {
        if (pos >= Length())
            break;
        if (At(pos).kind == Kind::Literal) {
            if (c == At(pos).literal) {
                ++pos;
                continue;
            }
            pos = NextInputPos(pos);
            if (pos >= Length())
                break;
        }
        if (Accepts(pos, c)) {
            s[pos] = Convert(pos, c);
            ++pos;
            changed = true;
        }
    }
    return {s, pos, changed};
}
