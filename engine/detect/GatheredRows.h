#pragma once
// The rows the scan-pattern detection reads, kept while a picture's rows go by once, so
// that a file is judged without holding all of it.

#include "ScanRows.h"
#include "raster/image/PictureRows.h"

namespace bowmend {

// Per row of a picture this tall: its place among the rows DetectionRows lists, or -1.
std::vector<int> DetectionSlots(int height);
// How many rows those are.
int DetectionRowCount(const std::vector<int>& slots);

class TGatheredRows : public TScanRows {
public:
    // Reads every row of reader. Raises what the reader raises.
    explicit TGatheredRows(TPictureRowReader& reader);
    // The rows the detection reads of a picture height rows tall, drawn elsewhere into
    // kept one after the other.
    TGatheredRows(int height, const TExtBitmap& kept);

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    TPixelFormat PixelFormat() const override { return FFormat; }
    const TPalette& Palette() const override { return FPalette; }
    const std::uint8_t* Row(int y) const override;

private:
    int FWidth, FHeight;
    TPixelFormat FFormat;
    TPalette FPalette;
    std::size_t FStride;
    std::vector<int> FSlot;  // per row: its place among the kept rows, or -1
    std::vector<std::uint8_t> FBytes;
};

}  // namespace bowmend
