// BMP files for TExtBitmap: the reading with its three repairs of faulty files, and
// the writing, which never puts a colour table into a 24-bit file.

#include <cstring>
#include <functional>
#include <memory>

#include "BMPFormat.h"
#include "BMPHeaders.h"
#include "BMPReader.h"
#include "BMPRepairs.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/GraphicClasses.h"
#include "raster/image/Streams.h"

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

TBmpShape ShapeOf(const TExtBitmap& image) {
    return {.Width = image.Width(),
            .Height = image.Height(),
            .Format = image.PixelFormat(),
            .Colours = static_cast<std::uint32_t>(PaletteToWrite(image).size()),
            .XPelsPerMeter = image.XPelsPerMeter,
            .YPelsPerMeter = image.YPelsPerMeter};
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

namespace {

void LoadNamed(const std::string& fileName, const std::function<void()>& load) {
    const std::string prefix = "Cannot read \"" + fileName + "\": ";
    try {
        load();
    } catch (const EFOpenError&) {
        throw;  // names the file and the system's reason already
    } catch (const EReadError& e) {
        throw EReadError(prefix + e.what(), e.Kind());
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(prefix + e.what(), e.Kind());
    } catch (const Exception& e) {
        throw Exception(prefix + e.what(), e.Kind());
    }
}

}  // namespace

void LoadBmpFile(TExtBitmap& image, const std::string& fileName) {
    LoadNamed(fileName, [&] { image.LoadFromFile(fileName); });
}

void LoadBmpFile(TExtBitmap& image, const TInputFile& file) {
    LoadNamed(file.Path(), [&] {
        TFileStream stream(file);
        image.LoadFromStream(stream);
    });
}

void TExtBitmap::SaveToSink(const std::function<void(const void*, std::size_t)>& sink) const {
    if (Empty()) return;
    const TBmpShape shape = ShapeOf(*this);
    CheckBmpFits(shape, "the image");
    const auto headers = BmpHeaders(shape);
    sink(headers.data(), headers.size());
    const TPalette& palette = PaletteToWrite(*this);
    for (const TPaletteEntry& e : palette) {
        const std::uint8_t entry[4] = {e.Blue, e.Green, e.Red, 0};
        sink(entry, sizeof entry);
    }
    for (int y = Height() - 1; y >= 0; --y) sink(ScanLine(y), Stride());
}

void TExtBitmap::SaveToFile(const std::string& fileName) {
    if (PixelFormat() == TPixelFormat::pf24bit && !Palette().empty()) SetPalette({});
    // Refused before the file is even created.
    if (!Empty()) CheckBmpFits(ShapeOf(*this), "\"" + fileName + "\"");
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
