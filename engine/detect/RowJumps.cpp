#include "RowJumps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/Parallel.h"

namespace bowmend {

namespace {

// Enough rows and columns for a steady answer; more only cost time. Each bin reads one
// run of neighbouring columns, which keeps the memory read small.
constexpr int MaxJumpRows = 2400;
constexpr int WindowRows = 400;
constexpr int MaxBins = 32;
constexpr int MinColumnsPerBin = 16;
constexpr int RunColumns = 48;

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Brightness (blue + green + red, or three times the grey level) of every bin's run.
class TBrightness {
public:
    TBrightness(const TScanRows& image, int bins) : FImage(image) {
        const int width = image.Width();
        for (int b = 0; b < bins; ++b) {
            const int first = static_cast<int>(static_cast<long long>(b) * width / bins);
            const int last = static_cast<int>(static_cast<long long>(b + 1) * width / bins);
            const int run = std::min(last - first, RunColumns);
            FRuns.push_back({first + (last - first - run) / 2, run});
            FValues += run;
        }
        FBytes = BitsPerPixel(image.PixelFormat()) / 8;
        const TPalette& palette = image.Palette();
        for (int v = 0; v < 256; ++v) {
            const bool listed = v < static_cast<int>(palette.size());
            FGrey[v] = static_cast<std::int16_t>(
                listed ? palette[v].Red + palette[v].Green + palette[v].Blue : 3 * v);
        }
    }

    int Run(int bin) const { return FRuns[bin].Count; }
    int Values() const { return FValues; }

    // The runs lie far apart in memory; asking for a row's runs a few rows ahead keeps
    // the reading from waiting on each of them.
    void PrefetchRow(int y) const {
        const std::uint8_t* row = FImage.Row(y);
        if (!row) return;
        for (const TRun& r : FRuns) {
            const std::uint8_t* p = row + static_cast<std::size_t>(r.First) * FBytes;
            for (int at = 0; at < r.Count * FBytes; at += 64) Prefetch(p + at);
        }
    }

    // Writes Run(0) values of bin 0, then those of bin 1, and so on.
    void Row(int y, std::int16_t* out) const {
        const std::uint8_t* row = FImage.Row(y);
        for (const TRun& r : FRuns) {
            const std::uint8_t* p = row + static_cast<std::size_t>(r.First) * FBytes;
            if (FBytes == 1)
                for (int i = 0; i < r.Count; ++i) *out++ = FGrey[p[i]];
            else
                for (int i = 0; i < r.Count; ++i, p += FBytes)
                    *out++ = static_cast<std::int16_t>(p[0] + p[1] + p[2]);
        }
    }

private:
    struct TRun {
        int First, Count;
    };
    const TScanRows& FImage;
    std::vector<TRun> FRuns;
    int FValues = 0;
    int FBytes = 3;
    std::array<std::int16_t, 256> FGrey{};
};

std::vector<TRowJumps::TWindow> PlaceWindows(int jumpRows) {
    if (jumpRows <= MaxJumpRows) return {{0, jumpRows, 0}};
    const int count = (MaxJumpRows + WindowRows - 1) / WindowRows;
    std::vector<TRowJumps::TWindow> windows;
    for (int k = 0; k < count; ++k) {
        const int first =
            static_cast<int>(static_cast<long long>(k) * (jumpRows - WindowRows) / (count - 1));
        windows.push_back({first, WindowRows, k * WindowRows});
    }
    return windows;
}

// One bin of two rows a (above) and b (below): 1 - their correlation, and the smaller
// variance.
void Compare(const std::int16_t* a, const std::int16_t* b, int n, float& jump, float& texture) {
    std::int32_t sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int i = 0; i < n; ++i) {
        const std::int32_t x = a[i], y = b[i];
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
    }
    const double varA = (saa - double(sa) * sa / n) / n;
    const double varB = (sbb - double(sb) * sb / n) / n;
    const double cov = (sab - double(sa) * sb / n) / n;
    const double spread = std::sqrt(varA * varB);
    jump = static_cast<float>(spread > 0 ? 1 - cov / spread : 1);
    texture = static_cast<float>(std::min(varA, varB));
}

// Jumps first .. last - 1 of one window.
void MeasureWindow(const TBrightness& brightness, const TRowJumps::TWindow& w, int first, int last,
                   TRowJumps& jumps) {
    std::vector<std::int16_t> above(brightness.Values()), below(brightness.Values());
    brightness.Row(w.FirstRow + first, above.data());
    for (int i = first; i < last; ++i) {
        brightness.PrefetchRow(w.FirstRow + i + 4);
        brightness.Row(w.FirstRow + i + 1, below.data());
        const std::size_t at = jumps.Index(w, i);
        for (int b = 0, v = 0; b < jumps.Bins; v += brightness.Run(b), ++b)
            Compare(&above[v], &below[v], brightness.Run(b), jumps.Jump[at + b],
                    jumps.Texture[at + b]);
        above.swap(below);
    }
}

}  // namespace

std::vector<TRowSpan> DetectionRows(int height) {
    if (height < 2) return {};
    std::vector<TRowSpan> spans;
    for (const TRowJumps::TWindow& w : PlaceWindows(height - 1)) {
        const TRowSpan span{w.FirstRow, w.FirstRow + w.Count};
        if (!spans.empty() && span.First <= spans.back().Last + 1)
            spans.back().Last = span.Last;
        else
            spans.push_back(span);
    }
    return spans;
}

TRowJumps MeasureRowJumps(const TScanRows& image, int threads) {
    TRowJumps jumps;
    if (image.Width() < 1 || image.Height() < 2) return jumps;
    jumps.Bins = std::clamp(image.Width() / MinColumnsPerBin, 1, MaxBins);
    jumps.Windows = PlaceWindows(image.Height() - 1);
    const std::size_t total = jumps.Index(jumps.Windows.back(), jumps.Windows.back().Count);
    jumps.Jump.assign(total, 1.0f);
    jumps.Texture.assign(total, 0.0f);
    const TBrightness brightness(image, jumps.Bins);
    // Every thread takes whole windows, or a share of the only one.
    const std::vector<TRowJumps::TWindow>& windows = jumps.Windows;
    if (windows.size() > 1)
        ParallelFor(0, static_cast<int>(windows.size()), threads, [&](int lo, int hi) {
            for (int k = lo; k < hi; ++k)
                MeasureWindow(brightness, windows[k], 0, windows[k].Count, jumps);
        });
    else
        ParallelFor(0, windows[0].Count, threads,
                    [&](int lo, int hi) { MeasureWindow(brightness, windows[0], lo, hi, jumps); });
    return jumps;
}

}  // namespace bowmend
