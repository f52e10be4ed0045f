#pragma once
// Reading an input and writing its result the way the window's Load and Process do, so
// that the command line does exactly the same.

#include <string>
#include <string_view>

#include "ExtBitmap.h"

namespace bowmend {

constexpr int JpegQuality = 88;
// The comment of every JPEG result: 41 characters naming the author and a web site.
inline constexpr std::string_view JpegCreditLine = "Bowmend, Quorvane Software, quorvane.test";

// BMP by extension, anything else as JPEG in the format that fits the file. Returns
// false when the JPEG reader does not take the file; BMP failures raise.
bool ReadInputImage(TExtBitmap& image, const std::string& path);

// Writes the result as BMP (saveAsBitmap) or as colour JPEG with the credit line.
// Returns false when the JPEG writer had nothing to write; failures raise.
bool WriteResultImage(TExtBitmap& result, const std::string& outputPath, bool saveAsBitmap);

// The result image of a load: 24-bit, black where nothing was drawn, the source's size.
void SizeResultImage(TExtBitmap& result, const TExtBitmap& source);

}  // namespace bowmend
