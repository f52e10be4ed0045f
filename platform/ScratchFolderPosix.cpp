// Folders of temporary files, and the removal of those a killed process left. A folder's
// owner holds flock on it as long as it lives; a later run that can take the lock knows
// the owner gone. Only folders of this user, with the temporary files' name form, and
// never through a link.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "AtomicFileCleanup.h"
#include "Exceptions.h"
#include "PathRules.h"
#include "ScratchFolder.h"

namespace bowmend {

namespace {

constexpr int FolderMode = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Name collisions are only ever a coincidence of random names; more are someone's doing.
constexpr int NameAttempts = 100;

// Taken at once or not at all: a lock held is a living owner, or another run removing it.
bool Lock(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0; }

std::vector<std::string> ScratchNamesIn(int parent) {
    std::vector<std::string> names;
    const int handle = ::openat(parent, ".", FolderMode);
    DIR* listing = handle < 0 ? nullptr : ::fdopendir(handle);
    if (!listing) {
        if (handle >= 0) ::close(handle);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] == '.' && atomicfile::IsTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Whether the folder at name in parent is the one open in handle.
bool StillAt(int parent, const std::string& name, int handle) {
    struct stat there {};
    struct stat held {};
    return ::fstatat(parent, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(handle, &held) == 0 && there.st_dev == held.st_dev &&
           there.st_ino == held.st_ino;
}

void RemoveAbandoned(int parent, const std::string& name) {
    const int handle = ::openat(parent, name.c_str(), FolderMode);
    if (handle < 0) return;
    struct stat info {};
    // Another run may have removed it between the open and the lock.
    if (::fstat(handle, &info) == 0 && info.st_uid == ::geteuid() && Lock(handle) &&
        StillAt(parent, name, handle)) {
        atomicfile::EmptyFolder(handle);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
    ::close(handle);
}

}  // namespace

TScratchFolder::TScratchFolder(const std::string& besideFile) {
    try {
        Make(besideFile);
    } catch (...) {
        Release();
        throw;
    }
}

TScratchFolder::~TScratchFolder() { Release(); }

void TScratchFolder::Make(const std::string& besideFile) {
    const std::string folder = ExtractFolder(besideFile);
    const auto cannot = [&](int error) {
        throw EFCreateError("Cannot create file \"" + besideFile + "\". " + std::strerror(error),
                            KindOfErrno(error, TErrorKind::Output));
    };
    FParent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FParent < 0) cannot(errno);
    // Each time: a listing of the folder costs little beside a raster written.
    for (const std::string& name : ScratchNamesIn(FParent)) RemoveAbandoned(FParent, name);
    for (int attempt = 1;; ++attempt) {
        FName = atomicfile::TemporaryName();
        FName.insert(0, 1, '.');  // hidden
        if (::mkdirat(FParent, FName.c_str(), 0700) != 0) {
            if (errno != EEXIST || attempt == NameAttempts) cannot(errno);
            continue;
        }
        FSlot = atomicfile::RegisterFolder(FParent, FName);
        FHandle = ::openat(FParent, FName.c_str(), FolderMode);
        // A file system without the lock leaves the folder to its owner alone; one that
        // another run took between the two calls is gone or going: another name.
        if (FHandle >= 0 && (Lock(FHandle) || errno != EWOULDBLOCK) &&
            StillAt(FParent, FName, FHandle))
            break;
        const int error = FHandle < 0 ? errno : EEXIST;
        if (FHandle >= 0) ::close(std::exchange(FHandle, -1));
        atomicfile::Unregister(std::exchange(FSlot, -1));
        if ((error != ENOENT && error != EEXIST) || attempt == NameAttempts) cannot(error);
    }
    FPath = folder + "/" + FName;
}

void TScratchFolder::Release() noexcept {
    if (FHandle >= 0) {
        atomicfile::EmptyFolder(FHandle);
        ::unlinkat(FParent, FName.c_str(), AT_REMOVEDIR);
        ::close(std::exchange(FHandle, -1));
    }
    atomicfile::Unregister(std::exchange(FSlot, -1));
    if (FParent >= 0) ::close(std::exchange(FParent, -1));
}

}  // namespace bowmend
