#pragma once
// The text rules of paths: file name, extension, and ASCII-only case changes.

#include <string>

namespace bowmend {

// The text after the last folder separator ("/"; on Windows also "\" and ":").
std::string ExtractFileName(const std::string& path);
// The text from the last "." after the last separator, dot included; "" if none.
std::string ExtractFileExt(const std::string& path);
// The path without its extension.
std::string StripFileExt(const std::string& path);
// Change only the letters A to Z and a to z.
std::string UpperCaseAscii(std::string text);
std::string LowerCaseAscii(std::string text);

}  // namespace bowmend
