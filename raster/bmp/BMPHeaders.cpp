/*
 * Works out the size of an uncompressed BMP from its shape and builds its 54 header bytes. Sizes
 * are summed in 64 bits, but BmpHeaders narrows them to the format's 32-bit fields, so
 * CheckBmpFits has to pass first.
 */
#include "BMPHeaders.h"

#include "platform/Exceptions.h"

namespace bowmend {

std::uint64_t TBmpShape::FileBytes() const {
    return PixelOffset() + RowStride(Width, Format) * std::uint64_t(Height);
}

void CheckBmpFits(const TBmpShape& shape, const std::string& where) {
    const std::uint64_t bytes = shape.FileBytes();
    // A file of exactly 4294967295 bytes still fits.
    if (bytes <= UINT32_MAX) return;
    throw EWriteError("Cannot write " + where + " as BMP: " + std::to_string(shape.Width) + " x " +
                      std::to_string(shape.Height) + " pixels at " +
                      std::to_string(BitsPerPixel(shape.Format)) + " bits make " +
                      std::to_string(bytes) +
                      " bytes, more than the 4294967295 a BMP file can describe");
}

std::array<std::uint8_t, HeadersSize> BmpHeaders(const TBmpShape& shape) {
    const std::uint64_t pixelBytes =
        RowStride(shape.Width, shape.Format) * std::uint64_t(shape.Height);
    // The pixels start here, so the colour table written between must have exactly shape.Colours
    // entries.
    const auto offBits = static_cast<std::uint32_t>(shape.PixelOffset());
    std::array<std::uint8_t, HeadersSize> headers{};
    StoreFileHeader(
        {BitmapSignature, static_cast<std::uint32_t>(offBits + pixelBytes), 0, 0, offBits},
        headers.data());
    TBitmapInfoHeader info;
    info.biSize = InfoHeaderSize;
    info.biWidth = shape.Width;
    // A positive height declares bottom-up rows, so the pixel data must begin with the lowest row.
    info.biHeight = shape.Height;
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(BitsPerPixel(shape.Format));
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
    info.biXPelsPerMeter = shape.XPelsPerMeter;
    info.biYPelsPerMeter = shape.YPelsPerMeter;
    info.biClrUsed = shape.Colours;
    StoreInfoHeader(info, headers.data() + FileHeaderSize);
    return headers;
}

}  // namespace bowmend
