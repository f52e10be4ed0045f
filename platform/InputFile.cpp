#include "InputFile.h"

#include <filesystem>

namespace bowmend {

std::filesystem::path NativePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
#else
    return std::filesystem::path(path);
#endif
}

void CheckInputFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto status = fs::status(NativePath(path), error);
    if (!fs::exists(status)) {
        const bool missing = !error || error == std::errc::no_such_file_or_directory ||
                             error == std::errc::not_a_directory;
        if (missing) throw EFileNotFound("no such file");
        throw EFOpenError("cannot be opened: " + error.message());
    }
    if (fs::is_directory(status)) throw EFOpenError("is a folder, not an image file");
    if (!fs::is_regular_file(status))
        throw EFOpenError("is not a regular file (a pipe, socket or device is never read)");
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error;
}

}  // namespace bowmend
