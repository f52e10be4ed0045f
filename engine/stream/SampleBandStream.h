#pragma once
// The band walk of science samples (SampleWalk.h) over rows that arrive top to bottom:
// the same bands, kernel, special values, preview bands and rows no band covers, each
// result row of every band (before Geometry) handed on in order as soon as its band is
// done. For samples that do not go the picture way.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/CorrectionSettings.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

class TProgressReport;
class TSampleSourceRows;

class TSampleBandStream {
public:
    // Row r of every band before Geometry: rows[b] is band b's.
    using TEmit = std::function<void(int r, const std::uint8_t* const* rows)>;

    // For images of this header, with bands (settings has a class with a scan height
    // and the image at least two columns).
    static std::unique_ptr<TSampleBandStream> Make(const TSampleHeader& header,
                                                   const TCorrectionSettings& settings,
                                                   int threads);
    virtual ~TSampleBandStream() = default;

    virtual int BandCount() const = 0;
    // The next rows: the rows above the first band with it, a batch of bands, the rows
    // below the last band. False, having done nothing, after the last.
    virtual bool Step(TSampleSourceRows& rows, const TEmit& emit, TProgressReport& report) = 0;
};

}  // namespace bowmend
