#include "FileRules.h"

#include <array>
#include <string_view>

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

// Tried in order; a later match overrides an earlier one.
constexpr std::array<std::string_view, 5> NameTags = {".250m.j", ".500m.j", ".1km.j", ".2km.j",
                                                      ".4km.j"};
constexpr int ClassOf250m = 0;

}  // namespace

std::string ExtractFileExt(const std::string& path) { return path.substr(ExtensionStart(path)); }

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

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

bool IsAcceptedImageFile(const std::string& path) {
    const std::string ext = UpperCaseAscii(ExtractFileExt(path));
    return ext == ".BMP" || ext == ".JPG" || ext == ".JPEG";
}

bool IsBmpFile(const std::string& path) { return UpperCaseAscii(ExtractFileExt(path)) == ".BMP"; }

int GuessResolutionClass(const std::string& path, int imageWidth, int current) {
    const std::string name = LowerCaseAscii(ExtractFileName(path));
    int guess = current;
    for (std::size_t i = 0; i < NameTags.size(); ++i)
        if (name.find(NameTags[i]) != std::string::npos) guess = static_cast<int>(i);
    if (imageWidth == 5416) guess = ClassOf250m;
    if (imageWidth == 8192) guess = ClassOf250m;
    return guess;
}

std::string OutputFileName(const std::string& sourcePath, bool saveAsBitmap) {
    return sourcePath.substr(0, ExtensionStart(sourcePath)) +
           (saveAsBitmap ? ".bowfix.bmp" : ".bowfix.jpg");
}

}  // namespace bowmend
