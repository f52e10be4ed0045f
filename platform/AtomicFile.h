#pragma once
// Replaces a file without ever leaving it truncated: the bytes go to a temporary
// file in the same folder, which is renamed over the target only when complete.
// Destroying the writer before Commit removes the temporary file and keeps the old one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bowmend {

class TAtomicFileWriter {
public:
    // Raises EFCreateError when the temporary file cannot be made.
    explicit TAtomicFileWriter(const std::string& fileName);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // Raises EWriteError.
    void Write(const void* data, std::size_t bytes);
    // Flushes, syncs and renames over the target. Raises EWriteError.
    void Commit();

    const std::string& TemporaryName() const { return FTempName; }

private:
    void FlushBuffer();
    void Discard() noexcept;

    std::string FFileName;
    std::string FTempName;
    int FHandle = -1;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FUsed = 0;
};

}  // namespace bowmend
