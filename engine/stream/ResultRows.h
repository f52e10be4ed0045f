#pragma once
// Result rows on their way into the file, in order: the last ones held back until the
// dark-row repair has looked at them, each stretched by Geometry when it is on.

#include <cstdint>
#include <vector>

#include "raster/image/PictureRows.h"

namespace bowmend {

class TColumnResampler;

class TResultRows {
public:
    // rows of width 24-bit pixels, height of them; geometry may be none.
    TResultRows(TPictureRowWriter& writer, int width, int height, bool repairDarkRows,
                const TColumnResampler* geometry);

    void Add(const std::uint8_t* row);
    // After the last row: the held rows, repaired, go out too.
    void Finish();

private:
    void Out(const std::uint8_t* row);

    TPictureRowWriter& FWriter;
    int FWidth, FHeight;
    const TColumnResampler* FGeometry;
    int FAdded = 0;
    int FHeldFrom;  // rows from here on wait for the repair
    std::vector<std::uint8_t> FHeld;
    std::vector<std::uint8_t> FStretched;
};

}  // namespace bowmend
