#pragma once
// The band walk of RemoveBowTie over rows that arrive top to bottom: the same bands,
// kernel, white preview bands and black rows that no band covers, each result row
// (24-bit, as wide as the source, before the dark-row repair and Geometry) handed on
// in order as soon as its band is done.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/BandWalk.h"
#include "engine/core/CorrectionSettings.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TBandRemapper;
class TProgressReport;
class TSourceRows;

class TBandStream {
public:
    using TEmit = std::function<void(const std::uint8_t* row)>;

    TBandStream(const TCorrectionSettings& settings, int width, int height, TPixelFormat format,
                const TPalette& palette, int threads);
    ~TBandStream();

    // Without bands (no class, or fewer than 2 columns) the rows are copied as the
    // colours they show, and nothing else of the run happens.
    bool HasBands() const { return FRemapper != nullptr; }
    int BandCount() const { return FWalk ? FWalk->BandCount() : 0; }
    // The most source rows the walk holds at once.
    int HeldRows() const;

    void Run(TSourceRows& rows, const TEmit& emit, TProgressReport& report);

private:
    void Copy(TSourceRows& rows, const TEmit& emit);
    // Bands first .. last - 1, all admitted.
    void Batch(TSourceRows& rows, int first, int last, const TEmit& emit);

    int FWidth, FHeight;
    TPixelFormat FFormat;
    TPalette FPalette;
    std::optional<TBandWalk> FWalk;
    std::unique_ptr<TBandRemapper> FRemapper;
    std::vector<std::uint8_t> FOut;    // the result rows of one batch of bands
    std::vector<std::uint8_t> FBlack;  // a row no band covers
};

}  // namespace bowmend
