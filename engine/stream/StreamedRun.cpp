/*
 * Connects the stages of a correction run. FBands takes source rows from FRows and passes each
 * corrected row to a TResultRows, which has the dark-row flag and the resampler and sends its
 * output to the writer, directly or through a TWriteBehind. The stages are finished in the order
 * of the data: source, result, then the writing thread.
 */
#include "StreamedRun.h"

#include <optional>

#include "ResultRows.h"
#include "WriteBehind.h"
#include "engine/core/Parallel.h"
#include "engine/core/RunScope.h"
#include "engine/pictures/DarkLines.h"
#include "engine/pictures/Geometry.h"

namespace bowmend {

namespace {

// Null means the columns stay as they are, and ResultWidth then falls back to the reader's width.
std::unique_ptr<TColumnResampler> GeometryFor(const TCorrectionSettings& settings,
                                              const TBandStream& bands, int width) {
    if (!settings.CorrectGeometry || !bands.HasBands()) return nullptr;
    const std::vector<float> table = ColumnTable(settings.Resolution, width);
    if (table.empty()) return nullptr;
    return std::make_unique<TColumnResampler>(table, width, TPixelFormat::pf24bit,
                                              settings.Nearest);
}

}  // namespace

// The member order matters: FGeometry and FRows are both built from FBands. FRows comes last
// because its thread may start using the reader at once.
TStreamedRun::TStreamedRun(TPictureRowReader& reader, const TCorrectionSettings& settings,
                           const TCorrectionHooks& hooks)
    : FReader(reader),
      FHooks(hooks),
      FBands(settings, reader.Width(), reader.Height(), reader.PixelFormat(), reader.Palette(),
             hooks.Threads),
      FGeometry(GeometryFor(settings, FBands, reader.Width())),
      FRows(reader, EffectiveThreads(hooks.Threads) >= 2, FBands.HeldRows()) {}

TStreamedRun::~TStreamedRun() = default;

int TStreamedRun::ResultWidth() const { return FGeometry ? FGeometry->Width() : FReader.Width(); }

int TStreamedRun::Run(TPictureRowWriter& writer) {
    const int width = FReader.Width(), height = FReader.Height();
    TProgressReport report(FHooks.Progress);
    std::optional<TBusyScope> busy;
    if (FBands.HasBands()) {
        busy.emplace(FHooks);
        report(0, FBands.BandCount());
    }
    const bool repair = FBands.HasBands() && RepairsDarkRows(width, height, TPixelFormat::pf24bit);
    // With two threads or more the file is written on one of its own.
    std::optional<TWriteBehind> behind;
    // Result rows have three bytes a pixel, so a width of 100 gives 300 bytes.
    if (EffectiveThreads(FHooks.Threads) >= 2)
        behind.emplace(writer, 3 * std::size_t(ResultWidth()));
    TResultRows result(behind ? *behind : writer, width, height, repair, FGeometry.get());
    FBands.Run(
        FRows, [&](const std::uint8_t* row) { result.Add(row); }, report);
    // Reads any rows the bands left over, so a reader's error comes out before those of the
    // finishing steps below.
    const int missing = FRows.Finish();
    result.Finish();
    if (behind) behind->Finish();
    if (FBands.HasBands()) report.Position(0);
    return missing;
}

void TStreamedRun::DrainAfterFailure() { FRows.DrainAfterFailure(); }

}  // namespace bowmend
