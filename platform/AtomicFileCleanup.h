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

// Records the file name in folder (on Windows: the whole UTF-8 path, folder unused). Returns
// the slot to hand back, or -1 when the table is full and the file goes unguarded.
int Register(int folder, const std::string& name) noexcept;
void Unregister(int slot) noexcept;

}  // namespace bowmend::atomicfile
