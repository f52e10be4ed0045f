#pragma once
// What a file's name decides: which files are taken, how they are read, which
// resolution class they suggest, and where the result goes. Shared by the window and
// the command line.

#include <optional>
#include <string>

#include "Request.h"
#include "engine/core/Resolution.h"
#include "platform/PathRules.h"

namespace bowmend {

// ".BMP", ".JPG" or ".JPEG" in any case: what a drop accepts.
bool IsAcceptedImageFile(const std::string& path);
// Only ".BMP" is read (and written back) as BMP; anything else is JPEG.
bool IsBmpFile(const std::string& path);

// The class the name tags and the image width suggest, and which of them decided; none
// when neither does.
struct TClassGuess {
    std::optional<TResolution> Resolution;
    TSettingSource From = TSettingSource::Default;
};
// The window's rule: tags ending in ".j" (".1km.j"), and the widths only 250 m swaths
// have (5416, and 8192 of the early orbit).
TClassGuess GuessClassFromFile(const std::string& path, int imageWidth);
// The batch rule: tags before any extension (".1km.bmp", ".1km.tif") as well, and the
// swath width of every class (1354 for 1km, 2708 for 500m, 677 for 2km).
TClassGuess GuessClassBroadly(const std::string& path, int imageWidth);

// The input's path with its extension replaced by ".bowfix.bmp" or ".bowfix.jpg".
std::string OutputFileName(const std::string& sourcePath, bool saveAsBitmap);

}  // namespace bowmend
