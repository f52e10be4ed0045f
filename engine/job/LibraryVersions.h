#pragma once
// What --version prints besides the program's own version: the libraries a run
// depends on, as users paste them into bug reports.

#include <string>

namespace bowmend {

// One line per library, each ending in a newline.
std::string LibraryVersions();

}  // namespace bowmend
