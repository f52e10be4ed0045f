#include "BMPReader.h"

#include <algorithm>
#include <cstring>

#include "platform/DeclaredSize.h"
#include "platform/Exceptions.h"
#include "raster/image/Streams.h"

namespace bowmend {

namespace {

// Every header check has its own reason after the one text every reader of it gives.
[[noreturn]] void InvalidBitmap(const std::string& reason) {
    throw EInvalidGraphic("Bitmap image is not valid: " + reason);
}

[[noreturn]] void FileEnds(const std::string& where) {
    throw EReadError("Stream read error: the file ends inside its " + where);
}

void ReadPart(TStream& stream, void* buffer, std::size_t count, const char* where) {
    if (stream.Read(buffer, count) != count) FileEnds(where);
}

void Skip(TStream& stream, std::uint64_t count, const char* where) {
    if (stream.Remaining() < count) FileEnds(where);
    stream.Seek(stream.Position() + count);
}

TBitmapInfoHeader ReadCoreHeader(TStream& stream) {
    std::uint8_t b[8];
    ReadPart(stream, b, sizeof b, "information header");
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
    if (size < 4) InvalidBitmap("its information header size is " + std::to_string(size));
    if (stream.Remaining() < size - 4) FileEnds("information header");
    std::uint8_t b[52] = {};
    Put32(b, size);
    const std::size_t kept = std::min<std::size_t>(size, sizeof b);
    ReadPart(stream, b + 4, kept - 4, "information header");
    Skip(stream, size - kept, "information header");
    if (size >= 52)
        for (int k = 0; k < 3; ++k) layout.Masks[k] = Get32(b + 40 + 4 * k);
    return ParseInfoHeader(b);
}

bool CompressionFits(std::uint32_t compression, int bits) {
    return compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
           (compression == BI_RLE4 && bits == 4) ||
           (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
}

// In a fixed order, one reason per check.
void CheckHeader(const TBitmapInfoHeader& info) {
    if (info.biPlanes != 1)
        InvalidBitmap("biPlanes is " + std::to_string(info.biPlanes) + ", not 1");
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        InvalidBitmap("biBitCount " + std::to_string(bits) + " is none of 1, 4, 8, 16, 24, 32");
    if (!CompressionFits(info.biCompression, bits))
        InvalidBitmap("biCompression " + std::to_string(info.biCompression) + " does not go with " +
                      std::to_string(bits) + " bits per pixel");
    if (info.biWidth < 0)
        InvalidBitmap("its width " + std::to_string(info.biWidth) + " is negative");
    if (info.biHeight == INT32_MIN) InvalidBitmap("its height -2147483648 has no row count");
}

std::uint64_t FileStride(const TBitmapInfoHeader& info) {
    return (std::uint64_t(info.biWidth) * info.biBitCount + 31) / 32 * 4;
}

bool IsRunLength(const TBitmapInfoHeader& info) {
    return info.biCompression == BI_RLE8 || info.biCompression == BI_RLE4;
}

std::string SizeText(const TBmpLayout& layout) {
    return std::to_string(layout.Width) + " x " + std::to_string(layout.Height) + " pixels";
}

// The memory the image takes: working formats as stored, the others as 32-bit pixels.
std::uint64_t ImageBytes(const TBmpLayout& layout) {
    const std::uint64_t rows = static_cast<std::uint64_t>(layout.Height);
    if (IsWorkingFormat(layout.Info)) return FileStride(layout.Info) * rows;
    return RowStride(layout.Width, TPixelFormat::pf32bit) * rows;
}

void CheckLimits(const TBmpLayout& layout) {
    const std::int64_t w = layout.Width, h = layout.Height;
    if (w > MaxImageSide || h > MaxImageSide)
        throw EInvalidGraphic("Bitmap image is too large: " + SizeText(layout) +
                              " (at most 100000 a side)");
    const std::uint64_t fileBytes = FileStride(layout.Info) * std::uint64_t(h);
    if (fileBytes > MaxPixelBytes || ImageBytes(layout) > MaxPixelBytes)
        throw EInvalidGraphic("Bitmap image is too large: " + SizeText(layout) + " at " +
                              std::to_string(layout.Info.biBitCount) +
                              " bits need more than 2 GiB");
}

// The fewest bytes the pixels can come in. Plain rows need all their bytes. Run-length
// codes need least to reach the last row: a delta escape, 4 bytes, moves down 255 rows
// (rows it skips, like rows after an early end-of-bitmap, are not in the file).
std::uint64_t NeededBytes(const TBmpLayout& layout) {
    const std::uint64_t rows = static_cast<std::uint64_t>(layout.Height);
    if (!IsRunLength(layout.Info)) return FileStride(layout.Info) * rows;
    return rows <= 1 ? 0 : 4 * ((rows - 1 + 254) / 255);
}

void CheckDataBound(const TBmpLayout& layout, std::uint64_t available) {
    const std::uint64_t needed = NeededBytes(layout);
    if (!DeclaresTooMuch(ImageBytes(layout), needed, available)) return;
    const char* what = IsRunLength(layout.Info)
                           ? " bytes of run-length codes to reach their last row"
                           : " bytes of pixel data";
    InvalidBitmap(SizeText(layout) + " need at least " + std::to_string(needed) + what +
                  ", but the file holds " + std::to_string(available));
}

void ReadColourTable(TStream& stream, bool core, TBmpLayout& layout) {
    const auto& info = layout.Info;
    std::uint64_t count = info.biClrUsed;
    if (count == 0 && info.biBitCount <= 8) count = std::uint64_t{1} << info.biBitCount;
    const std::uint64_t entrySize = core ? 3 : 4;
    if (stream.Remaining() < count * entrySize) FileEnds("colour table");
    const std::uint64_t kept = std::min<std::uint64_t>(count, 256);
    std::vector<std::uint8_t> table(static_cast<std::size_t>(kept * entrySize));
    ReadPart(stream, table.data(), table.size(), "colour table");
    Skip(stream, (count - kept) * entrySize, "colour table");
    for (std::size_t i = 0; i < kept; ++i) {
        const std::uint8_t* e = &table[i * entrySize];
        layout.Colours.push_back({e[2], e[1], e[0], 0});
    }
}

std::uint64_t PixelDataSize(const TBmpLayout& layout) {
    const auto& info = layout.Info;
    if (info.biSizeImage == 0 || info.biCompression == BI_RGB)
        return FileStride(info) * std::uint64_t(layout.Height);
    return info.biSizeImage;
}

// Some writers leave a gap after the colour table and say so in bfOffBits. It is
// followed only when it points past the table and the whole pixel data fits after
// it; any other value is taken for garbage, and the pixels for following the table.
void MoveToPixels(TStream& stream, std::uint64_t start, std::uint32_t offBits,
                  const TBmpLayout& layout) {
    const std::uint64_t pixels = start + offBits;
    if (pixels > stream.Position() && pixels + PixelDataSize(layout) <= stream.Size())
        stream.Seek(pixels);
}

// 8 and 24 bits go straight into the rows; a short file leaves the rest zero. Returns
// the rows the data did not reach: those past the file's end when it was opened, or
// more where it shrank since.
int ReadWorkingRows(TStream& stream, const TBmpPixels& pixels, TExtBitmap& image) {
    const TBmpLayout& layout = pixels.Layout;
    image.Allocate(layout.Width, layout.Height, pixels.Format());
    const std::size_t stride = image.Stride();
    if (stride == 0) return 0;
    int read = 0;
    for (; read < layout.Height; ++read) {
        const std::size_t held = pixels.HeldBytes(read);
        if (held == 0 || stream.Read(image.ScanLine(pixels.ImageRow(read)), held) < held) break;
    }
    return std::max(pixels.MissingRows(), layout.Height - read);
}

// The headers and the colour table, leaving the stream after the table.
TBmpLayout ReadLayout(TStream& stream, TBitmapFileHeader& fileHeader) {
    std::uint8_t fileBytes[FileHeaderSize];
    ReadPart(stream, fileBytes, sizeof fileBytes, "file header");
    fileHeader = ParseFileHeader(fileBytes);
    if (fileHeader.bfType != BitmapSignature) InvalidBitmap("the file does not begin with \"BM\"");
    std::uint8_t sizeBytes[4];
    ReadPart(stream, sizeBytes, sizeof sizeBytes, "information header");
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
    if (headerSize == InfoHeaderSize && info.biCompression == BI_BITFIELDS) {
        std::uint8_t masks[12];
        ReadPart(stream, masks, sizeof masks, "colour masks");
        for (int k = 0; k < 3; ++k) layout.Masks[k] = Get32(masks + 4 * k);
    }
    ReadColourTable(stream, core, layout);
    return layout;
}

}  // namespace

bool IsWorkingFormat(const TBitmapInfoHeader& info) {
    return info.biCompression == BI_RGB && (info.biBitCount == 8 || info.biBitCount == 24);
}

std::size_t TBmpPixels::HeldBytes(int i) const {
    const std::uint64_t before = Stride() * static_cast<std::uint64_t>(i);
    return before >= Available
               ? 0
               : static_cast<std::size_t>(std::min<std::uint64_t>(Stride(), Available - before));
}

int TBmpPixels::MissingRows() const {
    const std::uint64_t stride = Stride();
    if (stride == 0) return 0;
    return Layout.Height -
           static_cast<int>(std::min<std::uint64_t>(Layout.Height, Available / stride));
}

TBmpPixels LocateBmpPixels(TStream& stream, TOffBits offBits) {
    const std::uint64_t start = stream.Position();
    TBitmapFileHeader fileHeader;
    TBmpPixels pixels;
    pixels.Layout = ReadLayout(stream, fileHeader);
    if (offBits == TOffBits::Followed)
        MoveToPixels(stream, start, fileHeader.bfOffBits, pixels.Layout);
    pixels.Start = stream.Position();
    pixels.Available = std::min(PixelDataSize(pixels.Layout), stream.Remaining());
    CheckDataBound(pixels.Layout, pixels.Available);
    return pixels;
}

void ReadStandardBmp(TStream& stream, TExtBitmap& image, TOffBits offBits) {
    if (stream.Remaining() == 0) {
        image.Allocate(0, 0, image.PixelFormat());
        return;
    }
    const TBmpPixels pixels = LocateBmpPixels(stream, offBits);
    const TBmpLayout& layout = pixels.Layout;
    if (IsWorkingFormat(layout.Info)) {
        image.MissingRows = ReadWorkingRows(stream, pixels, image);
        image.SetPalette(layout.Colours);
    } else {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(pixels.Available));
        data.resize(stream.Read(data.data(), data.size()));
        image.MissingRows = DecodeDisplayBmp(layout, data, image);
    }
    image.XPelsPerMeter = layout.Info.biXPelsPerMeter;
    image.YPelsPerMeter = layout.Info.biYPelsPerMeter;
}

}  // namespace bowmend
