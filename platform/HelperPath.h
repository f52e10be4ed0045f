#pragma once
// Where a helper program of ours lies, found the same way from the command line, the
// window, the tests and the Python module: a module may be loaded from anywhere, and a
// tree may be installed under any prefix. The build lays its helpers out as an
// installation does, in libexec/<folder> beside the programs' folders.

#include <string>

namespace bowmend {

struct THelperPlaces {
    std::string Name;       // the helper's file name
    std::string Override;   // an environment variable naming the file, for tests
    std::string Folder;     // the helpers' folder under libexec
    std::string Installed;  // that folder as installed, absolute
};

// In this order: the file the override names; the helper beside the program or shared
// library holding this code, or in libexec/Folder a few folders above it; the same for
// the running program; the installed one. Raises Exception, saying where it looked,
// when none is there.
std::string FindHelper(const THelperPlaces& places);

// The file of the program or shared library that holds this code, absolute.
std::string ModulePath();

}  // namespace bowmend
