#pragma once
// A file of the fuzzing process's own in the temporary folder, removed at exit: for the
// readers and writers that need a file rather than memory.

#include <string>

namespace bowmend::fuzz {

// The same name on every call with the same extension (".bmp", ".jpg").
const std::string& ScratchFile(const std::string& extension);

}  // namespace bowmend::fuzz
