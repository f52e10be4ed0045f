#pragma once
// How much image a file may declare for the bytes it holds. Every reader asks this
// before it takes pixel memory, so that memory stays in proportion to the file.
//
// Each format knows the fewest bytes of coded data its declared image needs even at
// the densest coding it allows (a full row per row for plain BMP rows, one delta
// escape per 255 rows for BMP run lengths, two bits a block for sequential JPEG, one
// bit a block for progressive JPEG). Short data is allowed, so that a cut-off
// download still shows its top, but only down to one sixteenth of that need; and a
// small image is always allowed, whatever its data.

#include <cstdint>

namespace bowmend {

constexpr std::uint64_t FreeImageBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t MaxShortfall = 16;

// imageBytes: the memory the declared image takes; neededBytes: the fewest bytes of
// coded data it can come from; heldBytes: what the file holds of them.
constexpr bool DeclaresTooMuch(std::uint64_t imageBytes, std::uint64_t neededBytes,
                               std::uint64_t heldBytes) {
    return imageBytes > FreeImageBytes && neededBytes / MaxShortfall > heldBytes;
}

}  // namespace bowmend
