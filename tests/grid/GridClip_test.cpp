/*
 * Tests TExtStringGrid's text exchange: importing CSV and text files with separator detection,
 * quoting, tilde line breaks and progress reports, and copying, cutting and pasting through the
 * system clipboard. The clipboard tests cover markup, rich text and spreadsheet formats, paste
 * limits set by edit permissions and grow options, and smart-paste series; a final group saves a
 * CSV and reads it back. Each test builds its own grid, and the helpers write a file into a
 * temporary directory, collect part of a row, and set the current cell and selection. All
 * clipboard tests share the one system clipboard, so each one copies or sets its own content
 * before reading it.
 */
#include "grid/ExtGrid.h"

#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Every call writes the same file name with truncation, so each loop case replaces the previous
// file. The text is encoded as Windows-1252, so test characters must exist in that code page.
QString WriteFile(const QTemporaryDir& dir, const QString& text)
{
    const QString name = dir.filePath(QStringLiteral("dados.csv"));
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Win1252::Encode(text));
    return name;
}

// Collects columns from through to inclusive from one row; Cells takes the column first.
QStringList Row(const TExtStringGrid& g, int row, int from, int to)
{
    QStringList l;
    for (int c = from; c <= to; ++c)
        l << g.Cells(c, row);
    return l;
}

// Focuses the top-left cell before setting the range; TGridRect is left, top, right, bottom.
void Select(TExtStringGrid& g, int left, int top, int right, int bottom)
{
    g.SetCol(left);
    g.SetRow(top);
    g.SetSelection(TGridRect{left, top, right, bottom});
}

} // namespace

TEST(GridClip, TextFileSeparatorDetectionAndQuotes)
{
    // Each case gives the file text, the expected row-1 cells from column 1, and ColCount after
    // import, which is the detected field count plus the fixed column (3 fields give 4). The
    // separator property stays null afterwards, so detection does not store its choice.
    struct Case {
        const char* text;
        QStringList firstRow;
        int cols;
    } cases[] = {
        {"a;b;c\r\n1;2;3\r\n", {"a", "b", "c"}, 4},
        // "," and ";" both count 1 in each line: the earlier candidate wins.
        {"a,b;c\r\n1,2;3\r\n", {"a", "b;c"}, 3},
        // The empty second line never matches a count above zero.
        {"a;b;c\r\n", {"a;b;c"}, 2},
        {"\"x;y\";\"say \"\"hi\"\"\";z\r\n\"1;2\";3;4\r\n", {"x;y", "say \"hi\"", "z"}, 4},
        {"1|2\n3|4", {"1", "2"}, 3},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        TExtStringGrid g;
        g.SetColCount(2);
        g.SetRowCount(5);
        g.ImportCsvFile(WriteFile(dir, QString::fromUtf8(c.text)));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(g.ColCount(), c.cols);
        EXPECT_EQ(Row(g, 1, 1, static_cast<int>(c.firstRow.size())), c.firstRow);
        EXPECT_TRUE(g.FieldSeparator().isNull());
    }
}

TEST(GridClip, TextFileRowsAppendTildesCodePageProgressAndFailure)
{
    QTemporaryDir dir;
    // The "~" inside the second field becomes a CRLF in the cell once tilde line breaks are on.
    const QString name = WriteFile(dir, QStringLiteral("um;S\u00e3o~Paulo\r\ndois;b\r\ntr\u00eas;c\r\n"));
    TExtStringGrid g;
    g.SetColCount(5);
    g.SetRowCount(10);
    g.SetFieldSeparator(u';');
    g.SetTildeLineBreaks(true);
    std::vector<int> progress;
    g.OnFileProgress = [&](QObject*, qint16 p) { progress.push_back(p); };
    // Three lines without append give RowCount 4 (the fixed row plus three). ColCount keeps the
    // earlier 5 although only 2 fields exist. Progress is reported once per line as a rounded
    // percent: 33, 67, 100.
    g.ImportTextFile(name, false);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("S\u00e3o\r\nPaulo"));
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("tr\u00eas"));
    EXPECT_EQ(progress, (std::vector<int>{33, 67, 100}));

    // Appending adds the same three lines after the existing rows, taking RowCount from 4 to 7
    // with the first new line in row 4.
    g.ImportTextFile(name, true);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("um"));
    EXPECT_EQ(g.Cells(1, 6), QStringLiteral("tr\u00eas"));

    const QString missing = dir.filePath(QStringLiteral("nada.csv"));
    // A missing file raises EExtGridError with "Cannot open file " plus the path, and the grid's
    // rows stay as they were.
    try {
        g.ImportTextFile(missing, false);
        FAIL() << "no error";
    } catch (const EExtGridError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file ") + missing);
    }
    EXPECT_EQ(g.RowCount(), 7);
    // Loading a plain CSV as a spreadsheet raises the same error type.
    EXPECT_THROW(g.ImportSpreadsheetFile(name), EExtGridError);
}

TEST(GridClip, CopyAndCutTextOfSelectionAndOfSelectedRows)
{
    TExtStringGrid g;
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetOptions(g.Options() | goEditing | goRangeSelect);
    g.SetCells(1, 1, QStringLiteral("<b>neg</b>"));
    g.SetCells(2, 1, QStringLiteral("x"));
    g.SetCells(1, 2, QStringLiteral("l1\r\nl2"));
    g.SetCells(2, 2, QStringLiteral("y"));
    g.SetCells(3, 3, QStringLiteral("z"));
    Select(g, 1, 1, 2, 2);
    // By default cells are tab-separated and rows CRLF-separated, markup tags are stripped, and an
    // embedded CRLF is written raw.
    g.CopySelectionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("neg\tx\r\nl1\r\nl2\ty"));

    // With multiline cells and spreadsheet format, a field with a line break is quoted and its
    // CRLF becomes LF, and the HTML option keeps tags.
    g.SetMultilinecells(true);
    g.SetSpreadsheetClipboardFormat(true);
    g.Navigation().SetCopyHTMLTagsToClipboard(true);
    g.CopySelectionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<b>neg</b>\tx\r\n\"l1\nl2\"\ty"));

    // A quoted spreadsheet field comes back as one cell.
    g.PasteTextAt(1, 3, QApplication::clipboard()->text());
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("<b>neg</b>"));

    // Rows selected apart: the data area of those rows.
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRowSelected(1, true);
    g.SetRowSelected(3, true);
    g.SetCells(1, 3, QStringLiteral("w"));
    // With disjunct row select, rows 1 and 3 are copied over data columns 1 to 3, so the empty
    // (3,1) leaves a trailing tab. Cutting then empties row 3 and leaves row 2 alone.
    g.CopySelectionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("<b>neg</b>\tx\t\r\nw\tx\tz"));
    g.CutSelectionToClipboard();
    EXPECT_EQ(Row(g, 3, 0, 3), (QStringList{"", "", "", ""}));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("y"));
}

TEST(GridClip, CutAndPasteLeaveCellsThatCannotBeEdited)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(1, 1, QStringLiteral("a"));
    g.SetCells(2, 1, QStringLiteral("b"));
    Select(g, 1, 1, 2, 1);
    // A grid without editing takes nothing.
    EXPECT_EQ(g.PasteTextAt(1, 1, QStringLiteral("p\tq")), 0);
    g.SetOptions(g.Options() | goEditing);
    // The handler receives the column third. Refusing column 2 makes cut keep "b" and lets paste
    // write only "p", returning 1.
    g.OnCanEditCell = [](QObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 2; };
    g.CutSelectionToClipboard();
    EXPECT_EQ(Row(g, 1, 1, 2), (QStringList{"", "b"}));
    EXPECT_EQ(g.PasteTextAt(1, 1, QStringLiteral("p\tq")), 1);
    EXPECT_EQ(Row(g, 1, 1, 2), (QStringList{"p", "b"}));
    // AllowClipboardAlways overrides the refusal, so both cells are written and 2 is returned.
    g.Navigation().SetAllowClipboardAlways(true);
    EXPECT_EQ(g.PasteTextAt(1, 1, QStringLiteral("p\tq")), 2);
    EXPECT_EQ(Row(g, 1, 1, 2), (QStringList{"p", "q"}));
}

TEST(GridClip, PasteGrowsOnlyWhenAllowed)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetOptions(g.Options() | goEditing);
    TGridRect changed{-1, -1, -1, -1};
    g.OnCellsChanged = [&](QObject*, const TGridRect& R) { changed = R; };
    // Without grow options the paste is clipped to the grid: only data columns 1 and 2 of row 2
    // fit, so "a" and "b" land and 2 is returned. OnCellsChanged receives exactly that rectangle.
    EXPECT_EQ(g.PasteTextAt(1, 2, QStringLiteral("a\tb\tc\r\nd\ne\r\n")), 2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(Row(g, 2, 1, 2), (QStringList{"a", "b"}));
    EXPECT_EQ(changed, (TGridRect{1, 2, 2, 2}));

    g.Navigation().SetAllowClipboardRowGrow(true);
    g.Navigation().SetAllowClipboardColGrow(true);
    // With growth, the lone LF also ends a row, so three rows ("a b c", "d", "e") give 5 cells,
    // RowCount 5 and ColCount 4.
    EXPECT_EQ(g.PasteTextAt(1, 2, QStringLiteral("a\tb\tc\r\nd\ne\r\n")), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("c"));
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("e"));
    EXPECT_EQ(g.LastExchangedRange(), (TGridRect{1, 2, 3, 4}));

    int cols = 0, rows = 0;
    // Measuring gives the widest row and the row count, with the trailing CRLF adding no row;
    // empty text gives 0 and 0.
    g.MeasureClipboardText(QStringLiteral("a\tb\tc\r\nd\r\n"), cols, rows);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 2);
    g.MeasureClipboardText(QString(), cols, rows);
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(rows, 0);
}

TEST(GridClip, SmartPasteFillsAndContinuesSeries)
{
    struct Case {
        QString clip;
        bool column;
        QStringList expected;
    } cases[] = {
        {"1\t3", false, {"1", "3", "5", "7", "9", "11"}},
        {"1,5\t2,0", false, {"1,50", "2,00", "2,50", "3,00", "3,50", "4,00"}},
        {"10\r\n7", true, {"10", "7", "4", "1", "-2", "-5"}},
        {"30/12/2023\t01/01/2024", false,
         {"30/12/2023", "01/01/2024", "03/01/2024", "05/01/2024", "07/01/2024", "09/01/2024"}},
        // A month end stays a month end: each date steps from the first.
        {"31/01/2024\t31/03/2024", false,
         {"31/01/2024", "31/03/2024", "31/05/2024", "31/07/2024", "30/09/2024", "30/11/2024"}},
        {"08:00\r\n08:30", true, {"08:00:00", "08:30:00", "09:00:00", "09:30:00", "10:00:00", "10:30:00"}},
        {"x", false, {"x", "x", "x", "x", "x", "x"}},
        // Neither dates, numbers with a decimal separator nor integers.
        {"a\tb", false, {"a", "b", "", "", "", ""}},
    };
    // With smart clipboard and a six-cell selection, two values continue a series: 1, 3 steps by 2
    // and "1,5" keeps two decimals. Dates step by their day gap (2 days), month-end dates step by
    // whole months from the first and are clamped (31/03 to 30/09), and times step by 30 minutes
    // and gain seconds. One value is repeated, and other text is pasted once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.toStdString());
        TExtStringGrid g;
        g.SetColCount(8);
        g.SetRowCount(8);
        g.SetOptions(g.Options() | goEditing | goRangeSelect);
        g.Navigation().SetAllowSmartClipboard(true);
        if (c.column)
            Select(g, 1, 1, 1, 6);
        else
            Select(g, 1, 1, 6, 1);
        QApplication::clipboard()->setText(c.clip);
        g.PasteFromClipboard();
        QStringList got;
        for (int i = 1; i <= 6; ++i)
            got << (c.column ? g.Cells(1, i) : g.Cells(i, 1));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(GridClip, RichTextTravelsOnlyWithItsOption)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ol\\'e1\\par mundo}");
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetOptions(g.Options() | goEditing);
    g.SetCells(1, 1, rtf);
    Select(g, 1, 1, 1, 1);
    g.CopySelectionToClipboard();
    // Without the RTF option only plain text is placed, with the paragraph as CRLF, and no
    // "text/rtf" format is offered.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ol\u00e1\r\nmundo"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));

    g.Navigation().SetAllowRTFClipboard(true);
    g.CopySelectionToClipboard();
    // With the option the copied RTF pastes back unchanged, and PasteAt returns the number of
    // cells written.
    EXPECT_EQ(g.PasteAt(2, 2), 1);
    EXPECT_EQ(g.Cells(2, 2), rtf);

    Select(g, 1, 1, 2, 2);
    // SelectionAsText shows RTF as plain text, does not quote multi-line cells, and ends every row
    // with CRLF, the last one included.
    EXPECT_EQ(g.SelectionAsText(), QStringLiteral("Ol\u00e1\r\nmundo\t\r\n\tOl\u00e1\r\nmundo\r\n"));
}

TEST(GridClip, SavedTextFileLoadsBackAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(1, 1, QStringLiteral("a;b"));
    g.SetCells(2, 1, QStringLiteral("diz \"oi\""));
    g.SetCells(1, 2, QStringLiteral("S\u00e3o\r\nPaulo"));
    const QString name = dir.filePath(QStringLiteral("grade.csv"));
    g.SaveToCSV(name);

    TExtStringGrid back;
    back.SetIncludeFixedCells(true);
    back.SetTildeLineBreaks(true);
    back.SetFieldSeparator(u';');
    // Reading back with fixed cells, tilde breaks and ';' reproduces rows 0 to 2 exactly. This
    // includes the separator, the inner quotes and the line break, so these settings match what
    // SaveToCSV writes.
    back.ImportTextFile(name, false);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Row(back, r, 0, 2), Row(g, r, 0, 2));

    const QString blocked = dir.filePath(QStringLiteral("pasta"));
    QDir().mkdir(blocked);
    // Saving onto a path that is a directory raises EExtGridError, and the directory is still
    // there afterwards.
    EXPECT_THROW(g.SaveToCSV(blocked), EExtGridError);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(GridClip, RichTextRoundTripThroughTheEditControl)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Ol\u00e1 {x}\\y\nfim"));
    // The cell receives RTF text. The braces and backslash in the plain text must survive the
    // round trip, and loading an empty cell clears the edit.
    g.RichEditToCell(1, 1, &edit);
    EXPECT_TRUE(g.Cells(1, 1).startsWith(QStringLiteral("{\\rtf1")));
    g.CellToRichEdit(1, 1, &edit);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ol\u00e1 {x}\\y\nfim"));
    g.CellToRichEdit(2, 2, &edit);
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}
