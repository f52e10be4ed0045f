#pragma once
// Bitmaps against what libjpeg itself decodes.

#include <gtest/gtest.h>

#include "JPEGFixtures.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {

// Every pixel of an 8-bit (grey) or 24-bit (blue, green, red) bitmap within tolerance
// of a grey or RGB decoding; the failure names the first pixel that differs.
testing::AssertionResult MatchesDecoded(const TExtBitmap& bitmap, const TDecodedJpeg& decoded,
                                        int tolerance = 0);

// A 24-bit or 8-bit bitmap holding the corner gradient.
void FillCornerGradient(TExtBitmap& bitmap, int width, int height, TPixelFormat format);

}  // namespace bowmend::test
