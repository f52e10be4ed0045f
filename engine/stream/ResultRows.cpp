/*
 * Passes 24-bit rows to a writer in the order they are added, keeping back the last MaxDarkRows
 * rows when the repair is on. Add must be called once per row from the top, since a counter alone
 * decides where a row belongs. Finish then sends out the held rows.
 */
#include "ResultRows.h"

#include <cstring>

#include "engine/pictures/DarkLines.h"
#include "engine/pictures/Geometry.h"

namespace bowmend {

TResultRows::TResultRows(TPictureRowWriter& writer, int width, int height, bool repairDarkRows,
                         const TColumnResampler* geometry)
    : FWriter(writer),
      FWidth(width),
      FHeight(height),
      FGeometry(geometry),
      FHeldFrom(repairDarkRows ? height - MaxDarkRows : height) {
    FHeld.resize(static_cast<std::size_t>(height - FHeldFrom) * 3 * width);
    if (geometry != nullptr) FStretched.resize(3 * static_cast<std::size_t>(geometry->Width()));
}

void TResultRows::Out(const std::uint8_t* row) {
    if (FGeometry != nullptr) {
        FGeometry->Row(row, FStretched.data());
        row = FStretched.data();
    }
    FWriter.WriteRows(&row, 1);
}

void TResultRows::Add(const std::uint8_t* row) {
    const int r = FAdded++;
    if (r < FHeldFrom) return Out(row);
    std::memcpy(&FHeld[std::size_t(r - FHeldFrom) * 3 * FWidth], row, 3 * std::size_t(FWidth));
}

void TResultRows::Finish() {
    std::vector<std::uint8_t*> bottom;
    for (int r = FHeldFrom; r < FHeight; ++r)
        bottom.push_back(&FHeld[std::size_t(r - FHeldFrom) * 3 * FWidth]);
    // With the repair off FHeldFrom equals the height, so nothing was held.
    if (bottom.empty()) return;
    // The repair works on rows of the source width; Out stretches them afterwards.
    FillDarkRows(bottom, FWidth);
    for (const std::uint8_t* row : bottom) Out(row);
}

}  // namespace bowmend
