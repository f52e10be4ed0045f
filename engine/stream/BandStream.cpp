/*
 * Corrects rows that arrive top to bottom, a few bands at a time, and emits the result rows in
 * image order. A null remapper means there are no bands, and Run then only converts rows to
 * 24-bit. Otherwise Begin comes first, then Step until it returns false, then Finish. FNext
 * carries the position between steps and is not set back, so one object walks one image once.
 */
#include "BandStream.h"

#include "engine/core/RunScope.h"
#include "engine/pictures/BandRemap.h"
#include "platform/Busy.h"
#include "raster/image/ColourConversion.h"

namespace bowmend {

namespace {

// Bands corrected together, so that each band row's weights serve all of them from cache.
constexpr int StreamBands = 4;

}  // namespace

std::shared_ptr<const TBandRemapper> TBandStream::MakeRemapper(const TCorrectionSettings& settings,
                                                               int width, TPixelFormat format,
                                                               const TPalette& palette,
                                                               int threads) {
    const auto s = ScanHeight(settings.Resolution);
    // One column has no centre to measure from: copied like a class without bands.
    if (!s || width < 2) return nullptr;
    return std::make_shared<const TBandRemapper>(*s, width, format, palette, threads,
                                                 settings.Nearest);
}

TBandStream::TBandStream(const TCorrectionSettings& settings, int width, int height,
                         TPixelFormat format, const TPalette& palette, int threads)
    : TBandStream(settings, height, MakeRemapper(settings, width, format, palette, threads)) {
    // Without a remapper the other constructor leaves width 0 and pf24bit, so Copy depends on the
    // real values set here.
    FWidth = width;
    FFormat = format;
    FPalette = palette;
}

TBandStream::TBandStream(const TCorrectionSettings& settings, int height,
                         std::shared_ptr<const TBandRemapper> remapper)
    : FWidth(0), FHeight(height), FFormat(TPixelFormat::pf24bit), FRemapper(std::move(remapper)) {
    if (!FRemapper) return;
    const int s = FRemapper->ScanHeight();
    FWidth = FRemapper->Width();
    FWalk.emplace(height, s, settings.Phase, settings.Full);
    FNext = FWalk->FirstAdmitted();
    // One batch's rows at 3 bytes a pixel: with s = 10 and 100 columns, 4 * 10 * 3 * 100 = 12000
    // bytes. The cast comes first so that the product is not formed in int.
    FOut.resize(static_cast<std::size_t>(StreamBands) * s * 3 * FWidth);
    FBlack.assign(3 * static_cast<std::size_t>(FWidth), 0);
}

TBandStream::~TBandStream() = default;

int TBandStream::HeldRows() const { return HasBands() ? StreamBands * FWalk->ScanHeight() + 1 : 1; }

void TBandStream::Copy(TRowSupply& rows, const TEmit& emit) {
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
        // Released only after emit, which may have been given the supply's own pointer.
        rows.Release(r + 1);
    }
}

void TBandStream::Batch(TRowSupply& rows, int first, int last, const TEmit& emit) {
    const int s = FWalk->ScanHeight();
    std::vector<TBandRemapper::TBand> corrected, white;
    std::vector<std::uint8_t*> order;
    for (int k = first; k < last; ++k) {
        const int v = FWalk->Start(k);
        TBandRemapper::TBand band{std::vector<const std::uint8_t*>(s + 1),
                                  std::vector<std::uint8_t*>(s)};
        // A band reads s + 1 rows, the last being the row below it. One that starts above the
        // image keeps null pointers there: with v = -3, entries 0 to 2 stay null in both In and
        // Out.
        for (int yt = 0; yt <= s; ++yt)
            if (v + yt >= 0) band.In[yt] = rows.Row(v + yt);
        for (int i = 0; i < s; ++i)
            if (v + i >= 0)
                order.push_back(band.Out[i] = &FOut[(std::size_t(k - first) * s + i) * 3 * FWidth]);
        (FWalk->Corrected(k) ? corrected : white).push_back(std::move(band));
    }
    // Corrected and white bands are filled separately, so order, built band by band from the top,
    // is what keeps the emitted rows in sequence.
    FRemapper->RemapBands(corrected);
    for (const auto& band : white) FRemapper->WhiteBand(band);
    for (const std::uint8_t* row : order) emit(row);
    // The row just below the batch is kept, as the next band starts with it: after a last band at
    // 30 with s = 10, rows up to 39 go and row 40 stays.
    rows.Release(FWalk->Start(last - 1) + s);
}

void TBandStream::Begin(const TEmit& emit, TProgressReport& report) {
    for (int r = 0; r < FWalk->CoveredTop(); ++r) emit(FBlack.data());
    for (int k = 0; k < FWalk->FirstAdmitted(); ++k) report.Position(k);
}

bool TBandStream::Step(TRowSupply& rows, const TEmit& emit, TProgressReport& report) {
    const int end = FWalk->EndAdmitted();
    if (FNext >= end) return false;
    // The last batch may be shorter: ten admitted bands from 0 go as 4, 4 and 2, and the call
    // after that returns false.
    const int last = std::min(end, FNext + StreamBands);
    for (int b = FNext; b < last; ++b) {
        report.Position(b);
        PumpMessagesOnTick();
    }
    Batch(rows, FNext, last, emit);
    FNext = last;
    return true;
}

void TBandStream::Finish(const TEmit& emit, TProgressReport& report) {
    for (int k = FWalk->EndAdmitted(); k <= FWalk->BandCount(); ++k) report.Position(k);
    // Begin has already emitted the rows above CoveredTop, so the larger bound keeps them from
    // going out twice if the covered range is empty.
    for (int r = std::max(FWalk->CoveredBottom(), FWalk->CoveredTop()); r < FHeight; ++r)
        emit(FBlack.data());
}

void TBandStream::Run(TRowSupply& rows, const TEmit& emit, TProgressReport& report) {
    if (!HasBands()) return Copy(rows, emit);
    Begin(emit, report);
    while (Step(rows, emit, report)) {
    }
    Finish(emit, report);
}

}  // namespace bowmend
