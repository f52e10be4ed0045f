// Any bytes must give an image or false, never a crash, hang or runaway allocation.
// The reader takes a file name, so each input goes through one temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Exceptions.h"
#include "ExtBitmap.h"
#include "IJL.h"
#include "JPEG_IO.h"

namespace {

struct TScratch {
    std::string Input, Output;
    TScratch() {
        const auto base = std::filesystem::temp_directory_path() /
                          ("bowmend-jpegfuzz-" + std::to_string(getpid()));
        Input = base.string() + "-in.jpg";
        Output = base.string() + "-out.jpg";
    }
    ~TScratch() {
        std::error_code ignored;
        std::filesystem::remove(Input, ignored);
        std::filesystem::remove(Output, ignored);
    }
};

const TScratch& Scratch() {
    static const TScratch scratch;
    return scratch;
}

// Some small images go back out through the writer, whatever format they came in; not
// all, as each write syncs a file to disk.
void WriteBack(const bowmend::TExtBitmap& image, std::size_t size) {
    if (size % 8 != 0 || std::int64_t{image.Width()} * image.Height() > 65536) return;
    try {
        bowmend::WriteBitmapAsJpeg(image, Scratch().Output, 75, "fuzz", image.Width() % 2 == 0);
    } catch (const bowmend::Exception&) {
    }
}

// A few hundred bytes can declare a progressive image of hundreds of megapixels, which
// libjpeg (djpeg too) takes many seconds to decode. Such sizes are left out here; those
// the reader refuses outright stay in.
bool WorthDecoding(const std::string& fileName) {
    bowmend::TJpegProperties props{};
    bowmend::ijlInit(&props);
    props.FileName = fileName.c_str();
    const bool header = bowmend::ijlRead(&props, bowmend::JpegReadParams) == bowmend::JpegOk;
    bowmend::ijlFree(&props);
    const std::int64_t pixels = std::int64_t{props.FileWidth} * props.FileHeight;
    return !header || pixels <= (std::int64_t{1} << 24) || pixels > (std::int64_t{1} << 31);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(Scratch().Input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!WorthDecoding(Scratch().Input)) return 0;
    // The reading options follow from the size, so every input always reads alike.
    const auto scale = static_cast<std::uint8_t>(size % 5);
    const bool adoptFormat = (size / 5) % 3 != 0;
    bowmend::TExtBitmap image;
    image.SetPixelFormat((size / 15) % 2 ? bowmend::TPixelFormat::pf8bit
                                         : bowmend::TPixelFormat::pf24bit);
    if (!bowmend::ReadJpegIntoBitmap(&image, Scratch().Input, adoptFormat, scale)) return 0;
    // Touch what came out so wrong sizes show up as memory errors.
    unsigned sum = 0;
    for (int y = 0; y < image.Height(); y += 1 + image.Height() / 64)
        sum += image.ScanLine(y)[image.Stride() - 1];
    volatile unsigned sink = sum;
    (void)sink;
    WriteBack(image, size);
    return 0;
}
