#pragma once
// What the JPEG readings and writings of this layer share, whole or row by row: the
// codec record, the checks made before any pixel memory or file, and the texts of
// their failures.

#include <cstdint>
#include <span>
#include <string>

#include "IJL.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TInputFile;
class TJpegRowReader;

// Zero-filled and initialised; released on every way out.
class TJpegRecord {
public:
    TJpegRecord() : Props{} { FInitialised = ijlInit(&Props) == JpegOk; }
    ~TJpegRecord() {
        if (FInitialised) ijlFree(&Props);
    }
    TJpegRecord(const TJpegRecord&) = delete;
    TJpegRecord& operator=(const TJpegRecord&) = delete;
    bool Initialised() const { return FInitialised; }

    TJpegProperties Props;

private:
    bool FInitialised = false;
};

// A file name, an open file, or the file's bytes.
struct TJpegInput {
    const std::string* FileName = nullptr;
    std::span<const std::uint8_t> Bytes;
    const TInputFile* File = nullptr;
};

TPixelFormat FormatFor(int channels);

// The file side of the record, then its parameters (through rows when given, else
// ijlRead): false with the reason when the file cannot be taken.
bool ReadParameters(TJpegProperties& props, const TJpegInput& input, std::string& reason,
                    TJpegRowReader* rows = nullptr);
// Refused before any pixel memory is taken, like BMP files; false with the reason.
bool CheckImageSize(int width, int height, TPixelFormat format, std::string& reason);
// "Cannot read "NAME": not a JPEG file that can be read: REASON".
std::string UnreadableJpeg(const std::string& fileName, const std::string& reason);

// The file side and the coding of a colour file (or a grey one, for greyOutput and
// one channel) of this size: false with the reason when it cannot be written.
bool DescribeJpegFile(TJpegProperties& props, const std::string& fileName, int width, int height,
                      int channels, std::int32_t quality, const std::string& comment,
                      bool greyOutput, std::string& reason);
// Whether a codec layer of this version writes comments.
bool WritesComments(const TJpegLibVersion& version);

// "Error writing JPEG to file", then the path and the reason.
std::string JpegWriteFailure(const std::string& fileName, const std::string& reason);

}  // namespace bowmend
