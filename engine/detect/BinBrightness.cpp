/*
 * Reduces picture rows to short runs of grey values, one run per column bin, and measures how far
 * two runs differ. The constructor fixes the runs and the grey table; Row then writes a row's
 * values run after run, and SumRun and CompareRows work on such values. Jump is one minus the
 * correlation of the two runs, texture the smaller of their variances.
 */
#include "BinBrightness.h"

#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

constexpr int MaxBins = 32;
constexpr int MinColumnsPerBin = 16;
// Columns read per bin in a tall picture. One with fewer rows is read on more of its
// columns, up to all of them, for no more values than a tall one; the sums of a bin's
// squares stay within 32 bits.
constexpr int RunColumns = 48;
// A grey value is at most 3 * 255 = 765, so 1024 squares add up to at most 599,270,400.
constexpr int MaxRunColumns = 1024;
constexpr long long MaxValues = 2400LL * MaxBins * RunColumns;

// With 32 bins, 2400 rows or more give 48 columns, 600 rows give 192, and 100 rows would give
// 1152, which is cut to 1024.
int RunLength(const TScanRows& image, int bins) {
    long long rows = 0;
    for (const TRowSpan& span : DetectionRows(image.Height())) rows += span.Last - span.First + 1;
    const long long run = MaxValues / std::max(1LL, rows * bins);
    return static_cast<int>(std::clamp<long long>(run, RunColumns, MaxRunColumns));
}

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Jump is 0 for runs that rise and fall alike, 1 for unrelated ones and near 2 for opposite ones.
// A flat run has no correlation, so it counts as jump 1 with texture 0. The products of sums are
// taken in double because they can pass 32 bits.
void Correlate(const TRunSums& sa, const TRunSums& sb, std::int32_t sab, int n, float& jump,
               float& texture) {
    const double varA = (sa.Squares - double(sa.Sum) * sa.Sum / n) / n;
    const double varB = (sb.Squares - double(sb.Sum) * sb.Sum / n) / n;
    const double cov = (sab - double(sa.Sum) * sb.Sum / n) / n;
    const double spread = std::sqrt(varA * varB);
    jump = static_cast<float>(spread > 0 ? 1 - cov / spread : 1);
    texture = static_cast<float>(std::min(varA, varB));
}

}  // namespace

// 100 columns give 6 bins, and 512 or more give 32.
int DetectionBins(int width) { return std::clamp(width / MinColumnsPerBin, 1, MaxBins); }

TBinBrightness::TBinBrightness(const TScanRows& image, int bins) : FImage(image) {
    const int width = image.Width();
    const int columns = RunLength(image, bins);
    for (int b = 0; b < bins; ++b) {
        // Each bin starts where the one before it ends, so the bins cover the width even when it
        // does not divide evenly.
        const int first = static_cast<int>(static_cast<long long>(b) * width / bins);
        const int last = static_cast<int>(static_cast<long long>(b + 1) * width / bins);
        const int run = std::min(last - first, columns);
        // Centres the run in its bin: 5416 columns in 32 bins make the first bin 169 wide, and a
        // run of 48 starts at column 60.
        FRuns.push_back({first + (last - first - run) / 2, run});
        FValues += run;
    }
    FBytes = BitsPerPixel(image.PixelFormat()) / 8;
    const TPalette& palette = image.Palette();
    for (int v = 0; v < 256; ++v) {
        const bool listed = v < static_cast<int>(palette.size());
        // Sums of three channels, as Row takes from colour pixels; an index without a palette
        // entry counts as an equal-channel grey.
        FGrey[v] = static_cast<std::int16_t>(
            listed ? palette[v].Red + palette[v].Green + palette[v].Blue : 3 * v);
    }
}

void TBinBrightness::PrefetchRow(int y) const {
    const std::uint8_t* row = FImage.Row(y);
    if (!row) return;
    for (const TRun& r : FRuns) {
        const std::uint8_t* p = row + static_cast<std::size_t>(r.First) * FBytes;
        for (int at = 0; at < r.Count * FBytes; at += 64) Prefetch(p + at);
    }
}

// Needs a row that is present, as there is no null test here, and room in out for the counts of
// all runs together.
void TBinBrightness::Row(int y, std::int16_t* out) const {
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

TRunSums SumRun(const std::int16_t* a, int n) {
    TRunSums s;
    for (int i = 0; i < n; ++i) s.Sum += a[i], s.Squares += a[i] * a[i];
    return s;
}

// Takes sums made beforehand, so a row compared with several others is summed once; both must
// cover the same n values.
void CompareRows(const std::int16_t* a, const TRunSums& sa, const std::int16_t* b,
                 const TRunSums& sb, int n, float& jump, float& texture) {
    std::int32_t sab = 0;
    for (int i = 0; i < n; ++i) sab += a[i] * b[i];
    Correlate(sa, sb, sab, n, jump, texture);
}

// Gathers all five sums in one pass and gives the same result as the form above.
void CompareRows(const std::int16_t* a, const std::int16_t* b, int n, float& jump, float& texture) {
    TRunSums sa, sb;
    std::int32_t sab = 0;
    for (int i = 0; i < n; ++i) {
        const std::int32_t x = a[i], y = b[i];
        sa.Sum += x, sb.Sum += y, sa.Squares += x * x, sb.Squares += y * y, sab += x * y;
    }
    Correlate(sa, sb, sab, n, jump, texture);
}

}  // namespace bowmend
