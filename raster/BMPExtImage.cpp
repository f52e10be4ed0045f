// BMP files for TExtBitmap: the reading with its three repairs of faulty files, and
// the writing, which never puts a colour table into a 24-bit file.

#include <cstring>
#include <memory>

#include "AtomicFile.h"
#include "BMPFormat.h"
#include "BMPReader.h"
#include "BMPRepairs.h"
#include "Exceptions.h"
#include "ExtBitmap.h"
#include "GraphicClasses.h"
#include "Streams.h"

namespace bowmend {

namespace {

void ReadFromBytes(std::span<const std::uint8_t> bytes, TExtBitmap& image) {
    TMemoryStream copy(bytes);
    ReadStandardBmp(copy, image);
}

std::vector<std::uint8_t> WholeStream(TStream& stream) {
    stream.Seek(0);
    return stream.ReadRest();
}

// The repairs look at the first 54 bytes of a stream read from its start. Returns true
// when one of them has loaded the image; a failure there is not retried.
bool TryRepairs(TStream& stream, TExtBitmap& image) {
    if (stream.Position() != 0 || stream.Size() <= HeadersSize) return false;
    std::uint8_t headers[HeadersSize];
    stream.ReadBuffer(headers, sizeof headers);
    if (ParseFileHeader(headers).bfType == BitmapSignature) {
        const TBitmapInfoHeader info = ParseInfoHeader(headers + FileHeaderSize);
        if (const auto count = PaletteRepairCount(info)) {
            ReadFromBytes(RepairPalette(WholeStream(stream), *count), image);
            return true;
        }
        if (NeedsImageSizeRepair(info)) {
            ReadFromBytes(RepairImageSize(WholeStream(stream)), image);
            return true;
        }
    }
    stream.Seek(0);
    return false;
}

// Some writers add two stray bytes at the end; a failed reading is tried once without them.
void ReadWithRetry(TStream& stream, TExtBitmap& image) {
    try {
        ReadStandardBmp(stream, image, TOffBits::Followed);
        return;
    } catch (const std::exception&) {
        stream.Seek(0);
        if (stream.Size() < 2) throw;
    }
    std::vector<std::uint8_t> bytes = WholeStream(stream);
    bytes.resize(bytes.size() - 2);
    TExtBitmap second;
    ReadFromBytes(bytes, second);
    image.Swap(second);
}

// An 8-bit image without a table is grey; say so, or readers would guess otherwise.
const TPalette& PaletteToWrite(const TExtBitmap& image) {
    static const TPalette none;
    if (image.PixelFormat() != TPixelFormat::pf8bit) return none;
    return image.Palette().empty() ? GreyRamp() : image.Palette();
}

std::uint64_t FileBytes(const TExtBitmap& image) {
    const std::uint64_t table = 4 * std::uint64_t{PaletteToWrite(image).size()};
    return HeadersSize + table + image.Stride() * std::uint64_t(image.Height());
}

// bfSize and biSizeImage are 32 bits: a larger file would state wrapped sizes.
void CheckFitsTheFormat(const TExtBitmap& image, const std::string& where) {
    const std::uint64_t bytes = FileBytes(image);
    if (bytes <= UINT32_MAX) return;
    throw EWriteError("Cannot write " + where + " as BMP: " + std::to_string(image.Width()) +
                      " x " + std::to_string(image.Height()) + " pixels at " +
                      std::to_string(BitsPerPixel(image.PixelFormat())) + " bits make " +
                      std::to_string(bytes) +
                      " bytes, more than the 4294967295 a BMP file can describe");
}

void WriteHeaders(const TExtBitmap& image, std::uint32_t colours,
                  const std::function<void(const void*, std::size_t)>& sink) {
    const std::uint64_t pixelBytes = image.Stride() * std::uint64_t(image.Height());
    const std::uint32_t offBits = HeadersSize + 4 * colours;
    std::uint8_t headers[HeadersSize];
    StoreFileHeader(
        {BitmapSignature, static_cast<std::uint32_t>(offBits + pixelBytes), 0, 0, offBits},
        headers);
    TBitmapInfoHeader info;
    info.biSize = InfoHeaderSize;
    info.biWidth = image.Width();
    info.biHeight = image.Height();
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(BitsPerPixel(image.PixelFormat()));
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
    info.biXPelsPerMeter = image.XPelsPerMeter;
    info.biYPelsPerMeter = image.YPelsPerMeter;
    info.biClrUsed = colours;
    StoreInfoHeader(info, headers + FileHeaderSize);
    sink(headers, sizeof headers);
}

}  // namespace

void TExtBitmap::LoadFromStream(TStream& stream) {
    TExtBitmap loaded;
    if (!TryRepairs(stream, loaded)) ReadWithRetry(stream, loaded);
    Swap(loaded);
    Modified();
}

void TExtBitmap::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName);
    LoadFromStream(stream);
}

void LoadBmpFile(TExtBitmap& image, const std::string& fileName) {
    const std::string prefix = "Cannot read \"" + fileName + "\": ";
    try {
        image.LoadFromFile(fileName);
    } catch (const EFOpenError&) {
        throw;  // names the file and the system's reason already
    } catch (const EReadError& e) {
        throw EReadError(prefix + e.what());
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(prefix + e.what());
    } catch (const Exception& e) {
        throw Exception(prefix + e.what());
    }
}

void TExtBitmap::SaveToSink(const std::function<void(const void*, std::size_t)>& sink) const {
    if (Empty()) return;
    CheckFitsTheFormat(*this, "the image");
    const TPalette& palette = PaletteToWrite(*this);
    WriteHeaders(*this, static_cast<std::uint32_t>(palette.size()), sink);
    for (const TPaletteEntry& e : palette) {
        const std::uint8_t entry[4] = {e.Blue, e.Green, e.Red, 0};
        sink(entry, sizeof entry);
    }
    for (int y = Height() - 1; y >= 0; --y) sink(ScanLine(y), Stride());
}

void TExtBitmap::SaveToFile(const std::string& fileName) {
    if (PixelFormat() == TPixelFormat::pf24bit && !Palette().empty()) SetPalette({});
    // Refused before the file is even created.
    if (!Empty()) CheckFitsTheFormat(*this, "\"" + fileName + "\"");
    TAtomicFileWriter file(fileName);
    SaveToSink([&](const void* data, std::size_t bytes) { file.Write(data, bytes); });
    file.Commit();
}

namespace {
const bool BmpRegistered = [] {
    RegisterFileFormat("BMP", "Windows bitmap", [] { return std::make_unique<TExtBitmap>(); });
    return true;
}();
}  // namespace

}  // namespace bowmend
