/*
 * Checks the string helpers of ctlStrUtils: membership in byte-range character sets, replacing
 * without rescanning inserted text, deleting one character, trimming that removes only blanks, and
 * building runs of a repeated character. The word helpers use 1-based positions and return 0 or an
 * empty string for a missing word, with runs of delimiters counted as a single separator.
 * ExtractWordPos instead advances a caller-held position one field at a time, so an empty field
 * between adjacent delimiters is returned as empty.
 */
#include "controls/ctlStrUtils.h"
#include <gtest/gtest.h>

using namespace ctlStrUtils;

TEST(ctlStrUtils, AllCharsInSet)
{
    // Range is inclusive at both ends, so '0' and '9' are themselves members.
    const TCharSet digits = TCharSet::Range('0', '9');
    // An empty string holds no character outside the set, so it passes.
    EXPECT_TRUE(AllCharsInSet(QString(), digits));
    EXPECT_TRUE(AllCharsInSet(QStringLiteral("0123456789"), digits));
    EXPECT_FALSE(AllCharsInSet(QStringLiteral("12a3"), digits));
    // A character beyond the byte range is never a member.
    TCharSet all = TCharSet::Range(0, 255);
    EXPECT_FALSE(AllCharsInSet(QStringLiteral("a\u20ACb"), all));
    // ç is code 231, inside 0..255, so it is accepted, while the euro sign above is not.
    EXPECT_TRUE(AllCharsInSet(QStringLiteral("a\u00E7b"), all));
}

TEST(ctlStrUtils, ReplaceAllDoesNotRescanInsertedText)
{
    struct Case { const char* text; const char* search; const char* repl; const char* expected; };
    // Matches are taken left to right and scanning resumes after each replacement. "aaa" with a to
    // aa gives six a's and does not loop; "abab" with aba matches at the start, leaving "b", so
    // the overlapping match is skipped; an empty search string leaves the text unchanged.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"abab", "aba", "x", "xb"},
        {"no match", "zz", "y", "no match"},
        {"", "a", "b", ""},
        {"keep", "", "x", "keep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.search), QString::fromUtf8(c.repl)),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.search;
}

TEST(ctlStrUtils, DeleteTrimAndMake)
{
    // Every occurrence is removed, not just the first.
    EXPECT_EQ(DeleteChar(QStringLiteral("1.234.567"), u'.'), QStringLiteral("1234567"));
    // Only blanks are trimmed; tabs stay.
    EXPECT_EQ(TrimLeft(QStringLiteral("  \ta ")), QStringLiteral("\ta "));
    EXPECT_EQ(TrimRight(QStringLiteral(" a\t  ")), QStringLiteral(" a\t"));
    // A string of blanks only trims to an empty string.
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(MakeStr(u'-', 3), QStringLiteral("---"));
    // A count of zero or below gives an empty string, never an error.
    EXPECT_EQ(MakeStr(u'-', 0), QString());
    EXPECT_EQ(MakeStr(u'-', -5), QString());
}

TEST(ctlStrUtils, Words)
{
    // Space and comma both separate words, so ",, " between alfa and beta is one gap and yields no
    // empty word.
    const TCharSet delims{' ', ','};
    const QString text = QStringLiteral(" alfa,, beta gama ");
    struct Case { int n; int pos; const char* word; };
    // In " alfa,, beta gama " the words start at 1-based 2, 9 and 14; word 4 does not exist, and n
    // of 0 or -1 is invalid, all giving position 0 and an empty word.
    const Case cases[] = {{1, 2, "alfa"}, {2, 9, "beta"}, {3, 14, "gama"}, {4, 0, ""}, {0, 0, ""}, {-1, 0, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(WordPosition(c.n, text, delims), c.pos) << c.n;
        EXPECT_EQ(ExtractWord(c.n, text, delims), QString::fromUtf8(c.word)) << c.n;
    }
    // A text made only of delimiters has no first word.
    EXPECT_EQ(WordPosition(1, QStringLiteral(",,, "), delims), 0);
}

TEST(ctlStrUtils, ExtractWordPosWalksFieldByField)
{
    const TCharSet semi{';'};
    const QString text = QStringLiteral("/a;;/b/c");
    // pos is 1-based and is moved past the delimiter that ends each field.
    int pos = 1;
    EXPECT_EQ(ExtractWordPos(text, pos, semi), QStringLiteral("/a"));
    // "/a" fills positions 1-2; the ';' at 3 ends it, so pos becomes 4.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ExtractWordPos(text, pos, semi), QString()); // the empty field between ";;"
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(ExtractWordPos(text, pos, semi), QStringLiteral("/b/c"));
    // "/b/c" runs to the end of the 8-character text, leaving pos one past it at 9.
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(ExtractWordPos(text, pos, semi), QString());
    // At the end the result is empty and pos stays put, so a loop reading fields must stop on its
    // own.
    EXPECT_EQ(pos, 9);
}
