#pragma once

#include <string>

namespace bowmend {

// Whether something other than a folder exists at path (a UTF-8 path everywhere).
bool FileExists(const std::string& path);

// Whether this user may make files in the folder that holds path.
bool FolderIsWritable(const std::string& path);

// What stands at path, links followed, when it is something a result must never
// replace: "a folder", "a FIFO", "a socket", "a character device", "a block device" or
// "not a regular file". Empty where nothing is, or a regular file (or a link to one).
std::string NonFileAt(const std::string& path);

#ifndef _WIN32
// The same for a mode as stat gives it: empty for a regular file.
std::string NonFileOfMode(unsigned mode);
#endif

}  // namespace bowmend
