// Any bytes must give an image or false, never a crash, hang or runaway allocation.
// The reader takes the bytes from memory; only some results go back out through the
// writer, which needs a file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ScratchFile.h"
#include "platform/Exceptions.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/IJL.h"
#include "raster/jpeg/JPEG_IO.h"

namespace {

// Images the reader takes are decoded only up to this many samples at full size:
// arithmetic-coded data gives no bound of its own short of the 2 GiB caps, and a
// sanitized decode of a gigapixel takes minutes. The header of every input is still
// read, and with it every refusal of the reader.
constexpr std::uint64_t MaxFuzzSamples = std::uint64_t{1} << 25;

// Some small images go back out through the writer, whatever format they came in; not
// all, as each write syncs a file to disk.
void WriteBack(const bowmend::TExtBitmap& image, std::size_t size) {
    if (size % 8 != 0 || std::int64_t{image.Width()} * image.Height() > 65536) return;
    try {
        bowmend::WriteBitmapAsJpeg(image, bowmend::fuzz::ScratchFile(".jpg"), 75, "fuzz",
                                   image.Width() % 2 == 0);
    } catch (const bowmend::Exception&) {
    }
}

bool WorthDecoding(const std::uint8_t* data, std::size_t size) {
    bowmend::TJpegProperties props{};
    bowmend::ijlInit(&props);
    props.FileData = data;
    props.FileDataSize = size;
    const bool header = bowmend::ijlRead(&props, bowmend::JpegReadParams) == bowmend::JpegOk;
    bowmend::ijlFree(&props);
    const std::uint64_t samples =
        std::uint64_t(props.FileWidth) * std::uint64_t(props.FileHeight) * 4;
    return header && samples <= MaxFuzzSamples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!WorthDecoding(data, size)) return 0;
    // The reading options follow from the size, so every input always reads alike.
    const auto scale = static_cast<std::uint8_t>(size % 5);
    const bool adoptFormat = (size / 5) % 3 != 0;
    bowmend::TExtBitmap image;
    image.SetPixelFormat((size / 15) % 2 ? bowmend::TPixelFormat::pf8bit
                                         : bowmend::TPixelFormat::pf24bit);
    std::string reason;
    if (!bowmend::ReadJpegBytes(image, {data, size}, adoptFormat, scale, reason)) return 0;
    // Touch what came out so wrong sizes show up as memory errors.
    unsigned sum = 0;
    for (int y = 0; y < image.Height(); y += 1 + image.Height() / 64)
        sum += image.ScanLine(y)[image.Stride() - 1];
    volatile unsigned sink = sum + static_cast<unsigned>(image.MissingRows);
    (void)sink;
    WriteBack(image, size);
    return 0;
}
