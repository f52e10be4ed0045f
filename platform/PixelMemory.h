#pragma once
// Zeroed memory for pixel buffers. Large blocks come straight from the system so
// that untouched pages cost nothing and first touches can use huge pages.

#include <cstddef>

namespace bowmend {

// Returns nullptr when the memory cannot be had. The block is zero-filled.
void* AllocatePixelMemory(std::size_t bytes) noexcept;
void FreePixelMemory(void* block, std::size_t bytes) noexcept;

}  // namespace bowmend
