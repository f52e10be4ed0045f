#pragma once
// Along-scan geometry: resample every row so that equal ground distances take equal
// numbers of pixels. Source columns are equally spaced in scan angle up to 55 degrees.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Progress.h"
#include "engine/core/Resolution.h"
#include "engine/core/ScanGeometry.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

// Leaves images other than 8- and 24-bit, classes without a ground sampling, and
// images narrower than 2 pixels unchanged. nearest: each pixel is copied from the
// nearer of its two source pixels, the left one at exactly half way.
void CorrectGeometry(TExtBitmap& image, std::optional<TResolution> resolution,
                     const TProgress& progress, int threads = 1, bool nearest = false);
void ResampleColumns(TExtBitmap& image, const std::vector<float>& positions,
                     const TProgress& progress, int threads = 1, bool nearest = false);

struct TColumnSource;
class TResampleKernel;

// The resampling of ResampleColumns one row at a time, wherever the rows are kept: an
// output row of positions.size() pixels from a source row sourceWidth (at least 2)
// pixels wide, 8-bit or 24-bit. Neither row is touched past its pixels.
class TColumnResampler {
public:
    TColumnResampler(const std::vector<float>& positions, int sourceWidth, TPixelFormat format,
                     bool nearest);
    ~TColumnResampler();
    TColumnResampler(const TColumnResampler&) = delete;
    TColumnResampler& operator=(const TColumnResampler&) = delete;

    int Width() const;
    void Row(const std::uint8_t* source, std::uint8_t* out) const;

private:
    int FBytes;
    std::unique_ptr<TColumnSource> FColumns;
    std::unique_ptr<TResampleKernel> FKernel;  // for 24 bits where the processor has it
};

// row(r) for every row r, on up to `threads` threads, with the first row of every
// block of 100 reported in order against the last row: the rows' progress.
void ForEachRowInBlocks(int height, const TProgress& progress, int threads,
                        const std::function<void(int)>& row);

// The weight of the right pixel that copies the nearer one: 0 or 1.
inline float NearerWeight(float w) { return w > 0.5f ? 1.0f : 0.0f; }

}  // namespace bowmend
