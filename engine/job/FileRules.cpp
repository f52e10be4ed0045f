#include "FileRules.h"

namespace bowmend {

namespace {

// A class's tag in a file name, such as ".1km.j" of "pass.1km.jpg", or ".1km." of any
// extension.
std::string NameTag(TResolution r, bool anyExtension = false) {
    return "." + std::string(ResolutionName(r)) + (anyExtension ? "." : ".j");
}

// Tried in the list's order; a later match overrides an earlier one.
TClassGuess TaggedClass(const std::string& path, bool anyExtension) {
    const std::string name = LowerCaseAscii(ExtractFileName(path));
    TClassGuess guess;
    for (int i = 0; i < ResolutionCount; ++i)
        if (name.find(NameTag(*ResolutionAt(i), anyExtension)) != std::string::npos)
            guess = {ResolutionAt(i), TSettingSource::Name};
    return guess;
}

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
    TClassGuess guess = TaggedClass(path, false);
    if (Is250mWidth(imageWidth)) guess = {TResolution::Class250m, TSettingSource::Width};
    return guess;
}

TClassGuess GuessClassBroadly(const std::string& path, int imageWidth) {
    TClassGuess guess = TaggedClass(path, true);
    for (int i = 0; i < ResolutionCount; ++i)
        if (imageWidth > 0 && imageWidth == ResolutionClasses[std::size_t(i)].SwathWidth)
            guess = {ResolutionAt(i), TSettingSource::Width};
    if (imageWidth == EarlyOrbitWidth) guess = {TResolution::Class250m, TSettingSource::Width};
    return guess;
}

std::string OutputFileName(const std::string& sourcePath, bool saveAsBitmap) {
    return StripFileExt(sourcePath) + (saveAsBitmap ? ".bowfix.bmp" : ".bowfix.jpg");
}

}  // namespace bowmend
