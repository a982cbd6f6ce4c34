#pragma once
// Text helpers of the entry controls: character-set tests, replacing, trimming
// and word extraction. Positions are 1-based, as the callers count characters
// the way a user reads them; 0 means "none".
#include <QString>
#include <bitset>
#include <initializer_list>

namespace ctlStrUtils {

// A set of byte characters. A character beyond 255 is never a member.
class TCharSet {
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<char> chars);
    static TCharSet Of(const char* chars);          // every character of the C string
    static TCharSet Range(unsigned char first, unsigned char last);

    bool Contains(QChar c) const { return c.unicode() < 256 && bits_.test(c.unicode()); }
    TCharSet& Include(unsigned char c) { bits_.set(c); return *this; }
    TCharSet& Exclude(unsigned char c) { bits_.reset(c); return *this; }
    TCharSet operator+(const TCharSet& o) const { TCharSet r; r.bits_ = bits_ | o.bits_; return r; }
    bool IsEmpty() const { return bits_.none(); }

private:
    std::bitset<256> bits_;
};

// Blank, tab, line feed and carriage return: the usual word delimiters.
const TCharSet& WordDelimiters();

// True when every character of the text is in the set (an empty text gives true).
bool AllCharsInSet(const QString& text, const TCharSet& set);

// Every occurrence of search replaced, left to right, never re-scanning what was inserted.
// An empty search leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);

// Every occurrence of the character removed.
QString DeleteChar(const QString& text, QChar c);

// Blanks (spaces only) removed from the left, the right or both ends.
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
QString Trim(const QString& text);

// The character repeated count times; empty for count < 1.
QString MakeStr(QChar c, int count);

// Start (1-based) of the n-th word, words being runs of characters outside the
// delimiter set; 0 when the text has fewer words (or n < 1).
int WordPosition(int n, const QString& text, const TCharSet& delims);

// The n-th word; empty when absent.
QString ExtractWord(int n, const QString& text, const TCharSet& delims);

// The characters from pos (1-based) up to the next delimiter; pos moves past
// them and past one delimiter.
QString ExtractWordPos(const QString& text, int& pos, const TCharSet& delims);

} // namespace ctlStrUtils
