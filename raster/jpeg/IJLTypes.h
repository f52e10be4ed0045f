#pragma once
// The records and codes of the JPEG codec layer, shared by its calls and the code
// behind them.

#include <cstdint>
#include <type_traits>

namespace bowmend {

// Colour spaces, on the memory side and the file side.
enum class TJpegColour : std::int32_t {
    Other = 0,
    RGB = 1,
    BGR = 2,    // memory: blue, green, red
    YCbCr = 3,  // file: three channels
    Grey = 4,
    BGRA = 5,  // memory: blue, green, red, then alpha (255 for every decoded pixel)
    CMYK = 6,  // file: four channels, read only
    YCCK = 7,  // file: four channels, read only
};

// Chroma subsampling of a colour file.
enum class TJpegSubsampling : std::int32_t {
    None = 0,  // every channel at full resolution, the only choice for grey files
    H2V2 = 1,  // chroma halved both ways; what initialisation sets
    H2V1 = 2,  // chroma halved across only
};

// What ijlRead and ijlWrite do.
enum TJpegIoMode : std::int32_t {
    JpegReadParams = 0,  // file width, height, channels and colour space only
    JpegReadImage = 2,
    JpegWriteImage = 8,
    JpegReadHalf = 14,  // each side (n + 1) / 2
    JpegReadQuarter = 16,
    JpegReadEighth = 18,
};

// 0 is success; a positive status is an image delivered despite damaged data (the
// damaged part is filled in); a negative status is a failure.
enum TJpegStatus : std::int32_t {
    JpegOk = 0,
    JpegDamagedData = 1,
    JpegNotInitialised = -1,
    JpegBadArgument = -2,
    JpegUnsupported = -3,
    JpegCannotOpen = -4,
    JpegCodecError = -5,
    JpegTooLarge = -6,
    JpegWriteFailed = -7,
    JpegTooMuchWork = -8,  // more scans than any valid progression has
};

struct TJpegProperties {
    // Memory image. A negative height says the rows lie bottom-up (last row first);
    // each row is width * channels bytes followed by PadBytes unused bytes.
    std::uint8_t* MemPixels;
    std::int32_t MemWidth;
    std::int32_t MemHeight;
    std::int32_t MemPadBytes;
    std::int32_t MemChannels;
    TJpegColour MemColour;

    // File. The name is zero-terminated. Reading takes FileData instead when it is set,
    // else FileHandle, an open file read from its start and left open, when FileOpen
    // is set; FileName then only names it.
    const char* FileName;
    std::int32_t FileHandle;
    bool FileOpen;
    const std::uint8_t* FileData;
    std::uint64_t FileDataSize;
    std::int32_t FileWidth;
    std::int32_t FileHeight;
    std::int32_t FileChannels;
    TJpegColour FileColour;
    TJpegSubsampling FileSubsampling;

    // Coding.
    std::int32_t Quality;
    const char* Comment;  // not zero-terminated; nothing is written for length 0
    std::uint16_t CommentLength;

    // Set by the reads: the image rows (at the size read) that the data ran out
    // before, counted from the bottom; 0 when the first scan was whole.
    std::int32_t MissingRows;
    // Why the last call failed, or the first fault of data it read all the same;
    // empty when there was none. Zero-terminated.
    char Reason[200];

    std::uint32_t InitMark;  // set by ijlInit, cleared by ijlFree
};
// Callers fill the record with zero bytes before ijlInit.
static_assert(std::is_trivially_copyable_v<TJpegProperties>);

struct TJpegLibVersion {
    std::int32_t Major;
    std::int32_t Minor;
    const char* Name;
    const char* CodecVersion;
};

}  // namespace bowmend
