#pragma once
// Which image class serves a file, by the file's extension. A ".bmp" file is promised
// to become a TExtBitmap through this table, so it stays although the program itself
// picks its readers by name (ImageFiles.h) and only tests look here.

#include <functional>
#include <memory>
#include <string>

namespace bowmend {

class TExtBitmap;

using TGraphicFactory = std::function<std::unique_ptr<TExtBitmap>()>;

struct TGraphicClass {
    std::string Extension;  // lower case, without the dot
    std::string Description;
    TGraphicFactory Create;
};

void RegisterFileFormat(const std::string& extension, const std::string& description,
                        TGraphicFactory create);
// The class registered for the file's extension, or nullptr.
const TGraphicClass* GraphicClassForFile(const std::string& fileName);

}  // namespace bowmend
