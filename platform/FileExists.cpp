/*
 * Looks at what stands at a path, or at the folder around it, and gives a missing file as an
 * ordinary answer, not an exception. On Windows the UTF-8 bytes go in as char8_t, since a path
 * made from plain char would be read in another code page. FolderIsWritable creates a probe file
 * there, while the other lookups change nothing.
 */
#include "FileExists.h"

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bowmend {

bool FileExists(const std::string& path) {
#ifdef _WIN32
    const std::filesystem::path native(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
#else
    const std::filesystem::path native(path);
#endif
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool FolderIsWritable(const std::string& path) {
#ifdef _WIN32
    std::filesystem::path folder =
        std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()))
            .parent_path();
    // A bare name such as out.jpg has no parent part, and then means the current folder.
    if (folder.empty()) folder = ".";
    // Windows ignores a folder's read-only attribute and decides by its access list,
    // which only a file made there can ask: one is made, and goes when it is closed.
    const std::filesystem::path probe =
        folder / ("bowmend-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount64()) + ".tmp");
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // CREATE_NEW refuses a name that is taken; a file already there under the probe's name counts
    // as proof that files can be made.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
#else
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0;
#endif
}

#ifndef _WIN32
std::string NonFileOfMode(unsigned mode) {
    // Symbolic links have no case here, because NonFileAt passes a mode from stat, which has
    // followed them.
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}
#endif

std::string NonFileAt(const std::string& path) {
#ifdef _WIN32
    const std::filesystem::path native(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return {};
    return std::filesystem::is_directory(status) ? "a folder" : "not a regular file";
#else
    struct stat info {};
    // A missing file and a link that leads nowhere both end here, as nothing to protect.
    if (::stat(path.c_str(), &info) != 0) return {};
    return NonFileOfMode(info.st_mode);
#endif
}

}  // namespace bowmend
