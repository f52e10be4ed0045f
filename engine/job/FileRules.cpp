#include "FileRules.h"

namespace bowmend {

namespace {

// A class's tag in a file name, such as ".1km.j" of "pass.1km.jpg".
std::string NameTag(TResolution r) { return "." + std::string(ResolutionName(r)) + ".j"; }

// Only the 250 m swaths have widths no other class shares.
bool Is250mWidth(int width) {
    return width == ClassOf(TResolution::Class250m).SwathWidth || width == EarlyOrbitWidth;
}

}  // namespace

bool IsAcceptedImageFile(const std::string& path) {
    const std::string ext = UpperCaseAscii(ExtractFileExt(path));
    return ext == ".BMP" || ext == ".JPG" || ext == ".JPEG";
}

bool IsBmpFile(const std::string& path) { return UpperCaseAscii(ExtractFileExt(path)) == ".BMP"; }

TClassGuess GuessClassFromFile(const std::string& path, int imageWidth) {
    const std::string name = LowerCaseAscii(ExtractFileName(path));
    TClassGuess guess;
    // Tried in the list's order; a later match overrides an earlier one.
    for (int i = 0; i < ResolutionCount; ++i)
        if (name.find(NameTag(*ResolutionAt(i))) != std::string::npos)
            guess = {ResolutionAt(i), TSettingSource::Name};
    if (Is250mWidth(imageWidth)) guess = {TResolution::Class250m, TSettingSource::Width};
    return guess;
}

std::string OutputFileName(const std::string& sourcePath, bool saveAsBitmap) {
    return StripFileExt(sourcePath) + (saveAsBitmap ? ".bowfix.bmp" : ".bowfix.jpg");
}

}  // namespace bowmend
