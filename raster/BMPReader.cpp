/*
 * Reads a BMP stream from its current position into an image. The headers are parsed and checked
 * first, then the size limits, and only then are the colour table and pixels read, so that no
 * memory is allocated for dimensions that were not checked. TBmpLayout gathers what the steps
 * learn. Uncompressed 8 and 24 bit pixels go straight into the image's rows, while the other
 * formats are read whole and passed to DecodeDisplayBmp. The steps share the stream's position, so
 * their order is the order of the file.
 */
#include "BMPReader.h"

#include <algorithm>
#include <cstring>

#include "Exceptions.h"
#include "Streams.h"

namespace bowmend {

namespace {

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Checks first, so that a count beyond the end raises a read error instead of moving the position
// past it.
void Skip(TStream& stream, std::uint64_t count) {
    if (stream.Remaining() < count) throw EReadError("Stream read error");
    stream.Seek(stream.Position() + count);
}

// The caller has already read the 4 size bytes, so 8 of the 12 remain. Sizes are unsigned 16 bit
// here, so the height is never negative and the rows count as bottom up.
TBitmapInfoHeader ReadCoreHeader(TStream& stream) {
    std::uint8_t b[8];
    stream.ReadBuffer(b, sizeof b);
    TBitmapInfoHeader info;
    info.biSize = 12;
    info.biWidth = Get16(b);
    info.biHeight = Get16(b + 2);
    info.biPlanes = Get16(b + 4);
    info.biBitCount = Get16(b + 6);
    return info;
}

// Reads a header of any other size; fields it lacks stay 0. Masks stored inside
// longer headers are taken from there.
TBitmapInfoHeader ReadInfoHeader(TStream& stream, std::uint32_t size, TBmpLayout& layout) {
    if (size < 4) InvalidBitmap();
    if (stream.Remaining() < size - 4) throw EReadError("Stream read error");
    std::uint8_t b[52] = {};
    Put32(b, size);
    // At most 52 bytes are kept, enough for the three masks at offset 40. Of a 124 byte header the
    // other 72 are skipped, which leaves the stream just behind the header.
    const std::size_t kept = std::min<std::size_t>(size, sizeof b);
    stream.ReadBuffer(b + 4, kept - 4);
    Skip(stream, size - kept);
    if (size >= 52)
        for (int k = 0; k < 3; ++k) layout.Masks[k] = Get32(b + 40 + 4 * k);
    return ParseInfoHeader(b);
}

void CheckHeader(const TBitmapInfoHeader& info) {
    if (info.biPlanes != 1) InvalidBitmap();
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        InvalidBitmap();
    const auto c = info.biCompression;
    const bool fits = c == BI_RGB || (c == BI_RLE8 && bits == 8) || (c == BI_RLE4 && bits == 4) ||
                      (c == BI_BITFIELDS && (bits == 16 || bits == 32));
    // INT32_MIN is refused because the caller negates negative heights, and its negation does not
    // fit an int.
    if (!fits || info.biWidth < 0 || info.biHeight == INT32_MIN) InvalidBitmap();
}

// Rows are padded to whole 4 byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. The 64 bit product cannot overflow.
std::uint64_t FileStride(const TBitmapInfoHeader& info) {
    return (std::uint64_t(info.biWidth) * info.biBitCount + 31) / 32 * 4;
}

bool IsWorkingFormat(const TBitmapInfoHeader& info) {
    return info.biCompression == BI_RGB && (info.biBitCount == 8 || info.biBitCount == 24);
}

void CheckLimits(const TBmpLayout& layout) {
    const std::int64_t w = layout.Width, h = layout.Height;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w > MaxImageSide || h > MaxImageSide)
        throw EInvalidGraphic("Bitmap image is too large: " + size +
                              " pixels (at most 100000 a side)");
    const std::uint64_t fileBytes = FileStride(layout.Info) * std::uint64_t(h);
    const auto shown = IsWorkingFormat(layout.Info) ? TPixelFormat::pf8bit : TPixelFormat::pf32bit;
    // Other formats are counted as 32 bit pixels, which can far exceed the file: 30000 x 30000 at
    // 1 bit takes about 113 MB there but 3.6 GB in memory, and is refused.
    const std::uint64_t memoryBytes =
        IsWorkingFormat(layout.Info) ? fileBytes : RowStride(w, shown) * std::uint64_t(h);
    if (fileBytes > MaxPixelBytes || memoryBytes > MaxPixelBytes)
        throw EInvalidGraphic("Bitmap image is too large: " + size + " pixels at " +
                              std::to_string(layout.Info.biBitCount) +
                              " bits need more than 2 GiB");
}

void ReadColourTable(TStream& stream, bool core, TBmpLayout& layout) {
    const auto& info = layout.Info;
    std::uint64_t count = info.biClrUsed;
    // No stated count means a full table up to 8 bits, such as 16 entries at 4 bits, and no table
    // above.
    if (count == 0 && info.biBitCount <= 8) count = std::uint64_t{1} << info.biBitCount;
    const std::uint64_t entrySize = core ? 3 : 4;
    if (stream.Remaining() < count * entrySize) throw EReadError("Stream read error");
    // Entries past 256 are dropped but still skipped, or the pixels would be read from inside the
    // table.
    const std::uint64_t kept = std::min<std::uint64_t>(count, 256);
    std::vector<std::uint8_t> table(static_cast<std::size_t>(kept * entrySize));
    stream.ReadBuffer(table.data(), table.size());
    Skip(stream, (count - kept) * entrySize);
    for (std::size_t i = 0; i < kept; ++i) {
        const std::uint8_t* e = &table[i * entrySize];
        layout.Colours.push_back({e[2], e[1], e[0], 0});
    }
}

// The stated size counts only for compressed or masked data; uncompressed data has its size
// computed, whatever the header says.
std::uint64_t PixelDataSize(const TBmpLayout& layout) {
    const auto& info = layout.Info;
    if (info.biSizeImage == 0 || info.biCompression == BI_RGB)
        return FileStride(info) * std::uint64_t(layout.Height);
    return info.biSizeImage;
}

// 8 and 24 bits go straight into the rows; a short file leaves the rest zero.
void ReadWorkingRows(TStream& stream, const TBmpLayout& layout, std::uint64_t available,
                     TExtBitmap& image) {
    const auto format = layout.Info.biBitCount == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    image.Allocate(layout.Width, layout.Height, format);
    const std::size_t stride = image.Stride();
    for (int i = 0; i < layout.Height && available > 0; ++i) {
        // In a bottom up file of 3 rows the first one stored is row 2 of the image.
        const int row = layout.BottomUp ? layout.Height - 1 - i : i;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(stride, available));
        const std::size_t got = stream.Read(image.ScanLine(row), want);
        if (got < want) break;
        available -= got;
    }
}

}  // namespace

void ReadStandardBmp(TStream& stream, TExtBitmap& image) {
    if (stream.Remaining() == 0) {
        image.Allocate(0, 0, image.PixelFormat());
        return;
    }
    std::uint8_t fileHeader[FileHeaderSize];
    stream.ReadBuffer(fileHeader, sizeof fileHeader);
    if (ParseFileHeader(fileHeader).bfType != BitmapSignature) InvalidBitmap();
    std::uint8_t sizeBytes[4];
    stream.ReadBuffer(sizeBytes, sizeof sizeBytes);
    const std::uint32_t headerSize = Get32(sizeBytes);
    const bool core = headerSize == 12;

    TBmpLayout layout;
    layout.Info = core ? ReadCoreHeader(stream) : ReadInfoHeader(stream, headerSize, layout);
    const auto& info = layout.Info;
    CheckHeader(info);
    layout.BottomUp = info.biHeight >= 0;
    layout.Width = info.biWidth;
    layout.Height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    CheckLimits(layout);
    // A 40 byte header has no room for masks, so they follow it and must be read before the colour
    // table. ReadInfoHeader has already taken those of longer headers.
    if (headerSize == InfoHeaderSize && info.biCompression == BI_BITFIELDS) {
        std::uint8_t masks[12];
        stream.ReadBuffer(masks, sizeof masks);
        for (int k = 0; k < 3; ++k) layout.Masks[k] = Get32(masks + 4 * k);
    }
    ReadColourTable(stream, core, layout);

    const std::uint64_t available = std::min(PixelDataSize(layout), stream.Remaining());
    if (IsWorkingFormat(info)) {
        ReadWorkingRows(stream, layout, available, image);
        image.SetPalette(layout.Colours);
    } else {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(available));
        // Cut to what was really read, so that the decoder sees no bytes the stream did not give.
        data.resize(stream.Read(data.data(), data.size()));
        DecodeDisplayBmp(layout, data, image);
    }
    image.XPelsPerMeter = info.biXPelsPerMeter;
    image.YPelsPerMeter = info.biYPelsPerMeter;
}

}  // namespace bowmend
