#pragma once
// What an input path must be before any reader opens it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Exceptions.h"

namespace bowmend {

// The path names nothing; front ends that try a file on the off chance stay quiet.
class EFileNotFound : public EFOpenError {
public:
    explicit EFileNotFound(const std::string& message)
        : EFOpenError(message, TErrorKind::NoSuchFile) {}
};

// Raises EFileNotFound, or EFOpenError when the path names a folder, a FIFO, a device
// or anything else that is not a regular file. Never opens the path, so nothing blocks.
void CheckInputFile(const std::string& path);

// An input opened once for a whole run: telling its kind by its first bytes, the
// detection's reading and the correction's reading all go through this one open file,
// so they all see the same file however its name changes meanwhile.
class TInputFile {
public:
    // Raises what CheckInputFile raises, and EFOpenError when the file cannot be
    // opened; opening never blocks.
    explicit TInputFile(const std::string& path);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    const std::string& Path() const { return FPath; }
    // For readers that take their own handle of it with Reopen's rule.
    int Handle() const { return FHandle; }
    // A handle of its own on the open file, at its start; the caller closes it.
    int Reopen() const;
    // Up to count bytes from offset; fewer where the file ends.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    std::string FPath;
    int FHandle = -1;
};

// A UTF-8 path as the system's file functions take it.
std::filesystem::path NativePath(const std::string& path);

// The handles every reader uses: the C library's file numbers, opened from UTF-8 paths
// and read at places of their own, so that handles on one open file never move each
// other's place (on Windows a duplicated handle shares its file pointer, so reads there
// never go by it either).

// Opens path for reading without blocking on it. Returns -1 with errno set when it
// cannot: EISDIR for a folder, EINVAL for anything else that is not a regular file.
int OpenFileForReading(const std::string& path) noexcept;
// A handle of its own on an open file, at the file's start; -1 with errno on failure.
int DuplicateFileHandle(int handle) noexcept;
void CloseFileHandle(int handle) noexcept;
// The file's size in bytes, or 0 when the system cannot tell.
std::uint64_t SizeOfOpenFile(int handle) noexcept;
// Up to count bytes from offset (fewer only where the file ends), whatever any
// handle's place: the bytes read, or -1 with errno set.
long long ReadFileAt(int handle, void* buffer, std::size_t count, std::uint64_t offset) noexcept;

// Whether two paths name one file, through links too; false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace bowmend
