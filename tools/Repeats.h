#pragma once
// Pictures whose rows repeat the same way at every column, as no scanner makes them:
// enlargements by repeated pixels or rows, checkerboards, pictures for a coarse JPEG
// block grid and rows a scaler repeated. A scan-pattern detection must find nothing in
// them. The same options always give the same pixels.

#include <cstdint>

#include "GroundScene.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::tools {

enum class TRepeatKind {
    EnlargedBlocks,  // every ground pixel a square of Period x Period
    EnlargedRows,    // every ground row Period times, the columns as they were
    Checkerboard,    // squares of Period pixels in two colours
    Plain,           // the ground as it is, for a JPEG round trip that adds its block grid
    ScalerRows,      // both axes scaled by Period / Kept, nearest pixel: in every Period
                     // rows, Period - Kept repeat the row above
};

struct TRepeatOptions {
    TRepeatKind Kind = TRepeatKind::EnlargedBlocks;
    int Width = 600, Rows = 400;
    int Period = 10;
    int Kept = 9;        // ScalerRows: ground rows per Period rows of the picture
    double PixelKm = 1;  // ground size of one ground pixel
    std::uint32_t Seed = 1;
    TSceneKind Scene = TSceneKind::Ground;
    double Noise = 0;   // sensor noise added after the repeat, in grey levels
    bool Grey = false;  // 8-bit grey instead of 24-bit colour
};

void MakeRepeats(const TRepeatOptions& options, TExtBitmap& image);

}  // namespace bowmend::tools
