/*
 * Puts 8-bit samples through RemoveBowTie as bitmaps and copies the corrected bytes back into the
 * result. Three bands travel together as one 24-bit picture; with another count each band makes
 * its own grey picture and its own run. Either way the corrected picture is 24-bit, so one reader
 * serves both, told which byte of the pixel to take.
 */
#include "SamplePictures.h"

#include <cstring>

#include "engine/core/RunScope.h"
#include "engine/pictures/CorrectionRun.h"

namespace bowmend {

namespace {

// Band b is the byte 2 - b of a pixel, so red, green, blue bands land where a BMP has them.
void ToColourPicture(const TSampleImage& source, TExtBitmap& picture) {
    picture.Allocate(source.Width(), source.Height(), TPixelFormat::pf24bit);
    for (int y = 0; y < source.Height(); ++y) {
        std::uint8_t* out = picture.ScanLine(y);
        for (int b = 0; b < 3; ++b) {
            const std::uint8_t* in = source.Row(b, y);
            for (int x = 0; x < source.Width(); ++x) out[3 * x + 2 - b] = in[x];
        }
    }
}

void ToGreyPicture(const TSampleImage& source, int band, TExtBitmap& picture) {
    picture.Allocate(source.Width(), source.Height(), TPixelFormat::pf8bit);
    picture.SetPalette(GreyRamp());
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(picture.ScanLine(y), source.Row(band, y), source.RowBytes());
}

// The step of 3 relies on dest being pf24bit, even for a grey source: with byte 2, column 4 comes
// from offset 14 of the row. The loops follow the result's size, so the picture must have at least
// as many rows and columns.
void FromPicture(const TExtBitmap& picture, int byte, TSampleImage& result, int band) {
    for (int y = 0; y < result.Height(); ++y) {
        const std::uint8_t* in = picture.ScanLine(y) + byte;
        std::uint8_t* out = result.Row(band, y);
        for (int x = 0; x < result.Width(); ++x) out[x] = in[3 * x];
    }
}

void Correct(const TExtBitmap& picture, const TCorrectionSettings& settings,
             const TCorrectionHooks& hooks, TExtBitmap& dest) {
    dest.SetPixelFormat(TPixelFormat::pf24bit);
    dest.SetBrushColor(clBlack);
    dest.SetSize(picture.Width(), picture.Height());
    RemoveBowTie(picture, dest, settings, hooks);
}

}  // namespace

void CorrectAsPictures(const TSampleImage& source, TSampleImage& result,
                       const TCorrectionSettings& settings, const TCorrectionHooks& hooks) {
    // One busy span for the whole image, however many pictures it takes.
    TBusyScope busy(hooks);
    // The scope above has the caller's hooks; the runs inside get a copy with Busy and
    // IdlePriority cleared, so that no picture starts a span of its own.
    TCorrectionHooks inner = hooks;
    inner.Busy = nullptr;
    inner.IdlePriority = false;
    TExtBitmap picture, dest;
    if (source.Bands() == 3) {
        ToColourPicture(source, picture);
        Correct(picture, settings, inner, dest);
        for (int b = 0; b < 3; ++b) FromPicture(dest, 2 - b, result, b);
        return;
    }
    for (int b = 0; b < source.Bands(); ++b) {
        ToGreyPicture(source, b, picture);
        Correct(picture, settings, inner, dest);
        FromPicture(dest, 0, result, b);
    }
}

}  // namespace bowmend
