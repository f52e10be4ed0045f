#include "GDALFileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace bowmend::gdal::guard {

namespace {

// The reader is single-threaded; these are touched from its open calls only.
bool Watching = false;
std::vector<std::pair<dev_t, ino_t>> Named;
std::string FirstRefused;

// GDAL's and PROJ's own data, and the kernel's figures on the machine (GDAL sizes its
// caches by the memory the control group allows).
const char* const SystemFolders[] = {"/usr/", "/lib/", "/lib64/", "/sys/"};
const char* const DataVariables[] = {"GDAL_DATA", "PROJ_DATA", "PROJ_LIB"};

bool Under(std::string_view path, std::string_view folder) {
    if (folder.empty()) return false;
    if (folder.back() != '/')
        return path.starts_with(folder) && path.size() > folder.size() &&
               path[folder.size()] == '/';
    return path.starts_with(folder);
}

bool SystemFile(const std::string& real) {
    for (const char* folder : SystemFolders)
        if (Under(real, folder)) return true;
    for (const char* variable : DataVariables)
        if (const char* folder = std::getenv(variable); folder && Under(real, folder)) return true;
    return false;
}

// Devices that hold no one's data.
bool HarmlessDevice(const struct stat& status) {
    if (!S_ISCHR(status.st_mode) || major(status.st_rdev) != 1) return false;
    const unsigned minor = minor(status.st_rdev);
    return minor == 3 || minor == 5 || minor == 8 || minor == 9;  // null, zero, random, urandom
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
    if (S_ISDIR(status.st_mode)) return true;
    if (!readOnly) return false;
    if (S_ISREG(status.st_mode)) return IsNamed(status) || SystemFile(RealPath(folder, path));
    return HarmlessDevice(status);
}

bool Decide(int folder, const char* path, bool readOnly) {
    if (!Watching || !path) return true;
    if (Allowed(folder, path, readOnly)) return true;
    if (FirstRefused.empty()) FirstRefused = RealPath(folder, path);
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
