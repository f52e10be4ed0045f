#pragma once
// The Geometry step for science samples: every row of every band resampled to the
// column table's width, truncating like the byte step, special values never blended.

#include <memory>
#include <vector>

#include "engine/core/Progress.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// One row at a time, as the row stream resamples them.
class TSampleRowResampler {
public:
    // positions.size() columns from rows sourceWidth wide. nearest: each sample copied
    // from the nearer of its two source samples, the left at half way. bands: the
    // special values of each band.
    TSampleRowResampler(const std::vector<float>& positions, int sourceWidth, bool nearest,
                        TSampleType type, const std::vector<TBandInfo>& bands);
    ~TSampleRowResampler();
    TSampleRowResampler(const TSampleRowResampler&) = delete;
    TSampleRowResampler& operator=(const TSampleRowResampler&) = delete;

    int Width() const;
    // A row of band b.
    void Row(int band, const std::uint8_t* source, std::uint8_t* out) const;

    class TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

// dest has positions.size() columns and the source's height, type and bands. nearest:
// each sample copied from the nearer of its two source samples, the left at half way.
void ResampleSampleColumns(const TSampleImage& source, TSampleImage& dest,
                           const std::vector<float>& positions, bool nearest,
                           const TProgress& progress, int threads);

}  // namespace bowmend
