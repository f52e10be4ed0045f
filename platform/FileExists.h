#pragma once

#include <string>

namespace bowmend {

// Whether something other than a folder exists at path (a UTF-8 path everywhere).
bool FileExists(const std::string& path);

// Whether this user may make files in the folder that holds path.
bool FolderIsWritable(const std::string& path);

}  // namespace bowmend
