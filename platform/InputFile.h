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

// Whether two paths name one file, through links too; false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace bowmend
