/*
 * Converts the two BMP headers between packed little-endian bytes and their structs, field by
 * field at fixed offsets. Copying a whole struct would not do, because alignment usually puts
 * padding after bfType, while the file has bfSize at offset 2. The caller must supply 14 bytes for
 * the file header and 40 for the information header.
 */
#include "BMPFormat.h"

namespace bowmend {

TBitmapFileHeader ParseFileHeader(const std::uint8_t* p) {
    return {Get16(p), Get32(p + 2), Get16(p + 6), Get16(p + 8), Get32(p + 10)};
}

TBitmapInfoHeader ParseInfoHeader(const std::uint8_t* p) {
    TBitmapInfoHeader h;
    h.biSize = Get32(p);
    h.biWidth = static_cast<std::int32_t>(Get32(p + 4));
    // Signed, because the format marks top-down rows by a negative height: bytes FE FF FF FF give
    // -2.
    h.biHeight = static_cast<std::int32_t>(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

void StoreFileHeader(const TBitmapFileHeader& h, std::uint8_t* p) {
    Put16(p, h.bfType);
    Put32(p + 2, h.bfSize);
    Put16(p + 6, h.bfReserved1);
    Put16(p + 8, h.bfReserved2);
    Put32(p + 10, h.bfOffBits);
}

void StoreInfoHeader(const TBitmapInfoHeader& h, std::uint8_t* p) {
    Put32(p, h.biSize);
    Put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
    Put32(p + 8, static_cast<std::uint32_t>(h.biHeight));
    Put16(p + 12, h.biPlanes);
    Put16(p + 14, h.biBitCount);
    Put32(p + 16, h.biCompression);
    Put32(p + 20, h.biSizeImage);
    Put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    Put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    Put32(p + 32, h.biClrUsed);
    Put32(p + 36, h.biClrImportant);
}

}  // namespace bowmend
