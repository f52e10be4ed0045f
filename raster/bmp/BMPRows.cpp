#include "BMPRows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "BMPHeaders.h"
#include "BMPReader.h"
#include "BMPRepairs.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "raster/image/Streams.h"

namespace bowmend {

namespace {

class TBmpRowReader : public TPictureRowReader {
public:
    TBmpRowReader(std::unique_ptr<TFileStream> stream, const TBmpPixels& pixels,
                  const std::string& fileName)
        : FStream(std::move(stream)), FPixels(pixels), FFileName(fileName) {
        FWidth = pixels.Layout.Width;
        FHeight = pixels.Layout.Height;
        FFormat = pixels.Format();
        FPalette = pixels.Layout.Colours;
    }

    // The rows lie side by side in the file, in reverse order when stored bottom-up: one
    // read takes them all. Bytes the file does not hold read as zero.
    void ReadRows(std::uint8_t* const* rows, int count) override {
        const std::size_t rowBytes =
            static_cast<std::size_t>(FWidth) * (FFormat == TPixelFormat::pf8bit ? 1 : 3);
        const int a = Stored(FNext), b = Stored(FNext + count - 1);
        const int low = std::min(a, b);
        const std::uint64_t from = FPixels.Stride() * std::uint64_t(low);
        const std::uint64_t to =
            std::min(FPixels.Stride() * (std::uint64_t(std::max(a, b)) + 1), FPixels.Available);
        FBlock.resize(to > from ? static_cast<std::size_t>(to - from) : 0);
        std::size_t got = 0;
        try {
            FStream->Seek(FPixels.Start + from);
            got = FStream->Read(FBlock.data(), FBlock.size());
        } catch (const EReadError& e) {
            throw EReadError("Cannot read \"" + FFileName + "\": " + e.what());
        }
        for (int k = 0; k < count; ++k) {
            const std::size_t at = FPixels.Stride() * std::size_t(Stored(FNext + k) - low);
            const std::size_t held = at >= got ? 0 : std::min(rowBytes, got - at);
            if (held > 0) std::memcpy(rows[k], FBlock.data() + at, held);
            std::memset(rows[k] + held, 0, rowBytes - held);
            if (held < rowBytes) ++FShortRows;
        }
        FNext += count;
    }

    // Those past the file's end when it was opened, or more where it shrank since.
    int MissingRows() override { return std::max(FPixels.MissingRows(), FShortRows); }

private:
    int Stored(int row) const { return FPixels.ImageRow(row); }

    std::unique_ptr<TFileStream> FStream;
    TBmpPixels FPixels;
    std::string FFileName;
    int FNext = 0;
    int FShortRows = 0;  // rows that came without all their bytes
    std::vector<std::uint8_t> FBlock;
};

// What LoadFromStream does before the standard reading: a file it would repair.
bool NeedsRepair(TStream& stream) {
    std::uint8_t headers[HeadersSize];
    stream.ReadBuffer(headers, sizeof headers);
    stream.Seek(0);
    if (ParseFileHeader(headers).bfType != BitmapSignature) return false;
    const TBitmapInfoHeader info = ParseInfoHeader(headers + FileHeaderSize);
    return PaletteRepairCount(info).has_value() || NeedsImageSizeRepair(info);
}

class TBmpRowWriter : public TPictureRowWriter {
public:
    TBmpRowWriter(const std::string& fileName, const TBmpShape& shape)
        : FShape(shape), FStride(RowStride(shape.Width, shape.Format)), FFile(fileName) {
        const auto headers = BmpHeaders(shape);
        FFile.WriteAt(0, headers.data(), headers.size());
        FBlockRows = static_cast<int>(std::clamp<std::size_t>(BlockBytes / FStride, 1, 256));
        // Padding bytes stay zero: rows fill only their pixels.
        FBlock.assign(FStride * FBlockRows, 0);
    }

    void WriteRows(const std::uint8_t* const* rows, int count) override {
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(FShape.Width);
        for (int k = 0; k < count; ++k) {
            if (FNext + FHeld >= FShape.Height)
                throw EWriteError("Cannot write more rows than the image has");
            // Within a block the rows lie bottom-up, as in the file.
            std::memcpy(&FBlock[(FBlockRows - 1 - FHeld) * FStride], rows[k], rowBytes);
            if (++FHeld == FBlockRows) Flush();
        }
    }

    void Commit() override {
        Flush();
        if (FNext != FShape.Height) throw EWriteError("The image's rows were not all written");
        FFile.Commit();
    }

private:
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    // Rows FNext .. FNext + FHeld - 1 end at the file offset of row FNext.
    void Flush() {
        if (FHeld == 0) return;
        const std::uint64_t last = FShape.Height - 1 - FNext;
        const std::uint64_t offset = FShape.PixelOffset() + (last - (FHeld - 1)) * FStride;
        FFile.WriteAt(offset, &FBlock[(FBlockRows - FHeld) * FStride], FHeld * FStride);
        FNext += FHeld;
        FHeld = 0;
    }

    TBmpShape FShape;
    std::size_t FStride;
    TAtomicFileWriter FFile;
    std::vector<std::uint8_t> FBlock;
    int FBlockRows = 1;
    int FNext = 0;  // rows written to the file
    int FHeld = 0;  // rows waiting in the block
};

}  // namespace

namespace {

std::unique_ptr<TPictureRowReader> OpenRows(
    const std::function<std::unique_ptr<TFileStream>()>& open, const std::string& fileName) {
    std::unique_ptr<TFileStream> stream;
    TBmpPixels pixels;
    // Anything the headers say against reading the rows straight away is left to the
    // whole reading, which knows what to do about it.
    try {
        stream = open();
        if (stream->Size() <= HeadersSize || NeedsRepair(*stream)) return nullptr;
        pixels = LocateBmpPixels(*stream, TOffBits::Followed);
    } catch (const Exception&) {
        return nullptr;
    }
    if (!IsWorkingFormat(pixels.Layout.Info) || pixels.Layout.Width == 0 ||
        pixels.Layout.Height == 0)
        return nullptr;
    return std::make_unique<TBmpRowReader>(std::move(stream), pixels, fileName);
}

}  // namespace

std::unique_ptr<TPictureRowReader> OpenBmpRows(const std::string& fileName) {
    return OpenRows([&] { return std::make_unique<TFileStream>(fileName); }, fileName);
}

std::unique_ptr<TPictureRowReader> OpenBmpRows(const TInputFile& file) {
    return OpenRows([&] { return std::make_unique<TFileStream>(file); }, file.Path());
}

std::unique_ptr<TPictureRowWriter> CreateBmpRows(const std::string& fileName, int width,
                                                 int height) {
    const TBmpShape shape{.Width = width, .Height = height, .Format = TPixelFormat::pf24bit};
    CheckBmpFits(shape, "\"" + fileName + "\"");
    return std::make_unique<TBmpRowWriter>(fileName, shape);
}

}  // namespace bowmend
