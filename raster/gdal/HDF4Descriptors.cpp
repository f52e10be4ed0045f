/*
 * Walks the chain of descriptor blocks in an HDF4 file through the caller's read function. Each
 * block has a six-byte head, a count and the offset of the next block, followed by twelve-byte
 * descriptors. Those that point at bytes go to the visitor while the furthest block end is kept,
 * so one walk serves both to find elements and to measure the file.
 */
#include "HDF4Descriptors.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace bowmend::gdal {

namespace {

constexpr std::array<std::uint8_t, 4> Hdf4Signature = {0x0e, 0x03, 0x13, 0x01};
// Descriptor blocks followed: enough for any real file, and a bound on a loop of them.
constexpr int MaxDescriptorBlocks = 1 << 16;
constexpr std::uint16_t NullTag = 1;

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

}  // namespace

std::optional<std::uint64_t> VisitHdf4Descriptors(
    const TReadAt& read, const std::function<void(const THdf4Descriptor&)>& visit) {
    std::array<std::uint8_t, 4> magic{};
    if (read(0, magic) != magic.size() || magic != Hdf4Signature) return std::nullopt;
    std::uint64_t end = magic.size();
    std::set<std::uint64_t> seen;
    for (std::uint64_t block = magic.size(); block != 0 && seen.size() < MaxDescriptorBlocks;) {
        // An offset met before means the chain loops; the walk stops and keeps the end found so
        // far.
        if (!seen.insert(block).second) break;
        std::array<std::uint8_t, 6> head{};
        if (read(block, head) != head.size()) return std::max(end, block + head.size());
        const std::uint64_t count = BigEndian(&head[0], 2);
        const std::uint64_t next = BigEndian(&head[2], 4);
        std::vector<std::uint8_t> descriptors(count * 12);
        // Raised before the read, so a cut block still counts whole: a block at 4 with 2
        // descriptors gives 4 + 6 + 24 = 34.
        end = std::max(end, block + head.size() + descriptors.size());
        if (read(block + head.size(), descriptors) != descriptors.size()) return end;
        for (std::size_t d = 0; d < count; ++d) {
            const std::uint8_t* p = &descriptors[d * 12];
            const auto tag = static_cast<std::uint16_t>(BigEndian(p, 2));
            const auto offset = static_cast<std::int32_t>(BigEndian(p + 4, 4));
            const auto length = static_cast<std::int32_t>(BigEndian(p + 8, 4));
            // Read as signed, an offset or length of 0xFFFFFFFF is -1 and is skipped, like an
            // empty element.
            if (tag == NullTag || offset < 0 || length <= 0) continue;
            visit({tag, std::uint64_t(offset), std::uint64_t(length)});
        }
        block = next;
    }
    return end;
}

}  // namespace bowmend::gdal
