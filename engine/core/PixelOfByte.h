#pragma once
// For vector kernels on three-byte pixels: which of 16 pixels each of their 48 bytes
// belongs to, to spread one weight per pixel over its bytes 8 or 16 bytes at a time.

#include <cstdint>

namespace bowmend {

alignas(64) inline constexpr std::int32_t PixelOfByte[48] = {
    0, 0, 0, 1, 1, 1, 2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,
    8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};

}  // namespace bowmend
