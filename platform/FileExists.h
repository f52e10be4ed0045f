#pragma once

#include <string>

namespace bowmend {

// Whether something other than a folder exists at path (a UTF-8 path everywhere).
bool FileExists(const std::string& path);

}  // namespace bowmend
