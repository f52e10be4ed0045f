#include "GDALFileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace bowmend::gdal::guard {

namespace {

// The reader is single-threaded; these are touched from its open calls only.
bool Watching = false;
std::vector<std::pair<dev_t, ino_t>> Named;
std::string FirstRefused;

// The kernel's figures GDAL reads by itself as it opens a file (the memory its control
// group allows): refused as well, but not held against the dataset, since GDAL then goes
// on with the machine's memory.
const char* const OwnFigures[] = {"/sys/fs/cgroup/", "/proc/self/cgroup"};

bool IsOwnFigure(const char* path) {
    for (const char* figures : OwnFigures)
        if (std::strncmp(path, figures, std::strlen(figures)) == 0) return true;
    return false;
}

bool IsNamed(const struct stat& status) {
    for (const auto& [device, inode] : Named)
        if (status.st_dev == device && status.st_ino == inode) return true;
    return false;
}

std::string RealPath(int folder, const char* path) {
    std::string full = path;
    if (full.empty() || full.front() != '/') {
        char base[4096] = {};
        const std::string link =
            folder == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(folder);
        const auto length = ::readlink(link.c_str(), base, sizeof base - 1);
        if (length > 0) full = std::string(base, std::size_t(length)) + "/" + full;
    }
    char* real = ::realpath(full.c_str(), nullptr);
    if (!real) return full;
    std::string result = real;
    std::free(real);
    return result;
}

bool Allowed(int folder, const char* path, bool readOnly) {
    struct stat status {};
    // What does not exist holds nobody's data and a read of it fails by itself; making
    // it would write beside the user's files.
    if (::fstatat(folder, path, &status, 0) != 0) return readOnly;
    // Whatever the libraries need besides was opened before the file was
    // (GDALLibraries.h): a folder's listing, a system file or a device is no dataset's.
    return readOnly && S_ISREG(status.st_mode) && IsNamed(status);
}

bool Decide(int folder, const char* path, bool readOnly) {
    if (!Watching || !path) return true;
    if (Allowed(folder, path, readOnly)) return true;
    if (FirstRefused.empty() && !IsOwnFigure(path)) FirstRefused = RealPath(folder, path);
    return false;
}

}  // namespace

void Begin(const std::vector<std::string>& named) {
    Named.clear();
    for (const std::string& file : named) {
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0) Named.emplace_back(status.st_dev, status.st_ino);
    }
    FirstRefused.clear();
    Watching = true;
}

std::string End() {
    Watching = false;
    return std::exchange(FirstRefused, {});
}

bool MayOpen(int folder, const char* path, int flags) {
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC));
    return Decide(folder, path, readOnly);
}

bool MayOpen(const char* path, const char* mode) {
    const bool readOnly = mode && mode[0] == 'r' && !std::strchr(mode, '+');
    return Decide(AT_FDCWD, path, readOnly);
}

std::string OutsideMessage(const std::string& file) {
    return "The dataset reaches for data outside the named file, in \"" + file +
           "\": only the named file is read";
}

}  // namespace bowmend::gdal::guard
