/*
 * Moves whole JPEG images between a file or its bytes and a bitmap's own pixel buffer. The reading
 * calls all end in ReadJpeg, which reads the header, checks the size, resizes the bitmap and only
 * then decodes into it; they differ in their source and in whether a failure is returned or
 * thrown. WriteBitmapAsJpeg describes the bitmap through TryWrite and gathers the failures into
 * one EWriteError. Each call has its own codec record, released when the call ends.
 */
#include "JPEG_IO.h"

#include "IJL.h"
#include "JPEGRecord.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/Premultiply.h"

namespace bowmend {

namespace {

bool Fail(std::string& reason, std::string why) {
    reason = std::move(why);
    return false;
}

// 0 marks a format the codec is not given as it stands, 32 bits included. A writing refuses it; a
// reading accepts it only when the bitmap is to adopt the file's format.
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

TJpegColour MemoryColourFor(int channels) {
    return channels == 1 ? TJpegColour::Grey : channels == 3 ? TJpegColour::BGR : TJpegColour::BGRA;
}

// Rounds up, so that no side shrinks to 0: 1001 pixels at scale 2 give 1004 / 4 = 251. The bitmap
// is allocated from this result, so it has to equal the size the codec delivers for ReadMode of
// the same scale.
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

// The bitmap's pixel buffer, rows top-down as TExtBitmap keeps them.
void DescribeMemory(TJpegProperties& props, const TExtBitmap& bitmap, int channels) {
    // The record has one pixel pointer for both directions, hence the cast when the bitmap is only
    // read.
    props.MemPixels = const_cast<std::uint8_t*>(bitmap.ScanLine(0));
    props.MemWidth = bitmap.Width();
    props.MemHeight = bitmap.Height();
    props.MemChannels = channels;
    props.MemColour = MemoryColourFor(channels);
    const std::int64_t rowBytes = std::int64_t{bitmap.Width()} * channels;
    // The bytes that fill a row up to a multiple of four. 5 pixels of 3 channels are 15 bytes: 3 -
    // 18 % 4 = 1. 4 pixels are 12 bytes: 3 - 15 % 4 = 0.
    props.MemPadBytes = static_cast<std::int32_t>(3 - (rowBytes + 3) % 4);
}

// Empties the bitmap, gives it the format, then the size. The decoder writes every
// pixel, so the new buffer is not filled with the brush colour first.
void PrepareBitmap(TExtBitmap& bitmap, bool adoptFormat, int channels, int width, int height) {
    // Emptied first, so the change of format finds no old pixels to convert.
    bitmap.SetHeight(0);
    bitmap.SetWidth(0);
    if (adoptFormat) bitmap.SetPixelFormat(FormatFor(channels));
    bitmap.Allocate(width, height, bitmap.PixelFormat());
    bitmap.Modified();
}

bool ReadJpeg(TExtBitmap* bitmap, const TJpegInput& input, bool adoptFormat, std::uint8_t scale,
              std::string& reason) {
    reason.clear();
    if (bitmap == nullptr) return Fail(reason, "there is no bitmap to read into");
    int channels = ChannelsOf(bitmap->PixelFormat());
    if (channels == 0 && !adoptFormat)
        return Fail(reason, "the bitmap has neither 8 nor 24 bits per pixel");
    TJpegRecord record;
    if (!record.Initialised()) return Fail(reason, "the codec could not start");
    TJpegProperties& props = record.Props;
    if (!ReadParameters(props, input, reason)) return false;
    const int width = Reduce(props.FileWidth, scale);
    const int height = Reduce(props.FileHeight, scale);
    // Without adoptFormat the count stays the bitmap's own, and the codec converts the file's
    // channels to it.
    if (adoptFormat) channels = props.FileChannels;
    // The reduced size counts, not the file's: 40000 x 30000 at 24 bits needs 3.6 billion bytes
    // and is refused, but at scale 1 it becomes 20000 x 15000 with 900 million and passes. Up to
    // here the bitmap is untouched.
    if (!CheckImageSize(width, height, FormatFor(channels), reason)) return false;

    PrepareBitmap(*bitmap, adoptFormat, channels, width, height);
    DescribeMemory(props, *bitmap, channels);
    const TJpegStatus status = ijlRead(&props, ReadMode(scale));
    // Done before the status is looked at, so the pixels are premultiplied after a failed decoding
    // too.
    if (channels == 4) PremultiplyAlpha(*bitmap);
    if (status < 0) return Fail(reason, props.Reason);
    bitmap->MissingRows = props.MissingRows;
    bitmap->Damage = status == JpegDamagedData ? props.Reason : "";
    // Called again because the codec wrote into the buffer directly, after the call in
    // PrepareBitmap.
    bitmap->Modified();
    return true;
}

// Throws nothing; false with the reason when nothing was written.
bool TryWrite(TJpegProperties& props, const TExtBitmap& bitmap, const std::string& fileName,
              std::int32_t quality, const std::string& comment, bool greyOutput,
              std::string& reason) {
    const int channels = ChannelsOf(bitmap.PixelFormat());
    if (!DescribeJpegFile(props, fileName, bitmap.Width(), bitmap.Height(), channels, quality,
                          comment, greyOutput, reason))
        return false;
    // Has to come before DescribeMemory, where 0 channels would pass for BGRA.
    if (channels == 0) return Fail(reason, "Cannot save bitmap as JPEG with specified PixelFormat");
    DescribeMemory(props, bitmap, channels);
    if (ijlWrite(&props, JpegWriteImage) != JpegOk) return Fail(reason, props.Reason);
    return true;
}

}  // namespace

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

void LoadJpegFile(TExtBitmap& bitmap, const std::string& fileName) {
    std::string reason;
    if (!ReadJpeg(&bitmap, {&fileName, {}}, true, 0, reason))
        throw EInvalidGraphic(UnreadableJpeg(fileName, reason));
}

void LoadJpegFile(TExtBitmap& bitmap, const TInputFile& file) {
    std::string reason;
    if (!ReadJpeg(&bitmap, {nullptr, {}, &file}, true, 0, reason))
        throw EInvalidGraphic(UnreadableJpeg(file.Path(), reason));
}

bool WriteBitmapAsJpeg(const TExtBitmap& bitmap, const std::string& fileName, std::int32_t quality,
                       const std::string& comment, bool greyOutput) {
    // The one case that returns false; the failures after it are raised.
    if (bitmap.Empty()) return false;
    TJpegRecord record;
    if (!record.Initialised())
        throw EWriteError(JpegWriteFailure(fileName, "the codec could not start"));
    std::string reason;
    bool written = false;
    try {
        written = TryWrite(record.Props, bitmap, fileName, quality, comment, greyOutput, reason);
    } catch (const std::exception& e) {
        // Whatever went wrong, the caller hears of it as the one write error below.
        reason = e.what();
    }
    // Thrown outside the try block, so the handler above cannot catch it and wrap the message
    // twice.
    if (!written) throw EWriteError(JpegWriteFailure(fileName, reason));
    return true;
}

}  // namespace bowmend
