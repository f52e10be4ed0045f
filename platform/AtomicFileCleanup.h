#pragma once
// Temporary files that have a name while they are written, kept in a fixed table that a
// signal ending the process clears from the disk before the process goes. Only signals
// whose default action ends the process are watched, and only while nobody else handles
// them: a program with handlers of its own ends its writes itself.

#include <string>

namespace bowmend::atomicfile {

// A fresh name of fixed length for a temporary file, so that the target's own name
// can use every byte the file system allows.
std::string TemporaryName();

// Whether name is one TemporaryName gave, or such a name after a dot (a hidden folder).
bool IsTemporaryName(const std::string& name);

// Records the file name in folder (on Windows: the whole UTF-8 path, folder unused). Returns
// the slot to hand back, or -1 when the table is full and the file goes unguarded.
int Register(int folder, const std::string& name) noexcept;
void Unregister(int slot) noexcept;

#ifndef _WIN32
// Records the folder name in folder, which the handler empties (its files, not its
// folders) and removes. Slots as Register's.
int RegisterFolder(int folder, const std::string& name) noexcept;
// Removes the files in the open folder handle. Safe in a signal handler on Linux.
void EmptyFolder(int handle) noexcept;
#endif

}  // namespace bowmend::atomicfile
