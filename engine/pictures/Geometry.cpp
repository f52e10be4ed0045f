// Column positions are computed in extended precision with the roundings of the model;
// the blend is then done in exact integer arithmetic wherever the weight allows, which
// gives the same bytes as the extended formula.

#include "Geometry.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "ResampleKernel.h"
#include "engine/core/ExactWeights.h"
#include "engine/core/Parallel.h"
#include "engine/core/Resolution.h"

namespace bowmend {

// How the output columns are taken from their source rows.
struct TColumnSource {
    std::vector<std::uint32_t> Offset;  // byte of the left source pixel
    std::vector<std::int32_t> Scaled;   // weight of the right one in 2^-23 units, or -1
    std::vector<std::size_t> Inexact;   // columns whose weight those units cannot carry
    std::vector<float> Weight;
};

namespace {

// A weight of exactly 1 (2^23 units) takes the right pixel whole, in every kernel.
TColumnSource ColumnSources(const std::vector<float>& positions, int sourceWidth, int bytes,
                            bool nearest) {
    TColumnSource s;
    s.Weight.reserve(positions.size());
    for (float p : positions) {
        const float whole = std::trunc(p);
        const int idx = static_cast<int>(std::clamp<float>(whole, 0, sourceWidth - 2));
        const float w = nearest ? NearerWeight(p - whole) : p - whole;
        const std::int32_t scaled = ScaledWeight(w);
        if (scaled < 0) s.Inexact.push_back(s.Offset.size());
        s.Offset.push_back(static_cast<std::uint32_t>(idx * bytes));
        s.Scaled.push_back(scaled);
        s.Weight.push_back(w);
    }
    return s;
}

// Weights the integers cannot carry (negative, or finer than 2^-23), with the result
// held to 0..255 when a negative weight carries the blend out of range.
std::uint8_t BlendExtended(std::uint8_t s0, std::uint8_t s1, float w) {
    const long double v = (1 - static_cast<long double>(w)) * s0 + static_cast<long double>(w) * s1;
    return static_cast<std::uint8_t>(std::trunc(std::clamp<long double>(v, 0, 255)));
}

// Trunc(s0 + w * (s1 - s0)) with w = a / 2^23: exact in 32 bits, never negative.
inline std::uint8_t BlendExact(int s0, int s1, std::int32_t a) {
    return static_cast<std::uint8_t>(((s0 << WeightBits) + a * (s1 - s0)) >> WeightBits);
}

void BlendColumns(const std::uint8_t* s, std::uint8_t* t, const TColumnSource& c, std::size_t k,
                  int bytes) {
    const std::uint8_t* p = s + c.Offset[k];
    for (int j = 0; j < bytes; ++j)
        t[k * bytes + j] = c.Scaled[k] >= 0 ? BlendExact(p[j], p[j + bytes], c.Scaled[k])
                                            : BlendExtended(p[j], p[j + bytes], c.Weight[k]);
}

template <int Bytes>
void ResampleRowOf(const std::uint8_t* s, std::uint8_t* t, const TColumnSource& c) {
    const std::size_t count = c.Offset.size();
    const std::uint32_t* offset = c.Offset.data();
    const std::int32_t* scaled = c.Scaled.data();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* p = s + offset[k];
        for (int j = 0; j < Bytes; ++j)
            t[k * Bytes + j] = BlendExact(p[j], p[j + Bytes], scaled[k]);
    }
    for (std::size_t k : c.Inexact) BlendColumns(s, t, c, k, Bytes);
}

}  // namespace

void CorrectGeometry(TExtBitmap& image, std::optional<TResolution> resolution,
                     const TProgress& progress, int threads, bool nearest) {
    const auto format = image.PixelFormat();
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit) return;
    if (image.Width() < 2) return;
    const std::vector<float> table = ColumnTable(resolution, image.Width());
    if (table.empty()) return;
    ResampleColumns(image, table, progress, threads, nearest);
}

TColumnResampler::TColumnResampler(const std::vector<float>& positions, int sourceWidth,
                                   TPixelFormat format, bool nearest)
    : FBytes(format == TPixelFormat::pf8bit ? 1 : 3),
      FColumns(
          std::make_unique<TColumnSource>(ColumnSources(positions, sourceWidth, FBytes, nearest))) {
    if (FBytes == 3 && !TResampleKernel::GroupSizes().empty())
        FKernel = std::make_unique<TResampleKernel>(
            FColumns->Offset, FColumns->Scaled, 3 * std::size_t(sourceWidth), 3 * positions.size(),
            TResampleKernel::GroupSizes().back());
}

TColumnResampler::~TColumnResampler() = default;

int TColumnResampler::Width() const { return static_cast<int>(FColumns->Offset.size()); }

void TColumnResampler::Row(const std::uint8_t* source, std::uint8_t* out) const {
    const TColumnSource& columns = *FColumns;
    if (FBytes == 1) return ResampleRowOf<1>(source, out, columns);
    if (!FKernel) return ResampleRowOf<3>(source, out, columns);
    FKernel->Run(source, out);
    for (std::size_t k : FKernel->LeftOut()) BlendColumns(source, out, columns, k, 3);
    for (std::size_t k : columns.Inexact) BlendColumns(source, out, columns, k, 3);
}

void ResampleColumns(TExtBitmap& image, const std::vector<float>& positions,
                     const TProgress& progress, int threads, bool nearest) {
    if (image.Width() < 2) return;
    TExtBitmap copy;
    copy.Swap(image);  // the pixels move to the copy; no byte is duplicated
    const int h = copy.Height();
    image.Allocate(static_cast<int>(positions.size()), h, copy.PixelFormat());
    image.SetPalette(copy.Palette());
    image.XPelsPerMeter = copy.XPelsPerMeter;
    image.YPelsPerMeter = copy.YPelsPerMeter;
    const TColumnResampler resampler(positions, copy.Width(), copy.PixelFormat(), nearest);
    ForEachRowInBlocks(h, progress, threads,
                       [&](int r) { resampler.Row(copy.ScanLine(r), image.ScanLine(r)); });
    image.Modified();
}

// Blocks of 100 rows go round the threads, started once; the calling thread reports
// each block's first row, in order, as it reaches its own turn.
void ForEachRowInBlocks(int height, const TProgress& progress, int threads,
                        const std::function<void(int)>& row) {
    const int blocks = (height + 99) / 100;
    const int parts = std::max(1, std::min(EffectiveThreads(threads), blocks));
    ParallelFor(0, parts, parts, [&](int first, int last) {
        for (int part = first; part < last; ++part)
            for (int block = part; block < blocks; block += parts) {
                if (part == 0 && progress)
                    for (int b = block; b < std::min(blocks, block + parts); ++b)
                        progress(100 * b, height - 1);
                for (int r = 100 * block; r < std::min(height, 100 * block + 100); ++r) row(r);
            }
    });
}

}  // namespace bowmend
