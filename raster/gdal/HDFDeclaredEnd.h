#pragma once
// How long an HDF file says it is, from its own structures: what tells a file cut short
// from one no driver knows, since GDAL's drivers say "not recognized" or "No such file
// or directory" of both. Plain byte checks, so that tests and fuzzers can feed them.

#include <cstdint>
#include <optional>

#include "HDFReadAt.h"

namespace bowmend::gdal {

// The end of an HDF5 file as its superblock gives it; none when the bytes are no HDF5
// file or a superblock of a version not known here.
std::optional<std::uint64_t> Hdf5DeclaredEnd(const TReadAt& read, std::uint64_t fileSize);

// The furthest end of an HDF4 file's descriptor blocks and the elements they describe;
// none when the bytes are no HDF4 file.
std::optional<std::uint64_t> Hdf4DeclaredEnd(const TReadAt& read);

}  // namespace bowmend::gdal
