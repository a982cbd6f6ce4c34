/*
 * Tests TEditMask, which parses mask strings whose optional second and third fields, after ';',
 * set literal saving and the blank character. The tests check parsing first, then formatting a
 * stored value for display and extracting it back. They then check keystroke editing: TypeChar,
 * Backspace, Delete and Paste each take the current text, cursor, selection start and selection
 * length, and return an Edit with the new text, cursor and an accepted flag. The mask object stays
 * const throughout, and the tests carry the text and cursor from each returned Edit into the next
 * call.
 */
#include "platform/ui/EditMask.h"

#include <gtest/gtest.h>

namespace {

// Expected parse of one mask: whether it masks at all, the text of an empty field, whether
// literals are saved with the value, and the blank character.
struct ParseCase {
    const char* mask;
    bool masked;
    const char* blankText;
    bool saveLiterals;
    char blank;
};

TEST(EditMask, ParsesTheMasksOfTheProgram) {
    // The second field '1' saves literals and '0' does not, and literals are saved when the field
    // is absent. The third field sets the blank, which defaults to '_' when the field is absent or
    // empty. A backslash makes the next character a literal even if it is ';', as '\;' shows,
    // while '/' is a literal even unescaped. An empty mask part, as in ';0;_' or '', means no
    // masking.
    const ParseCase cases[] = {
        {"9", true, "_", true, '_'},
        {"!99\\/9999;1", true, "__/____", true, '_'},
        {"AA", true, "__", true, '_'},
        {"A", true, "_", true, '_'},
        {";0;_", false, "", false, '_'},
        {"", false, "", true, '_'},
        {"99999\\-9;0;_", true, "_____-_", false, '_'},
        {"00000\\-0;0;_", true, "_____-_", false, '_'},
        {"99\\.999\\.999\\/9999\\-99;0;_", true, "__.___.___/____-__", false, '_'},
        {"999\\.999\\/99\\-9;0;_", true, "___.___/__-_", false, '_'},
        {"!99/99/9999;1;_", true, "__/__/____", true, '_'},
        {"!99/99/00;1;_", true, "__/__/__", true, '_'},
        {"!99/99/9999;1; ", true, "  /  /    ", true, ' '},
        {"!99/99/9999;1;", true, "__/__/____", true, '_'},
        {"\\;9;0;*", true, ";*", false, '*'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const TEditMask m(QString::fromUtf8(c.mask));
        EXPECT_EQ(m.IsMasked(), c.masked);
        EXPECT_EQ(m.BlankText(), QString::fromUtf8(c.blankText));
        EXPECT_EQ(m.SaveLiterals(), c.saveLiterals);
        EXPECT_EQ(m.BlankChar(), QLatin1Char(c.blank));
    }
    // LeadingBlanks reports the '!' prefix, which 'AA' does not have.
    EXPECT_TRUE(TEditMask(QStringLiteral("!99/99/9999;1;_")).LeadingBlanks());
    EXPECT_FALSE(TEditMask(QStringLiteral("AA")).LeadingBlanks());
}

struct FormatCase {
    const char* mask;
    const char* value;
    const char* display;
    const char* extracted;
};

TEST(EditMask, FormatsValuesAndExtractsThemBack) {
    // Every row checks both directions. A value that already holds the literals formats the same
    // as the bare digits, and when literals are not saved the extracted value drops them, so
    // '12345-6' gives '123456'. A character that does not fit its place, 'x' for '9', leaves a
    // blank. '<' lowercases and '>' uppercases the places after it, so 'ABcd' shows as 'abCD'.
    const FormatCase cases[] = {
        {"9", "1", "1", "1"},
        {"9", "", "_", ""},
        {"9", "x", "_", ""},
        {"AA", "sp", "sp", "sp"},
        {">AA", "sp", "SP", "SP"},
        {"<LL>ll", "ABcd", "abCD", "abCD"},
        {"!99\\/9999;1", "03/2024", "03/2024", "03/2024"},
        {"!99\\/9999;1", "", "__/____", ""},
        {"99999\\-9;0;_", "123456", "12345-6", "123456"},
        {"99999\\-9;0;_", "12345-6", "12345-6", "123456"},
        {"99\\.999\\.999\\/9999\\-99;0;_", "12345678000190", "12.345.678/0001-90", "12345678000190"},
        {"99\\.999\\.999\\/9999\\-99;0;_", "12.345.678/0001-90", "12.345.678/0001-90", "12345678000190"},
        {"999\\.999\\/99\\-9;0;_", "999999999", "999.999/99-9", "999999999"},
        // A short field is right-aligned with "!", its empty places blanks.
        {"!99/99/9999;1;_", "1/2/2024", "_1/_2/2024", " 1/ 2/2024"},
        {"99/99/9999;1;_", "1/2/2024", "1_/2_/2024", "1 /2 /2024"},
        {"!99/99/00;1;_", "31/12/99", "31/12/99", "31/12/99"},
        // An all-blank text writes back the empty string, literals or not.
        {"!99/99/9999;1;_", "  /  /    ", "__/__/____", ""},
        {";0;_", "free text", "free text", "free text"},
    };
    // When literals are saved, extraction turns each blank into a space, giving ' 1/ 2/2024'.
    // Without '!', the short groups are filled from the left instead, giving '1_/2_/2024'.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- " + c.value);
        const TEditMask m(QString::fromUtf8(c.mask));
        const QString display = m.FormatValue(QString::fromUtf8(c.value));
        EXPECT_EQ(display, QString::fromUtf8(c.display));
        EXPECT_EQ(m.ExtractValue(display), QString::fromUtf8(c.extracted));
    }
}

struct TypingCase {
    const char* mask;
    const char* keys;  // typed one by one from an empty edit, caret at 0
    const char* display;
    int cursor;
};

TEST(EditMask, TypingOverwritesPositionsAndStepsOverLiterals) {
    // A key that fits no place is skipped without moving the cursor: 'x' on '9' leaves it at 0,
    // and '!' after a full 'AA' is ignored. Typing '/' before a group is full jumps to the next
    // group, so '1/2/2024' gives '1_/2_/2024'. A doubled separator, as in '15//03', is absorbed.
    // '#' accepts a sign and '0' a digit.
    const TypingCase cases[] = {
        {"!99\\/9999;1", "032024", "03/2024", 7},
        {"!99/99/9999;1;_", "1/2/2024", "1_/2_/2024", 10},
        // The separator typed after a full group is the one the caret already stepped over.
        {"!99\\/9999;1", "03/2024", "03/2024", 7},
        {"!99/99/9999;1; ", "15/03/2024", "15/03/2024", 10},
        {"!99/99/9999;1;_", "15//03/2024", "15/03/2024", 10},
        {"99999\\-9;0;_", "1234567", "12345-6", 7},  // the 7th key has no place
        {"AA", "a1!", "a1", 2},
        {">L", "q", "Q", 1},
        {"9", "x", "_", 0},
        {"#99", "-12", "-12", 3},
        {"0", "5", "5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " keys " + c.keys);
        const TEditMask m(QString::fromUtf8(c.mask));
        QString text = m.BlankText();
        int cursor = 0;
        for (const char k : std::string(c.keys)) {
            // The caret is passed both as the cursor and as the selection start, with a selection
            // length of 0.
            const TEditMask::Edit e = m.TypeChar(text, cursor, cursor, 0, QLatin1Char(k));
            text = e.text;
            cursor = e.cursor;
        }
        EXPECT_EQ(text, QString::fromUtf8(c.display));
        EXPECT_EQ(cursor, c.cursor);
    }
}

TEST(EditMask, RefusedKeysChangeNothing) {
    const TEditMask m(QStringLiteral("!99\\/9999;1"));
    const TEditMask::Edit e = m.TypeChar(QStringLiteral("03/2024"), 0, 0, 2, QLatin1Char('x'));
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.text, QStringLiteral("03/2024"));  // the selection is kept too
    // At cursor 7 the text is full and no input place follows, so even a valid digit is refused.
    const TEditMask::Edit full = m.TypeChar(QStringLiteral("03/2024"), 7, 7, 0, QLatin1Char('1'));
    EXPECT_FALSE(full.accepted);
}

TEST(EditMask, BackspaceDeleteAndSelectionsBlankPositions) {
    const TEditMask m(QStringLiteral("!99\\/9999;1"));
    const QString full = QStringLiteral("03/2024");
    // Backspace right after the literal blanks the digit before it.
    TEditMask::Edit e = m.Backspace(full, 3, 3, 0);
    EXPECT_EQ(e.text, QStringLiteral("0_/2024"));
    // The cursor lands on the blanked place, 1, moving back over the literal at 2.
    EXPECT_EQ(e.cursor, 1);
    // Backspace at 0 has no place before it to blank, so it is refused.
    e = m.Backspace(full, 0, 0, 0);
    EXPECT_FALSE(e.accepted);
    e = m.Delete(full, 2, 2, 0);  // on the literal: the next digit goes
    EXPECT_EQ(e.text, QStringLiteral("03/_024"));
    // Delete leaves the cursor where it was.
    EXPECT_EQ(e.cursor, 2);
    e = m.Delete(full, 0, 1, 4);  // a selection blanks its positions only
    EXPECT_EQ(e.text, QStringLiteral("0_/__24"));
    // Typing over a selection clears it first.
    e = m.TypeChar(full, 7, 0, 7, QLatin1Char('1'));
    // The whole selection is blanked, keeping the literal. Then '1' fills place 0 and the cursor
    // moves to 1.
    EXPECT_EQ(e.text, QStringLiteral("1_/____"));
    EXPECT_EQ(e.cursor, 1);
}

TEST(EditMask, PasteIsFilteredThroughTheMask) {
    const TEditMask cnpj(QStringLiteral("99\\.999\\.999\\/9999\\-99;0;_"));
    // Pasted literals are matched to the mask's own literals, so text with separators and text of
    // bare digits give the same result.
    const QString blank = cnpj.BlankText();
    EXPECT_EQ(cnpj.Paste(blank, 0, 0, 0, QStringLiteral("12.345.678/0001-90")).text, QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(cnpj.Paste(blank, 0, 0, 0, QStringLiteral("12345678000190")).text, QStringLiteral("12.345.678/0001-90"));
    const TEditMask code(QStringLiteral("99999\\-9;0;_"));
    // 'a' and 'b' fit no digit place and are dropped. '1' and '2' fill from the start, and the
    // cursor stops after the last one placed, at 2.
    const TEditMask::Edit e = code.Paste(code.BlankText(), 0, 0, 0, QStringLiteral("ab12"));
    EXPECT_EQ(e.text, QStringLiteral("12___-_"));
    EXPECT_EQ(e.cursor, 2);
    const TEditMask upper(QStringLiteral(">AA"));
    // The uppercasing from '>' applies to pasted text just as it does to typed keys.
    EXPECT_EQ(upper.Paste(upper.BlankText(), 0, 0, 0, QStringLiteral("rj")).text, QStringLiteral("RJ"));
}

TEST(EditMask, CompletenessLooksAtRequiredPositionsOnly) {
    int missing = -1;
    // missing receives the index of the first required place still blank, here 1 in 'A_'.
    EXPECT_FALSE(TEditMask(QStringLiteral("AA")).IsComplete(QStringLiteral("A_"), &missing));
    EXPECT_EQ(missing, 1);
    // In '12345-_' the literal sits at 5, so the first blank required place is 6.
    EXPECT_FALSE(TEditMask(QStringLiteral("00000\\-0;0;_")).IsComplete(QStringLiteral("12345-_"), &missing));
    EXPECT_EQ(missing, 6);
    // '9' places need not be filled, unlike 'A' and '0', so an all-blank text still counts as
    // complete.
    EXPECT_TRUE(TEditMask(QStringLiteral("!99\\/9999;1")).IsComplete(QStringLiteral("__/____")));
    EXPECT_TRUE(TEditMask(QStringLiteral("AA")).IsComplete(QStringLiteral("SP")));
}

TEST(EditMask, NormalizeRepairsMalformedTexts) {
    const TEditMask m(QStringLiteral("!99\\/9999;1"));
    // A short or wrong text is repaired place by place: 'x' cannot stand in a digit place and
    // becomes a blank, and the missing places are padded with blanks.
    EXPECT_EQ(m.Normalize(QStringLiteral("0x/20")), QStringLiteral("0_/20__"));
    // A wrong separator is replaced by the mask's literal, and characters beyond the mask's length
    // are cut off.
    EXPECT_EQ(m.Normalize(QStringLiteral("12-20245555")), QStringLiteral("12/2024"));
    // NextInputPos skips literals forward (2 to 3) and PrevInputPos skips them backward (3 to 1).
    // At the end NextInputPos stays at 7, and before the start PrevInputPos gives -1.
    EXPECT_EQ(m.NextInputPos(2), 3);
    EXPECT_EQ(m.PrevInputPos(3), 1);
    EXPECT_EQ(m.NextInputPos(7), 7);
    EXPECT_EQ(m.PrevInputPos(0), -1);
}

}  // namespace
