/*
 * Holds one block of pixel rows and does the sizing, format conversion, filling, drawing and
 * copying on it. Operations that replace the block allocate the new one first and release or swap
 * out the old one afterwards, so a failed allocation leaves the image as it was. Size, format and
 * block have to change together, because ScanLine computes its addresses from them. The setters
 * and drawing calls here end in Modified unless they return early; Allocate and Swap stay silent
 * and leave that to their caller.
 */
#include "ExtBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "ColourConversion.h"
#include "platform/Exceptions.h"
#include "platform/PixelMemory.h"

namespace bowmend {

namespace {

using TPixelBytes = std::array<std::uint8_t, 4>;

// Goes through StorePixel on a scratch pixel, so a fill writes the same bytes as SetPixel would
// for that colour.
TPixelBytes EncodeColour(TColor colour, TPixelFormat format, const TPalette& palette) {
    TPixelBytes bytes{};
    TNearestIndex nearest(palette);
    StorePixel(bytes.data(), 0, format, nearest, colour);
    return bytes;
}

void FillSpan(std::uint8_t* row, int x0, int x1, const TPixelBytes& pixel, int bytesPerPixel) {
    if (bytesPerPixel == 1) {
        // memset takes an unsigned count: without the max, a reversed span would turn into a huge
        // length.
        std::memset(row + x0, pixel[0], static_cast<std::size_t>(std::max(0, x1 - x0)));
        return;
    }
    if (x1 <= x0) return;
    // One pixel, then doubling copies: a handful of calls for a whole row.
    std::uint8_t* start = row + static_cast<std::size_t>(x0) * bytesPerPixel;
    const std::size_t total = static_cast<std::size_t>(x1 - x0) * bytesPerPixel;
    std::memcpy(start, pixel.data(), bytesPerPixel);
    // Five 24-bit pixels make 15 bytes: after the first 3, the copies are 3, 6 and a last one cut
    // to 3. No copy is longer than what is already done, so source and target never overlap.
    for (std::size_t done = bytesPerPixel; done < total; done *= 2)
        std::memcpy(start + done, start, std::min(done, total - done));
}

std::uint8_t* AllocateImage(int width, int height, TPixelFormat format, std::size_t& bytes) {
    const std::size_t stride = RowStride(width, format);
    bytes = stride * static_cast<std::size_t>(height);
    // Dividing back by the height shows whether the product wrapped, as it can where size_t has 32
    // bits. SIZE_MAX then marks the size as impossible and no memory is asked for.
    if (height != 0 && bytes / static_cast<std::size_t>(height) != stride) bytes = SIZE_MAX;
    void* block = bytes == SIZE_MAX ? nullptr : AllocatePixelMemory(bytes);
    if (block == nullptr)
        throw Exception("Not enough memory for a " + std::to_string(width) + " x " +
                        std::to_string(height) + " image");
    return static_cast<std::uint8_t*>(block);
}

void CheckSize(int width, int height) {
    if (width < 0 || height < 0)
        throw EInvalidGraphic("Invalid image size " + std::to_string(width) + " x " +
                              std::to_string(height));
}

}  // namespace

TExtBitmap::~TExtBitmap() { ReleasePixels(); }

// FBytes must be the size the block was allocated with, as FreePixelMemory takes both. Width,
// height and format stay, so the caller has to bring them in line.
void TExtBitmap::ReleasePixels() noexcept {
    FreePixelMemory(FPixels, FBytes);
    FPixels = nullptr;
    FBytes = 0;
}

void TExtBitmap::Modified() {
    // Calling an empty std::function would throw, and an image without a handler is normal.
    if (OnChange) OnChange();
}

void TExtBitmap::SetWidth(int width) { SetSize(width, FHeight); }
void TExtBitmap::SetHeight(int height) { SetSize(FWidth, height); }

void TExtBitmap::SetSize(int width, int height) {
    CheckSize(width, height);
    if (width == FWidth && height == FHeight) return;
    Resize(width, height);
    Modified();
}

// Does not notify; SetSize does. With a zero side there is no block, but the other side is
// remembered: on a new image SetWidth(100) allocates nothing, and SetHeight(50) then makes the 100
// x 50 block.
void TExtBitmap::Resize(int width, int height) {
    if (width == 0 || height == 0) {
        ReleasePixels();
        FWidth = width;
        FHeight = height;
        return;
    }
    std::size_t bytes = 0;
    std::uint8_t* pixels = AllocateImage(width, height, FPixelFormat, bytes);
    const int bpp = BitsPerPixel(FPixelFormat) / 8;
    const std::size_t stride = RowStride(width, FPixelFormat);
    const int keptRows = FPixels ? std::min(height, FHeight) : 0;
    const int keptCols = FPixels ? std::min(width, FWidth) : 0;
    const TPixelBytes brush = EncodeColour(FBrushColor, FPixelFormat, FPalette);
    // New memory is zero already: a black brush leaves its pages untouched until used.
    const bool zeroBrush =
        std::all_of(brush.begin(), brush.begin() + bpp, [](auto b) { return b == 0; });
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + stride * static_cast<std::size_t>(y);
        // Rows below the old image keep nothing and are filled from column 0. Growing 4 x 2 to 6 x
        // 3 keeps 4 pixels in rows 0 and 1, fills their columns 4 and 5, and fills row 2 whole.
        const int kept = y < keptRows ? keptCols : 0;
        // ScanLine still reads the old block here, which is why the members change only after the
        // loop.
        if (kept > 0) std::memcpy(row, ScanLine(y), static_cast<std::size_t>(kept) * bpp);
        if (!zeroBrush) FillSpan(row, kept, width, brush, bpp);
    }
    ReleasePixels();
    FPixels = pixels;
    FBytes = bytes;
    FWidth = width;
    FHeight = height;
}

void TExtBitmap::Allocate(int width, int height, TPixelFormat format) {
    CheckSize(width, height);
    std::size_t bytes = 0;
    std::uint8_t* pixels =
        (width == 0 || height == 0) ? nullptr : AllocateImage(width, height, format, bytes);
    // AllocateImage can throw, so the old block is given up only once the new one exists.
    ReleasePixels();
    FPixels = pixels;
    FBytes = bytes;
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
}

void TExtBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FPixelFormat) return;
    // Kept apart from FPalette, which the conversion below still needs to read the old pixels.
    TPalette palette = format == TPixelFormat::pf8bit ? GreyRamp() : TPalette{};
    if (Empty()) {
        FPixelFormat = format;
        FPalette = std::move(palette);
        Modified();
        return;
    }
    TExtBitmap converted;
    converted.Allocate(FWidth, FHeight, format);
    // Holds a reference to palette, so palette may be moved away only after the last row.
    TNearestIndex nearest(palette);
    for (int y = 0; y < FHeight; ++y)
        ConvertPixels(ScanLine(y), 0, FPixelFormat, FPalette, converted.ScanLine(y), 0, format,
                      nearest, FWidth);
    // converted now owns the old block and its byte count, and frees it on return. Its other
    // fields no longer fit that block, but its destructor uses only these two.
    std::swap(FPixels, converted.FPixels);
    std::swap(FBytes, converted.FBytes);
    FPixelFormat = format;
    FPalette = std::move(palette);
    Modified();
}

// The pointer is good until the block is replaced by a resize, format change, Allocate, Assign or
// Swap. An image with a zero side has no valid row, so any index raises.
std::uint8_t* TExtBitmap::ScanLine(int row) {
    if (row < 0 || row >= FHeight || FPixels == nullptr)
        throw EInvalidGraphic("Scan line index out of range");
    return FPixels + Stride() * static_cast<std::size_t>(row);
}

const std::uint8_t* TExtBitmap::ScanLine(int row) const {
    return const_cast<TExtBitmap*>(this)->ScanLine(row);
}

void TExtBitmap::SetPalette(TPalette palette) {
    // An 8-bit pixel cannot index past entry 255. The pixels themselves stay, so an 8-bit image
    // changes its colours with the table.
    if (palette.size() > 256) palette.resize(256);
    FPalette = std::move(palette);
    Modified();
}

// Right and Bottom are exclusive. A rectangle that is empty after clipping changes nothing and
// does not notify.
void TExtBitmap::FillRect(const TRect& rect) {
    const int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, FWidth);
    const int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, FHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const TPixelBytes brush = EncodeColour(FBrushColor, FPixelFormat, FPalette);
    const int bpp = BitsPerPixel(FPixelFormat) / 8;
    for (int y = y0; y < y1; ++y) FillSpan(ScanLine(y), x0, x1, brush, bpp);
    Modified();
}

void TExtBitmap::Draw(int x, int y, const TExtBitmap& source) {
    // 0LL widens the sum, so a large x plus the source width cannot overflow int. With x = -3, a
    // source 10 wide and a target 5 wide, columns 0 to 4 are drawn, from source column 3 on.
    const int x0 = std::max(x, 0), x1 = std::min<long long>(FWidth, 0LL + x + source.FWidth);
    const int y0 = std::max(y, 0), y1 = std::min<long long>(FHeight, 0LL + y + source.FHeight);
    if (x0 >= x1 || y0 >= y1 || source.Empty()) return;
    // 8-bit pixels are palette indices: equal bytes mean equal colours only when the palettes
    // match too.
    const bool samePixels = source.FPixelFormat == FPixelFormat &&
                            (FPixelFormat != TPixelFormat::pf8bit || source.FPalette == FPalette);
    const int bpp = BitsPerPixel(FPixelFormat) / 8;
    TNearestIndex nearest(FPalette);
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* from = source.ScanLine(row - y);
        std::uint8_t* to = ScanLine(row);
        if (samePixels) {
            std::memmove(to + static_cast<std::size_t>(x0) * bpp,
                         from + static_cast<std::size_t>(x0 - x) * bpp,
                         static_cast<std::size_t>(x1 - x0) * bpp);
            continue;
        }
        ConvertPixels(from, x0 - x, source.FPixelFormat, source.FPalette, to, x0, FPixelFormat,
                      nearest, x1 - x0);
    }
    Modified();
}

TColor TExtBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return clInvalid;
    return PixelColour(ScanLine(y), x, FPixelFormat, FPalette);
}

// Builds a TNearestIndex and notifies on each call, so work on many pixels is better done by rows.
void TExtBitmap::SetPixel(int x, int y, TColor colour) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    TNearestIndex nearest(FPalette);
    StorePixel(ScanLine(y), x, FPixelFormat, nearest, colour);
    Modified();
}

void TExtBitmap::Assign(const TExtBitmap& source) {
    if (&source == this) return;
    TExtBitmap copy;
    copy.Allocate(source.FWidth, source.FHeight, source.FPixelFormat);
    // Same width, height and format give the same stride, so the block can be copied whole,
    // padding included.
    if (source.FPixels != nullptr) std::memcpy(copy.FPixels, source.FPixels, source.FBytes);
    copy.FPalette = source.FPalette;
    copy.XPelsPerMeter = source.XPelsPerMeter;
    copy.YPelsPerMeter = source.YPelsPerMeter;
    copy.MissingRows = source.MissingRows;
    copy.Damage = source.Damage;
    // The old pixels go into copy and are freed on return. The brush and OnChange of this image
    // stay.
    Swap(copy);
    Modified();
}

// The move constructor and Assign both rely on this list: a new field that belongs to the image
// must be added here, and in Assign as well.
void TExtBitmap::Swap(TExtBitmap& other) noexcept {
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FPixelFormat, other.FPixelFormat);
    std::swap(FPixels, other.FPixels);
    std::swap(FBytes, other.FBytes);
    std::swap(FPalette, other.FPalette);
    std::swap(XPelsPerMeter, other.XPelsPerMeter);
    std::swap(YPelsPerMeter, other.YPelsPerMeter);
    std::swap(MissingRows, other.MissingRows);
    std::swap(Damage, other.Damage);
}

}  // namespace bowmend
