#pragma once
// How science samples show, as 8-bit grey or 24-bit colour pictures: one
// band as grey, or three bands as red, green and blue. 8-bit images of one or three
// bands without special values show as they are; every other image through a display
// stretch that maps the 2 % and 98 % points of each shown band to 0 and 255, with the
// special values (fill, outside the valid range, NaN) left out of the points and shown
// black. A result is drawn through its source's stretch, so the two compare truly.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// Low shows as 0 and High as 255, linearly between them and held there beyond.
struct TBandStretch {
    double Low = 0;
    double High = 255;

    bool operator==(const TBandStretch&) const = default;
};

// The 2 % and 98 % points of the band's ordinary values (the value at rank
// round(p x (n - 1)) of the n sorted values): exact for 8- and 16-bit integers, from an
// even spread of at most a million samples for wider types (floats leave their
// infinities out too).
TBandStretch PercentileStretch(const TSampleImage& image, int band);

// PercentileStretch of one band of an image width x height, measured as its rows go by,
// so that a file read row by row is measured without holding it.
class TStretchGauge {
public:
    TStretchGauge(TSampleType type, const TSpecialValues& special, int width, int height);
    TStretchGauge(TStretchGauge&&) noexcept;
    ~TStretchGauge();

    // The band's rows, top to bottom.
    void AddRow(const std::uint8_t* row);
    // Once every row is in.
    TBandStretch Stretch();

    class TWork;

private:
    std::unique_ptr<TWork> FWork;
};

// 8-bit samples of one or three bands without special values show unstretched.
bool ShowsAsItIs(const TSampleImage& image);
bool ShowsAsItIs(const TSampleHeader& header);
// The bands an image of that many shows: the first three as colour, else the first as
// grey.
std::vector<int> ShownBands(int bands);

class TSampleDisplay {
public:
    TSampleDisplay() = default;
    // Bands 1, 2 and 3 as red, green and blue, or band 1 as grey for fewer bands.
    explicit TSampleDisplay(const TSampleImage& source);
    // For an image of the shown bands alone, with their stretches measured elsewhere:
    // one shows as grey, three as red, green and blue.
    explicit TSampleDisplay(const std::vector<TBandStretch>& shown);

    // Zero-based: one band shows as grey, three as red, green and blue.
    const std::vector<int>& Bands() const { return FBands; }
    // Measures the stretch of a band not shown before on the source. Raises
    // EInvalidGraphicOperation for a band the source lacks or another count than 1 or 3.
    void SetBands(const TSampleImage& source, std::vector<int> bands);
    const TBandStretch& Stretch(int band) const;

    // image is the source or a result of it, with its bands. picture is drawn over
    // where its size and format fit, else replaced.
    void Draw(const TSampleImage& image, TExtBitmap& picture) const;

private:
    void Measure(const TSampleImage& source);

    bool FAsItIs = false;
    std::vector<int> FBands;
    std::vector<std::optional<TBandStretch>> FStretches;  // per band, once measured
};

}  // namespace bowmend
