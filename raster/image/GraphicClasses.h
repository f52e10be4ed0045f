#pragma once
// Which image class serves a file, by the file's extension: TExtBitmap registers itself
// for ".bmp" by design. The program's own readers are chosen by the plan of each
// request (engine/job/Plan.h); only the registration and tests use this table.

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
