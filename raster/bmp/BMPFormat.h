#pragma once
// The BMP file's headers and the limits every BMP reader applies before allocating.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/PixelMemory.h"

namespace bowmend {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t HeadersSize = FileHeaderSize + InfoHeaderSize;  // 54
constexpr std::uint16_t BitmapSignature = 0x4D42;                     // "BM"

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// Larger images are refused before any pixel memory is taken.
constexpr std::int64_t MaxImageSide = 100000;

struct TBitmapFileHeader {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0, bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

struct TBitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0, biHeight = 0;
    std::uint16_t biPlanes = 0, biBitCount = 0;
    std::uint32_t biCompression = 0, biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0, biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0, biClrImportant = 0;
};

inline std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
inline void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// From 14 bytes.
TBitmapFileHeader ParseFileHeader(const std::uint8_t* bytes);
// From the bytes of a 40-byte (or longer) information header.
TBitmapInfoHeader ParseInfoHeader(const std::uint8_t* bytes);
void StoreFileHeader(const TBitmapFileHeader& header, std::uint8_t* bytes);
void StoreInfoHeader(const TBitmapInfoHeader& header, std::uint8_t* bytes);

}  // namespace bowmend
