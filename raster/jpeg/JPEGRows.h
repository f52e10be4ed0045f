#pragma once
// JPEG files row by row through the codec layer's row calls, with the checks and the
// messages of LoadJpegFile and WriteBitmapAsJpeg.

#include <cstdint>
#include <memory>
#include <string>

#include "raster/image/PictureRows.h"

namespace bowmend {

class TInputFile;

// The file's rows as LoadJpegFile reads them: grey files as 8-bit grey, colour files as
// 24 bits, four-channel files as the 24-bit colours they show. Raises its EInvalidGraphic.
std::unique_ptr<TPictureRowReader> OpenJpegRows(const std::string& fileName);
std::unique_ptr<TPictureRowReader> OpenJpegRows(const TInputFile& file);

// A colour JPEG of 24-bit rows as WriteBitmapAsJpeg writes it. Raises its EWriteError.
std::unique_ptr<TPictureRowWriter> CreateJpegRows(const std::string& fileName, int width,
                                                  int height, std::int32_t quality,
                                                  const std::string& comment);

}  // namespace bowmend
