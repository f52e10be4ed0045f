// The buffering every system shares; opening, publishing and discarding the temporary
// file are in AtomicFilePosix.cpp and AtomicFileWin32.cpp.

#include "AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace bowmend {

namespace {

constexpr std::size_t BufferSize = std::size_t{1} << 20;
// Read once by each constructor, so a change reaches only writers made later.
std::atomic<bool> HiddenAllowed{true};

}  // namespace

void TAtomicFileWriter::SetHiddenTemporaryFiles(bool allowed) { HiddenAllowed = allowed; }

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName) : FFileName(fileName) {
    FHidden = HiddenAllowed;  // Open names the file where the system cannot hide it
    try {
        Open();
    } catch (...) {
        // A constructor that throws never gets its destructor run, so whatever Open had acquired
        // is released here.
        Discard();
        throw;
    }
    FBuffer.resize(BufferSize);
}

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

void TAtomicFileWriter::FlushBuffer() {
    std::size_t done = 0;
    while (done < FUsed) {
        const auto n = ::write(FHandle, FBuffer.data() + done, FUsed - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so it counts as a full disk instead of being
        // retried for ever.
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    FUsed = 0;
}

// Flushes only when more bytes meet a full buffer: a first write of 1.5 MiB sends 1 MiB to the
// file and leaves 0.5 MiB in memory until a later flush.
void TAtomicFileWriter::Write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        if (FUsed == FBuffer.size()) FlushBuffer();
        const std::size_t n = std::min(bytes, FBuffer.size() - FUsed);
        std::memcpy(FBuffer.data() + FUsed, p, n);
        FUsed += n;
        p += n;
        bytes -= n;
    }
}

void TAtomicFileWriter::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes) {
    FlushBuffer();
    const auto* p = static_cast<const std::uint8_t*>(data);
#ifdef _WIN32
    // Positioned once, as each Windows write moves on from the last; pwrite takes its offset every
    // time instead.
    if (_lseeki64(FHandle, static_cast<__int64>(offset), SEEK_SET) < 0) Fail(errno);
#endif
    while (bytes > 0) {
        // Pieces of at most 1 GiB fit the unsigned count and the int result of the Windows write.
        const std::size_t want = std::min<std::size_t>(bytes, std::size_t{1} << 30);
#ifdef _WIN32
        const auto n = ::write(FHandle, p, static_cast<unsigned>(want));
#else
        const auto n = ::pwrite(FHandle, p, want, static_cast<off_t>(offset));
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        p += n;
        offset += static_cast<std::uint64_t>(n);
        bytes -= static_cast<std::size_t>(n);
    }
}

}  // namespace bowmend
