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

// The formats files are read from and results written in, for every front end's choices
// (file dialogs, Save As): a new format is added here once.
struct TImageFormat {
    TImageKind Kind;
    std::string_view Name;        // as a file dialog lists it
    std::string_view Extensions;  // lower case, space-separated; a result gets the first
    bool Writable;
    bool HasQuality;  // written at a quality the user may pick
};

inline constexpr TImageFormat ImageFormats[] = {
    {TImageKind::Bmp, "BMP image", ".bmp", true, false},
    {TImageKind::Jpeg, "JPEG image", ".jpg .jpeg", true, true},
};

// The format one of whose extensions ends path, in any case; none when no format's does.
const TImageFormat* ImageFormatOfName(const std::string& path);
// path as a result of format is named: unchanged when it ends in one of the format's
// extensions, else with the format's first extension appended.
std::string NameInFormat(const std::string& path, const TImageFormat& format);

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

// Writes the result as 24-bit BMP or as colour JPEG at jpegQuality (1 to 100) with the
// credit line. Raises with the reason; an empty image is refused.
void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind,
                      int jpegQuality = JpegQuality);

}  // namespace bowmend
