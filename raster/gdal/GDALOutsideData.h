#pragma once
// Datasets whose data lies in other files than the one named, told from the files' own
// structures before a driver reads them. The guard on the open calls and the kernel's
// confinement catch whatever this misses; this names the other file as the file does.

#include <string>

namespace bowmend::gdal {

// Raises EInvalidGraphic for a name whose file keeps data in another file.
void CheckDataInNamedFile(const std::string& name);

}  // namespace bowmend::gdal
