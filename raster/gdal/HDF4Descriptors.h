#pragma once
// The descriptor blocks of an HDF4 file: where each of its elements lies. Walked for the
// file's declared end and for elements kept in other files; plain byte reads, so that
// tests and fuzzers can feed them.

#include <cstdint>
#include <functional>
#include <optional>

#include "HDFReadAt.h"

namespace bowmend::gdal {

struct THdf4Descriptor {
    std::uint16_t Tag = 0;
    std::uint64_t Offset = 0, Length = 0;
};

// Calls visit on every descriptor of an element with bytes, block by block. Returns the
// furthest end of the descriptor blocks, a block cut short counted whole; none when the
// bytes are no HDF4 file.
std::optional<std::uint64_t> VisitHdf4Descriptors(
    const TReadAt& read, const std::function<void(const THdf4Descriptor&)>& visit);

}  // namespace bowmend::gdal
