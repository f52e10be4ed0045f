#pragma once
// Zeroed memory for pixel buffers. Large blocks come straight from the system so
// that untouched pages cost nothing and first touches can use huge pages.

#include <cstddef>
#include <cstdint>

namespace bowmend {

// No image or result takes more pixel memory than this; larger ones are refused before
// any is taken.
constexpr std::uint64_t MaxPixelBytes = std::uint64_t{2} << 30;

// Returns nullptr when the memory cannot be had. The block is zero-filled.
void* AllocatePixelMemory(std::size_t bytes) noexcept;
void FreePixelMemory(void* block, std::size_t bytes) noexcept;

}  // namespace bowmend
