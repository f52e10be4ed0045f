#pragma once
// The JPEG codec layer: one properties record per call, filled by the caller, read and
// written by the calls. Files are opened and closed within each read or write call.
// Paths and comments are passed as bytes (UTF-8 where the system needs an encoding).
// Reading also takes the file's bytes from memory instead of a path.

#include <cstdint>

#include "IJLTypes.h"

namespace bowmend {

// Puts the defaults into a zero-filled record: quality 75, YCbCr with H2V2 subsampling,
// BGR memory rows. Returns JpegOk.
TJpegStatus ijlInit(TJpegProperties* props) noexcept;
TJpegStatus ijlFree(TJpegProperties* props) noexcept;
TJpegStatus ijlRead(TJpegProperties* props, std::int32_t mode) noexcept;
TJpegStatus ijlWrite(TJpegProperties* props, std::int32_t mode) noexcept;
// Version 1.60: comments are written.
const TJpegLibVersion* ijlGetLibVersion() noexcept;

}  // namespace bowmend
