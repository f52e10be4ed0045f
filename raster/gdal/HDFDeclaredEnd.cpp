#include "HDFDeclaredEnd.h"

#include <algorithm>
#include <array>

#include "HDF4Descriptors.h"

namespace bowmend::gdal {

namespace {

constexpr std::array<std::uint8_t, 8> Hdf5Signature = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

std::uint64_t LittleEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

// The superblock sits at 0, 512, 1024, 2048, ... after a user block.
std::optional<std::uint64_t> Hdf5SuperblockAt(const TReadAt& read, std::uint64_t fileSize) {
    for (std::uint64_t at = 0; at < fileSize; at = at ? at * 2 : 512) {
        std::array<std::uint8_t, 8> bytes{};
        if (read(at, bytes) == bytes.size() && bytes == Hdf5Signature) return at;
    }
    return std::nullopt;
}

// Superblock versions 0 and 1 put the sizes at 13 and the base address at 24 or 28;
// versions 2 and 3 put them at 9 and 12. The end of file address follows the base
// address and one more address, relative to the base address.
std::optional<std::uint64_t> EndFromSuperblock(std::span<const std::uint8_t> block) {
    const int version = block[8];
    if (version > 3) return std::nullopt;
    const int offsetBytes = version < 2 ? block[13] : block[9];
    if (offsetBytes != 2 && offsetBytes != 4 && offsetBytes != 8) return std::nullopt;
    const std::size_t base = version == 0 ? 24 : version == 1 ? 28 : 12;
    const std::size_t end = base + 2 * std::size_t(offsetBytes);
    if (end + std::size_t(offsetBytes) > block.size()) return std::nullopt;
    const std::uint64_t baseAddress = LittleEndian(&block[base], offsetBytes);
    const std::uint64_t endAddress = LittleEndian(&block[end], offsetBytes);
    if (endAddress > UINT64_MAX - baseAddress) return std::nullopt;
    return baseAddress + endAddress;
}

}  // namespace

std::optional<std::uint64_t> Hdf5DeclaredEnd(const TReadAt& read, std::uint64_t fileSize) {
    const auto at = Hdf5SuperblockAt(read, fileSize);
    if (!at) return std::nullopt;
    std::array<std::uint8_t, 64> block{};
    const std::size_t got = read(*at, block);
    // A superblock cut within itself: the file ends before its own description does.
    if (got < 16) return *at + block.size();
    return EndFromSuperblock(std::span(block.data(), got));
}

std::optional<std::uint64_t> Hdf4DeclaredEnd(const TReadAt& read) {
    std::uint64_t elementsEnd = 0;
    const auto blocksEnd = VisitHdf4Descriptors(read, [&](const THdf4Descriptor& d) {
        elementsEnd = std::max(elementsEnd, d.Offset + d.Length);
    });
    if (!blocksEnd) return std::nullopt;
    return std::max(*blocksEnd, elementsEnd);
}

}  // namespace bowmend::gdal
