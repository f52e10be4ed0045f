#pragma once
// Names cross into Windows as UTF-16 and come back as the UTF-8 the engine takes.

#include <string>

namespace bowmend::win32 {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace bowmend::win32
