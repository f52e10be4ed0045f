/*
 * Converts runs of pixels between 8-bit, 24-bit and 32-bit rows. Each pixel passes through a
 * TColor: PixelColour reads it, StorePixel writes it, and for 8-bit targets TNearestIndex picks
 * the palette entry. That object keeps its cache from call to call, so reusing it for one palette
 * saves repeated searches.
 */
#include "ColourConversion.h"

#include <limits>

namespace bowmend {

namespace {
constexpr std::size_t MaxCachedColours = 1 << 16;
}

TColor PixelColour(const std::uint8_t* row, int x, TPixelFormat format, const TPalette& palette) {
    switch (format) {
        case TPixelFormat::pf8bit: {
            const std::uint8_t index = row[x];
            if (palette.empty()) return RGBColor(index, index, index);
            // An index past the palette's end reads as black instead of going out of bounds.
            if (index >= palette.size()) return clBlack;
            const TPaletteEntry& e = palette[index];
            return RGBColor(e.Red, e.Green, e.Blue);
        }
        case TPixelFormat::pf24bit: {
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
            return RGBColor(p[2], p[1], p[0]);
        }
        case TPixelFormat::pf32bit: {
            const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
            return RGBColor(p[2], p[1], p[0]);
        }
    }
    return clBlack;
}

// An empty palette counts as the grey ramp, matching PixelColour, which reads an index without a
// palette as that grey.
TNearestIndex::TNearestIndex(const TPalette& palette)
    : FPalette(palette), FGreyRamp(palette.empty() || IsGreyRamp(palette)) {}

// On the grey ramp (10, 20, 32) gives (62 + 1) / 3 = 21, the mean 20.67 rounded. Otherwise the
// call may change the cache, so threads sharing one object need a lock.
std::uint8_t TNearestIndex::operator()(TColor colour) {
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // On the grey ramp the nearest entry is the rounded mean, which never ties.
    if (FGreyRamp) return static_cast<std::uint8_t>((r + g + b + 1) / 3);
    if (auto hit = FCache.find(colour); hit != FCache.end()) return hit->second;
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    // Stops at 256 entries because the index must fit the returned byte.
    for (std::size_t i = 0; i < FPalette.size() && i < 256; ++i) {
        const long dr = r - FPalette[i].Red, dg = g - FPalette[i].Green, db = b - FPalette[i].Blue;
        const long distance = dr * dr + dg * dg + db * db;
        // Strictly less, so among equally near or duplicate entries the lowest index wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    // Emptied whole when full, before the insertion, so it never exceeds 65536 colours; forgetting
    // costs only another search.
    if (FCache.size() >= MaxCachedColours) FCache.clear();
    return FCache[colour] = static_cast<std::uint8_t>(best);
}

void StorePixel(std::uint8_t* row, int x, TPixelFormat format, TNearestIndex& nearest,
                TColor colour) {
    switch (format) {
        case TPixelFormat::pf8bit:
            row[x] = nearest(colour);
            return;
        case TPixelFormat::pf24bit: {
            std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
            return;
        }
        case TPixelFormat::pf32bit: {
            std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
            // PixelColour drops the fourth byte of a 32-bit source, so it is not carried over; 255
            // is written instead.
            p[3] = 255;
            return;
        }
    }
}

void ConvertPixels(const std::uint8_t* from, int fromX, TPixelFormat fromFormat,
                   const TPalette& fromPalette, std::uint8_t* to, int toX, TPixelFormat toFormat,
                   TNearestIndex& nearest, int count) {
    // Runs left to right, so the rows must not overlap when target pixels are wider: from 8 to 24
    // bits in place, the first pixel written covers indices 1 and 2 before they are read.
    for (int k = 0; k < count; ++k)
        StorePixel(to, toX + k, toFormat, nearest,
                   PixelColour(from, fromX + k, fromFormat, fromPalette));
}

}  // namespace bowmend
