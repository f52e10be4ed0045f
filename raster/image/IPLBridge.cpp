// Moving pixels between TExtBitmap rows and image-library images.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ExtBitmap.h"
#include "platform/Exceptions.h"
#include "platform/IPL.h"

namespace bowmend {

namespace {

int ChannelsOf(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf8bit:
            return 1;
        case TPixelFormat::pf24bit:
            return 3;
        default:
            throw EInvalidGraphicOperation(
                "Error: MakeBlankIPL called without 8 or 24-bit pixels.");
    }
}

// The library's rows have their own step, which need not equal Stride(), so pixels are copied row
// by row.
std::uint8_t* LibraryRow(const TIplImage& image, int row) {
    return image.ImageData + image.WidthStep * static_cast<std::size_t>(row);
}

}  // namespace

// Takes only the pixel format from this bitmap, not its size or pixels. A zero side gives nullptr,
// while a failed allocation raises.
TIplImage* TExtBitmap::MakeBlankIPL(std::int32_t width, std::int32_t height) {
    if (width == 0 || height == 0) return nullptr;
    const int channels = ChannelsOf(PixelFormat());
    const char* model = channels == 1 ? "GRAY" : "RGB";
    const char* sequence = channels == 1 ? "GRAY" : "BGR";
    TIplImage* image = iplCreateImageHeader(channels, 0, IplDepth8U, model, sequence, 0, 0, 8,
                                            width, height, nullptr, nullptr, nullptr, nullptr);
    if (image != nullptr) iplAllocateImage(image, 0, 0);
    // Also for negative sizes, which give a header without memory.
    if (image == nullptr || image->ImageData == nullptr) {
        // Releases a header that was made without its pixel memory, before the exception leaves.
        iplDeallocate(image, IplFreeAll);
        char message[200];
        std::snprintf(message, sizeof message,
                      "No memory can be allocated for ipl image in MakeBlankIpl\r"
                      "Request was for %d channel image, width: %d x height: %d",
                      channels, width, height);
        throw Exception(message);
    }
    return image;
}

// A positive dx or dy moves the picture right or down; a negative one cuts off its left columns or
// top rows. Library pixels that no source pixel reaches stay as iplAllocateImage left them.
TIplImage* TExtBitmap::CopyToIPL(std::int32_t width, std::int32_t height, std::int32_t dx,
                                 std::int32_t dy) {
    if (width == 0 || height == 0) return nullptr;
    TIplImage* image = MakeBlankIPL(width, height);
    if (image == nullptr) return nullptr;
    const int b = PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    // Widened first, because the absolute value of the lowest 32-bit number does not fit in 32
    // bits.
    const std::int64_t shift = std::abs(std::int64_t{dx});
    // Clipped to the library row, which the caller is meant to make wide enough.
    const std::int64_t into = dx > 0 ? shift * b : 0;
    // For 10 pixels of 24 bits, dx = 3 and a step of 32 bytes, into is 9 and span is min(21, 23) =
    // 21. With dx = -3 the copy starts at source byte 9 and is again 21 long.
    const std::int64_t span =
        std::min<std::int64_t>((Width() - shift) * b, std::int64_t(image->WidthStep) - into);
    // A shift of the full width or more leaves nothing to copy; a negative span cast to size_t
    // would be enormous.
    if (span <= 0) return image;
    const std::size_t from = dx < 0 ? static_cast<std::size_t>(shift * b) : 0;
    for (int r = 0; r < Height(); ++r) {
        const std::int64_t target = std::int64_t{dy} + r;
        if (target < 0 || target >= height) continue;
        std::memcpy(LibraryRow(*image, static_cast<int>(target)) + into, ScanLine(r) + from,
                    static_cast<std::size_t>(span));
    }
    return image;
}

TIplImage* TExtBitmap::MakeIPL() { return CopyToIPL(Width(), Height(), 0, 0); }

void TExtBitmap::AssignFromIPL(const TIplImage* image) {
    if (image == nullptr) return;
    if (image->Depth != IplDepth8U || (image->Channels != 1 && image->Channels != 3))
        throw EInvalidGraphicOperation(
            "Error: AssignFromIPL needs an 8-bit image of 1 or 3 channels.");
    // Emptying the image first lets SetPixelFormat just switch format and palette instead of
    // converting pixels about to be dropped. An OnChange handler can therefore run while the image
    // is empty.
    SetHeight(0);
    SetPixelFormat(image->Channels == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    Allocate(image->Width, image->Height, PixelFormat());
    const std::size_t bytes = static_cast<std::size_t>(image->Width) * image->Channels;
    // An image without data leaves the zero-filled rows of Allocate.
    for (int r = 0; r < image->Height && image->ImageData != nullptr; ++r)
        std::memcpy(ScanLine(r), LibraryRow(*image, r), bytes);
    Modified();
}

// Only the table changes, not the pixel values. A bitmap without a palette is left alone, and one
// already grey is not notified again.
void TExtBitmap::SetGreyPalette() {
    if (PixelFormat() != TPixelFormat::pf8bit || Palette().empty() || IsGreyRamp(Palette())) return;
    SetPalette(GreyRamp());
}

}  // namespace bowmend
