/*
 * Splits path text at its last separator and last dot, and tests names against a device list,
 * without touching the file system. The name start found first bounds the extension search, so the
 * folder, name and extension functions agree on where a path divides.
 */
#include "PathRules.h"

namespace bowmend {

namespace {

#ifdef _WIN32
constexpr const char* Separators = "\\:/";
#else
constexpr const char* Separators = "/";
#endif

std::size_t NameStart(const std::string& path) {
    const auto last = path.find_last_of(Separators);
    return last == std::string::npos ? 0 : last + 1;
}

std::size_t ExtensionStart(const std::string& path) {
    const auto dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "a.b/c" the dot is at 1 and the name starts at
    // 4, so there is no extension.
    return dot == std::string::npos || dot < NameStart(path) ? path.size() : dot;
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }
std::string ExtractFolder(const std::string& path) {
    const std::size_t start = NameStart(path);
    return start == 0 ? "." : start == 1 ? path.substr(0, 1) : path.substr(0, start - 1);
}
std::string ExtractFileExt(const std::string& path) { return path.substr(ExtensionStart(path)); }
std::string StripFileExt(const std::string& path) { return path.substr(0, ExtensionStart(path)); }

bool IsReservedDeviceName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    std::string stem = UpperCaseAscii(name.substr(0, name.find('.')));
    // For a stem of spaces only, npos + 1 wraps to 0 and the whole stem goes.
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0))
        return false;
    const std::string number = stem.substr(3);
    // Superscripts are compared as two-byte UTF-8; "COM10" leaves "10" and does not match.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool DeviceNamesReserved() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace bowmend
