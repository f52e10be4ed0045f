#pragma once
// Pictures a few rows at a time, top to bottom: what a run reads from and writes into
// when it never holds a whole image.

#include <cstdint>
#include <string>

#include "ExtBitmap.h"

namespace bowmend {

class TPictureRowReader {
public:
    virtual ~TPictureRowReader() = default;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // 8 bits (with Palette()) or 24 bits.
    TPixelFormat PixelFormat() const { return FFormat; }
    const TPalette& Palette() const { return FPalette; }

    // The next count rows, each Width() pixels of PixelFormat(). Raises with the
    // message the whole reading of the file gives.
    virtual void ReadRows(std::uint8_t* const* rows, int count) = 0;
    // After the last row: how many rows the file's data did not reach.
    virtual int MissingRows() = 0;
    // After MissingRows: the decoder's words for damage found in the data, or empty.
    virtual std::string Damage() const { return {}; }

protected:
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FFormat = TPixelFormat::pf24bit;
    TPalette FPalette;
};

// 24-bit rows into a file of a size fixed when it was made.
class TPictureRowWriter {
public:
    virtual ~TPictureRowWriter() = default;
    // The next count rows. Raises with the message the whole writing gives.
    virtual void WriteRows(const std::uint8_t* const* rows, int count) = 0;
    // After the last row: the file is completed and put in place of any earlier one.
    // Without it the earlier file stays as it was.
    virtual void Commit() = 0;
};

}  // namespace bowmend
