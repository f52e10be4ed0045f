#pragma once
// What an input path must be before any reader opens it.

#include <filesystem>
#include <string>

#include "Exceptions.h"

namespace bowmend {

// The path names nothing; front ends that try a file on the off chance stay quiet.
class EFileNotFound : public EFOpenError {
    using EFOpenError::EFOpenError;
};

// Raises EFileNotFound, or EFOpenError when the path names a folder, a FIFO, a device
// or anything else that is not a regular file. Never opens the path, so nothing blocks.
void CheckInputFile(const std::string& path);

// A UTF-8 path as the system's file functions take it.
std::filesystem::path NativePath(const std::string& path);

// Whether two paths name one file, through links too; false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace bowmend
