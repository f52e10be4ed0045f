/*
 * Opens image files for reading and reads them by position, accepting only regular files. A path
 * is checked by name first, which gives clear errors, and the opened handle is checked again,
 * since the name may lead elsewhere by then. The low-level functions report failure through return
 * values and, where opening or reading fails, errno; TInputFile turns failed opens into exceptions
 * and owns the handle from then on.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace bowmend {

// On Windows the bytes are taken as UTF-8, and invalid ones throw; elsewhere they are used
// unchanged.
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
        // A missing file may be reported with or without an error code, so a clear code counts as
        // missing too. A file used as a folder within the path is treated the same way.
        const bool missing = !error || error == std::errc::no_such_file_or_directory ||
                             error == std::errc::not_a_directory;
        if (missing) throw EFileNotFound("no such file");
        throw EFOpenError("cannot be opened: " + error.message(),
                          error == std::errc::permission_denied ? TErrorKind::Permission
                                                                : TErrorKind::NotAnImage);
    }
    // Tested before the regular-file check, which would also refuse a folder but with a less
    // helpful message.
    if (fs::is_directory(status)) throw EFOpenError("is a folder, not an image file");
    if (!fs::is_regular_file(status))
        throw EFOpenError("is not a regular file (a pipe, socket or device is never read)");
}

// Returns a handle or -1 with errno set. TInputFile relies on EISDIR meaning a folder and EINVAL
// some other unsuitable file or a bad name.
int OpenFileForReading(const std::string& path) noexcept {
#ifdef _WIN32
    // _wopen reaches every name, whatever the ANSI code page; it refuses a folder with
    // EACCES, so folders are told apart first.
    std::filesystem::path native;
    try {
        native = NativePath(path);
    } catch (...) {
        errno = EINVAL;  // not UTF-8
        return -1;
    }
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
    }
    const int handle = _wopen(native.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    struct _stat64 info {};
    // A failed open leaves through here too, with the errno that _wopen set.
    if (handle < 0 || (_fstat64(handle, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG))
        return handle;
    _close(handle);
    errno = EINVAL;
    return -1;
#else
    // Non-blocking, so that a FIFO put in the file's place does not wait for a writer.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (handle < 0 || (fstat(handle, &info) == 0 && S_ISREG(info.st_mode))) return handle;
    ::close(handle);
    // Set after the close, which could overwrite errno.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
#endif
}

// The copy shares its file position with the original, so the rewind moves both. ReadFileAt passes
// its own offset and does not depend on that position.
int DuplicateFileHandle(int handle) noexcept {
#ifdef _WIN32
    const int copy = _dup(handle);
    if (copy >= 0) _lseeki64(copy, 0, SEEK_SET);
#else
    const int copy = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0) ::lseek(copy, 0, SEEK_SET);
#endif
    return copy;
}

void CloseFileHandle(int handle) noexcept {
    if (handle < 0) return;
#ifdef _WIN32
    _close(handle);
#else
    ::close(handle);
#endif
}

// 0 stands for an empty file and for a failed query alike.
std::uint64_t SizeOfOpenFile(int handle) noexcept {
#ifdef _WIN32
    struct _stat64 info {};
    return _fstat64(handle, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
#else
    struct stat info {};
    return fstat(handle, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
#endif
}

// Reads until count is reached or the file ends, so a result below count means the end was met. An
// error gives -1 even if earlier slices succeeded.
long long ReadFileAt(int handle, void* buffer, std::size_t count, std::uint64_t offset) noexcept {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Large reads go in slices the system accepts everywhere.
        const std::size_t want = std::min<std::size_t>(count - done, std::size_t{1} << 30);
#ifdef _WIN32
        const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
        if (file == INVALID_HANDLE_VALUE) return -1;  // errno is EBADF
        OVERLAPPED at{};
        // The 64-bit offset is split in two halves: 5368709120, or 5 GiB, gives OffsetHigh 1 and
        // Offset 1073741824.
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD n = 0;
        if (!ReadFile(file, bytes + done, static_cast<DWORD>(want), &n, &at)) {
            // Reading at or past the end is reported as an error here, but counts as a normal end.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            errno = EIO;
            return -1;
        }
#else
        const auto n = ::pread(handle, bytes + done, want, static_cast<off_t>(offset + done));
        // Nothing was read, so the same slice is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
#endif
        // Without this the loop would never finish at the end of the file.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// The file can change between the check and the open, so the errors already tested by
// CheckInputFile are mapped again from errno.
TInputFile::TInputFile(const std::string& path) : FPath(path) {
    CheckInputFile(path);
    FHandle = OpenFileForReading(path);
    if (FHandle >= 0) return;
    // Saved at once, because building an exception may change errno.
    const int error = errno;
    if (error == ENOENT) throw EFileNotFound("no such file");
    if (error == EISDIR) throw EFOpenError("is a folder, not an image file");
    if (error == EINVAL)
        throw EFOpenError("is not a regular file (a pipe, socket or device is never read)");
    throw EFOpenError(std::string("cannot be opened: ") + std::strerror(error),
                      KindOfErrno(error, TErrorKind::NotAnImage));
}

TInputFile::~TInputFile() { CloseFileHandle(FHandle); }

// The caller owns the new handle and closes it with CloseFileHandle; a negative result means the
// duplication failed.
int TInputFile::Reopen() const { return DuplicateFileHandle(FHandle); }

// A failed read gives 0, just like a read at the end of the file.
std::size_t TInputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    const long long n = ReadFileAt(FHandle, buffer, count, offset);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Compares the files themselves, not the spelling, so two links to one file match. If either
// cannot be examined the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error;
}

}  // namespace bowmend
