/*
 * Reads JPEG data from a named file or a span of bytes into a TExtBitmap, and writes bitmaps out
 * as JPEG files, with the ijl calls doing the coding. The read functions all end in ReadJpeg,
 * which fills one TJpegRecord in a fixed order: the source, the file's parameters, the bitmap's
 * memory, then the pixels. Writing fills the same kind of record in TryWrite before a single
 * ijlWrite. Inside, a failure travels as false with a reason; LoadJpegFile and WriteBitmapAsJpeg
 * turn it into an exception, while the other readers return false.
 */
#include "JPEG_IO.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "BMPFormat.h"
#include "Exceptions.h"
#include "ExtBitmap.h"
#include "FileExists.h"
#include "IJL.h"
#include "Premultiply.h"

namespace bowmend {

namespace {

const std::string WriteErrorMessage = "Error writing JPEG to file";
// A comment marker's 16-bit length counts its own two bytes.
constexpr std::size_t MaxCommentBytes = 65533;

// Zero-filled and initialised; released on every way out.
class TJpegRecord {
public:
    TJpegRecord() : Props{} { FInitialised = ijlInit(&Props) == JpegOk; }
    ~TJpegRecord() {
        // Only a record that ijlInit accepted is handed to ijlFree.
        if (FInitialised) ijlFree(&Props);
    }
    // A copy would pass the same record contents to ijlFree a second time.
    TJpegRecord(const TJpegRecord&) = delete;
    TJpegRecord& operator=(const TJpegRecord&) = delete;
    bool Initialised() const { return FInitialised; }

    TJpegProperties Props;

private:
    bool FInitialised = false;
};

// 0 marks a format that is not used as it stands. A 32-bit bitmap therefore cannot be written, and
// can be read into only when the file's format is adopted.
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

// Rounds up, so a partly filled last block still gives a pixel: 17 at scale 3 becomes (17 + 7) / 8
// = 3. Scales above 3 mean full size, like 0.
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

// Must treat each scale as Reduce does, since the buffer is sized by Reduce and filled in this
// mode.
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
    // The sign tests come first because a negative height would turn into a huge unsigned factor.
    return width > 0 && height > 0 &&
           RowStride(width, format) * static_cast<std::uint64_t>(height) <= MaxPixelBytes;
}

// The bitmap's pixel buffer, rows top-down as TExtBitmap keeps them.
void DescribeMemory(TJpegProperties& props, const TExtBitmap& bitmap, int channels) {
    // The record has one non-const pixel pointer for both directions, hence the cast. It points
    // into the bitmap's own buffer, so it must be taken after PrepareBitmap has allocated that
    // buffer.
    props.MemPixels = const_cast<std::uint8_t*>(bitmap.ScanLine(0));
    props.MemWidth = bitmap.Width();
    props.MemHeight = bitmap.Height();
    props.MemChannels = channels;
    props.MemColour = MemoryColourFor(channels);
    const std::int64_t rowBytes = std::int64_t{bitmap.Width()} * channels;
    // Bytes that bring a row up to a multiple of four. Five pixels of 3 channels take 15 bytes: 3
    // - 18 % 4 = 1. A row of 16 bytes gets 3 - 19 % 4 = 0.
    props.MemPadBytes = static_cast<std::int32_t>(3 - (rowBytes + 3) % 4);
}

// Empties the bitmap, gives it the format, then the size. The decoder writes every
// pixel, so the new buffer is not filled with the brush colour first.
void PrepareBitmap(TExtBitmap& bitmap, bool adoptFormat, int channels, int width, int height) {
    bitmap.SetHeight(0);
    bitmap.SetWidth(0);
    // Without adoption the bitmap keeps its own format, from which ReadJpeg has already derived
    // the channel count.
    if (adoptFormat) bitmap.SetPixelFormat(FormatFor(channels));
    bitmap.Allocate(width, height, bitmap.PixelFormat());
    bitmap.Modified();
}

// A file name, or the file's bytes.
struct TJpegInput {
    // When this is null, Bytes is the source. Both are borrowed and must outlive the read.
    const std::string* FileName = nullptr;
    std::span<const std::uint8_t> Bytes;
};

// The result is false in every case, so a caller can give the reason and leave in one statement.
bool Fail(std::string& reason, std::string why) {
    reason = std::move(why);
    return false;
}

std::string WhyUnreadable(const std::string& fileName) {
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (error) return error.message();
    return std::strerror(std::filesystem::is_directory(status) ? EISDIR : ENOENT);
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The file side of the record, then its parameters: false with the reason when the
// file cannot be taken, before the bitmap is touched.
bool ReadParameters(TJpegProperties& props, const TJpegInput& input, std::string& reason) {
    if (input.FileName != nullptr) {
        if (!FileExists(*input.FileName)) return Fail(reason, WhyUnreadable(*input.FileName));
        props.FileName = input.FileName->c_str();
    } else {
        // An empty span may have no address; the layer needs one to read from memory.
        static const std::uint8_t none = 0;
        props.FileData = input.Bytes.empty() ? &none : input.Bytes.data();
        props.FileDataSize = input.Bytes.size();
    }
    if (ijlRead(&props, JpegReadParams) != JpegOk) return Fail(reason, props.Reason);
    const int channels = props.FileChannels;
    if (channels != 1 && channels != 3 && channels != 4)
        return Fail(reason, std::to_string(channels) + " channels; only 1, 3 and 4 are read");
    return true;
}

// Everything that can be refused beforehand is checked before PrepareBitmap, so a refusal leaves
// the bitmap as it was. A decoding failure after that point leaves it already resized.
bool ReadJpeg(TExtBitmap* bitmap, const TJpegInput& input, bool adoptFormat, std::uint8_t scale,
              std::string& reason) {
    reason.clear();
    if (bitmap == nullptr) return Fail(reason, "there is no bitmap to read into");
    // Unless the format is adopted, the bitmap decides: a 24-bit one asks for three channels
    // whatever the file holds.
    int channels = ChannelsOf(bitmap->PixelFormat());
    if (channels == 0 && !adoptFormat)
        return Fail(reason, "the bitmap has neither 8 nor 24 bits per pixel");
    TJpegRecord record;
    if (!record.Initialised()) return Fail(reason, "the codec could not start");
    TJpegProperties& props = record.Props;
    if (!ReadParameters(props, input, reason)) return false;
    // The limit applies to the reduced size, so a file too large at full size may still be read at
    // a smaller scale.
    const int width = Reduce(props.FileWidth, scale);
    const int height = Reduce(props.FileHeight, scale);
    if (adoptFormat) channels = props.FileChannels;
    if (!SizeAllowed(width, height, FormatFor(channels)))
        return Fail(reason, SizeText(width, height) + " need more than 2 GiB");

    PrepareBitmap(*bitmap, adoptFormat, channels, width, height);
    DescribeMemory(props, *bitmap, channels);
    const TJpegStatus status = ijlRead(&props, ReadMode(scale));
    // Done before the status is looked at, so the pixels are premultiplied even when the call then
    // fails.
    if (channels == 4) PremultiplyAlpha(*bitmap);
    // Only a negative status fails here, while the parameter step insists on JpegOk. Any other
    // status counts as a picture, with MissingRows carried over to the bitmap.
    if (status < 0) return Fail(reason, props.Reason);
    bitmap->MissingRows = props.MissingRows;
    bitmap->Modified();
    return true;
}

// Throws nothing; false with the reason when nothing was written.
bool TryWrite(TJpegProperties& props, const TExtBitmap& bitmap, const std::string& fileName,
              std::int32_t quality, const std::string& comment, bool greyOutput,
              std::string& reason) {
    // A library that WritesComments turns down gets no comment, and the comment is then dropped
    // without an error. Otherwise the length is checked before it is narrowed to 16 bits.
    if (WritesComments(*ijlGetLibVersion())) {
        if (comment.size() > MaxCommentBytes)
            return Fail(reason, "the comment is longer than 65533 bytes");
        props.Comment = comment.data();
        props.CommentLength = static_cast<std::uint16_t>(comment.size());
    }
    const int channels = ChannelsOf(bitmap.PixelFormat());
    if (channels == 0) return Fail(reason, "Cannot save bitmap as JPEG with specified PixelFormat");
    DescribeMemory(props, bitmap, channels);
    props.FileName = fileName.c_str();
    props.FileWidth = bitmap.Width();
    props.FileHeight = bitmap.Height();
    // Three channels are the rule even for an 8-bit bitmap. Only greyOutput together with one
    // channel makes a grey file; for a 24-bit bitmap the flag has no effect.
    props.FileChannels = 3;
    props.FileColour = TJpegColour::YCbCr;
    if (greyOutput && channels == 1) {
        props.FileChannels = 1;
        props.FileColour = TJpegColour::Grey;
        props.FileSubsampling = TJpegSubsampling::None;
    }
    props.Quality = quality;
    if (ijlWrite(&props, JpegWriteImage) != JpegOk) return Fail(reason, props.Reason);
    return true;
}

// The fixed text, then the reason; the path once, unless the reason names it already.
std::string WriteFailure(const std::string& fileName, const std::string& reason) {
    const std::string quoted = "\"" + fileName + "\"";
    if (reason.find(quoted) != std::string::npos) return WriteErrorMessage + (": " + reason);
    return WriteErrorMessage + (" " + quoted + ": " + reason);
}

}  // namespace

// Accepts 1.51 and later within major version 1; 2.0 is turned down.
bool WritesComments(const TJpegLibVersion& version) {
    return version.Major == 1 && version.Minor >= 51;
}

bool ReadJpegIntoBitmap(TExtBitmap* bitmap, const std::string& fileName, bool adoptFormat,
                        std::uint8_t scale) {
    std::string reason;
    return ReadJpeg(bitmap, {&fileName, {}}, adoptFormat, scale, reason);
}

bool ReadJpegWithReason(TExtBitmap* bitmap, const std::string& fileName, bool adoptFormat,
                        std::uint8_t scale, std::string& reason) {
    return ReadJpeg(bitmap, {&fileName, {}}, adoptFormat, scale, reason);
}

bool ReadJpegBytes(TExtBitmap& bitmap, std::span<const std::uint8_t> bytes, bool adoptFormat,
                   std::uint8_t scale, std::string& reason) {
    return ReadJpeg(&bitmap, {nullptr, bytes}, adoptFormat, scale, reason);
}

// Full size, in the format that suits the file's channels: a grey file gives an 8-bit bitmap.
void LoadJpegFile(TExtBitmap& bitmap, const std::string& fileName) {
    std::string reason;
    if (!ReadJpeg(&bitmap, {&fileName, {}}, true, 0, reason))
        throw EInvalidGraphic("Cannot read \"" + fileName +
                              "\": not a JPEG file that can be read: " + reason);
}

bool WriteBitmapAsJpeg(const TExtBitmap& bitmap, const std::string& fileName, std::int32_t quality,
                       const std::string& comment, bool greyOutput) {
    // The only case that returns false, and no file is touched; the failures handled below throw
    // EWriteError.
    if (bitmap.Empty()) return false;
    TJpegRecord record;
    if (!record.Initialised())
        throw EWriteError(WriteFailure(fileName, "the codec could not start"));
    std::string reason;
    bool written = false;
    try {
        written = TryWrite(record.Props, bitmap, fileName, quality, comment, greyOutput, reason);
    } catch (const std::exception& e) {
        // Whatever went wrong, the caller hears of it as the one write error below.
        reason = e.what();
    }
    if (!written) throw EWriteError(WriteFailure(fileName, reason));
    return true;
}

}  // namespace bowmend
