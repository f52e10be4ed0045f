// Painting one full view of a 9320 x 8120 result (a 250 m granule widened by the
// geometry correction), as the window's result view paints it, beside a memcpy of the
// screen area it fills. The view is 940 x 900, half a 1920 x 1080 screen; it paints into
// an image like the window's back buffer.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSize.h"
#include "app/ViewZoom.h"
#include "controls/qvrImage.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {
namespace {

constexpr int ResultWidth = 9320;
const int ResultHeight = bench::BenchRows();
const QSize ViewSize(940, 900);

std::unique_ptr<TExtBitmap> Result() {
    auto image = std::make_unique<TExtBitmap>();
    image->Allocate(ResultWidth, ResultHeight, TPixelFormat::pf24bit);
    std::uint32_t h = 12345;
    for (int y = 0; y < ResultHeight; ++y) {
        std::uint8_t* row = image->ScanLine(y);
        for (int i = 0; i < 3 * ResultWidth; ++i) {
            h = h * 1664525u + 1013904223u;
            row[i] = static_cast<std::uint8_t>(((i / 3 + y) & 0xFF) ^ (h >> 29));
        }
    }
    return image;
}

TqvrImage& View() {
    static TqvrImage* view = [] {
        auto* made = new TqvrImage;
        made->SetAutoSize(true);
        made->SetGraphic(Result());
        return made;
    }();
    return *view;
}

// What the view shows at zoom: the middle of the picture, or all of it when it is smaller.
QRect Shown(const TqvrImage& view) {
    const QSize size = view.size().boundedTo(ViewSize);
    return QRect(QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2),
                 size);
}

double ZoomOf(const benchmark::State& state) {
    return state.range(0) == 0 ? FitZoom(QSize(ResultWidth, ResultHeight), ViewSize)
                               : state.range(0) / 1000.0;
}

// range(0): the zoom in thousandths, 0 for fit to the view.
void BM_PaintView(benchmark::State& state) {
    TqvrImage& view = View();
    view.SetZoom(ZoomOf(state));
    QImage screen(ViewSize, QImage::Format_ARGB32_Premultiplied);
    const QRect shown = Shown(view);
    view.render(&screen, QPoint(), QRegion(shown));  // reduced copies made outside the timing
    for (auto _ : state) {
        view.render(&screen, QPoint(), QRegion(shown));
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["zoom"] = view.Zoom();
    state.counters["reduced_MiB"] = double(view.Pyramid().Bytes()) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * std::int64_t(shown.width()) * shown.height() * 4);
}

void BM_MemcpyView(benchmark::State& state) {
    const std::size_t bytes = std::size_t(ViewSize.width()) * ViewSize.height() * 4;
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// What a new result costs once before its first paint below half size.
void BM_ReducedCopiesOfAResult(benchmark::State& state) {
    TqvrImage& view = View();
    view.SetZoom(FitZoom(QSize(ResultWidth, ResultHeight), ViewSize));
    QImage screen(ViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.Graphic()->Modified();
        view.render(&screen, QPoint(), QRegion(Shown(view)));
    }
    state.counters["reduced_MiB"] = double(view.Pyramid().Bytes()) / (1 << 20);
}

BENCHMARK(BM_MemcpyView)->MinTime(bench::MinSeconds(0.5));
BENCHMARK(BM_PaintView)
    ->ArgName("zoom_milli")
    ->Arg(0)
    ->Arg(250)
    ->Arg(600)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinSeconds(0.5));
BENCHMARK(BM_ReducedCopiesOfAResult)->Unit(benchmark::kMillisecond)->Iterations(bench::Repeats(5));

}  // namespace
}  // namespace bowmend

int main(int argc, char** argv) {
    // No display is needed to paint into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
