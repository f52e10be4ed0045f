#pragma once
// Pixel formats, colours and palettes: what images and the code that converts their
// pixels share.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bowmend {

enum class TPixelFormat { pf8bit, pf24bit, pf32bit };

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// What reading a pixel outside the image gives.
constexpr TColor clInvalid = 0xFFFFFFFF;

constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

struct TPaletteEntry {
    std::uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPalette = std::vector<TPaletteEntry>;

// 256 entries, entry k being red k, green k, blue k.
const TPalette& GreyRamp();
bool IsGreyRamp(const TPalette& palette);

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

int BitsPerPixel(TPixelFormat format);
// 4 * ceil(width * bits / 32), computed without overflow.
std::size_t RowStride(std::int64_t width, TPixelFormat format);

}  // namespace bowmend
