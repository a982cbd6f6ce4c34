// The grid's rules that need no screen: typed cell values, the editor numbers
// and their key and paste filters, the editing session and the spin steps.
#include "grid/GridCellValue.h"
#include "grid/GridEditKind.h"
#include "grid/GridEditSession.h"
#include "grid/SpinCalc.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <map>

namespace {
// Turns a UTF-8 literal into a QString, so the case tables can hold plain char pointers.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Runs f and returns the message of the EExtGridError it throws, or a marker text if it returns
// normally. Any other exception type is not caught here and reaches the test, so a case that
// expects a grid error fails instead of matching.
template <class F>
QString ErrorText(F&& f)
{
    try {
        f();
    } catch (const EExtGridError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EExtGridError>");
}
} // namespace

TEST(GridCellValue, TypedReadsAndTheirErrors)
{
    struct IntCase { const char* text; int value; };
    // Empty text reads as 0, and spaces around the number and a leading plus are allowed. Both
    // ends of the 32-bit range are accepted; the minimum is written as -2147483647 - 1 so that the
    // expression keeps type int.
    for (const IntCase& c : {IntCase{"", 0}, {"12", 12}, {"-5", -5}, {" 7 ", 7}, {"+3", 3},
                             {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647}})
        EXPECT_EQ(GridCellValue::ToInt(Q(c.text)), c.value) << c.text;
    // Each of these must fail with the integer message: a lone sign, a trailing sign, an inner
    // sign, a doubled sign, a decimal comma, one past the maximum, and a hex prefix.
    for (const char* bad : {"abc", "-", "5-", "1-2", "1,5", "2147483648", "--1", "0x10"})
        EXPECT_EQ(ErrorText([&] { GridCellValue::ToInt(Q(bad)); }), Q("Cell does not contain integer value")) << bad;

    struct FloatCase { const char* text; double value; };
    // Float text uses a comma as the decimal point and dots as thousands separators, so "1.234,50"
    // reads as 1234.5. Parentheses make the value negative, so "(2,5)" is -2.5, and a leading "R$
    // " before the number is skipped.
    for (const FloatCase& c : {FloatCase{"", 0}, {"1.234,50", 1234.5}, {"(2,5)", -2.5}, {"R$ 3,25", 3.25},
                               {"-0,5", -0.5}, {"7", 7}})
        EXPECT_DOUBLE_EQ(GridCellValue::ToFloat(Q(c.text)), c.value) << c.text;
    for (const char* bad : {"abc", "1-2", "-"})
        EXPECT_EQ(ErrorText([&] { GridCellValue::ToFloat(Q(bad)); }), Q("Cell does not contain a float value")) << bad;

    // Dates are day/month/year. An impossible day throws EConvertError, not the grid error, while
    // 29 February of a leap year reads as a date.
    EXPECT_THROW(GridCellValue::ToDate(QStringLiteral("31/02/2020")), EConvertError);
    EXPECT_EQ(GridCellValue::ToDate(QStringLiteral("29/02/2020")), EncodeDate(2020, 2, 29));
    // FromFloat applies the printf-style format and shows a comma as the decimal point. -1234.567
    // with %.1f rounds to -1234,6, with no thousands separator added.
    EXPECT_EQ(GridCellValue::FromFloat(1.5, QStringLiteral("%.2f")), QStringLiteral("1,50"));
    EXPECT_EQ(GridCellValue::FromFloat(-1234.567, QStringLiteral("%.1f")), QStringLiteral("-1234,6"));
    EXPECT_EQ(GridCellValue::FromDate(EncodeDate(2021, 3, 4)), QStringLiteral("04/03/2021"));
}

TEST(GridEditKind, EditorFamilies)
{
    using namespace GridEditKind;
    // Each listed kind number must map to its family. Kinds outside the table, such as 27, 100 and
    // -1, map to efNone instead of failing.
    const std::map<TEditorFamily, std::vector<int>> families = {
        {efInplace, {0, 11, 12, 13, 14, 15, 16, 18, 19}}, {efSpin, {1, 20, 21, 22}}, {efCombo, {2, 3}},
        {efEditBtn, {4, 23, 24}}, {efCheckBox, {5}}, {efDatePicker, {6, 7, 8}}, {efButton, {9}},
        {efNone, {10, 27, 100, -1}}, {efUnitEditBtn, {17}}, {efEditLink, {25}}, {efRichEdit, {26}},
    };
    for (const auto& [family, kinds] : families)
        for (int k : kinds)
            EXPECT_EQ(FamilyOf(k), family) << k;
}

TEST(GridEditKind, TypedCharacters)
{
    using namespace GridEditKind;
    using A = TCharVerdict::Action;
    // One row per keystroke: the editor kind, the typed character, the current text, the selection
    // start and length, the expected action, and the character typed when the key is accepted.
    struct Case { int kind; char16_t ch; const char* text; int selStart, selLength; A action; char16_t out; };
    // In kind 11 a minus is taken only at the start and only once, and a digit in front of a minus
    // beeps unless a selection covers the whole text. Kind 13 drops a second decimal separator or
    // a letter instead of beeping, but takes the separator when the selection covers the old one.
    // Kinds 14 and 19 upper-case, accents included, kind 18 lower-cases, and kinds 0 and 16 type
    // the character unchanged.
    const Case cases[] = {
        // signed integer
        {11, u'5', "", 0, 0, A::Accept, u'5'},   {11, u'-', "", 0, 0, A::Accept, u'-'},
        {11, u'-', "5", 1, 0, A::Beep, 0},        {11, u'-', "-5", 0, 0, A::Beep, 0},
        {11, u'a', "", 0, 0, A::Beep, 0},         {11, u',', "1", 1, 0, A::Beep, 0},
        {11, u'3', "-5", 0, 0, A::Beep, 0},       {11, u'3', "-5", 0, 2, A::Accept, u'3'},
        {11, 8, "5", 1, 0, A::Accept, 8},
        // digits only
        {12, u'7', "", 0, 0, A::Accept, u'7'},    {12, u'-', "", 0, 0, A::Beep, 0},
        // number
        {13, u'.', "1.5", 3, 0, A::Drop, 0},      {13, u'.', "1.5", 1, 1, A::Accept, u'.'},
        {13, u',', "1,5", 3, 0, A::Drop, 0},      {13, u'x', "", 0, 0, A::Drop, 0},
        {13, u'-', "", 0, 0, A::Accept, u'-'},    {13, u'-', "5", 1, 0, A::Beep, 0},
        {13, u'-', "-5", 0, 1, A::Accept, u'-'},  {13, u'-', "-5", 1, 0, A::Beep, 0},
        // case kinds
        {14, u'a', "", 0, 0, A::Accept, u'A'},    {19, u'\u00e7', "", 0, 0, A::Accept, u'\u00c7'},
        {18, u'Q', "", 0, 0, A::Accept, u'q'},    {0, u'x', "", 0, 0, A::Accept, u'x'},
        {16, u'x', "", 0, 0, A::Accept, u'x'},
        // kinds that never type in the text editor
        {1, u'5', "", 0, 0, A::Drop, 0},          {17, u'5', "", 0, 0, A::Drop, 0},
        {22, u'5', "", 0, 0, A::Drop, 0},
    };
    // A fresh context for each row keeps the other fields, such as lengthLimit and advanceOnEnter,
    // at their defaults. The output character is checked only on Accept, because only an accepted
    // key types anything.
    for (const Case& c : cases) {
        TCharContext ctx;
        ctx.kind = c.kind;
        ctx.ch = QChar(c.ch);
        ctx.text = Q(c.text);
        ctx.selStart = c.selStart;
        ctx.selLength = c.selLength;
        const TCharVerdict v = FilterChar(ctx);
        EXPECT_EQ(v.action, c.action) << "kind " << c.kind << " char " << int(c.ch) << " in '" << c.text << "'";
        if (c.action == A::Accept) {
            EXPECT_EQ(v.ch, QChar(c.out)) << "kind " << c.kind;
        }
    }

    // For kind 15 the verdict carries a properCase flag.
    TCharContext p;
    p.kind = 15;
    p.ch = u'x';
    EXPECT_TRUE(FilterChar(p).properCase);

    // Length limit: typing stops, Backspace still works; a selection lifts it.
    TCharContext full;
    full.kind = 0;
    full.text = QStringLiteral("abc");
    full.selStart = 3;
    full.lengthLimit = 3;
    full.ch = u'd';
    EXPECT_EQ(FilterChar(full).action, A::Drop);
    full.ch = kBackspace;
    EXPECT_EQ(FilterChar(full).action, A::Accept);
    // Enter is dropped by default and accepted once advanceOnEnter is set, even when the text is
    // already at its limit.
    full.ch = kEnter;
    EXPECT_EQ(FilterChar(full).action, A::Drop);
    full.advanceOnEnter = true;
    EXPECT_EQ(FilterChar(full).action, A::Accept);
    // With one of the three characters selected, typing replaces it: 3 - 1 + 1 = 3 fits the limit
    // of 3, so 'd' is accepted again.
    full.ch = u'd';
    full.selStart = 0;
    full.selLength = 1;
    EXPECT_EQ(FilterChar(full).action, A::Accept);

    // With lineFeedOnEnter, Enter becomes a line break in a kind 0 editor, while a kind 11 editor
    // accepts it as a plain Enter.
    TCharContext lf;
    lf.kind = 0;
    lf.ch = kEnter;
    lf.lineFeedOnEnter = true;
    EXPECT_EQ(FilterChar(lf).action, A::LineBreak);
    lf.kind = 11;
    EXPECT_EQ(FilterChar(lf).action, A::Accept);

    // A keypad dot typed while excelStyleDecimal is set comes out as a comma in a kind 13 editor.
    TCharContext pad;
    pad.kind = 13;
    pad.ch = u'.';
    pad.fromKeypadDot = true;
    pad.excelStyleDecimal = true;
    EXPECT_EQ(FilterChar(pad).ch, QChar(u','));
}

TEST(GridEditKind, Paste)
{
    using namespace GridEditKind;
    // ComposePaste replaces selLength characters starting at selStart: "abcd" with start 1, length
    // 2 and "XY" gives "a" + "XY" + "d". An empty selection at the end appends the text.
    EXPECT_EQ(ComposePaste(QStringLiteral("abcd"), 1, 2, QStringLiteral("XY")), QStringLiteral("aXYd"));
    EXPECT_EQ(ComposePaste(QStringLiteral("ab"), 2, 0, QStringLiteral("c")), QStringLiteral("abc"));
    struct Case { int kind; const char* composed; int limit; const char* result; };
    // PasteByKind checks the whole composed text. It refuses what the kind could not type (a
    // letter or inner minus for 11, any minus for 12, a second comma for 13). It upper-cases for
    // 19, lower-cases for 18 and proper-cases for 15, and leaves kind 14 unchanged even though
    // typed keys are upper-cased there. Limit 5 refuses six characters and takes five; limit 0
    // sets no limit.
    const Case cases[] = {
        {11, "-123", 0, "-123"}, {11, "12a", 0, nullptr},  {11, "1-2", 0, nullptr}, {12, "123", 0, "123"},
        {12, "-1", 0, nullptr},  {13, "1.234,5", 0, "1.234,5"}, {13, "1,2,3", 0, nullptr},
        {19, "abc", 0, "ABC"},   {14, "abc", 0, "abc"},   {18, "ABC", 0, "abc"},    {15, "jOHN smith", 0, "John Smith"},
        {0, "abcdef", 5, nullptr}, {0, "abcde", 5, "abcde"},
    };
    // A refused paste is an empty optional. value_or puts in a marker, so an unexpected refusal
    // shows up in the failure message.
    for (const Case& c : cases) {
        const std::optional<QString> r = PasteByKind(c.kind, Q(c.composed), c.limit);
        if (c.result) {
            EXPECT_EQ(r.value_or(QStringLiteral("<refused>")), Q(c.result)) << c.kind << " " << c.composed;
        } else {
            EXPECT_FALSE(r.has_value()) << c.kind << " " << c.composed;
        }
    }
}

namespace {
// A grid of one row of texts whose validation answer is scripted.
class FakeHost : public TGridEditHost {
public:
    // Cell texts by column. The row argument is ignored everywhere, and a column with no entry
    // reads as an empty string.
    std::map<int, QString> cells;
    // Optional script for HostValidate that may rewrite the value and clear ok. When it is unset,
    // the value and ok stay as the session passed them.
    std::function<void(QString&, bool&)> validator;
    // These counters record which host calls the session made, so the tests can check them.
    int validations = 0;
    int changes = 0;
    int reopens = 0;

    QString HostCellText(int col, int) const override
    {
        auto it = cells.find(col);
        return it == cells.end() ? QString() : it->second;
    }
    void HostSetCellText(int col, int, const QString& t) override { cells[col] = t; }
    void HostValidate(int, int, QString& v, bool& ok) override
    {
        ++validations;
        if (validator)
            validator(v, ok);
    }
    void HostCellsChanged(int, int) override { ++changes; }
    void HostReopen(int, int) override { ++reopens; }
};
} // namespace

TEST(GridEditSession, ChoiceOfEditor)
{
    // inherited, check and pickers are the first three arguments to Choose; the kind comes from
    // the callback.
    struct Case { int kind; bool inherited; bool check; bool pickers; TGridEditSession::TChoice choice; };
    // Kinds 0, 11 and 19 get the text editor, 3 and 17 a special editor, and 10 and the unknown 30
    // none. Kind 6 needs pickers switched on. A false first flag or a true check flag gives no
    // editor whatever the kind.
    const Case cases[] = {
        {0, true, false, true, TGridEditSession::chText},     {11, true, false, true, TGridEditSession::chText},
        {19, true, false, true, TGridEditSession::chText},    {3, true, false, true, TGridEditSession::chSpecial},
        {17, true, false, true, TGridEditSession::chSpecial}, {10, true, false, true, TGridEditSession::chNone},
        {30, true, false, true, TGridEditSession::chNone},    {6, true, false, false, TGridEditSession::chNone},
        {6, true, false, true, TGridEditSession::chSpecial},  {0, false, false, true, TGridEditSession::chNone},
        {0, true, true, true, TGridEditSession::chNone},
    };
    for (const Case& c : cases) {
        TGridEditSession s;
        const auto choice = s.Choose(c.inherited, c.check, c.pickers, 2, 1, QStringLiteral("old"),
                                     [&] { return c.kind; });
        EXPECT_EQ(choice, c.choice) << c.kind;
        // The session is pending exactly when an editor was chosen, and then it holds the cell's
        // old text and the kind.
        EXPECT_EQ(s.EditPending(), choice != TGridEditSession::chNone) << c.kind;
        if (choice != TGridEditSession::chNone) {
            EXPECT_EQ(s.EditText(), QStringLiteral("old"));
            EXPECT_EQ(s.Kind(), c.kind);
        }
    }
}

TEST(GridEditSession, ValidationWritesRefusesAndAsksAgain)
{
    FakeHost host;
    host.cells[2] = QStringLiteral("old");
    TGridEditSession s;
    // Opens the session on column 2, row 1 with kind 11 and the cell's current text, as a new edit
    // would.
    auto open = [&] {
        return s.Choose(true, false, true, 2, 1, host.HostCellText(2, 1), [] { return 11; });
    };

    // Unchanged text: nothing is asked and nothing changes.
    open();
    EXPECT_TRUE(s.CellValidate(host, QStringLiteral("old")));
    EXPECT_EQ(host.validations, 0);
    EXPECT_EQ(host.changes, 0);
    // Validation was skipped, but the pending edit is still closed.
    EXPECT_FALSE(s.EditPending());

    // Not pending: nothing runs at all.
    EXPECT_TRUE(s.CellValidate(host, QStringLiteral("other")));
    EXPECT_EQ(host.validations, 0);

    // Refused: the cell keeps its old text, the editor comes back, and the
    // next attempt asks again.
    host.validator = [](QString&, bool& ok) { ok = false; };
    open();
    EXPECT_FALSE(s.CellValidate(host, QStringLiteral("12")));
    EXPECT_EQ(host.cells[2], QStringLiteral("old"));
    // The refusal leaves the cell as it was, asks the host to reopen the editor once, and keeps
    // the edit pending but not validating. That is why the retry below reaches the validator
    // again, bringing validations to 2.
    EXPECT_EQ(host.reopens, 1);
    EXPECT_TRUE(s.EditPending());
    EXPECT_FALSE(s.Validating());
    EXPECT_FALSE(s.CellValidate(host, QStringLiteral("12")));
    EXPECT_EQ(host.validations, 2);

    // The handler's own value wins even when it refuses.
    host.validator = [](QString& v, bool& ok) { v = QStringLiteral("fixed"); ok = false; };
    // The session is still pending from the refusal, so no open() is needed. The rewritten value
    // is written even though ok is false.
    EXPECT_FALSE(s.CellValidate(host, QStringLiteral("13")));
    EXPECT_EQ(host.cells[2], QStringLiteral("fixed"));

    // Accepted (possibly rewritten) values are written and remembered.
    host.validator = [](QString& v, bool&) { v = v + QStringLiteral("!"); };
    // ok keeps the value the session passed in, so the value is accepted: "14" becomes "14!", is
    // written to the cell and becomes the session's text.
    EXPECT_TRUE(s.CellValidate(host, QStringLiteral("14")));
    EXPECT_EQ(host.cells[2], QStringLiteral("14!"));
    EXPECT_EQ(s.EditText(), QStringLiteral("14!"));
    EXPECT_FALSE(s.EditPending());
    // Four is the number of calls in this test that reached the host validator.
    EXPECT_EQ(host.changes, 4);
}

TEST(SpinCalc, RangesStepsAndTexts)
{
    // Bounds of 0 and 0 mean no range, so 150 passes; with real bounds the value is clamped to the
    // nearer end. ClampFloat treats equal bounds of 5 and 5 the same way.
    EXPECT_EQ(SpinCalc::ClampInt(150, 0, 0), 150);
    EXPECT_EQ(SpinCalc::ClampInt(150, 0, 100), 100);
    EXPECT_EQ(SpinCalc::ClampInt(-3, 0, 100), 0);
    EXPECT_DOUBLE_EQ(SpinCalc::ClampFloat(7, 5, 5), 7);
    EXPECT_DOUBLE_EQ(SpinCalc::ClampFloat(7, 0, 5), 5);

    const QString date = QStringLiteral("31/01/2021");
    struct Case { int caret; int field; int y, m, d; };
    // In "31/01/2021", caret 0 is in the day field, carets 3 and 4 in the month, and caret 10 (the
    // end) in the year. Starting from 31 January 2021: day +1 gives 1 February, month +1 is
    // clamped to 28 February, and year +1 gives 31 January 2022.
    for (const Case& c : {Case{0, 0, 2021, 2, 1}, Case{3, 1, 2021, 2, 28}, Case{4, 1, 2021, 2, 28},
                          Case{10, 2, 2022, 1, 31}}) {
        const int field = SpinCalc::FieldAt(date, c.caret, u'/');
        EXPECT_EQ(field, c.field) << c.caret;
        EXPECT_EQ(SpinCalc::StepDateField(EncodeDate(2021, 1, 31), field, +1), EncodeDate(c.y, c.m, c.d)) << c.caret;
    }
    // Stepping the month back from 31 March also clamps the day, to 28 February.
    EXPECT_EQ(SpinCalc::StepDateField(EncodeDate(2021, 3, 31), 1, -1), EncodeDate(2021, 2, 28));
    // Time fields are 0 for hours, 1 for minutes and 2 for seconds. Adding a second to 10:59:59
    // carries into the minutes and the hour, giving 11:00:00.
    EXPECT_EQ(SpinCalc::TimeText(SpinCalc::StepTimeField(EncodeTime(10, 59, 59, 0), 2, +1)), QStringLiteral("11:00:00"));
    EXPECT_EQ(SpinCalc::TimeText(SpinCalc::StepTimeField(EncodeTime(10, 0, 0, 0), 0, -1)), QStringLiteral("09:00:00"));
    // FloatText pads to the given precision with a comma; precision 0 keeps only the digits the
    // value needs.
    EXPECT_EQ(SpinCalc::FloatText(1.5, 2), QStringLiteral("1,50"));
    EXPECT_EQ(SpinCalc::FloatText(1.5, 0), QStringLiteral("1,5"));

    using SpinCalc::TSpinCharContext;
    struct CharCase { TSpinType type; char16_t ch; const char* text; int sel; int precision; bool enabled;
                      SpinCalc::TSpinCharVerdict verdict; char16_t out; };
    // A normal spin takes digits and beeps at anything else. '/' is accepted in date spins, and
    // ':' in time spins until the text already has two. In float spins '.' is typed as ',', a
    // second comma is dropped, and a digit past the precision at the end is dropped while one
    // typed at the start is accepted. With the editor disabled, digits and character 8 are dropped
    // but character code 3 passes.
    const CharCase cases[] = {
        {sptNormal, u'5', "", 0, 0, true, SpinCalc::scAccept, u'5'},
        {sptNormal, u'a', "", 0, 0, true, SpinCalc::scBeep, 0},
        {sptNormal, u'/', "", 0, 0, true, SpinCalc::scBeep, 0},
        {sptDate, u'/', "01", 2, 0, true, SpinCalc::scAccept, u'/'},
        {sptFloat, u'.', "1", 1, 0, true, SpinCalc::scAccept, u','},
        {sptFloat, u',', "1,5", 3, 0, true, SpinCalc::scDrop, 0},
        {sptFloat, u'7', "1,50", 4, 2, true, SpinCalc::scDrop, 0},
        {sptFloat, u'7', "1,5", 3, 2, true, SpinCalc::scAccept, u'7'},
        {sptFloat, u'7', "1,50", 0, 2, true, SpinCalc::scAccept, u'7'},
        {sptTime, u':', "10:00", 5, 0, true, SpinCalc::scAccept, u':'},
        {sptTime, u':', "10:00:00", 8, 0, true, SpinCalc::scDrop, 0},
        {sptNormal, u'5', "", 0, 0, false, SpinCalc::scDrop, 0},
        {sptNormal, 8, "1", 1, 0, false, SpinCalc::scDrop, 0},
        {sptNormal, 3, "1", 1, 0, false, SpinCalc::scAccept, 3},
    };
    for (const CharCase& c : cases) {
        TSpinCharContext ctx;
        ctx.type = c.type;
        ctx.ch = QChar(c.ch);
        ctx.text = Q(c.text);
        ctx.selStart = c.sel;
        ctx.precision = c.precision;
        ctx.editorEnabled = c.enabled;
        QChar out;
        // FilterSpinChar returns the verdict and writes the character to type into out.
        EXPECT_EQ(SpinCalc::FilterSpinChar(ctx, out), c.verdict) << int(c.ch) << " in " << c.text;
        if (c.verdict == SpinCalc::scAccept) {
            EXPECT_EQ(out, QChar(c.out)) << int(c.ch) << " in " << c.text;
        }
    }
}
