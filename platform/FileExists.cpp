#include "FileExists.h"

#include <filesystem>

#ifdef _WIN32
#include <io.h>
#else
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
    if (folder.empty()) folder = ".";
    return _waccess(folder.c_str(), 2) == 0;
#else
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0;
#endif
}

}  // namespace bowmend
