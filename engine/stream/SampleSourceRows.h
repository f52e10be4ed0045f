#pragma once
// Science samples' rows as a run walks down them: strips of every band read as the
// run first asks for their rows, held until it lets them go, so that only a few scan
// bands of rows are ever in memory. The reader runs ahead on its own (the GDAL reader
// decodes the next strip in its process while this one is worked on).

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "raster/image/SampleRows.h"

namespace bowmend {

class TSampleSourceRows {
public:
    explicit TSampleSourceRows(TSampleRowReader& reader);

    const TSampleHeader& Header() const { return FReader.Header(); }
    // Band b's row r, read if need be; rows above the image read as its top row and rows
    // below it as its bottom row. r never goes below the last Release. Raises the
    // reader's error.
    const std::uint8_t* Row(int band, int r);
    // Rows above `below` are not asked for again.
    void Release(int below);
    // After a failure of the run: reads to the end all the same (TSampleRowReader::
    // ReadToEnd). Raises the reader's error, if it has one.
    void DrainAfterFailure();

private:
    struct TStrip {
        int First = 0, Count = 0;
        std::vector<std::uint8_t> Bytes;  // band b's rows from b * StripRows * RowBytes
    };

    void ReadStrip();

    TSampleRowReader& FReader;
    std::size_t FRowBytes;
    int FStripRows;
    int FNextRead = 0;
    bool FFailed = false;
    std::deque<std::unique_ptr<TStrip>> FHeld;
    std::vector<std::unique_ptr<TStrip>> FFree;
};

}  // namespace bowmend
