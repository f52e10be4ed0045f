#pragma once

#include <string>

namespace bowmend {

// The full path of the running program file, as the system reports it; empty when it
// cannot be found out.
std::string ExecutablePath();

// The part of a path after its last folder separator ("/"; on Windows also "\" and ":").
std::string ExtractFileName(const std::string& path);

}  // namespace bowmend
