/*
 * Keeps the rows DetectionRows lists, packed without gaps in FBytes, either copied from a bitmap
 * that holds just those rows or picked out while a reader delivers the whole picture in batches.
 * FSlot, built from the height alone, maps a picture row to its place there; Row looks it up and
 * answers null for a row outside the picture or not kept.
 */
#include "GatheredRows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace bowmend {

namespace {

constexpr int BatchRows = 32;

}  // namespace

std::vector<int> DetectionSlots(int height) {
    std::vector<int> slots(static_cast<std::size_t>(std::max(height, 0)), -1);
    int kept = 0;
    // The spans come in ascending order and never overlap, so places run from 0 without gaps, top
    // to bottom.
    for (const TRowSpan& span : DetectionRows(height))
        for (int y = span.First; y <= span.Last; ++y) slots[y] = kept++;
    return slots;
}

int DetectionRowCount(const std::vector<int>& slots) {
    // The highest place plus one is the count; where every slot is -1, as for a picture of one
    // row, that gives 0.
    return slots.empty() ? 0 : *std::max_element(slots.begin(), slots.end()) + 1;
}

TGatheredRows::TGatheredRows(TPictureRowReader& reader)
    : FWidth(reader.Width()),
      FHeight(reader.Height()),
      FFormat(reader.PixelFormat()),
      FPalette(reader.Palette()),
      FStride(static_cast<std::size_t>(FWidth) * (FFormat == TPixelFormat::pf8bit ? 1 : 3)),
      FSlot(DetectionSlots(FHeight)) {
    const int kept = DetectionRowCount(FSlot);
    // Sized in full before the loop takes pointers into it, since a later resize could move the
    // bytes.
    FBytes.resize(static_cast<std::size_t>(kept) * FStride);
    // Rows not kept pass through a scratch batch.
    std::vector<std::uint8_t> scratch(BatchRows * FStride);
    std::uint8_t* rows[BatchRows];
    for (int y = 0; y < FHeight; y += BatchRows) {
        // The last batch may be short: 70 rows are read as 32, 32 and 6.
        const int count = std::min(BatchRows, FHeight - y);
        for (int i = 0; i < count; ++i)
            rows[i] = FSlot[y + i] >= 0 ? &FBytes[FSlot[y + i] * FStride] : &scratch[i * FStride];
        reader.ReadRows(rows, count);
    }
}

TGatheredRows::TGatheredRows(int height, const TExtBitmap& kept)
    : FWidth(kept.Width()),
      FHeight(height),
      FFormat(kept.PixelFormat()),
      FPalette(kept.Palette()),
      FStride(static_cast<std::size_t>(FWidth) * (FFormat == TPixelFormat::pf8bit ? 1 : 3)),
      FSlot(DetectionSlots(FHeight)) {
    const int count = DetectionRowCount(FSlot);
    // Row k of the bitmap is taken for place k, so a different count would put rows at the wrong
    // height or read past its end.
    if (count != kept.Height())
        throw std::logic_error("the rows drawn are not the rows the detection reads");
    FBytes.resize(static_cast<std::size_t>(count) * FStride);
    for (int k = 0; k < count; ++k) std::memcpy(&FBytes[k * FStride], kept.ScanLine(k), FStride);
}

const std::uint8_t* TGatheredRows::Row(int y) const {
    if (y < 0 || y >= FHeight || FSlot[y] < 0) return nullptr;
    return &FBytes[FSlot[y] * FStride];
}

}  // namespace bowmend
