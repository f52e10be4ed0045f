/*
 * Corrects a sample image by one of three routes chosen in RemoveBowTie: a plain copy where there
 * are no bands to work on, the picture path for 8-bit data without special values, or the sample
 * walk for the rest. The result gets its shape before the route runs, since Copy and the sample
 * walk write into planes that must already exist. With Geometry the column table sets the result's
 * width, and the sample walk then passes through an intermediate image of the source's width.
 */
#include "SampleCorrection.h"

#include <cstring>

#include "SampleGeometry.h"
#include "SamplePictures.h"
#include "SampleWalk.h"
#include "engine/core/ResultSize.h"
#include "engine/core/RunScope.h"
#include "engine/core/ScanGeometry.h"

namespace bowmend {

namespace {

// CorrectOtherSamples dereferences ScanHeight without a test of its own, so it may run only where
// this has held.
bool HasBands(int width, const TCorrectionSettings& settings) {
    return ScanHeight(settings.Resolution) && width >= 2;
}

// An empty table stands for no Geometry step; otherwise its number of entries is the result's
// width.
std::vector<float> WidenedColumns(int width, const TCorrectionSettings& settings) {
    if (!settings.CorrectGeometry || !HasBands(width, settings)) return {};
    return ColumnTable(settings.Resolution, width);
}

// A result of the same shape keeps its planes: every sample is written anew.
void AllocateLike(TSampleImage& image, int width, const TSampleImage& source) {
    if (image.Width() != width || image.Height() != source.Height() ||
        image.Bands() != source.Bands() || image.Type() != source.Type())
        image.Allocate(width, source.Height(), source.Bands(), source.Type());
    image.BandInfo = source.BandInfo;
    image.Metadata = source.Metadata;
    // A changed width means resampled columns, which the source's georeference no longer
    // describes.
    image.Georeference = width == source.Width() ? source.Georeference : TGeoreference{};
}

void Copy(const TSampleImage& source, TSampleImage& result) {
    for (int b = 0; b < source.Bands(); ++b)
        if (source.PlaneBytes() != 0)
            std::memcpy(result.Plane(b), source.Plane(b), source.PlaneBytes());
}

void CorrectOtherSamples(const TSampleImage& source, TSampleImage& result,
                         const std::vector<float>& widened, const TCorrectionSettings& settings,
                         const TCorrectionHooks& hooks) {
    TSampleImage corrected;
    if (!widened.empty()) AllocateLike(corrected, source.Width(), source);
    // Without Geometry the bands go straight into the result; with it the column step still has to
    // read them at the source's width.
    TSampleImage& bands = widened.empty() ? result : corrected;
    TProgressReport report(hooks.Progress);
    TBusyScope busy(hooks);
    WalkSampleBands(source, bands, settings, *ScanHeight(settings.Resolution), report,
                    hooks.Threads);
    if (!widened.empty())
        ResampleSampleColumns(
            corrected, result, widened, settings.Nearest,
            [&report](int position, int maximum) { report(position, maximum); }, hooks.Threads);
    report.Position(0);
}

}  // namespace

bool CorrectedAsPictures(const TSampleHeader& header) {
    if (header.Type != TSampleType::UInt8) return false;
    // Bands without an entry count as having no special values, so an empty list passes.
    for (const TBandInfo& info : header.BandInfo)
        if (info.Special.Any()) return false;
    return true;
}

void RemoveBowTie(const TSampleImage& source, TSampleImage& result,
                  const TCorrectionSettings& settings, const TCorrectionHooks& hooks) {
    const std::vector<float> widened = WidenedColumns(source.Width(), settings);
    const int width = widened.empty() ? source.Width() : static_cast<int>(widened.size());
    // No bands, or one column with no centre to measure from: copied.
    const bool bands = HasBands(source.Width(), settings) && source.Height() > 0;
    const bool pictures = bands && CorrectedAsPictures(source.Header());
    // Checked before AllocateLike, so that a refusal leaves the result as it was.
    if (pictures) CheckResultSizes(settings, source.Width(), source.Height());
    AllocateLike(result, width, source);
    if (!bands)
        Copy(source, result);
    else if (pictures)
        CorrectAsPictures(source, result, settings, hooks);
    else
        CorrectOtherSamples(source, result, widened, settings, hooks);
}

}  // namespace bowmend
