#pragma once
// Which names are handed to GDAL at all. GDAL reaches the network and other virtual file
// systems through names alone (/vsicurl/, /vsis3/, http://, ...), also inside a
// subdataset name; this program reads local files only.

#include <string>

namespace bowmend::gdal {

// Raises EInvalidGraphic for a name that would reach the network or a virtual file
// system, and EFOpenError when the local file it names is a folder, a pipe or a device.
void CheckGdalName(const std::string& name);

}  // namespace bowmend::gdal
