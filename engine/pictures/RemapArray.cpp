/*
 * Keeps the source column and source row of every corrected pixel in two float images of one size,
 * allocated and released together. Build caches their data pointers and stride and presets every
 * entry to RemapSentinel. SetRemapEntry then writes through the cached pointers, while X and Y
 * read through the images without a bounds check. A change of size discards all entries.
 */
#include "RemapArray.h"

#include <cstring>

#include "platform/Exceptions.h"

namespace bowmend {

TRemapArray::TRemapArray(std::int32_t width, std::int32_t height) { Build(width, height); }

TRemapArray::~TRemapArray() { Release(); }

void TRemapArray::Build(std::int32_t width, std::int32_t height) {
    FWidth = width;
    FHeight = height;
    FXMap = iplCreateImageJaehne(IplDepth32F, width, height);
    // A clone has the same row layout, which lets the one FStride serve both maps.
    FYMap = iplCloneImage(FXMap);
    // The library does not say when it runs out of memory; an empty table must not be used.
    if (width > 0 && height > 0 &&
        (FXMap == nullptr || FYMap == nullptr || !FXMap->ImageData || !FYMap->ImageData)) {
        // Released here because a constructor that throws does not get its destructor run.
        Release();
        throw Exception("Not enough memory for a " + std::to_string(width) + " x " +
                        std::to_string(height) + " remap table");
    }
    FXData = FXMap ? FXMap->ImageData : nullptr;
    FYData = FYMap ? FYMap->ImageData : nullptr;
    FStride = FXMap ? static_cast<std::int32_t>(FXMap->WidthStep) : 0;
    if (FXMap) FillWithSentinel(*FXMap);
    if (FYMap) FillWithSentinel(*FYMap);
}

void TRemapArray::Release() noexcept {
    iplDeallocate(FXMap, IplFreeAll);
    iplDeallocate(FYMap, IplFreeAll);
    FXMap = FYMap = nullptr;
    FXData = FYData = nullptr;
}

void TRemapArray::SetTableSize(std::int32_t width, std::int32_t height) {
    // An unchanged size keeps the entries already set.
    if (width == FWidth && height == FHeight) return;
    Release();
    Build(width, height);
}

float TRemapArray::X(int column, int row) const { return MapSample(*FXMap, column, row); }
float TRemapArray::Y(int column, int row) const { return MapSample(*FYMap, column, row); }

void FillWithSentinel(TIplImage& map) {
    if (map.ImageData == nullptr || map.Width <= 0 || map.Height <= 0) return;
    for (int c = 0; c < map.Width; ++c) MapSample(map, c, 0) = RemapSentinel;
    // Whole rows are copied from the row above, padding included.
    for (int r = 1; r < map.Height; ++r)
        std::memcpy(map.ImageData + map.WidthStep * r, map.ImageData + map.WidthStep * (r - 1),
                    map.WidthStep);
}

void SetRemapEntry(TRemapArray& table, std::int32_t column, std::int32_t row, float x, float y) {
    if (column < 0 || column >= table.FWidth || row < 0 || row >= table.FHeight) return;
    // With a stride of 400, column 3 of row 2 lies at byte 2 * 400 + 4 * 3 = 812 in both maps.
    const std::size_t offset = std::size_t(row) * table.FStride + 4 * std::size_t(column);
    std::memcpy(table.FXData + offset, &x, sizeof x);
    std::memcpy(table.FYData + offset, &y, sizeof y);
}

}  // namespace bowmend
