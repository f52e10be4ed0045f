/*
 * Fills the codec record for whole-image and row-by-row JPEG work, and makes the checks that come
 * before pixel memory is taken. A reading goes through ReadParameters, which names one source in
 * the record and has the header read, then through CheckImageSize; a writing goes through
 * DescribeJpegFile. These return false with a plain reason, which UnreadableJpeg or
 * JpegWriteFailure turns into the full message. The record keeps bare pointers to the names,
 * comment and bytes it is given, so those must outlive its use.
 */
#include "JPEGRecord.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "IJLRows.h"
#include "platform/FileExists.h"
#include "platform/InputFile.h"
#include "platform/PixelMemory.h"

namespace bowmend {

namespace {

const std::string WriteErrorMessage = "Error writing JPEG to file";
// A comment marker's 16-bit length counts its own two bytes.
constexpr std::size_t MaxCommentBytes = 65533;

bool Fail(std::string& reason, std::string why) {
    reason = std::move(why);
    return false;
}

// An error from the system gives its own text. Without one, a directory gets the text of EISDIR
// and anything else that of ENOENT.
std::string WhyUnreadable(const std::string& fileName) {
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (error) return error.message();
    return std::strerror(std::filesystem::is_directory(status) ? EISDIR : ENOENT);
}

}  // namespace

TPixelFormat FormatFor(int channels) {
    return channels == 1   ? TPixelFormat::pf8bit
           : channels == 3 ? TPixelFormat::pf24bit
                           : TPixelFormat::pf32bit;
}

bool ReadParameters(TJpegProperties& props, const TJpegInput& input, std::string& reason,
                    TJpegRowReader* rows) {
    if (input.File != nullptr) {
        props.FileName = input.File->Path().c_str();
        props.FileHandle = input.File->Handle();
        props.FileOpen = true;
    } else if (input.FileName != nullptr) {
        if (!FileExists(*input.FileName)) return Fail(reason, WhyUnreadable(*input.FileName));
        props.FileName = input.FileName->c_str();
    } else {
        // An empty span may have no address; the layer needs one to read from memory.
        static const std::uint8_t none = 0;
        // The stand-by byte is static because the record keeps its address after this function
        // returns.
        props.FileData = input.Bytes.empty() ? &none : input.Bytes.data();
        props.FileDataSize = input.Bytes.size();
    }
    const TJpegStatus status = rows ? rows->Open(props) : ijlRead(&props, JpegReadParams);
    // Stricter than the pixel readings: even the positive JpegDamagedData is a failure here.
    if (status != JpegOk) return Fail(reason, props.Reason);
    const int channels = props.FileChannels;
    if (channels != 1 && channels != 3 && channels != 4)
        return Fail(reason, std::to_string(channels) + " channels; only 1, 3 and 4 are read");
    return true;
}

// The signs are tested first, as a negative height cast to unsigned would become huge. The product
// is taken in 64 bits: 30000 x 30000 at 24 bits is 90000 * 30000 = 2,700,000,000 bytes, over 2
// GiB.
bool CheckImageSize(int width, int height, TPixelFormat format, std::string& reason) {
    if (width > 0 && height > 0 &&
        RowStride(width, format) * static_cast<std::uint64_t>(height) <= MaxPixelBytes)
        return true;
    return Fail(reason, std::to_string(width) + " x " + std::to_string(height) +
                            " pixels need more than 2 GiB");
}

bool WritesComments(const TJpegLibVersion& version) {
    return version.Major == 1 && version.Minor >= 51;
}

std::string UnreadableJpeg(const std::string& fileName, const std::string& reason) {
    return "Cannot read \"" + fileName + "\": not a JPEG file that can be read: " + reason;
}

bool DescribeJpegFile(TJpegProperties& props, const std::string& fileName, int width, int height,
                      int channels, std::int32_t quality, const std::string& comment,
                      bool greyOutput, std::string& reason) {
    // An older codec layer gets no comment and raises no complaint about its length.
    if (WritesComments(*ijlGetLibVersion())) {
        // Tested before the cast to 16 bits, which would turn 65536 bytes into length 0.
        if (comment.size() > MaxCommentBytes)
            return Fail(reason, "the comment is longer than 65533 bytes");
        props.Comment = comment.data();
        props.CommentLength = static_cast<std::uint16_t>(comment.size());
    }
    props.FileName = fileName.c_str();
    props.FileWidth = width;
    props.FileHeight = height;
    props.FileChannels = 3;
    props.FileColour = TJpegColour::YCbCr;
    // A grey bitmap without greyOutput stays a three-channel file.
    if (greyOutput && channels == 1) {
        props.FileChannels = 1;
        props.FileColour = TJpegColour::Grey;
        props.FileSubsampling = TJpegSubsampling::None;
    }
    props.Quality = quality;
    return true;
}

// The fixed text, then the reason; the path once, unless the reason names it already.
std::string JpegWriteFailure(const std::string& fileName, const std::string& reason) {
    const std::string quoted = "\"" + fileName + "\"";
    if (reason.find(quoted) != std::string::npos) return WriteErrorMessage + (": " + reason);
    return WriteErrorMessage + (" " + quoted + ": " + reason);
}

}  // namespace bowmend
