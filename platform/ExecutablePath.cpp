/*
 * Asks the system which file the running program came from, doubling a buffer until the answer
 * surely fits; Windows gives UTF-16 that is turned into UTF-8, elsewhere the link /proc/self/exe
 * is read.
 */
#include "ExecutablePath.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <string_view>
#include <vector>

namespace bowmend {

#ifdef _WIN32

std::string ExecutablePath() {
    std::vector<wchar_t> wide(MAX_PATH);
    DWORD length = 0;
    // A result equal to the buffer's size means the path was cut; a whole one is shorter, as its
    // terminator is not counted.
    while ((length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()))) ==
           wide.size())
        wide.resize(wide.size() * 2);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr,
                                         0, nullptr, nullptr);
    std::string path(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), path.data(), size,
                        nullptr, nullptr);
    return path;
}

#else

std::string ExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const auto length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts without an error, so 256 bytes in a buffer of 256 may be incomplete and
        // are read again into 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            // A program file replaced while it runs (an upgrade) keeps its name.
            constexpr std::string_view Deleted = " (deleted)";
            if (path.ends_with(Deleted)) path.resize(path.size() - Deleted.size());
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

#endif

}  // namespace bowmend
