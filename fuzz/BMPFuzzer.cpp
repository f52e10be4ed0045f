// Any bytes must give an image or an exception, never a crash, hang or runaway allocation.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "Exceptions.h"
#include "ExtBitmap.h"
#include "Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bowmend::TMemoryStream stream({data, size});
    bowmend::TExtBitmap image;
    try {
        image.LoadFromStream(stream);
    } catch (const bowmend::Exception&) {
        return 0;
    }
    if (image.Empty()) return 0;
    // Touch what came out so wrong sizes show up as memory errors.
    unsigned sum = 0;
    for (int y = 0; y < image.Height(); y += 1 + image.Height() / 64) sum += image.ScanLine(y)[0];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
