#pragma once
// The fast way to correct one band: straight from the source rows into the result,
// in exact integer arithmetic, with the same bytes as the strip-by-strip way through
// the library (drawing into a strip, remapping it, drawing it back).

#include <cstdint>
#include <vector>

#include "ExtBitmap.h"
#include "RemapArray.h"

namespace bowmend {

class TBandRemapper {
public:
    // Precomputes the runs and weights of every band row from the table.
    TBandRemapper(const TRemapArray& table, const TExtBitmap& source);

    // Whether this way gives the same result as the strip way for these images.
    static bool Handles(const TRemapArray& table, const TExtBitmap& source, const TExtBitmap& dest);

    // The corrected bands that begin at these source rows v, into dest rows v .. v + s - 1.
    void RemapBands(const std::vector<int>& starts, TExtBitmap& dest) const;
    // What a band outside a preview's window shows.
    void WhiteBand(int v, TExtBitmap& dest) const;

private:
    struct TRun {
        int First, Last;  // columns First .. Last - 1
        int SourceRow;    // row yt of the band; yt + 1 lies below it
    };
    struct TInexact {
        int Column;
        int SourceRow;
        float Weight;
    };
    struct TBandRow {
        std::vector<TRun> Runs;
        std::vector<std::int32_t> Scaled;  // one weight per byte of the row, in 2^-23 units
        std::vector<TInexact> Inexact;     // weights that need more bits than that
    };

    // Source rows v .. v + s, each as one grey or colour row.
    std::vector<const std::uint8_t*> BandRows(int v,
                                              std::vector<std::vector<std::uint8_t>>& grey) const;
    void RemapRow(const TBandRow& bandRow, const std::vector<const std::uint8_t*>& rows,
                  std::uint8_t* out) const;

    const TExtBitmap& FSource;
    int FWidth;
    int FBytes;  // per source pixel: 1 or 3
    std::vector<TBandRow> FRows;
    std::vector<std::uint8_t> FGreyOf;  // grey level of each 8-bit index
    bool FGreyIdentity = true;
    std::vector<std::uint8_t> FWhite;
};

}  // namespace bowmend
