#pragma once
// JPEG files straight into and out of a bitmap's own pixel buffer.

#include <cstdint>
#include <span>
#include <string>

namespace bowmend {

class TExtBitmap;
class TInputFile;

// Decodes fileName into bitmap (which may be absent). adoptFormat gives the bitmap the
// format that matches the file: 8 bits for grey, 24 for colour, 32 for four-channel
// files. Otherwise the bitmap keeps its 8 or 24 bits and the file is converted.
// scale: 1 one half, 2 one quarter, 3 one eighth, anything else full size.
// True when the bitmap holds the image; its MissingRows then counts the rows at the
// bottom that the file's data did not reach. Failures of the file give false: before
// the bitmap is touched when the file's header is unusable or the image too large
// for the file's bytes or for memory, with the bitmap at its new size when decoding
// fails. Only resizing the bitmap can raise.
bool ReadJpegIntoBitmap(TExtBitmap* bitmap, const std::string& fileName, bool adoptFormat,
                        std::uint8_t scale);
// The same, with why it failed in reason (empty on success): the codec's own text
// where it has one.
bool ReadJpegWithReason(TExtBitmap* bitmap, const std::string& fileName, bool adoptFormat,
                        std::uint8_t scale, std::string& reason);
// The same from the file's bytes in memory.
bool ReadJpegBytes(TExtBitmap& bitmap, std::span<const std::uint8_t> bytes, bool adoptFormat,
                   std::uint8_t scale, std::string& reason);
// The intake's reading, in the file's own format at full size. Raises EInvalidGraphic
// "Cannot read "NAME": not a JPEG file that can be read: REASON".
void LoadJpegFile(TExtBitmap& bitmap, const std::string& fileName);
void LoadJpegFile(TExtBitmap& bitmap, const TInputFile& file);

// Encodes an 8-bit or 24-bit bitmap at quality with comment as its comment marker:
// three YCbCr channels, or one grey channel when greyOutput and the bitmap is 8-bit.
// False, writing nothing, for an empty bitmap; every other failure raises EWriteError
// "Error writing JPEG to file", followed by the path and the reason (the system's or
// the codec's), and leaves any previous file as it was.
bool WriteBitmapAsJpeg(const TExtBitmap& bitmap, const std::string& fileName, std::int32_t quality,
                       const std::string& comment, bool greyOutput);

}  // namespace bowmend
