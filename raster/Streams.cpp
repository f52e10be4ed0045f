/*
 * Supplies the reading helpers shared by all streams and the two sources behind them, bytes in
 * memory and an open file. ReadBuffer and ReadRest rest on each type's own Read, which may deliver
 * less than asked: ReadBuffer raises EReadError then, ReadRest shortens its result.
 */
#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Exceptions.h"

#ifdef _WIN32
#include <io.h>
// Without O_BINARY, Windows would translate line ends within the data.
#define BOWMEND_READ_FLAGS (O_RDONLY | O_BINARY)
#define lseek _lseeki64
#else
#include <unistd.h>
#define BOWMEND_READ_FLAGS (O_RDONLY | O_CLOEXEC)
#endif

namespace bowmend {

std::uint64_t TStream::Remaining() const {
    const auto size = Size(), position = Position();
    // A file position may lie past the end, where the unsigned subtraction would wrap.
    return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

std::vector<std::uint8_t> TStream::ReadRest() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Remaining()));
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // At position 8 of 10 bytes, a request for 5 yields 2.
    const std::size_t n = std::min(count, FBytes.size() - std::min(FPosition, FBytes.size()));
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Seek(std::uint64_t position) {
    FPosition = static_cast<std::size_t>(std::min<std::uint64_t>(position, FBytes.size()));
}

TFileStream::TFileStream(const std::string& fileName) {
    FHandle = ::open(fileName.c_str(), BOWMEND_READ_FLAGS);
    struct stat info {};
    if (FHandle >= 0 && (fstat(FHandle, &info) != 0 || S_ISDIR(info.st_mode))) {
        // The reason is saved first because close may overwrite errno.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(FHandle);
        FHandle = -1;
        errno = error;
    }
    if (FHandle < 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    FSize = static_cast<std::uint64_t>(info.st_size);
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Large reads go in slices the system accepts everywhere.
        const std::size_t want = std::min<std::size_t>(count - done, std::size_t{1} << 30);
        const auto n = ::read(FHandle, p + done, static_cast<unsigned>(want));
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError("Stream read error");
        // End of file: the caller gets the short count.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    FPosition += done;
    return done;
}

void TFileStream::Seek(std::uint64_t position) {
    if (::lseek(FHandle, static_cast<off_t>(position), SEEK_SET) < 0)
        throw EReadError("Stream read error");
    // Not limited to the size, unlike the memory stream.
    FPosition = position;
}

}  // namespace bowmend
