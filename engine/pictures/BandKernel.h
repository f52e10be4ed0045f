#pragma once
// The band blend: each output byte is Round(p0 + w (p1 - p0)), halves to even, for the
// byte p0 of one source row and p1 of the row below, with one weight per pixel in
// 2^-23 units (see ExactWeights.h). Exact in 32-bit integers.

#include <cstdint>
#include <vector>

namespace bowmend {

// pixels pixels of bytesPerPixel (1 or 3) bytes each; scaled holds one weight per pixel.
using TBlendPixels = void (*)(const std::uint8_t* p0, const std::uint8_t* p1,
                              const std::int32_t* scaled, std::uint8_t* out, int pixels,
                              int bytesPerPixel);

// Every kernel this processor runs, all giving the same bytes: the plain loop first,
// the fastest last.
const std::vector<TBlendPixels>& BandKernels();

// The fastest kernel.
void BlendPixels(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel);

}  // namespace bowmend
