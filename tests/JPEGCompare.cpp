/*
 * Compares bitmaps with decoded JPEG pixels and fills bitmaps with the corner gradient,
 * translating between two layouts. The bitmap stores blue first in rows reached through ScanLine;
 * the plain pixel arrays store red first in rows packed without padding. Both functions work from
 * the top row down, so neither depends on how the bitmap orders its rows in memory.
 */
#include "JPEGCompare.h"

#include <cstdlib>

namespace bowmend::test {

testing::AssertionResult MatchesDecoded(const TExtBitmap& bitmap, const TDecodedJpeg& decoded,
                                        int tolerance) {
    // A 32-bit bitmap comes out as 3 channels here, so the check below has to refuse it by name;
    // otherwise its rows would be read with the wrong pixel size.
    const int channels = bitmap.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    if (bitmap.Width() != decoded.Width || bitmap.Height() != decoded.Height ||
        channels != decoded.Channels || bitmap.PixelFormat() == TPixelFormat::pf32bit)
        return testing::AssertionFailure()
               << "bitmap " << bitmap.Width() << " x " << bitmap.Height() << " with " << channels
               << " channels, decoded " << decoded.Width << " x " << decoded.Height << " with "
               << decoded.Channels;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        // Widened to size_t first, so that the offset is not multiplied out in int.
        const std::uint8_t* want =
            decoded.Pixels.data() + std::size_t(y) * decoded.Width * channels;
        for (int x = 0; x < bitmap.Width(); ++x)
            for (int c = 0; c < channels; ++c) {
                // The bitmap holds blue first, the decoding red first.
                const int got = row[x * channels + (channels == 3 ? 2 - c : 0)];
                const int expected = want[x * channels + c];
                // The tolerance is inclusive: with 2, a difference of 2 passes and 3 fails. The
                // first pixel beyond it ends the comparison.
                if (std::abs(got - expected) > tolerance)
                    return testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") channel "
                           << "RGB"[c] << ": " << got << " instead of " << expected;
            }
    }
    return testing::AssertionSuccess();
}

void FillCornerGradient(TExtBitmap& bitmap, int width, int height, TPixelFormat format) {
    const int channels = format == TPixelFormat::pf8bit ? 1 : 3;
    const std::vector<std::uint8_t> pixels = CornerGradient(width, height, channels);
    // The format is set before the size, so the rows are written at the pixel size chosen here.
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = pixels.data() + std::size_t(y) * width * channels;
        std::uint8_t* to = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (channels == 1) {
                to[x] = from[x];
                continue;
            }
            // Swaps the outer two channels: red, green, blue of 10, 20, 30 is stored as 30, 20,
            // 10.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
}

}  // namespace bowmend::test
