/*
 * Creates, fills, copies and frees image headers and their pixel memory. A header comes first and
 * fixes the row stride; iplAllocateImage then attaches pixels sized from it, and the one-channel
 * and clone helpers are built on that step. Running out of memory shows as a null header or, with
 * a valid header, as a null ImageData, so callers check both. ImageSize is kept in step with
 * ImageData because freeing needs it.
 */
#include "IPL.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PixelMemory.h"

namespace bowmend {

namespace {

// Every depth other than IplDepth32F counts as one byte.
std::size_t BytesPerSample(int depth) { return depth == IplDepth32F ? 4 : 1; }

// Keeps at most four characters and a terminator: "GRAY" fits whole, a longer name is cut, and
// null gives an empty name.
void CopyName(char (&to)[5], const char* from) {
    std::memset(to, 0, sizeof to);
    if (from != nullptr) std::memcpy(to, from, strnlen(from, sizeof to - 1));
}

// Rounds a row up to a multiple of align, or of 8 when align is not positive. Five pixels of three
// 8-bit channels take 15 bytes and get a stride of 16. Negative sizes count as 0.
std::size_t AlignedStride(int width, int channels, int depth, int align) {
    const std::size_t bytes = static_cast<std::size_t>(std::max(width, 0)) *
                              static_cast<std::size_t>(std::max(channels, 0)) *
                              BytesPerSample(depth);
    const std::size_t a = align > 0 ? static_cast<std::size_t>(align) : 8;
    return (bytes + a - 1) / a * a;
}

}  // namespace

// The sizes are stored unchecked; iplAllocateImage is what refuses those that are not positive.
// The last four arguments are ignored.
TIplImage* iplCreateImageHeader(int channels, int alphaChannel, int depth, const char* colourModel,
                                const char* channelSequence, int dataOrder, int origin, int align,
                                int width, int height, void*, void*, void*, void*) {
    auto* image = new (std::nothrow) TIplImage;
    if (image == nullptr) return nullptr;
    image->Channels = channels;
    image->AlphaChannel = alphaChannel;
    image->Depth = depth;
    CopyName(image->ColourModel, colourModel);
    CopyName(image->ChannelSequence, channelSequence);
    image->DataOrder = dataOrder;
    image->Origin = origin;
    image->Align = align;
    image->Width = width;
    image->Height = height;
    image->WidthStep = AlignedStride(width, channels, depth, align);
    return image;
}

void iplAllocateImage(TIplImage* image, int doFill, int fillValue) {
    // An image that already has pixels is left alone, so its memory is not lost.
    if (image == nullptr || image->ImageData != nullptr) return;
    if (image->Width <= 0 || image->Height <= 0 || image->Channels <= 0) return;
    const std::size_t bytes = image->WidthStep * static_cast<std::size_t>(image->Height);
    // Dividing back detects a product that wrapped round; such an image stays without pixels.
    if (bytes / image->WidthStep != static_cast<std::size_t>(image->Height)) return;
    image->ImageData = static_cast<std::uint8_t*>(AllocatePixelMemory(bytes));
    if (image->ImageData == nullptr) return;
    image->ImageSize = bytes;
    // Only the low byte counts, so 300 fills with 44. Row padding is filled too.
    if (doFill != 0 && fillValue != 0 && image->Depth == IplDepth8U)
        std::memset(image->ImageData, fillValue & 0xFF, bytes);
}

TIplImage* iplCreateImageJaehne(int depth, int width, int height) {
    TIplImage* image = iplCreateImageHeader(1, 0, depth, "GRAY", "GRAY", 0, 0, 8, width, height,
                                            nullptr, nullptr, nullptr, nullptr);
    iplAllocateImage(image, 0, 0);
    return image;
}

TIplImage* iplCloneImage(const TIplImage* image) {
    if (image == nullptr) return nullptr;
    auto* copy = new (std::nothrow) TIplImage(*image);
    if (copy == nullptr) return nullptr;
    // The copied pointer still belongs to the source. Were it kept, iplAllocateImage would return
    // at once and both headers would free the same pixels.
    copy->ImageData = nullptr;
    copy->ImageSize = 0;
    iplAllocateImage(copy, 0, 0);
    if (copy->ImageData != nullptr && image->ImageData != nullptr)
        std::memcpy(copy->ImageData, image->ImageData, std::min(copy->ImageSize, image->ImageSize));
    return copy;
}

void iplDeallocate(TIplImage* image, int flags) {
    if (image == nullptr) return;
    if ((flags & IplFreeData) != 0 && image->ImageData != nullptr) {
        FreePixelMemory(image->ImageData, image->ImageSize);
        image->ImageData = nullptr;
        image->ImageSize = 0;
    }
    // Freeing the header frees pixels still attached. When both flags are set the block above has
    // nulled ImageData, so nothing is freed twice.
    if ((flags & IplFreeHeader) != 0) {
        if (image->ImageData != nullptr) FreePixelMemory(image->ImageData, image->ImageSize);
        delete image;
    }
}

}  // namespace bowmend
