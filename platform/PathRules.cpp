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
    return dot == std::string::npos || dot < NameStart(path) ? path.size() : dot;
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }
std::string ExtractFileExt(const std::string& path) { return path.substr(ExtensionStart(path)); }
std::string StripFileExt(const std::string& path) { return path.substr(0, ExtensionStart(path)); }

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
