#pragma once

#include <string>

#include "PathRules.h"

namespace bowmend {

// The full path of the running program file, as the system reports it; empty when it
// cannot be found out.
std::string ExecutablePath();

}  // namespace bowmend
