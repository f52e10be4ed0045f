// The temporary file on POSIX systems. Both names are taken relative to a handle on the
// folder, so a change of working folder cannot send the rename elsewhere and the
// signal handler needs no path. On Linux the file is made with O_TMPFILE, without a
// name; it gets a short one only for the link-and-rename that publishes it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "AtomicFile.h"
#include "AtomicFileCleanup.h"
#include "Exceptions.h"
#include "FileExists.h"
#include "PathRules.h"

namespace bowmend {

namespace {

#ifdef O_PATH
constexpr int FolderMode = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderMode = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
// Name collisions are only ever a coincidence of random names; more are someone's doing.
constexpr int NameAttempts = 100;

std::string DescriptorPath(int handle) { return "/proc/self/fd/" + std::to_string(handle); }

// A file without a name in folder, or -1 where the file system cannot make one or the
// process cannot link it in later.
int OpenNameless(int folder) {
#ifdef O_TMPFILE
    const int handle = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (handle >= 0 && ::access(DescriptorPath(handle).c_str(), F_OK) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
#else
    (void)folder;
    return -1;
#endif
}

// What stands at name in folder, links followed, when it is something a result must
// never replace (a folder, a FIFO, a socket, a device); empty for nothing or a file.
std::string NonFileIn(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, 0) != 0) return {};
    return NonFileOfMode(info.st_mode);
}

// Linux closes the handle even when close reports EINTR.
bool Close(int handle) { return ::close(handle) == 0 || errno == EINTR; }

}  // namespace

void TAtomicFileWriter::Open() {
    const std::string folder = ExtractFolder(FFileName);
    FTargetName = ExtractFileName(FFileName);
    const auto cannot = [&](int error) {
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + std::strerror(error),
                            KindOfErrno(error, TErrorKind::Output));
    };
    if (FTargetName.empty() || FTargetName == "." || FTargetName == "..") cannot(EISDIR);
    FFolderName = folder;
    FFolder = ::open(folder.c_str(), FolderMode);
    if (FFolder < 0) cannot(errno);
    const long longest = ::fpathconf(FFolder, _PC_NAME_MAX);
    if (longest > 0 && FTargetName.size() > static_cast<std::size_t>(longest)) cannot(ENAMETOOLONG);
    // Only a regular file is replaced, or a link to one (the rename replaces the link
    // itself): a folder, a FIFO, a socket or a device at the name stays as it is.
    if (const std::string what = NonFileIn(FFolder, FTargetName); !what.empty()) {
        if (what == "a folder") cannot(EISDIR);
        throw EFCreateError("Cannot create file \"" + FFileName + "\". It is " + what +
                                ", not a regular file, and is never replaced",
                            TErrorKind::Output);
    }
    struct stat old {};
    const bool replacing = ::fstatat(FFolder, FTargetName.c_str(), &old, 0) == 0;

    FHandle = FHidden ? OpenNameless(FFolder) : -1;
    FHidden = FHandle >= 0;
    for (int attempt = 1; FHandle < 0; ++attempt) {
        FTempName = atomicfile::TemporaryName();
        FSlot = atomicfile::Register(FFolder, FTempName);
        FHandle = ::openat(FFolder, FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FHandle >= 0) break;
        const int error = errno;
        atomicfile::Unregister(std::exchange(FSlot, -1));
        FTempName.clear();
        if (error != EEXIST || attempt == NameAttempts) cannot(error);
    }
    // A replaced file keeps its permissions (set at the end, since a read-only file's
    // could keep a library from opening the temporary file); a new one gets the umask's.
    if (replacing) FMode = static_cast<int>(old.st_mode & 07777);
}

std::string TAtomicFileWriter::NameForLibraries() const {
    return FHidden ? DescriptorPath(FHandle) : FFolderName + "/" + FTempName;
}

void TAtomicFileWriter::Commit() {
    FlushBuffer();
    if (FMode >= 0) (void)::fchmod(FHandle, static_cast<mode_t>(FMode));
    if (::fsync(FHandle) != 0) Fail(errno);
    if (!FHidden && !Close(std::exchange(FHandle, -1))) Fail(errno);
    // Something put at the name since Open is not replaced either.
    if (const std::string what = NonFileIn(FFolder, FTargetName); !what.empty()) {
        Discard();
        throw EWriteError("Error writing file \"" + FFileName + "\". It is now " + what +
                          ", not a regular file, and is never replaced");
    }
    // A nameless file is named right before the rename, so its temporary name shows
    // only between the two calls, and only once the file is whole.
    if (FHidden) LinkNameless();
    if (::renameat(FFolder, FTempName.c_str(), FFolder, FTargetName.c_str()) != 0) Fail(errno);
    FTempName.clear();
    if (FHandle >= 0 && !Close(std::exchange(FHandle, -1))) Fail(errno);
    Discard();
}

void TAtomicFileWriter::LinkNameless() {
    for (int attempt = 1; FTempName.empty(); ++attempt) {
        FTempName = atomicfile::TemporaryName();
        FSlot = atomicfile::Register(FFolder, FTempName);
        if (::linkat(AT_FDCWD, DescriptorPath(FHandle).c_str(), FFolder, FTempName.c_str(),
                     AT_SYMLINK_FOLLOW) == 0)
            return;
        const int error = errno;
        atomicfile::Unregister(std::exchange(FSlot, -1));
        FTempName.clear();
        if (error != EEXIST || attempt == NameAttempts) Fail(error);
    }
}

void TAtomicFileWriter::Fail(int error) {
    Discard();
    throw EWriteError("Error writing file \"" + FFileName + "\". " + std::strerror(error));
}

void TAtomicFileWriter::Discard() noexcept {
    if (FHandle >= 0) ::close(std::exchange(FHandle, -1));
    if (!FTempName.empty()) ::unlinkat(FFolder, FTempName.c_str(), 0);
    FTempName.clear();
    atomicfile::Unregister(std::exchange(FSlot, -1));
    if (FFolder >= 0) ::close(std::exchange(FFolder, -1));
}

}  // namespace bowmend
