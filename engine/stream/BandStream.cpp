#include "BandStream.h"

#include "SourceRows.h"
#include "engine/core/RunScope.h"
#include "engine/pictures/BandRemap.h"
#include "platform/Busy.h"
#include "raster/image/ColourConversion.h"

namespace bowmend {

namespace {

// Bands corrected together, so that each band row's weights serve all of them from cache.
constexpr int StreamBands = 4;

}  // namespace

TBandStream::TBandStream(const TCorrectionSettings& settings, int width, int height,
                         TPixelFormat format, const TPalette& palette, int threads)
    : FWidth(width), FHeight(height), FFormat(format), FPalette(palette) {
    const auto s = ScanHeight(settings.Resolution);
    // One column has no centre to measure from: copied like a class without bands.
    if (!s || width < 2) return;
    FWalk.emplace(height, *s, settings.Phase, settings.Full);
    FRemapper =
        std::make_unique<TBandRemapper>(*s, width, format, palette, threads, settings.Nearest);
    FOut.resize(static_cast<std::size_t>(StreamBands) * *s * 3 * width);
    FBlack.assign(3 * static_cast<std::size_t>(width), 0);
}

TBandStream::~TBandStream() = default;

int TBandStream::HeldRows() const { return HasBands() ? StreamBands * FWalk->ScanHeight() + 1 : 1; }

void TBandStream::Copy(TSourceRows& rows, const TEmit& emit) {
    std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(FWidth));
    const TPalette none;
    TNearestIndex nearest(none);
    for (int r = 0; r < FHeight; ++r) {
        const std::uint8_t* row = rows.Row(r);
        if (FFormat == TPixelFormat::pf24bit) {
            emit(row);
        } else {
            ConvertPixels(row, 0, FFormat, FPalette, line.data(), 0, TPixelFormat::pf24bit, nearest,
                          FWidth);
            emit(line.data());
        }
        rows.Release(r + 1);
    }
}

void TBandStream::Batch(TSourceRows& rows, int first, int last, const TEmit& emit) {
    const int s = FWalk->ScanHeight();
    std::vector<TBandRemapper::TBand> corrected, white;
    std::vector<std::uint8_t*> order;
    for (int k = first; k < last; ++k) {
        const int v = FWalk->Start(k);
        TBandRemapper::TBand band{std::vector<const std::uint8_t*>(s + 1),
                                  std::vector<std::uint8_t*>(s)};
        for (int yt = 0; yt <= s; ++yt)
            if (v + yt >= 0) band.In[yt] = rows.Row(v + yt);
        for (int i = 0; i < s; ++i)
            if (v + i >= 0)
                order.push_back(band.Out[i] = &FOut[(std::size_t(k - first) * s + i) * 3 * FWidth]);
        (FWalk->Corrected(k) ? corrected : white).push_back(std::move(band));
    }
    FRemapper->RemapBands(corrected);
    for (const auto& band : white) FRemapper->WhiteBand(band);
    for (const std::uint8_t* row : order) emit(row);
    rows.Release(FWalk->Start(last - 1) + s);
}

void TBandStream::Run(TSourceRows& rows, const TEmit& emit, TProgressReport& report) {
    if (!HasBands()) return Copy(rows, emit);
    const TBandWalk& walk = *FWalk;
    const int first = walk.FirstAdmitted(), end = walk.EndAdmitted();
    for (int r = 0; r < walk.CoveredTop(); ++r) emit(FBlack.data());
    for (int k = 0; k < first; ++k) report.Position(k);
    for (int k = first; k < end; k += StreamBands) {
        const int last = std::min(end, k + StreamBands);
        for (int b = k; b < last; ++b) {
            report.Position(b);
            PumpMessagesOnTick();
        }
        Batch(rows, k, last, emit);
    }
    for (int k = end; k <= walk.BandCount(); ++k) report.Position(k);
    for (int r = std::max(walk.CoveredBottom(), walk.CoveredTop()); r < FHeight; ++r)
        emit(FBlack.data());
}

}  // namespace bowmend
