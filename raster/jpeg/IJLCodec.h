#pragma once
// What the JPEG codec layer's files share behind IJL.h. Never included outside raster/jpeg/.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. We leave
// with longjmp to the setjmp of the one function that drives libjpeg; so that no C++
// destructor is ever skipped, those functions and every callback that can fail keep
// only trivially destructible locals alive while libjpeg runs.

#include <csetjmp>
#include <cstddef>
#include <cstdint>

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "IJLTypes.h"

namespace bowmend {

class TAtomicFileWriter;

// libjpeg's own working memory (whole-image coefficient buffers of progressive files)
// stops here, like the pixel buffers of the raster layer.
constexpr std::uint64_t MaxCodecMemory = std::uint64_t{2} << 30;

struct TJpegErrorTrap {
    jpeg_error_mgr Manager;  // first, so that callbacks get from cinfo->err to the trap
    std::jmp_buf Jump;
    TJpegStatus Failure;
    char Message[JMSG_LENGTH_MAX];  // libjpeg's text of the error, or of the damage found
    // libjpeg's text of the first warning that says the coded data is damaged (a bad
    // code, a marker out of place, a segment cut short), or empty.
    char Damage[JMSG_LENGTH_MAX];
    // libjpeg's text of the end of the file met before its end marker, or empty.
    char EndedEarly[JMSG_LENGTH_MAX];
    // Where the data of the first scan ran out: the iMCU row, or -1 while it has not.
    long ShortFromRow;
};

// Points cinfo's error handling at trap: errors jump, warnings are counted in silence
// and those that tell of damage kept as text.
jpeg_error_mgr* InstallErrorTrap(TJpegErrorTrap& trap);
// Ends the libjpeg call in progress with status and message as the reason.
[[noreturn]] void FailJpeg(j_common_ptr cinfo, TJpegStatus status, const char* message);
// Copies text into a fixed buffer, cut to fit.
void CopyReason(char* to, std::size_t size, const char* text) noexcept;

// Where image row y (0 at the top) lies in the memory image.
struct TMemoryRows {
    std::uint8_t* Base;
    std::size_t Stride;
    std::int32_t Height;
    bool BottomUp;

    std::uint8_t* Row(std::int32_t y) const {
        const std::int32_t stored = BottomUp ? Height - 1 - y : y;
        return Base + Stride * static_cast<std::size_t>(stored);
    }
};

// Checks the memory side of props; JpegOk or JpegBadArgument. The layout alone is what
// the row calls need: they take rows from the caller instead of the pixel pointer.
TJpegStatus CheckMemoryImage(const TJpegProperties& props);
TJpegStatus CheckMemoryLayout(const TJpegProperties& props);
TMemoryRows MemoryRows(const TJpegProperties& props);

// Reading opens FileName itself, or takes a handle of its own on FileHandle, through
// platform/InputFile.h (OpenFileForReading, DuplicateFileHandle): a handle below 0
// means it could not be opened, and errno says why.
void AttachFileSource(j_decompress_ptr cinfo, int handle);
void AttachMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::uint64_t size);
// How many bytes of the source libjpeg has taken so far.
std::uint64_t BytesConsumed(j_decompress_ptr cinfo);
void AttachFileDestination(j_compress_ptr cinfo, TAtomicFileWriter& file);

// Fails with JpegTooLarge when the declared image needs far more coded data than the
// fileSize bytes of the source can hold (see DeclaredSize.h). Call after the header.
void CheckDeclaredSize(j_decompress_ptr cinfo, std::uint64_t fileSize);
// Fails with JpegTooMuchWork once the scans have decoded every coefficient more often
// than a valid progression can: many repeated scans of a large image take minutes.
void LimitScanWork(j_decompress_ptr cinfo);

// One file being decoded, whole or a few rows at a time. Each step below sets its own
// jump point and, on a failure, leaves the decoder failed for good.
struct TJpegDecoder {
    jpeg_decompress_struct Info;
    TJpegErrorTrap Trap;
    int Handle;
    bool Created;
    bool Started;
    bool Failed;
    TJpegColour Memory;
    JSAMPARRAY Line;  // one row of CMYK for files converted here
};

// Each gives its status and leaves the reason in props.Reason. Open reads the
// parameters into props; Start begins decoding into rows of props' memory side (its
// pixel pointer unused) at the size mode asks for; ReadRows takes the next count rows;
// Finish says how many rows the data ran short of.
TJpegStatus OpenDecoder(TJpegDecoder& d, TJpegProperties& props) noexcept;
TJpegStatus StartDecoder(TJpegDecoder& d, TJpegProperties& props, std::int32_t mode) noexcept;
TJpegStatus ReadDecoderRows(TJpegDecoder& d, TJpegProperties& props, std::uint8_t* const* rows,
                            std::int32_t count) noexcept;
TJpegStatus FinishDecoder(TJpegDecoder& d, TJpegProperties& props) noexcept;
void CloseDecoder(TJpegDecoder& d) noexcept;

// One file being encoded, in the same steps. The file is replaced only by Finish.
struct TJpegEncoder {
    jpeg_compress_struct Info;
    TJpegErrorTrap Trap;
    TAtomicFileWriter* File;
    bool Created;
    bool Failed;
    bool Widen;       // grey rows into a colour file
    JSAMPARRAY Line;  // one widened row
};

// Checks props before any file is made; StartEncoder takes e.File made after it.
TJpegStatus CheckEncodeRequest(TJpegProperties& props) noexcept;
TJpegStatus StartEncoder(TJpegEncoder& e, TJpegProperties& props) noexcept;
TJpegStatus WriteEncoderRows(TJpegEncoder& e, TJpegProperties& props,
                             const std::uint8_t* const* rows, std::int32_t count) noexcept;
TJpegStatus FinishEncoder(TJpegEncoder& e, TJpegProperties& props) noexcept;
void CloseEncoder(TJpegEncoder& e) noexcept;

TJpegStatus DecodeJpeg(TJpegProperties& props, std::int32_t mode) noexcept;
TJpegStatus EncodeJpeg(TJpegProperties& props) noexcept;

}  // namespace bowmend
