// Grid benchmarks.
//
// Base grid painting: BM_PaintVisible/<rows> renders the visible window of a
// string grid scrolled to its middle into an image. Painting must cost what
// the visible cells cost, so /100 and /100000 stay within 1.5 times of each
// other.
//
// Extended grid cells: BM_FillCells writes 10,000 x 19 texts into a
// TExtStringGrid, BM_FillVector writes the same texts into a plain vector (the
// floor); the grid stays within 3 times of it. BM_InsertRemoveRows inserts
// 1,000 rows one by one into a 10,000-row grid and removes them again, against
// BM_InsertRemoveVector doing the same to a vector of rows.
#include "grid/ExtGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridStringGrid.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// ---- base grid painting ------------------------------------------------------

void BM_PaintVisible(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TStringGrid grid;
    grid.resize(800, 600);
    grid.SetColCount(19);
    grid.SetRowCount(rows);
    grid.SetDefaultRowHeight(18);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 19; ++c)
            grid.SetCells(c, r, QStringLiteral("R%1C%2").arg(r % 100).arg(c));  // same texts in view
    grid.SetRow(rows / 2);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        grid.PaintVisible(p, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["visible_rows"] = grid.VisibleRowCount();
}
BENCHMARK(BM_PaintVisible)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The extended grid's own cell painting (colours, alignment, markup, the sort
// header) must cost what the visible cells cost too: BM_PaintVisibleExt/100
// and /100000 stay within 1.5 times of each other.
void BM_PaintVisibleExt(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TExtStringGrid grid;
    grid.resize(800, 600);
    grid.SetColCount(19);
    grid.SetRowCount(rows);
    grid.SetDefaultRowHeight(18);
    grid.SetAutoNumAlign(true);
    grid.SetSortShow(true);
    grid.Bands().SetActive(true);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 19; ++c)
            grid.SetCells(c, r, c % 3 == 0   ? QStringLiteral("%1,%2").arg(r % 100).arg(c)
                                : c % 3 == 1 ? QStringLiteral("<B>R%1</B>C%2").arg(r % 100).arg(c)
                                             : QStringLiteral("R%1C%2").arg(r % 100).arg(c));
    grid.SetRow(rows / 2);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        grid.PaintVisible(p, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["visible_rows"] = grid.VisibleRowCount();
}
BENCHMARK(BM_PaintVisibleExt)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Sorting 10,000 rows of numbers on one column against std::stable_sort of
// the same keys (the floor).
constexpr int kSortRows = 10000;

QString SortKey(int r) { return QString::number((r * 7919) % 100003); }

void BM_QSort(benchmark::State& state) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(kSortRows + 1);
    grid.SetSortColumn(1);
    grid.SetSortFull(false);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= kSortRows; ++r)
            grid.SetCells(1, r, SortKey(r));
        state.ResumeTiming();
        grid.QSort();
    }
    state.SetItemsProcessed(state.iterations() * kSortRows);
}
BENCHMARK(BM_QSort)->Unit(benchmark::kMillisecond);

void BM_StableSortKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> keys;
        keys.reserve(kSortRows);
        for (int r = 1; r <= kSortRows; ++r)
            keys.push_back(SortKey(r));
        state.ResumeTiming();
        // Each key is read as a number once, then the numbers are sorted
        // with their row: the least any sort of these rows has to do.
        std::vector<std::pair<double, int>> order;
        order.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            order.emplace_back(keys[i].toDouble(), static_cast<int>(i));
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortRows);
}
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond);

// A header click on a text column of 100,000 rows (BM_SortText) against
// std::stable_sort of the same strings with the same byte-wise comparison
// (BM_StableSortStrings): the goal is 2 times. The grid keeps its defaults
// (style detected per comparison, ties broken to the right) and its
// partition sort, which compares about 1.8 times as often as the merge sort.
std::vector<QString> SortTexts(int rows)
{
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(rows));
    quint32 seed = 12345;
    for (int r = 0; r < rows; ++r) {
        QString t(10, Qt::Uninitialized);
        for (auto& ch : t) {
            seed = seed * 1664525u + 1013904223u;
            const int k = static_cast<int>((seed >> 16) % 52);
            ch = QChar(k < 26 ? u'A' + k : u'a' + k - 26);
        }
        texts.push_back(t);
    }
    return texts;
}

void BM_SortText(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::vector<QString> texts = SortTexts(rows);
    TExtStringGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(4);
    grid.SetRowCount(rows + 1);
    grid.SetSortShow(true);
    for (int r = 1; r <= rows; ++r) {
        grid.SetCells(2, r, QStringLiteral("x"));
        grid.SetCells(3, r, QString::number(r % 7));
    }
    grid.show();
    const QPoint header = grid.CellRect(1, 0).center();
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= rows; ++r)
            grid.SetCells(1, r, texts[static_cast<size_t>(r - 1)]);
        grid.SetSortColumn(2); // the click on column 1 starts ascending
        state.ResumeTiming();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, header);
    }
    if (grid.SortColumn() != 1 || grid.Cells(1, 1) > grid.Cells(1, rows))
        state.SkipWithError("the click did not sort");
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SortText)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StableSortStrings(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::vector<QString> texts = SortTexts(rows);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> keys = texts;
        state.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_StableSortStrings)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- extended grid cells -------------------------------------------------------

constexpr int kFillRows = 10000;
constexpr int kFillCols = 19;

std::vector<QString> FillTexts()
{
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(kFillRows) * kFillCols);
    for (int r = 0; r < kFillRows; ++r)
        for (int c = 0; c < kFillCols; ++c)
            texts.push_back(QStringLiteral("%1;%2").arg(r).arg(c));
    return texts;
}

// Both time the same: the rows made, every text stored, and the rows given
// back down to the one a grid cannot go below. The widget is made and freed
// outside the timing.
void BM_FillCells(benchmark::State& state)
{
    const std::vector<QString> texts = FillTexts();
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TExtStringGrid>();
        grid->SetColCount(kFillCols);
        state.ResumeTiming();
        grid->SetRowCount(kFillRows);
        size_t i = 0;
        for (int r = 0; r < kFillRows; ++r)
            for (int c = 0; c < kFillCols; ++c)
                grid->SetCells(c, r, texts[i++]);
        benchmark::DoNotOptimize(grid->Cells(kFillCols - 1, kFillRows - 1));
        grid->SetRowCount(1);
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFillRows * kFillCols);
}
BENCHMARK(BM_FillCells)->Unit(benchmark::kMillisecond);

void BM_FillVector(benchmark::State& state)
{
    const std::vector<QString> texts = FillTexts();
    for (auto _ : state) {
        std::vector<std::vector<QString>> rows(kFillRows);
        size_t i = 0;
        for (auto& row : rows) {
            row.resize(kFillCols);
            for (int c = 0; c < kFillCols; ++c)
                row[static_cast<size_t>(c)] = texts[i++];
        }
        benchmark::DoNotOptimize(rows.back().back());
        rows.resize(1);
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFillRows * kFillCols);
}
BENCHMARK(BM_FillVector)->Unit(benchmark::kMillisecond);

constexpr int kInserted = 1000;

void BM_InsertRemoveRows(benchmark::State& state)
{
    TExtStringGrid grid;
    grid.SetColCount(kFillCols);
    grid.SetRowCount(kFillRows);
    for (int r = 0; r < kFillRows; ++r)
        for (int c = 0; c < kFillCols; ++c)
            grid.SetCells(c, r, QStringLiteral("%1").arg(r));
    for (auto _ : state) {
        for (int i = 0; i < kInserted; ++i)
            grid.InsertRows(1 + (i * 7919) % (kFillRows - 1), 1);
        for (int i = kInserted - 1; i >= 0; --i)
            grid.RemoveRows(1 + (i * 7919) % (kFillRows - 1), 1);
    }
    benchmark::DoNotOptimize(grid.RowCount());
    state.SetItemsProcessed(state.iterations() * kInserted * 2);
}
BENCHMARK(BM_InsertRemoveRows)->Unit(benchmark::kMillisecond);

void BM_InsertRemoveVector(benchmark::State& state)
{
    std::vector<std::vector<QString>> rows(kFillRows, std::vector<QString>(kFillCols));
    for (int r = 0; r < kFillRows; ++r)
        for (auto& cell : rows[static_cast<size_t>(r)])
            cell = QStringLiteral("%1").arg(r);
    for (auto _ : state) {
        for (int i = 0; i < kInserted; ++i)
            rows.insert(rows.begin() + 1 + (i * 7919) % (kFillRows - 1), std::vector<QString>(kFillCols));
        for (int i = kInserted - 1; i >= 0; --i)
            rows.erase(rows.begin() + 1 + (i * 7919) % (kFillRows - 1));
    }
    benchmark::DoNotOptimize(rows.size());
    state.SetItemsProcessed(state.iterations() * kInserted * 2);
}
BENCHMARK(BM_InsertRemoveVector)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KvdApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
