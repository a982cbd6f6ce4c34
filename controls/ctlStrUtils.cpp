/*
 * String helpers that count positions from 1, with 0 meaning "not found". Character sets are bit
 * sets indexed by each char's unsigned byte value, so negative chars land in 128–255.
 */
#include "controls/ctlStrUtils.h"

namespace ctlStrUtils {

TCharSet::TCharSet(std::initializer_list<char> chars)
{
    for (char c : chars)
        bits_.set(static_cast<unsigned char>(c));
}

TCharSet TCharSet::Of(const char* chars)
{
    TCharSet s;
    for (; chars && *chars; ++chars)
        s.bits_.set(static_cast<unsigned char>(*chars));
    return s;
}

TCharSet TCharSet::Range(unsigned char first, unsigned char last)
{
    TCharSet s;
    // The counter is wider than unsigned char, so a last of 255 still ends the loop. The range is
    // inclusive, and first > last gives an empty set.
    for (unsigned c = first; c <= last; ++c)
        s.bits_.set(c);
    return s;
}

const TCharSet& WordDelimiters()
{
    static const TCharSet set{' ', '\t', '\n', '\r'};
    return set;
}

bool AllCharsInSet(const QString& text, const TCharSet& set)
{
    for (QChar c : text)
        if (!set.Contains(c))
            return false;
    return true;
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    // An empty search returns the text unchanged rather than matching at every position.
    if (search.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    // Matches are replaced left to right without overlap: replacing "aa" by "b" in "aaa" gives
    // "ba".
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + search.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString DeleteChar(const QString& text, QChar c)
{
    QString result = text;
    result.remove(c);
    return result;
}

QString TrimLeft(const QString& text)
{
    qsizetype i = 0;
    // Only the space character is trimmed; tabs and line breaks stay.
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

QString TrimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

QString Trim(const QString& text)
{
    return TrimLeft(TrimRight(text));
}

QString MakeStr(QChar c, int count)
{
    return count < 1 ? QString() : QString(count, c);
}

int WordPosition(int n, const QString& text, const TCharSet& delims)
{
    if (n < 1)
        return 0;
    int count = 0;
    const qsizetype len = text.size();
    qsizetype i = 0;
    // A run of delimiters separates like one. For "  ab cd" and n = 2, word 1 starts at index 2,
    // word 2 at index 5, and 6 is returned.
    while (i < len) {
        while (i < len && delims.Contains(text.at(i)))
            ++i;
        if (i >= len)
            break;
        if (++count == n)
            return static_cast<int>(i) + 1;
        while (i < len && !delims.Contains(text.at(i)))
            ++i;
    }
    return 0;
}

QString ExtractWord(int n, const QString& text, const TCharSet& delims)
{
    const int pos = WordPosition(n, text, delims);
    if (pos == 0)
        return QString();
    qsizetype end = pos - 1;
    while (end < text.size() && !delims.Contains(text.at(end)))
        ++end;
    return text.mid(pos - 1, end - (pos - 1));
}

QString ExtractWordPos(const QString& text, int& pos, const TCharSet& delims)
{
    if (pos < 1)
        pos = 1;
    qsizetype i = pos - 1;
    if (i >= text.size()) {
        pos = static_cast<int>(text.size()) + 1;
        return QString();
    }
    // The word runs from pos to the next delimiter; exactly one delimiter is then skipped. For
    // "ab,,c" with ',' the calls from pos 1 give "ab" (pos 4), "" (pos 5), "c" (pos 6). Past the
    // end, pos stays at size + 1 with an empty word.
    while (i < text.size() && !delims.Contains(text.at(i)))
        ++i;
    const QString word = text.mid(pos - 1, i - (pos - 1));
    if (i < text.size())
        ++i; // past one delimiter
    pos = static_cast<int>(i) + 1;
    return word;
}

} // namespace ctlStrUtils
