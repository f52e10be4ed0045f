/*
 * Creates an empty temporary file beside the target, for a driver to fill by name, and renames it
 * into place. The constructor closes its handle again, so Commit has to reopen the file to sync
 * it, and the driver must have finished writing by then.
 */
#include "GDALTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Exceptions.h"

namespace bowmend::gdal {

namespace {

std::atomic<unsigned> TempCounter{0};

std::string TempNameFor(const std::string& path, unsigned attempt) {
    // For "a.tif" in process 1234 the first name is "a.tif.tmp1234-0-0". The counter moves on with
    // each call, so threads of one process get different names.
    return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(TempCounter++) + "-" +
           std::to_string(attempt);
}

std::string WriteError(const std::string& path, const std::string& reason) {
    return "Error writing file \"" + path + "\". " + reason;
}

bool Sync(const std::string& name) {
    const int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return false;
    const bool synced = fsync(handle) == 0;
    // close stands first so that it runs even when fsync failed.
    return (close(handle) == 0) && synced;
}

}  // namespace

TTemporaryTarget::TTemporaryTarget(const std::string& path) : FPath(path) {
    int handle = -1;
    for (unsigned attempt = 0; attempt < 100 && handle < 0; ++attempt) {
        FTempName = TempNameFor(path, attempt);
        // O_EXCL refuses a name that exists already, and only that error leads to another attempt.
        handle = ::open(FTempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0 && errno != EEXIST) break;
    }
    if (handle < 0)
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    // A replaced file keeps its permissions; a new one gets the umask's.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) (void)fchmod(handle, old.st_mode & 07777);
    close(handle);
}

TTemporaryTarget::~TTemporaryTarget() {
    if (FCommitted) return;
    std::remove(FTempName.c_str());
    // In case a driver kept what the format cannot hold in a side file.
    std::remove((FTempName + ".aux.xml").c_str());
}

void TTemporaryTarget::Commit() {
    // Synced before the rename, so that the target's name does not come to stand for data still
    // unwritten.
    if (!Sync(FTempName)) throw EWriteError(WriteError(FPath, std::strerror(errno)));
    if (std::rename(FTempName.c_str(), FPath.c_str()) != 0)
        throw EWriteError(WriteError(FPath, std::strerror(errno)));
    // Set last: when either step above throws, the destructor still removes the temporary file.
    FCommitted = true;
}

std::string TTemporaryTarget::InTermsOfTarget(std::string message) const {
    for (auto at = message.find(FTempName); at != std::string::npos;
         at = message.find(FTempName, at + FPath.size()))
        message.replace(at, FTempName.size(), FPath);
    return message;
}

}  // namespace bowmend::gdal
