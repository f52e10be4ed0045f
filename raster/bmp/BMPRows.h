#pragma once
// BMP files row by row: read with seeks from the rows' places, since most files store
// the bottom row first, and written with the rows put at their places in the file.

#include <memory>
#include <string>

#include "raster/image/PictureRows.h"

namespace bowmend {

class TInputFile;

// A reader of the file's rows as LoadFromFile would read them, or none for files only
// the whole reading takes as it does: those it repairs or retries, formats other than
// plain 8 and 24 bits, empty images.
std::unique_ptr<TPictureRowReader> OpenBmpRows(const std::string& fileName);
std::unique_ptr<TPictureRowReader> OpenBmpRows(const TInputFile& file);

// A 24-bit bottom-up file as SaveToFile writes it. Raises as SaveToFile does.
std::unique_ptr<TPictureRowWriter> CreateBmpRows(const std::string& fileName, int width,
                                                 int height);

}  // namespace bowmend
