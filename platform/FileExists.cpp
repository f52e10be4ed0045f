#include "FileExists.h"

#include <filesystem>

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

}  // namespace bowmend
