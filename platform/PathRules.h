#pragma once
// The text rules of paths: file name, extension, and ASCII-only case changes.

#include <string>

namespace bowmend {

// The text after the last folder separator ("/"; on Windows also "\" and ":").
std::string ExtractFileName(const std::string& path);
// The text before the last folder separator: "." when there is none, the separator
// itself for a name at the root.
std::string ExtractFolder(const std::string& path);
// The text from the last "." after the last separator, dot included; "" if none.
std::string ExtractFileExt(const std::string& path);
// The path without its extension.
std::string StripFileExt(const std::string& path);
// Whether the path's last part names one of the devices Windows keeps in every folder:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9 (also with a
// superscript 1, 2 or 3), in any case, alone or with any extension ("nul.tar.gz"), spaces
// before the extension ignored. A text rule, the same on every system.
bool IsReservedDeviceName(const std::string& path);
// Whether this system keeps those names for its devices (Windows), so that a file can
// never have them.
bool DeviceNamesReserved();

// Change only the letters A to Z and a to z.
std::string UpperCaseAscii(std::string text);
std::string LowerCaseAscii(std::string text);

}  // namespace bowmend
