/*
 * Gives the readers one interface over bytes in memory or an open file. The shared helpers build
 * on the virtual Read, Size and Position, so both kinds of stream treat early ends alike. A file
 * stream owns its handle from construction to destruction and keeps its own position.
 */
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/InputFile.h"

namespace bowmend {

std::uint64_t TStream::Remaining() const {
    const auto size = Size(), position = Position();
    // A file stream can be sought past its end, where the unsigned subtraction would wrap to a
    // huge count.
    return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError("Stream read error: the data ends early");
}

std::vector<std::uint8_t> TStream::ReadRest() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Remaining()));
    // Cut to what was really read, in case the file delivers less than its size promised.
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // The inner min keeps the subtraction from wrapping; at 8 of 10 bytes, asking for 5 gives 2.
    const std::size_t n = std::min(count, FBytes.size() - std::min(FPosition, FBytes.size()));
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Seek(std::uint64_t position) {
    FPosition = static_cast<std::size_t>(std::min<std::uint64_t>(position, FBytes.size()));
}

TFileStream::TFileStream(const std::string& fileName) {
    FHandle = OpenFileForReading(fileName);
    if (FHandle < 0) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        const std::string why = error == EINVAL ? "Not a regular file" : std::strerror(error);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + why,
                          KindOfErrno(error, TErrorKind::NotAnImage));
    }
    FSize = SizeOfOpenFile(FHandle);
}

TFileStream::TFileStream(const TInputFile& file) {
    FHandle = file.Reopen();
    if (FHandle < 0)
        throw EFOpenError("Cannot open file \"" + file.Path() + "\". " + std::strerror(errno));
    FSize = SizeOfOpenFile(FHandle);
}

TFileStream::~TFileStream() { CloseFileHandle(FHandle); }

// At the stream's own place, which other handles on the same file never move.
std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    const long long n = ReadFileAt(FHandle, buffer, count, FPosition);
    if (n < 0) throw EReadError(std::string("Stream read error: ") + std::strerror(errno));
    FPosition += static_cast<std::uint64_t>(n);
    return static_cast<std::size_t>(n);
}

// Not clamped, unlike the memory stream.
void TFileStream::Seek(std::uint64_t position) { FPosition = position; }

}  // namespace bowmend
