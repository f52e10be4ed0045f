#include "JPEG_IO.h"

#include "BMPFormat.h"
#include "Exceptions.h"
#include "ExtBitmap.h"
#include "FileExists.h"
#include "IJL.h"
#include "Premultiply.h"

namespace bowmend {

namespace {

const char* const WriteErrorMessage = "Error writing JPEG to file";
// A comment marker's 16-bit length counts its own two bytes.
constexpr std::size_t MaxCommentBytes = 65533;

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

int ChannelsOf(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf8bit:
            return 1;
        case TPixelFormat::pf24bit:
            return 3;
        default:
            return 0;
    }
}

TPixelFormat FormatFor(int channels) {
    return channels == 1   ? TPixelFormat::pf8bit
           : channels == 3 ? TPixelFormat::pf24bit
                           : TPixelFormat::pf32bit;
}

TJpegColour MemoryColourFor(int channels) {
    return channels == 1 ? TJpegColour::Grey : channels == 3 ? TJpegColour::BGR : TJpegColour::BGRA;
}

int Reduce(int size, std::uint8_t scale) {
    switch (scale) {
        case 1:
            return (size + 1) / 2;
        case 2:
            return (size + 3) / 4;
        case 3:
            return (size + 7) / 8;
        default:
            return size;
    }
}

std::int32_t ReadMode(std::uint8_t scale) {
    switch (scale) {
        case 1:
            return JpegReadHalf;
        case 2:
            return JpegReadQuarter;
        case 3:
            return JpegReadEighth;
        default:
            return JpegReadImage;
    }
}

// Refused before any pixel memory is taken, like BMP files.
bool SizeAllowed(int width, int height, TPixelFormat format) {
    return width > 0 && height > 0 &&
           RowStride(width, format) * static_cast<std::uint64_t>(height) <= MaxPixelBytes;
}

// The bitmap's pixel buffer, rows top-down as TExtBitmap keeps them.
void DescribeMemory(TJpegProperties& props, const TExtBitmap& bitmap, int channels) {
    props.MemPixels = const_cast<std::uint8_t*>(bitmap.ScanLine(0));
    props.MemWidth = bitmap.Width();
    props.MemHeight = bitmap.Height();
    props.MemChannels = channels;
    props.MemColour = MemoryColourFor(channels);
    const std::int64_t rowBytes = std::int64_t{bitmap.Width()} * channels;
    props.MemPadBytes = static_cast<std::int32_t>(3 - (rowBytes + 3) % 4);
}

// Empties the bitmap, gives it the format, then the size. The decoder writes every
// pixel, so the new buffer is not filled with the brush colour first.
void PrepareBitmap(TExtBitmap& bitmap, bool adoptFormat, int channels, int width, int height) {
    bitmap.SetHeight(0);
    bitmap.SetWidth(0);
    if (adoptFormat) bitmap.SetPixelFormat(FormatFor(channels));
    bitmap.Allocate(width, height, bitmap.PixelFormat());
    bitmap.Modified();
}

bool TryWrite(TJpegProperties& props, const TExtBitmap& bitmap, const std::string& fileName,
              std::int32_t quality, const std::string& comment, bool greyOutput) {
    if (WritesComments(*ijlGetLibVersion())) {
        if (comment.size() > MaxCommentBytes) return false;
        props.Comment = comment.data();
        props.CommentLength = static_cast<std::uint16_t>(comment.size());
    }
    const int channels = ChannelsOf(bitmap.PixelFormat());
    if (channels == 0)
        throw EInvalidGraphicOperation("Cannot save bitmap as JPEG with specified PixelFormat");
    DescribeMemory(props, bitmap, channels);
    props.FileName = fileName.c_str();
    props.FileWidth = bitmap.Width();
    props.FileHeight = bitmap.Height();
    props.FileChannels = 3;
    props.FileColour = TJpegColour::YCbCr;
    if (greyOutput && channels == 1) {
        props.FileChannels = 1;
        props.FileColour = TJpegColour::Grey;
        props.FileSubsampling = TJpegSubsampling::None;
    }
    props.Quality = quality;
    return ijlWrite(&props, JpegWriteImage) == JpegOk;
}

}  // namespace

bool WritesComments(const TJpegLibVersion& version) {
    return version.Major == 1 && version.Minor >= 51;
}

bool ReadJpegIntoBitmap(TExtBitmap* bitmap, const std::string& fileName, bool adoptFormat,
                        std::uint8_t scale) {
    if (bitmap == nullptr || !FileExists(fileName)) return false;
    int channels = ChannelsOf(bitmap->PixelFormat());
    if (channels == 0 && !adoptFormat) return false;
    TJpegRecord record;
    if (!record.Initialised()) return false;
    TJpegProperties& props = record.Props;
    props.FileName = fileName.c_str();
    if (ijlRead(&props, JpegReadParams) != JpegOk) return false;
    const int width = Reduce(props.FileWidth, scale);
    const int height = Reduce(props.FileHeight, scale);
    const int fileChannels = props.FileChannels;
    if (fileChannels != 1 && fileChannels != 3 && fileChannels != 4) return false;
    if (adoptFormat) channels = fileChannels;
    if (!SizeAllowed(width, height, FormatFor(channels))) return false;

    PrepareBitmap(*bitmap, adoptFormat, channels, width, height);
    DescribeMemory(props, *bitmap, channels);
    const TJpegStatus status = ijlRead(&props, ReadMode(scale));
    if (channels == 4) PremultiplyAlpha(*bitmap);
    if (status < 0) return false;
    bitmap->Modified();
    return true;
}

bool WriteBitmapAsJpeg(const TExtBitmap& bitmap, const std::string& fileName, std::int32_t quality,
                       const std::string& comment, bool greyOutput) {
    if (bitmap.Empty()) return false;
    TJpegRecord record;
    if (!record.Initialised()) throw EWriteError(WriteErrorMessage);
    bool written = false;
    try {
        written = TryWrite(record.Props, bitmap, fileName, quality, comment, greyOutput);
    } catch (...) {
        // Whatever went wrong, the caller hears of it as the one write error below.
    }
    if (!written) throw EWriteError(WriteErrorMessage);
    return true;
}

}  // namespace bowmend
