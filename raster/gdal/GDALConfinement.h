#pragma once
// The reader confines itself, where the kernel can (Landlock), to reading the files it
// was named: the libraries opened what they need of the system before
// (GDALLibraries.h). A reader that a hostile file has taken over then reads no other
// file, writes none, runs none and reaches no network. The guard on the open calls says
// why a library was refused; this holds whatever code runs, the library's or not.

#include <string>
#include <vector>

namespace bowmend::gdal {

// For the rest of the process. False where the kernel offers no such confinement.
bool ConfineTo(const std::vector<std::string>& named);

}  // namespace bowmend::gdal
