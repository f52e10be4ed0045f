#pragma once
// How the checks of HDF files' own structures read them: plain byte reads at an offset,
// so that tests and fuzzers can feed them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace bowmend::gdal {

// Copies the file's bytes from offset into the span; returns how many there were.
using TReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

}  // namespace bowmend::gdal
