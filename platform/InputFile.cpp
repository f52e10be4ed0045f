#include "InputFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bowmend {

std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
#else
    return std::filesystem::path(path);
#endif
}

void CheckInputFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto status = fs::status(NativePath(path), error);
    if (!fs::exists(status)) {
        const bool missing = !error || error == std::errc::no_such_file_or_directory ||
                             error == std::errc::not_a_directory;
        if (missing) throw EFileNotFound("no such file");
        throw EFOpenError("cannot be opened: " + error.message(),
                          error == std::errc::permission_denied ? TErrorKind::Permission
                                                                : TErrorKind::NotAnImage);
    }
    if (fs::is_directory(status)) throw EFOpenError("is a folder, not an image file");
    if (!fs::is_regular_file(status))
        throw EFOpenError("is not a regular file (a pipe, socket or device is never read)");
}

namespace {

int OpenForReading(const std::string& path) {
#ifdef _WIN32
    return _wopen(NativePath(path).c_str(), _O_RDONLY | _O_BINARY);
#else
    // Non-blocking, so that a FIFO put in the file's place does not wait for a writer.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (handle < 0 || (fstat(handle, &info) == 0 && S_ISREG(info.st_mode))) return handle;
    ::close(handle);
    errno = EINVAL;
    return -1;
#endif
}

}  // namespace

TInputFile::TInputFile(const std::string& path) : FPath(path) {
    CheckInputFile(path);
    FHandle = OpenForReading(path);
    if (FHandle >= 0) return;
    const int error = errno;
    if (error == ENOENT) throw EFileNotFound("no such file");
    if (error == EINVAL)
        throw EFOpenError("is not a regular file (a pipe, socket or device is never read)");
    throw EFOpenError(std::string("cannot be opened: ") + std::strerror(error),
                      KindOfErrno(error, TErrorKind::NotAnImage));
}

TInputFile::~TInputFile() {
#ifdef _WIN32
    _close(FHandle);
#else
    ::close(FHandle);
#endif
}

int TInputFile::Reopen() const {
#ifdef _WIN32
    const int handle = _dup(FHandle);
    if (handle >= 0) _lseeki64(handle, 0, SEEK_SET);
#else
    const int handle = fcntl(FHandle, F_DUPFD_CLOEXEC, 0);
    if (handle >= 0) ::lseek(handle, 0, SEEK_SET);
#endif
    return handle;
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
#ifdef _WIN32
    const int handle = Reopen();
    if (handle < 0) return 0;
    _lseeki64(handle, static_cast<__int64>(offset), SEEK_SET);
    const int n = _read(handle, buffer, static_cast<unsigned>(count));
    _close(handle);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
#else
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const auto n =
            ::pread(FHandle, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
#endif
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error;
}

}  // namespace bowmend
