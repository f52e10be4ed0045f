#include "HDFDeclaredEnd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace bowmend::gdal {

namespace {

constexpr std::array<std::uint8_t, 8> Hdf5Signature = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 4> Hdf4Signature = {0x0e, 0x03, 0x13, 0x01};
// Descriptor blocks followed: enough for any real file, and a bound on a loop of them.
constexpr int MaxDescriptorBlocks = 1 << 16;
constexpr std::uint16_t NullTag = 1;

std::uint64_t LittleEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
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
    std::array<std::uint8_t, 4> magic{};
    if (read(0, magic) != magic.size() || magic != Hdf4Signature) return std::nullopt;
    std::uint64_t end = magic.size();
    std::set<std::uint64_t> seen;
    for (std::uint64_t block = magic.size(); block != 0 && seen.size() < MaxDescriptorBlocks;) {
        if (!seen.insert(block).second) break;
        std::array<std::uint8_t, 6> head{};
        if (read(block, head) != head.size()) return std::max(end, block + head.size());
        const std::uint64_t count = BigEndian(&head[0], 2);
        const std::uint64_t next = BigEndian(&head[2], 4);
        std::vector<std::uint8_t> descriptors(count * 12);
        const std::uint64_t blockEnd = block + head.size() + descriptors.size();
        end = std::max(end, blockEnd);
        if (read(block + head.size(), descriptors) != descriptors.size()) return end;
        for (std::size_t d = 0; d < count; ++d) {
            const std::uint8_t* p = &descriptors[d * 12];
            const auto offset = static_cast<std::int32_t>(BigEndian(p + 4, 4));
            const auto length = static_cast<std::int32_t>(BigEndian(p + 8, 4));
            if (BigEndian(p, 2) == NullTag || offset < 0 || length <= 0) continue;
            end = std::max(end, std::uint64_t(offset) + std::uint64_t(length));
        }
        block = next;
    }
    return end;
}

}  // namespace bowmend::gdal
