#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Exceptions.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#define BOWMEND_OPEN_FLAGS (O_WRONLY | O_CREAT | O_EXCL | O_BINARY)
#else
#include <unistd.h>
#define BOWMEND_OPEN_FLAGS (O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC)
#endif

namespace bowmend {

namespace {

constexpr std::size_t BufferSize = std::size_t{1} << 20;
std::atomic<unsigned> TempCounter{0};

std::string SystemMessage(int error) { return std::strerror(error); }

std::string TempNameFor(const std::string& fileName, unsigned attempt) {
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = getpid();
#endif
    return fileName + ".tmp" + std::to_string(pid) + "-" + std::to_string(TempCounter++) + "-" +
           std::to_string(attempt);
}

bool SyncAndClose(int handle) {
#ifdef _WIN32
    bool ok = _commit(handle) == 0;
    return (_close(handle) == 0) && ok;
#else
    bool ok = fsync(handle) == 0;
    return (close(handle) == 0) && ok;
#endif
}

bool RenameOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName) : FFileName(fileName) {
    for (unsigned attempt = 0; attempt < 100 && FHandle < 0; ++attempt) {
        FTempName = TempNameFor(fileName, attempt);
        FHandle = ::open(FTempName.c_str(), BOWMEND_OPEN_FLAGS, 0666);
        if (FHandle < 0 && errno != EEXIST) break;
    }
    if (FHandle < 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemMessage(errno));
#ifndef _WIN32
    // A replaced file keeps its permissions; a new one gets the umask's.
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0) (void)fchmod(FHandle, old.st_mode & 07777);
#endif
    FBuffer.resize(BufferSize);
}

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

void TAtomicFileWriter::Discard() noexcept {
    if (FHandle < 0) return;
    ::close(FHandle);
    FHandle = -1;
    std::remove(FTempName.c_str());
}

void TAtomicFileWriter::FlushBuffer() {
    std::size_t done = 0;
    while (done < FUsed) {
        const auto n = ::write(FHandle, FBuffer.data() + done, FUsed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            throw EWriteError("Error writing file \"" + FFileName + "\". " + SystemMessage(error));
        }
        done += static_cast<std::size_t>(n);
    }
    FUsed = 0;
}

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

void TAtomicFileWriter::Commit() {
    FlushBuffer();
    const int handle = FHandle;
    FHandle = -1;
    const bool closed = SyncAndClose(handle);
    const int error = errno;
    if (!closed || !RenameOver(FTempName, FFileName)) {
        const int why = closed ? errno : error;
        std::remove(FTempName.c_str());
        throw EWriteError("Error writing file \"" + FFileName + "\". " + SystemMessage(why));
    }
}

}  // namespace bowmend
