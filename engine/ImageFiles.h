#pragma once
// The files a correction reads and writes: BMP by the name's extension, JPEG for every
// other name, and the result in the input's own kind.

#include <string>
#include <string_view>

#include "ExtBitmap.h"

namespace bowmend {

constexpr int JpegQuality = 88;
// The comment of every JPEG result: 41 characters naming the author and a web site.
inline constexpr std::string_view JpegCreditLine = "Bowmend, Quorvane Software, quorvane.test";

enum class TImageKind { Bmp, Jpeg };

TImageKind ImageKindOf(const std::string& path);

// A decoded input and what it decides about the output.
struct TInputImage {
    TExtBitmap Image;
    std::string Path;
    TImageKind Kind = TImageKind::Jpeg;
};

// Raises EFOpenError for a path that names nothing or no regular file, without opening
// it (a FIFO would block), and EInvalidGraphic with the reason for a file that cannot
// be decoded.
void OpenInputImage(const std::string& path, TInputImage& input);

// Writes the result as 24-bit BMP or as colour JPEG with the credit line. Raises with
// the reason; an empty image is refused.
void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind);

}  // namespace bowmend
