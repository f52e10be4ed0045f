#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/InputFile.h"

#ifdef _WIN32
#include <io.h>
#define BOWMEND_READ_FLAGS (O_RDONLY | O_BINARY)
#define lseek _lseeki64
#else
#include <unistd.h>
// Non-blocking, so that opening a FIFO does not wait for a writer.
#define BOWMEND_READ_FLAGS (O_RDONLY | O_CLOEXEC | O_NONBLOCK)
#endif

namespace bowmend {

std::uint64_t TStream::Remaining() const {
    const auto size = Size(), position = Position();
    return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError("Stream read error: the data ends early");
}

std::vector<std::uint8_t> TStream::ReadRest() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Remaining()));
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, FBytes.size() - std::min(FPosition, FBytes.size()));
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Seek(std::uint64_t position) {
    FPosition = static_cast<std::size_t>(std::min<std::uint64_t>(position, FBytes.size()));
}

namespace {

// Folders, FIFOs and devices are refused: only a regular file has a size to read to.
int NotARegularFile(const struct stat& info) {
#ifdef S_ISREG
    if (S_ISREG(info.st_mode)) return 0;
#else
    if ((info.st_mode & S_IFMT) == S_IFREG) return 0;
#endif
    return (info.st_mode & S_IFMT) == S_IFDIR ? EISDIR : EINVAL;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) {
    FHandle = ::open(fileName.c_str(), BOWMEND_READ_FLAGS);
    struct stat info {};
    int error = errno;
    if (FHandle >= 0) {
        error = fstat(FHandle, &info) != 0 ? errno : NotARegularFile(info);
        if (error != 0) {
            ::close(FHandle);
            FHandle = -1;
        }
    }
    if (FHandle < 0) {
        const std::string why = error == EINVAL ? "Not a regular file" : std::strerror(error);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + why,
                          KindOfErrno(error, TErrorKind::NotAnImage));
    }
    FSize = static_cast<std::uint64_t>(info.st_size);
}

TFileStream::TFileStream(const TInputFile& file) {
    FHandle = file.Reopen();
    struct stat info {};
    if (FHandle < 0 || fstat(FHandle, &info) != 0) {
        const int error = errno;
        if (FHandle >= 0) ::close(FHandle);
        FHandle = -1;
        throw EFOpenError("Cannot open file \"" + file.Path() + "\". " + std::strerror(error));
    }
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
#ifdef _WIN32
        const auto n = ::read(FHandle, p + done, static_cast<unsigned>(want));
#else
        // At the stream's own place, which other handles on the same file never move.
        const auto n = ::pread(FHandle, p + done, want, static_cast<off_t>(FPosition + done));
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(std::string("Stream read error: ") + std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    FPosition += done;
    return done;
}

void TFileStream::Seek(std::uint64_t position) {
#ifdef _WIN32
    if (::lseek(FHandle, static_cast<off_t>(position), SEEK_SET) < 0)
        throw EReadError(std::string("Stream read error: ") + std::strerror(errno));
#endif
    FPosition = position;
}

}  // namespace bowmend
