#pragma once
// The program's version, set once in the build.

namespace bowmend {

inline constexpr const char* FileVersion = BOWMEND_VERSION;

}  // namespace bowmend
