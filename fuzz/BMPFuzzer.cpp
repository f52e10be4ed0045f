// Any bytes must give an image or an exception, never a crash, hang or runaway allocation.
// The same bytes also go through the row-by-row reading of batch runs, which must give
// the rows of the whole reading or refuse as it does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ScratchFile.h"
#include "platform/Exceptions.h"
#include "raster/bmp/BMPRows.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/Streams.h"

namespace {

const std::string& InputFile(const std::uint8_t* data, std::size_t size) {
    const std::string& name = bowmend::fuzz::ScratchFile(".bmp");
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    return name;
}

// Rows read one at a time must equal the whole image's, where both read the file.
void ReadRows(const std::uint8_t* data, std::size_t size, const bowmend::TExtBitmap* whole) {
    try {
        auto rows = bowmend::OpenBmpRows(InputFile(data, size));
        if (!rows) return;
        const std::size_t bytes = std::size_t(rows->Width()) *
                                  (rows->PixelFormat() == bowmend::TPixelFormat::pf8bit ? 1 : 3);
        std::vector<std::uint8_t> row(bytes + 1);
        for (int y = 0; y < rows->Height(); ++y) {
            std::uint8_t* at = row.data();
            rows->ReadRows(&at, 1);
            if (whole && whole->PixelFormat() == rows->PixelFormat() &&
                std::memcmp(whole->ScanLine(y), at, bytes) != 0)
                __builtin_trap();
        }
        if (whole && rows->MissingRows() != whole->MissingRows) __builtin_trap();
    } catch (const bowmend::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bowmend::TMemoryStream stream({data, size});
    bowmend::TExtBitmap image;
    bool read = true;
    try {
        image.LoadFromStream(stream);
    } catch (const bowmend::Exception&) {
        read = false;
    }
    ReadRows(data, size, read && !image.Empty() ? &image : nullptr);
    if (!read || image.Empty()) return 0;
    // Touch what came out so wrong sizes show up as memory errors.
    unsigned sum = 0;
    for (int y = 0; y < image.Height(); y += 1 + image.Height() / 64) sum += image.ScanLine(y)[0];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
