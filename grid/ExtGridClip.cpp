// TExtStringGrid: exchange of cell texts with the clipboard and with files.
#include "ExtGrid.h"

#include "CellMarkup.h"
#include "ExtRichEdit.h"
#include "ExtUtil.h"
#include "GrdDD.h"
#include "RichTextCodec.h"

#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <QTextEdit>

#include <cmath>

namespace {

// Line break placed between rows on the clipboard and in saved CSV; incoming text has it collapsed
// to a single CR or LF before splitting.
const QString kCrLf = QStringLiteral("\r\n");

// The readable text of a rich-text cell.
QString RichToPlain(const QString& rtf) { return RichTextCodec::PlainText(rtf); }

// Any occurrence of the pair "{\" anywhere in the cell marks it as rich text.
bool IsRichText(const QString& s) { return s.contains(QStringLiteral("{\\")); }

// One line of a delimited file split into its fields.
QStringList SplitDelimited(const QString& line, QChar sep)
{
    QStringList fields;
    // A null separator means no splitting: the whole line is the single field.
    if (sep.isNull()) {
        fields << line;
        return fields;
    }
    const int n = static_cast<int>(line.size());
    int i = 0;
    while (true) {
        QString field;
        // A field counts as quoted only when a double quote is its first character; a doubled
        // quote inside stands for one quote, so a,"b""c",d gives a, b"c and d.
        if (i < n && line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    // The closing quote ends the field; a quote that is never closed runs to the
                    // end of the line.
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the separator is dropped.
            while (i < n && line[i] != sep)
                ++i;
        } else {
            while (i < n && line[i] != sep)
                field += line[i++];
        }
        fields << field;
        // The loop stops only after the field is added, so an empty line gives one empty field and
        // a trailing separator gives an empty last field: "a," gives a and an empty field.
        if (i >= n)
            break;
        ++i; // the separator
    }
    return fields;
}

} // namespace

// ---- cell texts for the clipboard ---------------------------------------------------------------

QString TExtStringGrid::ExchangeCellText(int ACol, int ARow) const
{
    // Rich text goes out as its readable text, and markup is removed unless the navigation
    // settings ask for tags on the clipboard; a closing tag "</" is what marks a cell as markup.
    QString t = Cells(ACol, ARow);
    if (IsRichText(t))
        t = RichToPlain(t);
    else if (!navigation_.CopyHTMLTagsToClipboard() && t.contains(QStringLiteral("</")))
        t = CellMarkup::StripMarkup(t);
    // In spreadsheet format a multi-line cell is sent with bare LF breaks and wrapped in quotes,
    // which PasteTextAt reads back as one cell instead of splitting it into rows.
    if (Multilinecells() && spreadsheetClipboardFormat_ && t.contains(u'\n')) {
        t.replace(kCrLf, QStringLiteral("\n"));
        t = u'"' + t + u'"';
    }
    return t;
}

bool TExtStringGrid::ExchangeWritable(int ACol, int ARow)
{
    // Starts from the grid-wide edit setting and lets CanEditCell override it for this cell, which
    // is given the remapped column; AllowClipboardAlways makes the cell writable for clipboard use
    // whatever CanEditCell decided.
    bool canEdit = (Options() & goEditing) || editingSwitchedOff_;
    CanEditCell(ARow, RemapCol(ACol), canEdit);
    return canEdit || navigation_.AllowClipboardAlways();
}

TGridRect TExtStringGrid::DataArea() const
{
    // With fixed cells included the whole grid counts; otherwise the fixed columns and rows at the
    // left and top, the fixed columns at the right and the footer rows are all left out.
    if (includeFixedCells_)
        return TGridRect{0, 0, ColCount() - 1, RowCount() - 1};
    return TGridRect{FixedCols(), FixedRows(), ColCount() - 1 - fixedRightCols_, RowCount() - 1 - fixedFooters_};
}

// ---- copy and cut -------------------------------------------------------------------------------

void TExtStringGrid::CopyRangeToClipboard(const TGridRect& R)
{
    // Rows become lines of tab-separated cells joined by CRLF, with no break after the last line;
    // the range is clamped to the grid, so a two-column range starting at the last column yields
    // one cell per line.
    QStringList lines;
    for (int r = std::max(0, R.Top); r <= R.Bottom && r < RowCount(); ++r) {
        QStringList fields;
        for (int c = std::max(0, R.Left); c <= R.Right && c < ColCount(); ++c)
            fields << ExchangeCellText(c, r);
        lines << fields.join(u'\t');
    }
    // The clipboard takes ownership of this object through setMimeData.
    auto* data = new QMimeData;
    data->setText(lines.join(kCrLf));
    // Only the top-left cell is offered as rich text, whatever the size of the range, and only if
    // that cell is rich.
    if (navigation_.AllowRTFClipboard() && R.Left >= 0 && R.Top >= 0 && R.Left < ColCount() &&
        R.Top < RowCount()) {
        const QString first = Cells(R.Left, R.Top);
        if (IsRichText(first)) {
            QByteArray raw = first.toLatin1();
            // The rich text is stored as Latin-1 with a terminating NUL, which PasteAt and
            // OleDropAt cut off again when reading.
            raw.append('\0');
            data->setData(GrdDD::RichTextFormat(), raw);
        }
    }
    QApplication::clipboard()->setMimeData(data);
}

void TExtStringGrid::CopySelectionToClipboard()
{
    // With disjunct row selection the selection rectangle is not used: every selected row inside
    // DataArea is copied across the full data width, as plain text only.
    if (mouseActions_.DisjunctRowSelect()) {
        const TGridRect area = DataArea();
        QStringList lines;
        for (int r = area.Top; r <= area.Bottom; ++r) {
            if (!RowSelected(r))
                continue;
            QStringList fields;
            for (int c = area.Left; c <= area.Right; ++c)
                fields << ExchangeCellText(c, r);
            lines << fields.join(u'\t');
        }
        QApplication::clipboard()->setText(lines.join(kCrLf));
        return;
    }
    const TGridRect s = Selection();
    // A negative corner means there is no selection, so nothing is copied.
    if (s.Left < 0 || s.Top < 0)
        return;
    CopyRangeToClipboard(s);
}

void TExtStringGrid::CutSelectionToClipboard()
{
    // Copying first keeps the content that is about to be cleared on the clipboard.
    CopySelectionToClipboard();
    if (mouseActions_.DisjunctRowSelect()) {
        bool any = false;
        for (int r = 0; r < RowCount(); ++r)
            if (RowSelected(r)) {
                // Every selected row in the grid, fixed rows included, is passed to ClearRows, and
                // the whole grid is reported changed once if any row was.
                ClearRows(r, 1);
                any = true;
            }
        if (any)
            CellsChanged(TGridRect{0, 0, ColCount() - 1, RowCount() - 1});
        return;
    }
    const TGridRect s = Selection();
    if (s.Left < 0 || s.Top < 0)
        return;
    // Only writable, non-empty cells are emptied; the selection is reported changed even when no
    // cell was.
    for (int r = s.Top; r <= s.Bottom && r < RowCount(); ++r)
        for (int c = s.Left; c <= s.Right && c < ColCount(); ++c)
            if (ExchangeWritable(c, r) && !Cells(c, r).isEmpty())
                SetCells(c, r, QString());
    CellsChanged(s);
}

// ---- paste --------------------------------------------------------------------------------------

void TExtStringGrid::MeasureClipboardText(const QString& Text, int& Cols, int& Rows) const
{
    // Counts lines and the widest line in cells. CRLF becomes CR, one trailing break is dropped
    // and a bare LF does not split, so "a\tb\r\nc\r\n" measures 2 columns by 2 rows; empty text
    // gives 0 by 0.
    Cols = 0;
    Rows = 0;
    QString t = Text;
    t.replace(kCrLf, QStringLiteral("\r"));
    if (t.endsWith(u'\r'))
        t.chop(1);
    if (t.isEmpty())
        return;
    const QStringList lines = t.split(u'\r');
    for (const QString& line : lines)
        Cols = std::max(Cols, static_cast<int>(line.count(u'\t')) + 1);
    Rows = std::max(1, static_cast<int>(lines.size()));
}

// Returns the number of cells actually written, which SmartPaste uses to choose what it does.
int TExtStringGrid::PasteTextAt(int ACol, int ARow, const QString& Text)
{
    const bool editable = (Options() & goEditing) || editingSwitchedOff_;
    if (!editable && !navigation_.AllowClipboardAlways())
        return 0;
    // The anchor must lie inside the grid; only cells to its right and below can make the grid
    // grow.
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return 0;

    // Lines end at CR (an LF right after it belongs to the break) or at a
    // bare LF outside quotes.
    QStringList lines;
    {
        QString line;
        bool quoted = false;
        const int n = static_cast<int>(Text.size());
        for (int i = 0; i < n; ++i) {
            const QChar ch = Text[i];
            // In spreadsheet format a quote toggles quoted mode when it opens a field (line start
            // or right after a tab) or while already quoted, so CR and LF inside "x\ny" stay in
            // the field instead of starting a new row.
            if (spreadsheetClipboardFormat_ && ch == u'"' &&
                (line.isEmpty() || line.endsWith(u'\t') || quoted))
                quoted = !quoted;
            if (!quoted && (ch == u'\r' || ch == u'\n')) {
                lines << line;
                line.clear();
                // CRLF counts as one break, not two.
                if (ch == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
                    ++i;
                continue;
            }
            line += ch;
        }
        // A final break adds no empty trailing line, though empty lines in between are kept and
        // still advance the row.
        if (!line.isEmpty())
            lines << line;
    }

    int written = 0;
    int r = ARow;
    int right = ACol;
    int bottom = ARow;
    for (int li = 0; li < lines.size(); ++li) {
        int c = ACol;
        for (QString field : lines[li].split(u'\t')) {
            // A quoted field loses its outer quotes, its doubled quotes become single and its line
            // breaks pass through ExtUtil::LFToCRLF, undoing what ExchangeCellText did on the way
            // out.
            if (spreadsheetClipboardFormat_ && field.startsWith(u'"')) {
                field = field.mid(1);
                if (field.endsWith(u'"'))
                    field.chop(1);
                field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                field = ExtUtil::LFToCRLF(field);
            }
            // Without column growth, fields past the last column are dropped.
            if (c >= ColCount() && navigation_.AllowClipboardColGrow())
                SetColCount(c + 1);
            if (c < ColCount() && r < RowCount() && ExchangeWritable(c, r)) {
                SetCells(c, r, field);
                ++written;
                right = std::max(right, c);
                bottom = std::max(bottom, r);
            }
            ++c;
        }
        // Rows are added only before a following line, so the last line never adds an empty row;
        // without row growth the paste stops at the last row.
        if (li + 1 < lines.size()) {
            if (r == RowCount() - 1) {
                if (!navigation_.AllowClipboardRowGrow())
                    break;
                SetRowCount(RowCount() + 1);
            }
            ++r;
        }
    }
    // The affected rectangle runs from the anchor to the farthest cell written; with nothing
    // written it is the anchor cell alone. OleDropAt hands it to OnOleDropped.
    lastExchanged_ = TGridRect{ACol, ARow, right, bottom};
    AfterPaste(lastExchanged_);
    CellsChanged(lastExchanged_);
    return written;
}

int TExtStringGrid::PasteAt(int ACol, int ARow)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return 0;
    // Rich text, when allowed and offered, wins over plain text and always fills just the one
    // anchor cell.
    if (navigation_.AllowRTFClipboard() && data->hasFormat(GrdDD::RichTextFormat())) {
        if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
            return 0;
        QByteArray raw = data->data(GrdDD::RichTextFormat());
        const auto nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        if (!ExchangeWritable(ACol, ARow))
            return 0;
        SetCells(ACol, ARow, QString::fromLatin1(raw));
        lastExchanged_ = TGridRect{ACol, ARow, ACol, ARow};
        AfterPaste(lastExchanged_);
        CellsChanged(lastExchanged_);
        // Returning 1 lets SmartPaste spread this cell over the selection.
        return 1;
    }
    return PasteTextAt(ACol, ARow, data->text());
}

void TExtStringGrid::PasteFromClipboard()
{
    const TGridRect s = Selection();
    if (s.Left < 0 || s.Top < 0)
        return;
    // The paste starts at the selection's top-left cell; smart pasting then works on the whole
    // selection with the count of cells written.
    const int pasted = PasteAt(s.Left, s.Top);
    if (navigation_.AllowSmartClipboard())
        SmartPaste(s, pasted);
}

void TExtStringGrid::SmartPaste(const TGridRect& Sel, int Pasted)
{
    // One written cell pasted into a selection of several cells copies the top-left value into
    // every other writable cell of the selection.
    const bool manyCells = Sel.Right > Sel.Left || Sel.Bottom > Sel.Top;
    if (Pasted == 1 && manyCells) {
        const QString v = Cells(Sel.Left, Sel.Top);
        for (int r = Sel.Top; r <= Sel.Bottom && r < RowCount(); ++r)
            for (int c = Sel.Left; c <= Sel.Right && c < ColCount(); ++c)
                if ((r != Sel.Top || c != Sel.Left) && ExchangeWritable(c, r))
                    SetCells(c, r, v);
        CellsChanged(Sel);
        return;
    }
    const bool oneRow = Sel.Top == Sel.Bottom && Sel.Right > Sel.Left;
    const bool oneCol = Sel.Left == Sel.Right && Sel.Bottom > Sel.Top;
    // Otherwise a series is filled only when exactly two cells were written and the selection is a
    // single row or a single column of at least two cells; the first two cells along it give the
    // start and the step.
    if (Pasted != 2 || !(oneRow || oneCol))
        return;

    const int count = oneRow ? Sel.Right - Sel.Left + 1 : Sel.Bottom - Sel.Top + 1;
    // Maps position i along the selected row or column to its cell.
    auto cellAt = [&](int i, int& c, int& r) {
        c = oneRow ? Sel.Left + i : Sel.Left;
        r = oneRow ? Sel.Top : Sel.Top + i;
    };
    int c1, r1, c2, r2;
    cellAt(0, c1, r1);
    cellAt(1, c2, r2);
    if (c2 >= ColCount() || r2 >= RowCount())
        return;
    const QString v1 = Cells(c1, r1).trimmed();
    const QString v2 = Cells(c2, r2).trimmed();
    const TFormatSettings& fs = FormatSettings();
    std::vector<QString> values;

    auto hasDateOrTime = [&](const QString& v) {
        return v.contains(fs.DateSeparator) || v.contains(fs.TimeSeparator);
    };
    // Both values must contain a date or time separator; whether the series counts dates or times
    // follows the first value alone.
    if (hasDateOrTime(v1) && hasDateOrTime(v2)) {
        const bool asDate = v1.contains(fs.DateSeparator);
        TDateTime d1 = 0, d2 = 0;
        auto read = [&](const QString& v, TDateTime& d) {
            if (asDate)
                return TryStrToDateTime(v, d) || TryStrToDate(v, d);
            return TryStrToTime(v, d);
        };
        if (!read(v1, d1) || !read(v2, d2))
            return;
        int y1, m1, dd1, y2, m2, dd2;
        DecodeDate(d1, y1, m1, dd1);
        DecodeDate(d2, y2, m2, dd2);
        int years = 0, months = 0, days = 0;
        TDateTime time = 0;
        // The step comes from the first part that differs: days within the same month, whole years
        // for the same month and day, months for the same day, else the day count. Two dates on
        // day 15 that are one year and two months apart step by 14 months; times step by their
        // difference.
        if (!asDate)
            time = d2 - d1;
        else if (y1 == y2 && m1 == m2)
            days = dd2 - dd1;
        else if (m1 == m2 && dd1 == dd2)
            years = y2 - y1;
        else if (dd1 == dd2)
            months = (y2 - y1) * 12 + (m2 - m1);
        else
            days = static_cast<int>(std::lround(std::floor(d2) - std::floor(d1)));
        // Equal values give no step and leave the selection as pasted.
        if (years == 0 && months == 0 && days == 0 && time == 0)
            return;
        TDateTime d = d1;
        // Each value is formatted before stepping, so the first two cells are rewritten in the
        // format DateToStr or TimeToStr produces.
        for (int i = 0; i < count; ++i) {
            values.push_back(asDate ? DateToStr(d) : TimeToStr(d));
            // Years and months are applied from the first date so a clamped
            // month end does not drift through the series.
            if (years != 0 || months != 0)
                d = ExtUtil::StepDate(d1, years * (i + 1), months * (i + 1), 0, 0);
            else
                d = ExtUtil::StepDate(d, 0, 0, days, time);
        }
    } else if (v1.contains(fs.DecimalSeparator) || v2.contains(fs.DecimalSeparator)) {
        // A decimal separator in either value makes a linear float series: 1.5 and 2 give 1.5, 2,
        // 2.5, 3, each formatted with floatFormat_.
        double f1 = 0, f2 = 0;
        if (!TryStrToFloat(v1, f1) || !TryStrToFloat(v2, f2))
            return;
        for (int i = 0; i < count; ++i)
            values.push_back(Format(floatFormat_, {f1 + (f2 - f1) * i}));
    } else {
        // Otherwise both must be whole numbers: 3 and 7 give 3, 7, 11, 15; any other text leaves
        // the selection as pasted.
        qint64 i1 = 0, i2 = 0;
        if (!TryStrToInt64(v1, i1) || !TryStrToInt64(v2, i2))
            return;
        for (int i = 0; i < count; ++i)
            values.push_back(QString::number(i1 + (i2 - i1) * i));
    }
    // Cells outside the grid or not writable are skipped, and their values of the series are not
    // kept anywhere.
    for (int i = 0; i < count; ++i) {
        int c, r;
        cellAt(i, c, r);
        if (c < ColCount() && r < RowCount() && ExchangeWritable(c, r))
            SetCells(c, r, values[static_cast<size_t>(i)]);
    }
    CellsChanged(Sel);
}

// ---- text of the selection ----------------------------------------------------------------------

QString TExtStringGrid::SelectionAsText()
{
    // Unlike the clipboard copy, every line here ends with CRLF, the last one included.
    const TGridRect s = Selection();
    QString out;
    // With disjunct row selection every selected row of the grid is taken, fixed rows included,
    // over the columns of the current selection.
    if (mouseActions_.DisjunctRowSelect()) {
        for (int r = 0; r < RowCount(); ++r) {
            if (!RowSelected(r))
                continue;
            QStringList fields;
            for (int c = std::max(0, s.Left); c <= s.Right && c < ColCount(); ++c)
                fields << ExchangeCellText(c, r);
            out += fields.join(u'\t') + kCrLf;
        }
        return out;
    }
    if (s.Left < 0 || s.Top < 0)
        return out;
    int left = s.Left;
    int right = s.Right;
    // A row selection reaching from the fixed columns to the last column takes the fixed columns
    // too.
    if ((Options() & goRowSelect) && s.Left <= FixedCols() && s.Right >= ColCount() - 1) {
        left = 0;
        right = ColCount() - 1;
    }
    for (int r = s.Top; r <= s.Bottom && r < RowCount(); ++r) {
        QStringList fields;
        for (int c = left; c <= right && c < ColCount(); ++c)
            fields << ExchangeCellText(c, r);
        out += fields.join(u'\t') + kCrLf;
    }
    return out;
}

// ---- rich text ----------------------------------------------------------------------------------

void TExtStringGrid::CellToRichEdit(int ACol, int ARow, QTextEdit* RichEdit) const
{
    if (!RichEdit)
        return;
    const QString t = Cells(ACol, ARow);
    // What the control asks for while the grid loads it changes nothing.
    auto* own = qobject_cast<TExtRichEdit*>(RichEdit);
    if (own)
        own->SetLoading(true);
    // An empty cell clears the control; anything else is decoded into the control's document by
    // RichTextCodec.
    if (t.isEmpty())
        RichEdit->clear();
    else
        RichTextCodec::Read(t, RichEdit->document());
    if (own)
        own->SetLoading(false);
}

void TExtStringGrid::RichEditToCell(int ACol, int ARow, const QTextEdit* RichEdit)
{
    if (!RichEdit)
        return;
    // The whole document is encoded back, so the cell holds RichTextCodec's output even when the
    // content is plain.
    SetCells(ACol, ARow, RichTextCodec::Write(RichEdit->document()));
}

// ---- files --------------------------------------------------------------------------------------

void TExtStringGrid::ImportTextFile(const QString& FileName, bool DoAppend)
{
    // The whole file is read at once; a failed open or read throws EExtGridError before the grid
    // is touched.
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EExtGridError(QStringLiteral("Cannot open file ") + FileName);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EExtGridError(QStringLiteral("Cannot open file ") + FileName);
    f.close();

    // Bytes are decoded as Windows-1252, and CRLF, lone CR and LF all become one break; one
    // trailing empty line left by a final break is dropped.
    QString text = Win1252::Decode(bytes);
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QChar sep = fieldSeparator_;
    // Every load detects the separator anew, even when this one fails.
    fieldSeparator_ = QChar(0);
    if (sep.isNull()) {
        const QString first = lines.value(0);
        const QString second = lines.value(1);
        int best = 0;
        // The first candidate found the same number of times in the first two lines, and more
        // often than any earlier winner, is taken. Lines "a;b;c" and "1;2;3" pick ';' with 2; a
        // one-line file has an empty second line, so nothing matches and each line stays one
        // field.
        for (QChar cand : {QChar(u','), QChar(u';'), QChar(u'#'), QChar(u'\t'), QChar(u'|')}) {
            const auto n1 = first.count(cand);
            const auto n2 = second.count(cand);
            if (n1 == n2 && n1 > best) {
                best = static_cast<int>(n1);
                sep = cand;
            }
        }
    }

    const int startCol = includeFixedCells_ ? 0 : FixedCols();
    const int firstRow = includeFixedCells_ ? 0 : FixedRows();
    const int startRow = DoAppend ? RowCount() : firstRow;
    const int lineCount = static_cast<int>(lines.size());
    // Enough rows for all lines, at least one past the fixed rows, and never fewer than now when
    // appending; a fresh load can shrink the grid. With one fixed row and fixed cells excluded, 3
    // lines give 4 rows and an empty file 2.
    SetRowCount(std::max(startRow + lineCount, std::max(FixedRows() + 1, DoAppend ? RowCount() : 1)));

    int lastProgress = -1;
    for (int i = 0; i < lineCount; ++i) {
        QString line = lines[i];
        if (OemConvert())
            line = ExtUtil::OemToAnsi(line);
        const QStringList fields = SplitDelimited(line, sep);
        // Columns only grow, to fit the widest line read so far.
        const int needCols = startCol + static_cast<int>(fields.size());
        if (needCols > ColCount())
            SetColCount(needCols);
        const int row = startRow + i;
        if (row >= RowCount())
            SetRowCount(row + 1);
        for (int k = 0; k < fields.size(); ++k) {
            // Depending on tildeLineBreaks_ the field's line breaks come from tildes, as SaveToCSV
            // writes them, or from ExtUtil::LFToCRLF.
            const QString v = tildeLineBreaks_ ? ExtUtil::TildeToCRLF(fields[k]) : ExtUtil::LFToCRLF(fields[k]);
            SetCells(startCol + k, row, v);
        }
        if (OnFileProgress) {
            // Progress is a rounded percentage reported only when it changes, so any file gives at
            // most 101 calls; lineCount is above zero inside the loop, so the division is defined.
            const int p = static_cast<int>(std::lround((i + 1) * 100.0 / lineCount));
            if (p != lastProgress) {
                lastProgress = p;
                OnFileProgress(this, static_cast<qint16>(p));
            }
        }
    }
    CellsChanged(TGridRect{0, 0, ColCount() - 1, RowCount() - 1});
}

void TExtStringGrid::SaveToCSV(const QString& FileName, QChar Separator)
{
    // Every cell is written, fixed ones included, each row ending with CRLF; line breaks become
    // tildes, and a field holding the separator or a quote is quoted with its quotes doubled.
    QString text;
    for (int r = 0; r < RowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < ColCount(); ++c) {
            QString t = Cells(c, r);
            t.replace(kCrLf, QStringLiteral("~")).replace(u'\r', u'~').replace(u'\n', u'~');
            if (t.contains(Separator) || t.contains(u'"')) {
                t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                t = u'"' + t + u'"';
            }
            fields << t;
        }
        text += fields.join(Separator) + kCrLf;
    }
    // The text is encoded as Windows-1252; a failure to open, write or commit throws
    // EExtGridError.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Win1252::Encode(text)) < 0 || !CommitSaveFile(f))
        throw EExtGridError(QStringLiteral("Cannot create file ") + FileName);
}

void TExtStringGrid::ImportSpreadsheet(const QString& FileName, const QString& SheetName)
{
    (void)FileName;
    (void)SheetName;
    throw EExtGridError(QStringLiteral("Excel OLE server not found"));
}
