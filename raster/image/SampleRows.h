#pragma once
// Science samples a few rows at a time, top to bottom: what a run reads from and writes
// into when it never holds a whole image, as PictureRows.h is for pictures.

#include <cstdint>
#include <vector>

#include "SampleImage.h"

namespace bowmend {

// Rows of every band, read in strips from the top.
class TSampleRowReader {
public:
    virtual ~TSampleRowReader() = default;

    // The image's size, type, bands and everything it says about itself.
    const TSampleHeader& Header() const { return FHeader; }
    // Rows read at a time: ReadRows is asked for this many, fewer at the bottom.
    int StripRows() const { return FStripRows; }

    // The next count rows: rows [y, y + count) of band b into planes[b], RowBytes()
    // apart. Raises with the message the whole reading of the file gives.
    virtual void ReadRows(int y, int count, std::uint8_t* const* planes) = 0;
    // After a failure elsewhere: the rows left are read all the same, since a file that
    // cannot be read is reported as such whatever else went wrong. Raises the reading's
    // error, if it has one.
    virtual void ReadToEnd() = 0;

protected:
    TSampleHeader FHeader;
    int FStripRows = 1;
};

// Rows Y .. Y + Rows - 1 of every band: Planes[b] holds band b's, RowBytes() apart.
struct TSampleBlock {
    int Y = 0, Rows = 0;
    std::vector<const std::uint8_t*> Planes;
};

// Where a writer takes the rows it writes from, a block at a time, top to bottom.
class TSampleBlocks {
public:
    virtual ~TSampleBlocks() = default;
    // The next rows: as many as the writer's BlockRows, fewer at the bottom. Valid until
    // the next call. Raises what making them failed of.
    virtual TSampleBlock Next() = 0;
    // The writer has taken what it needs of the last block: its memory may be used again.
    virtual void Done() {}
};

// A file written from blocks of rows.
class TSampleRowWriter {
public:
    virtual ~TSampleRowWriter() = default;
    // The rows it takes at once: a whole number of the file's blocks.
    virtual int BlockRows() const = 0;
    // Every row from blocks, then the file is completed and put in place of any earlier
    // one; on any failure the earlier file stays as it was. Raises blocks' errors first.
    virtual void WriteAll(TSampleBlocks& blocks) = 0;
};

// The blocks of an image already in memory, no copy made.
class TImageBlocks : public TSampleBlocks {
public:
    TImageBlocks(const TSampleImage& image, int blockRows) : FImage(image), FRows(blockRows) {}
    TSampleBlock Next() override;

private:
    const TSampleImage& FImage;
    int FRows;
    int FNext = 0;
};

}  // namespace bowmend
