// Grid benchmarks.
//
// Base grid painting: BM_PaintVisible/<rows> renders the visible window of a
// string grid scrolled to its middle into an image. Painting must cost what
// the visible cells cost, so /100 and /100000 stay within 1.5 times of each
// other.
#include "platform/ui/Application.h"
#include "platform/ui/GridStringGrid.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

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
