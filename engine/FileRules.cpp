/*
 * Derives from a file's name, ignoring ASCII case, whether it is accepted and what its result is
 * called, and guesses the resolution class from the name and the image width.
 */
#include "FileRules.h"

#include <array>
#include <string_view>

namespace bowmend {

namespace {

// Tried in order; a later match overrides an earlier one.
constexpr std::array<std::string_view, 5> NameTags = {".250m.j", ".500m.j", ".1km.j", ".2km.j",
                                                      ".4km.j"};
constexpr int ClassOf250m = 0;

}  // namespace

bool IsAcceptedImageFile(const std::string& path) {
    const std::string ext = UpperCaseAscii(ExtractFileExt(path));
    return ext == ".BMP" || ext == ".JPG" || ext == ".JPEG";
}

bool IsBmpFile(const std::string& path) { return UpperCaseAscii(ExtractFileExt(path)) == ".BMP"; }

// The width has the last word: "a.1km.jpg" gives class 2, but 0 when the image is 5416 or 8192
// wide. With no tag and another width, current comes back unchanged.
int GuessResolutionClass(const std::string& path, int imageWidth, int current) {
    const std::string name = LowerCaseAscii(ExtractFileName(path));
    int guess = current;
    for (std::size_t i = 0; i < NameTags.size(); ++i)
        if (name.find(NameTags[i]) != std::string::npos) guess = static_cast<int>(i);
    if (imageWidth == 5416) guess = ClassOf250m;
    if (imageWidth == 8192) guess = ClassOf250m;
    return guess;
}

// The result's extension is normalised, so "scan.jpeg" becomes "scan.bowfix.jpg".
std::string OutputFileName(const std::string& sourcePath, bool saveAsBitmap) {
    return StripFileExt(sourcePath) + (saveAsBitmap ? ".bowfix.bmp" : ".bowfix.jpg");
}

}  // namespace bowmend
