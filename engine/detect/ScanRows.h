#pragma once
// The rows of a picture as the scan-pattern detection reads them: those of a whole
// image, or only the rows it needs, kept while a file was read row by row.

#include <cstdint>
#include <vector>

#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TScanRows {
public:
    virtual ~TScanRows() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TPixelFormat PixelFormat() const = 0;  // 8 (with Palette()), 24 or 32 bits
    virtual const TPalette& Palette() const = 0;
    // Null for a row not kept, or outside the picture.
    virtual const std::uint8_t* Row(int y) const = 0;
};

class TImageScanRows : public TScanRows {
public:
    explicit TImageScanRows(const TExtBitmap& image) : FImage(image) {}
    int Width() const override { return FImage.Width(); }
    int Height() const override { return FImage.Height(); }
    TPixelFormat PixelFormat() const override { return FImage.PixelFormat(); }
    const TPalette& Palette() const override { return FImage.Palette(); }
    const std::uint8_t* Row(int y) const override {
        return y >= 0 && y < FImage.Height() ? FImage.ScanLine(y) : nullptr;
    }

private:
    const TExtBitmap& FImage;
};

struct TRowSpan {
    int First, Last;  // both read
};
// The rows the detection reads of a picture this tall, top to bottom.
std::vector<TRowSpan> DetectionRows(int height);

}  // namespace bowmend
