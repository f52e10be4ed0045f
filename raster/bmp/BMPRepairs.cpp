/*
 * Spots two kinds of faulty BMP by their information header and rebuilds each as a new buffer,
 * leaving the input bytes untouched; the count the palette test returns is the one its rebuild
 * takes.
 */
#include "BMPRepairs.h"

#include "platform/Exceptions.h"

namespace bowmend {

std::optional<std::uint32_t> PaletteRepairCount(const TBitmapInfoHeader& info) {
    for (std::uint32_t n : {200u, 224u})
        if (info.biClrUsed == n && info.biClrImportant == n) return n;
    return std::nullopt;
}

std::vector<std::uint8_t> RepairPalette(std::span<const std::uint8_t> file, std::uint32_t count) {
    if (file.size() < FullTableEnd)
        throw EReadError(
            "Stream read error: the file ends before offset 1078, where its pixels start");
    const std::size_t tableBytes = std::size_t{count} * 4;
    std::vector<std::uint8_t> copy;
    copy.reserve(HeadersSize + tableBytes + (file.size() - FullTableEnd));
    // With 200 entries the first 854 bytes are kept and the 224 up to offset 1078 dropped.
    // bfOffBits is copied unchanged, so the result has to be read with the pixels taken right
    // after the table.
    copy.insert(copy.end(), file.begin(), file.begin() + HeadersSize + tableBytes);
    copy.insert(copy.end(), file.begin() + FullTableEnd, file.end());
    return copy;
}

std::int32_t WrappedPixelCount(const TBitmapInfoHeader& info) {
    // Unsigned factors wrap on overflow, where signed ones would be undefined. A negative height
    // gives a negative product.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info.biWidth) *
                                     static_cast<std::uint32_t>(info.biHeight));
}

bool NeedsImageSizeRepair(const TBitmapInfoHeader& info) {
    return info.biPlanes == 1 && info.biBitCount == 8 && info.biWidth == 2080 &&
           WrappedPixelCount(info) != static_cast<std::int32_t>(info.biSizeImage);
}

std::vector<std::uint8_t> RepairImageSize(std::span<const std::uint8_t> file) {
    if (file.size() < HeadersSize)
        throw EReadError("Stream read error: the file ends inside its headers");
    std::vector<std::uint8_t> copy(file.begin(), file.end());
    TBitmapInfoHeader info = ParseInfoHeader(copy.data() + FileHeaderSize);
    info.biSizeImage = static_cast<std::uint32_t>(WrappedPixelCount(info));
    StoreInfoHeader(info, copy.data() + FileHeaderSize);
    return copy;
}

}  // namespace bowmend
