#pragma once
// The band blend: each output byte is Round(p0 + w (p1 - p0)), halves to even, for the
// byte p0 of one source row and p1 of the row below, with one weight per pixel in
// 2^-23 units (see ExactWeights.h). Exact in 32-bit integers.

#include <cstdint>

namespace bowmend {

// pixels pixels of bytesPerPixel (1 or 3) bytes each; scaled holds one weight per pixel.
void BlendPixels(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                 std::uint8_t* out, int pixels, int bytesPerPixel);

// The plain loop: what BlendPixels does on processors without the wide kernel.
void BlendPixelsPlain(const std::uint8_t* p0, const std::uint8_t* p1, const std::int32_t* scaled,
                      std::uint8_t* out, int pixels, int bytesPerPixel);

// Whether BlendPixels uses a wide kernel on this processor.
bool WideBandKernel();

}  // namespace bowmend
