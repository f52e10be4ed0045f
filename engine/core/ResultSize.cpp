/*
 * Refuses a run by exception when its 24-bit pixels would pass the cap, testing first the source's
 * own width and then the width after the geometry step, both at the same height.
 */
#include "ResultSize.h"

#include <cstdint>
#include <string>

#include "ScanGeometry.h"
#include "platform/Exceptions.h"
#include "platform/PixelMemory.h"
#include "raster/image/PixelFormat.h"

namespace bowmend {

namespace {

void CheckResultSize(std::int64_t width, std::int64_t height) {
    // The 64-bit height keeps the product from wrapping at 32 bits before the comparison.
    if (RowStride(width, TPixelFormat::pf24bit) * static_cast<std::uint64_t>(height) >
        MaxPixelBytes)
        throw EInvalidGraphic("The result would be too large: " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels at 24 bits need more than 2 GiB");
}

}  // namespace

void CheckResultSizes(const TCorrectionSettings& settings, int width, int height) {
    CheckResultSize(width, height);
    CheckResultSize(ResultWidth(width, settings), height);
}

}  // namespace bowmend
