#pragma once
// The band walk of RemoveBowTie over rows that arrive top to bottom: the same bands,
// kernel, white preview bands and black rows that no band covers, each result row
// (24-bit, as wide as the source, before the dark-row repair and Geometry) handed on
// in order as soon as its band is done. Run walks the whole image; Begin, Step and
// Finish walk it a batch of bands at a time, so that several walks (the planes of a
// science image) go down their rows together.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "RowSupply.h"
#include "engine/core/BandWalk.h"
#include "engine/core/CorrectionSettings.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TBandRemapper;
class TProgressReport;

class TBandStream {
public:
    using TEmit = std::function<void(const std::uint8_t* row)>;

    TBandStream(const TCorrectionSettings& settings, int width, int height, TPixelFormat format,
                const TPalette& palette, int threads);
    // Walks that share a remapper of their width, format and settings.
    TBandStream(const TCorrectionSettings& settings, int height,
                std::shared_ptr<const TBandRemapper> remapper);
    ~TBandStream();

    // The remapper a walk of these would make; none where the rows are only copied.
    static std::shared_ptr<const TBandRemapper> MakeRemapper(const TCorrectionSettings& settings,
                                                             int width, TPixelFormat format,
                                                             const TPalette& palette, int threads);

    // Without bands (no class, or fewer than 2 columns) the rows are copied as the
    // colours they show, and nothing else of the run happens.
    bool HasBands() const { return FRemapper != nullptr; }
    int BandCount() const { return FWalk ? FWalk->BandCount() : 0; }
    // The most source rows the walk holds at once.
    int HeldRows() const;

    void Run(TRowSupply& rows, const TEmit& emit, TProgressReport& report);

    // With bands: the rows above the first band; then each batch of bands, false
    // after the last; then the rows below the last band.
    void Begin(const TEmit& emit, TProgressReport& report);
    bool Step(TRowSupply& rows, const TEmit& emit, TProgressReport& report);
    void Finish(const TEmit& emit, TProgressReport& report);

private:
    void Copy(TRowSupply& rows, const TEmit& emit);
    // Bands first .. last - 1, all admitted.
    void Batch(TRowSupply& rows, int first, int last, const TEmit& emit);

    int FWidth, FHeight;
    TPixelFormat FFormat;
    TPalette FPalette;
    std::optional<TBandWalk> FWalk;
    std::shared_ptr<const TBandRemapper> FRemapper;
    int FNext = 0;                     // the next band a step corrects
    std::vector<std::uint8_t> FOut;    // the result rows of one batch of bands
    std::vector<std::uint8_t> FBlack;  // a row no band covers
};

}  // namespace bowmend
