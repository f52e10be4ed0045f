#pragma once
// Which names are handed to GDAL at all. GDAL reaches the network and other virtual file
// systems through names alone (/vsicurl/, /vsis3/, http://, ...), also inside a
// subdataset name; this program reads local files only.

#include <string>
#include <vector>

namespace bowmend::gdal {

// Raises EInvalidGraphic for a name that would reach the network or a virtual file
// system, and EFOpenError when the local file it names is a folder, a pipe or a device.
void CheckGdalName(const std::string& name);

// The local files a name names: the file itself, or the file inside a subdataset name,
// quoted or not. Empty when none exists.
std::vector<std::string> NamedFiles(const std::string& name);

// The name as GDAL is to take it: an existing local file is that file, even when its
// name looks like a subdataset name (sub/x:"y".tif).
std::string NameForGdal(const std::string& name);

}  // namespace bowmend::gdal
