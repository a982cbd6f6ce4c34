// TExtStringGrid: sorting of rows by column, by groups under node rows and on
// several columns, and the header click that starts a sort.
#include "grid/CellMarkup.h"
#include "grid/ExtGrid.h"
#include "grid/ExtUtil.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Styles by number; the grid's users know them only so.
constexpr int kAuto = 0;
constexpr int kNumeric = 2;
constexpr int kDate = 3;
constexpr int kUpper = 4;
constexpr int kDayFirst = 6;
constexpr int kMonthFirst = 7;
constexpr int kCustom = 8;
constexpr int kNumericThousands = 9;
constexpr int kLocale = 10;
constexpr int kLocaleCaseless = 11;
constexpr int kRaw = 12;
constexpr int kPlainOfMarkup = 13;
constexpr int kGraphicIndex = 14;

// How many rows ahead of a partition scan its texts are fetched.
constexpr int kAhead = 16;

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A date written as d/m/y: a "/" at the 2nd or 3rd character, not last, with
// digits on both sides.
bool LooksLikeDate(QStringView s)
{
    for (int at : {1, 2}) {
        if (at + 1 >= s.size() || s[at] != u'/')
            continue;
        if (s[at - 1].isDigit() && s[at + 1].isDigit())
            return true;
    }
    return false;
}

// The byte-wise order of two texts (UTF-16 code units, then length), as
// QStringView::compare gives it. Cells are short and differ early: their
// first characters are compared here, long common starts by the library.
[[gnu::always_inline]] inline int CompareCodeUnits(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const qsizetype head = std::min<qsizetype>(n, 16);
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype k = 0; k < head; ++k)
        if (pa[k] != pb[k])
            return pa[k] < pb[k] ? -1 : 1;
    if (n > head)
        return Sign(a.mid(head).compare(b.mid(head)));
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A text of digits only (an optional leading "-"), short enough to be exact
// as a double: the common numeric cell, read without any conversion.
bool PlainInteger(const QString& s, double& v)
{
    const qsizetype n = s.size();
    qsizetype i = n > 0 && s.front() == u'-' ? 1 : 0;
    if (n == i || n - i > 15)
        return false;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    v = static_cast<double>(s.front() == u'-' ? -value : value);
    return true;
}

} // namespace

int TExtStringGrid::DetectSortStyle(QStringView text1)
{
    if (text1.isEmpty())
        return 1;
    // Only a text starting as a number can be one; most texts stop here.
    const QChar first = text1.front();
    bool numberStart = (first >= u'0' && first <= u'9') || first == u'-';
    if (!numberStart && first.unicode() < 0x80 && !first.isLetter()) {
        const TFormatSettings& fs = FormatSettings();
        numberStart = first == fs.DecimalSeparator || first == fs.ThousandSeparator;
    }
    if (numberStart && ExtUtil::NumberKind(text1.toString()) != ExtUtil::nkNone) {
        // Detected numbers are read as the classifier accepted them, with
        // their thousands separators.
        return kNumericThousands;
    }
    if (LooksLikeDate(text1))
        return kDate;
    return 1;
}

// Kept in this unit so that the sort's loops have it inline.
[[gnu::always_inline]] inline int TExtStringGrid::CompareTexts(int ACol, int ARow1, int ARow2, QStringView v1, QStringView v2,
                                        QString& prefix, QString& suffix)
{
    int style = SortAutoFormat() ? kAuto : 1;
    prefix.clear();
    suffix.clear();
    if (OnGetFormat) {
        GetCellFormat(ACol, style, prefix, suffix);
        CheckSortUntouched();
    }
    if (ARow1 == ARow2 && style != kCustom && style != kRaw) {
        // A row against itself (the pivot meets its own row): equal in every
        // style but the handlers' own.
        return 0;
    }
    if (style == kAuto) {
        // A text starting with a letter and without a "/" near its start is
        // plain text: most texts are told so here, the rest by the full test.
        const char16_t c = v1.isEmpty() ? u'0' : v1.front().unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool slash = v1.size() > 2 && (v1[1] == u'/' || v1[2] == u'/');
        style = letter && !slash ? 1 : DetectSortStyle(v1);
    }
    const bool blank1 = v1.isEmpty();
    const bool blank2 = v2.isEmpty();

    int res = 0;
    if (style == 1 || style == 5 || style > kGraphicIndex) {
        res = CompareCodeUnits(v1, v2);
    } else {
        res = CompareStyled(style, ACol, ARow1, ARow2, prefix, suffix);
    }

    if (SortIgnoreBlanks() && blank1 != blank2) {
        // Blank cells keep their place at the top or bottom in both directions.
        res = blank1 ? -1 : 1;
        if (SortBlankPosition() == blLast)
            res = -res;
        if (SortDirection() == sdDescending)
            res = -res;
    }
    return res;
}

int TExtStringGrid::CompareCells(int ACol, int ARow1, int ARow2)
{
    // Read in place: a sort compares millions of times and copies nothing.
    // A row against itself needs no text (see CompareTexts).
    QStringView v1, v2;
    if (ARow1 != ARow2) {
        v1 = CellStore().Text(ACol, ARow1);
        v2 = CellStore().Text(ACol, ARow2);
    }
    QString prefix, suffix;
    return CompareTexts(ACol, ARow1, ARow2, v1, v2, prefix, suffix);
}

int TExtStringGrid::CompareStyled(int style, int ACol, int ARow1, int ARow2, const QString& prefix,
                                  const QString& suffix)
{
    const QString& s1 = CellStore().Text(ACol, ARow1);
    const QString& s2 = CellStore().Text(ACol, ARow2);
    int res = 0;
    switch (style) {
    case kNumeric:
    case kNumericThousands: {
        const QChar dec = FormatSettings().DecimalSeparator;
        const QChar tho = FormatSettings().ThousandSeparator;
        auto number = [&](const QString& text, double& v) {
            if (prefix.isEmpty() && suffix.isEmpty() && PlainInteger(text, v))
                return true;
            QString t = text;
            if (!prefix.isEmpty())
                if (const int at = t.indexOf(prefix); at >= 0)
                    t.remove(at, prefix.size());
            if (!suffix.isEmpty())
                if (const int at = t.indexOf(suffix); at >= 0)
                    t.remove(at, suffix.size());
            if (style == kNumericThousands)
                t.remove(tho);
            if (dec != u'.')
                if (const int at = t.indexOf(dec); at >= 0)
                    t[at] = u'.';
            t = t.trimmed();
            if (t.isEmpty()) {
                v = 0;
                return true;
            }
            return ExtUtil::TryCleanToFloat(t, v);
        };
        double v1 = 0, v2 = 0;
        if (number(s1, v1) && number(s2, v2))
            res = Sign(v1 - v2);
        break;
    }
    case kDate: {
        TDateTime d1, d2;
        if (!TryStrToDateTime(s1, d1))
            d1 = TDateTime(0.0);
        if (!TryStrToDateTime(s2, d2))
            d2 = TDateTime(0.0);
        res = Sign(static_cast<double>(d1) - static_cast<double>(d2));
        break;
    }
    case kUpper: res = Sign(s1.toUpper().compare(s2.toUpper())); break;
    case kDayFirst:
    case kMonthFirst: {
        auto read = style == kDayFirst ? ExtUtil::DayFirstDate : ExtUtil::MonthFirstDate;
        res = Sign(static_cast<double>(read(s1)) - static_cast<double>(read(s2)));
        break;
    }
    case kCustom:
        // Copies: the handler may write cells, which can move the texts.
        if (OnCustomCompare && !Destroying()) {
            OnCustomCompare(this, QString(s1), QString(s2), res);
            CheckSortUntouched();
        }
        res = Sign(res);
        break;
    case kLocale:
    case kLocaleCaseless: {
        // Texts collate as the program's language does, whatever the machine's.
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        collator.setCaseSensitivity(style == kLocale ? Qt::CaseSensitive : Qt::CaseInsensitive);
        res = Sign(collator.compare(s1, s2));
        break;
    }
    case kRaw:
        if (OnRawCompare && !Destroying()) {
            OnRawCompare(this, RemapCol(ACol), ARow1, ARow2, res);
            CheckSortUntouched();
        }
        res = Sign(res);
        break;
    case kPlainOfMarkup:
        res = Sign(CellMarkup::StripMarkup(s1).compare(CellMarkup::StripMarkup(s2)));
        break;
    case kGraphicIndex: {
        const TCellGraphic* g1 = GetCellGraphic(ACol, ARow1);
        const TCellGraphic* g2 = GetCellGraphic(ACol, ARow2);
        res = Sign((g1 ? g1->Index : -1) - (g2 ? g2->Index : -1));
        break;
    }
    default: res = Sign(s1.compare(s2)); break;
    }
    return res;
}

int TExtStringGrid::CompareRows(int ACol, int ARow1, int ARow2)
{
    for (;;) {
        const int res = CompareCells(ACol, ARow1, ARow2);
        if (res != 0 || !SortFull() || ACol > ColCount() - 2)
            return res;
        ++ACol;
    }
}

int TExtStringGrid::CompareIndexed(int k, int ARow1, int ARow2)
{
    for (;;) {
        const int entry = sortIndexes_.Items(k);
        int res = CompareCells(RemapColInv(TSortIndexList::Column(entry)), ARow1, ARow2);
        if (TSortIndexList::Descending(entry))
            res = -res;
        if (res != 0 || !SortFull() || k >= sortIndexes_.Count() - 1)
            return res;
        ++k;
    }
}

void TExtStringGrid::QSortRows(int ACol, int Left, int Right, int D, bool indexed)
{
    // Left, Right, i, j and the pivot are positions in sortOrder_; the
    // comparisons read the rows their entries hold. On the sort's own column
    // the texts come from the entries, and the comparison runs here without
    // a call per step.
    TSortEntry* const order = sortOrder_.data();
    const bool keyed = !indexed && ACol == sortKeyCol_;
    QString prefix, suffix;
    auto cmp = [&](int a, int b) __attribute__((always_inline)) {
        const TSortEntry& ea = order[a];
        const TSortEntry& eb = order[b];
        if (!keyed)
            return indexed ? CompareIndexed(0, ea.row, eb.row) : CompareRows(ACol, ea.row, eb.row);
        const int res = CompareTexts(ACol, ea.row, eb.row, ea.Key(), eb.Key(), prefix, suffix);
        if (res != 0 || !SortFull() || ACol > ColCount() - 2)
            return res;
        return CompareRows(ACol + 1, ea.row, eb.row);
    };
    // The scans walk the positions one by one; entries and texts live apart
    // in memory, so texts are asked for ahead of the comparison that needs
    // them.
    const TGridCellStore& store = CellStore();
    const int col = indexed ? RemapColInv(TSortIndexList::Column(sortIndexes_.Items(0))) : ACol;
    const int count = static_cast<int>(sortOrder_.size());
    auto ahead = [&](int pos, int step) {
        if (keyed) {
            const int at = pos + step * kAhead;
            if (at >= 0 && at < count)
                __builtin_prefetch(order[at].text);
            return;
        }
        const int far = pos + 2 * step * kAhead;
        const int near = pos + step * kAhead;
        if (far >= 0 && far < count)
            store.Prefetch(col, order[far].row, false);
        if (near >= 0 && near < count)
            store.Prefetch(col, order[near].row, true);
    };
    // The smaller part recurses, the larger one loops: the depth stays
    // logarithmic whatever the data.
    while (Left < Right) {
        // The middle entry is the pivot. Instead of copying it aside, the
        // partition follows it as swaps move it: it compares exactly as a
        // copy would, and no row is copied.
        int pivot = (Left + Right) / 2;
        int i = Left;
        int j = Right;
        do {
            while ((ahead(i, 1), cmp(pivot, i) == D) && i < Right)
                ++i;
            while ((ahead(j, -1), cmp(j, pivot) == D) && j > Left)
                --j;
            if (i <= j) {
                if (i != j && cmp(i, j) != 0) {
                    SortSwap(i, j);
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - Left < Right - i) {
            if (Left < j)
                QSortRows(ACol, Left, j, D, indexed);
            Left = i;
        } else {
            if (i < Right)
                QSortRows(ACol, i, Right, D, indexed);
            Right = j;
        }
    }
}

void TExtStringGrid::CheckSortUntouched()
{
    if (!sortOrder_.empty() && CellStore().Version() != sortVersion_)
        throw EExtGridError(QStringLiteral("Cells changed while sorting"));
}

void TExtStringGrid::SortSwap(int APos1, int APos2)
{
    std::swap(sortOrder_[static_cast<size_t>(APos1)], sortOrder_[static_cast<size_t>(APos2)]);
}

void TExtStringGrid::ApplySortOrder()
{
    const int rows = std::min(RowCount(), static_cast<int>(sortOrder_.size()));
    std::vector<int> order(static_cast<size_t>(RowCount()));
    std::iota(order.begin(), order.end(), 0);
    bool moved = false;
    for (int p = 0; p < rows; ++p) {
        order[static_cast<size_t>(p)] = sortOrder_[static_cast<size_t>(p)].row;
        moved = moved || order[static_cast<size_t>(p)] != p;
    }
    if (moved)
        PermuteRows(order);
}

template <class F>
void TExtStringGrid::RunSort(int keyCol, F&& sortBody)
{
    if (!EndPendingEdit())
        return;
    const int fixedCols = TStringGrid::FixedCols();
    const bool keepFirstColumn = SortNormalCellsOnly() && fixedCols > 0;
    QStringList firstColumn;
    if (keepFirstColumn)
        for (int r = 0; r < RowCount(); ++r)
            firstColumn << Cells(0, r);

    BeginUpdate();
    const int oldRows = RowCount();
    const int curCol = Col();
    const int curRow = Row();
    const int lastCol = ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    auto restore = [&] {
        sortOrder_.clear();
        sortOrder_.shrink_to_fit();
        sortKeyCol_ = -1;
        if (Row() != curRow || Col() != curCol)
            SetSelection(TGridRect{curCol, curRow, curCol, curRow});
        if (ColWidths(lastCol) != lastWidth)
            SetColWidths(lastCol, lastWidth);
        if (keepFirstColumn)
            for (int r = 0; r < oldRows && r < firstColumn.size(); ++r)
                if (Cells(0, r) != firstColumn[r])
                    SetCells(0, r, firstColumn[r]);
        EndUpdate();
    };
    // Texts stay valid while the entries hold them: no cell is written, and
    // no row moves, until the order is applied.
    const TGridCellStore& store = CellStore();
    const int rows = RowCount();
    sortOrder_.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        TSortEntry& e = sortOrder_[static_cast<size_t>(r)];
        e.row = r;
        if (keyCol >= 0) {
            store.Prefetch(keyCol, r + 2 * kAhead, false);
            const QString& text = store.Text(keyCol, r);
            e.text = QStringView(text).utf16();
            e.size = static_cast<int>(text.size());
        }
    }
    sortKeyCol_ = keyCol;
    sortVersion_ = store.Version();
    try {
        sortBody(FixedRows(), oldRows - 1 - fixedFooters_);
        ApplySortOrder();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TExtStringGrid::QSort()
{
    sortIndexes_.Clear();
    const int col = RemapColInv(SortColumn());
    if (col < 0 || col >= ColCount())
        return;
    const int d = SortDirection() == sdAscending ? 1 : -1;
    RunSort(col, [&](int first, int last) {
        if (first < last)
            QSortRows(col, first, last, d, false);
    });
}

void TExtStringGrid::QSortGroup()
{
    const int col = RemapColInv(SortColumn());
    if (col < 0 || col >= ColCount())
        return;
    const int d = SortDirection() == sdAscending ? 1 : -1;
    RunSort(col, [&](int first, int last) {
        for (int r = first; r <= last; ++r) {
            if (!IsNode(r))
                continue;
            int end = r + 1;
            while (end <= last && !IsNode(end))
                ++end;
            // Rows r + 1 .. end - 1 form the group.
            if (end - 1 > r + 1)
                QSortRows(col, r + 1, end - 1, d, false);
            r = end - 1;
        }
    });
}

void TExtStringGrid::QSortIndexed()
{
    if (sortIndexes_.Count() == 0)
        throw EExtGridError(QStringLiteral("No indexes specified for indexed sort"));
    RunSort(-1, [&](int first, int last) {
        if (first < last)
            QSortRows(0, first, last, 1, true);
    });
}

void TExtStringGrid::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        InvalidateGrid();
}

// ---- node rows -------------------------------------------------------------------------------

void TExtStringGrid::AddNode(int ARow, int Span)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    graphics_.resize(std::max<size_t>(graphics_.size(), RowCount()));
    auto& row = graphics_[static_cast<size_t>(ARow)];
    if (row.empty())
        row.resize(1);
    row[0] = std::make_shared<TCellGraphic>();
    row[0]->Kind = 8;
    row[0]->Value1 = static_cast<quint16>(std::clamp(Span, 0, 0xFFFF));
    InvalidateCell(0, ARow);
}

void TExtStringGrid::RemoveNode(int ARow)
{
    if (IsNode(ARow))
        RemoveGraphic(0, ARow);
}

bool TExtStringGrid::IsNode(int ARow) const { return GetCellGraphicKind(0, ARow) == 8; }

int TExtStringGrid::NodeCount() const
{
    if (!EnableGraphics())
        return 0;
    int n = 0;
    for (int r = 0; r < RowCount(); ++r)
        n += IsNode(r) ? 1 : 0;
    return n;
}

// ---- header click ----------------------------------------------------------------------------

void TExtStringGrid::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const TGridState state = GridState();
    // A press on a header with moving on starts a move; only one that went
    // somewhere makes the click no sorting click.
    const bool moved = (state == gsColMoving || state == gsRowMoving) && MoveChangesPlace();
    const int pressCol = sortPressCol_;
    const int pressRow = sortPressRow_;
    sortPressCol_ = sortPressRow_ = -1;
    if (Button == Qt::RightButton && state == gsColMoving)
        return; // a column on its way stays on its way
    pressOnCell_ = false;
    if (pressedFixedCol_ >= 0) {
        InvalidateCell(pressedFixedCol_, pressedFixedRow_);
        pressedFixedCol_ = pressedFixedRow_ = -1;
    }
    if (pressKeptSelection_) {
        // A press kept for a drag that did not come: the pressed cell is current.
        pressKeptSelection_ = false;
        int c = -1, r = -1;
        MouseToCell(pressPoint_.x(), pressPoint_.y(), c, r);
        if (Button == Qt::LeftButton && c >= TStringGrid::FixedCols() && r >= TStringGrid::FixedRows())
            FocusCell(c, r, true);
    }
    const int buttonCol = pressedButtonCol_;
    const int buttonRow = pressedButtonRow_;
    pressedButtonCol_ = pressedButtonRow_ = -1;
    TStringGrid::MouseUp(Button, Shift, X, Y);
    if (destroying_ || Button != Qt::LeftButton)
        return;
    OpenHeldPressEditor(X, Y);
    if (destroying_)
        return;
    if (buttonCol >= 0) {
        InvalidateCell(buttonCol, buttonRow);
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        if (c == buttonCol && r == buttonRow && OnButtonClick)
            OnButtonClick(this, RemapCol(buttonCol), buttonRow);
        return;
    }
    if (mouseActions_.DisjunctRowSelect() && state == gsSelecting) {
        const TGridRect s = Selection();
        for (int r = std::max(TStringGrid::FixedRows(), s.Top); r <= s.Bottom && r < RowCount(); ++r)
            SetRowSelected(r, true);
        if (unmarkRow_ >= 0 && unmarkRow_ < RowCount())
            SetRowSelected(unmarkRow_, false);
    }
    unmarkRow_ = -1;
    if (state == gsColSizing || state == gsRowSizing) {
        EndUserSizing();
        return;
    }
    sizingState_ = gsNormal;
    if (moved)
        return;
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    if (col >= 0 && row >= 0 &&
        ((col >= TStringGrid::FixedCols() && row >= TStringGrid::FixedRows()) || SortFixedCols())) {
        if (HasCheckBox(col, row) && OnCheckBoxMouseUp)
            OnCheckBoxMouseUp(this, RemapCol(col), row, GetCheckBoxState(col, row));
        else if (IsRadio(col, row) && OnRadioMouseUp)
            if (const TCellGraphic* g = GetCellGraphic(col, row))
                OnRadioMouseUp(this, RemapCol(col), row, g->Index);
        if (destroying_)
            return;
    }
    if (col < 0 || row != 0 || pressRow != 0 || col != pressCol)
        return; // a column moved under the press, or the release left the header
    if (Options() & goColSizing) {
        const QRect r = CellRect(col, row);
        if (X - r.left() < 4 || r.left() + r.width() - X < 4)
            return;
    }
    if (FixedRows() <= 0 || !SortShow() || RowCount() <= 2)
        return;
    if (col < TStringGrid::FixedCols() && !SortFixedCols())
        return;
    const int real = RemapCol(col);
    bool doSort = true;
    if (OnCanSort)
        OnCanSort(this, real, doSort);
    if (!doSort || destroying_)
        return;
    // The rows are about to move under the edit: it ends as leaving the cell
    // would, and a refused value is no reason to sort.
    if (!EndPendingEdit() || destroying_)
        return;

    QElapsedTimer timer;
    timer.start();
    if (!SortIndexShow()) {
        if (real == SortColumn()) {
            SetSortDirection(SortDirection() == sdAscending ? sdDescending : sdAscending);
        } else {
            SetSortDirection(sdAscending);
            SetSortColumn(real);
        }
        if (NodeCount() > 0)
            QSortGroup();
        else
            QSort();
    } else {
        const int at = sortIndexes_.FindIndex(real);
        if (Shift & Qt::ShiftModifier) {
            if (at < 0)
                sortIndexes_.AddIndex(real, true);
            else
                sortIndexes_.ToggleIndex(real);
        } else if (sortIndexes_.Count() == 1 && at == 0) {
            sortIndexes_.ToggleIndex(real);
        } else {
            sortIndexes_.Clear();
            sortIndexes_.AddIndex(real, true);
        }
        QSortIndexed();
        InvalidateRow(0);
    }
    sortTime_ = timer.elapsed();
    if (OnClickSort)
        OnClickSort(this, SortColumn());
}
