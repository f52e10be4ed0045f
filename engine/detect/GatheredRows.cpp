#include "GatheredRows.h"

#include <algorithm>

namespace bowmend {

namespace {

constexpr int BatchRows = 32;

}  // namespace

TGatheredRows::TGatheredRows(TPictureRowReader& reader)
    : FWidth(reader.Width()),
      FHeight(reader.Height()),
      FFormat(reader.PixelFormat()),
      FPalette(reader.Palette()),
      FStride(static_cast<std::size_t>(FWidth) * (FFormat == TPixelFormat::pf8bit ? 1 : 3)),
      FSlot(static_cast<std::size_t>(std::max(FHeight, 0)), -1) {
    int kept = 0;
    for (const TRowSpan& span : DetectionRows(FHeight))
        for (int y = span.First; y <= span.Last; ++y) FSlot[y] = kept++;
    FBytes.resize(static_cast<std::size_t>(kept) * FStride);
    // Rows not kept pass through a scratch batch.
    std::vector<std::uint8_t> scratch(BatchRows * FStride);
    std::uint8_t* rows[BatchRows];
    for (int y = 0; y < FHeight; y += BatchRows) {
        const int count = std::min(BatchRows, FHeight - y);
        for (int i = 0; i < count; ++i)
            rows[i] = FSlot[y + i] >= 0 ? &FBytes[FSlot[y + i] * FStride] : &scratch[i * FStride];
        reader.ReadRows(rows, count);
    }
}

const std::uint8_t* TGatheredRows::Row(int y) const {
    if (y < 0 || y >= FHeight || FSlot[y] < 0) return nullptr;
    return &FBytes[FSlot[y] * FStride];
}

}  // namespace bowmend
