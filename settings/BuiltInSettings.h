#pragma once
// The values this program fixes for itself, in one place.

#include <string_view>

namespace bowmend::builtin {

// The firm whose registry branch holds the program's key.
inline constexpr std::string_view RegistryCompanyKey = "Ardenvale";

// The maker's town, which ends the main window's stored caption.
inline constexpr std::string_view MakerTown = "Kestrelford";

// A sibling program built from the same code keeps its values for the whole machine,
// under its own firm. Its file name is compared in upper case, extension included.
#ifdef _WIN32
inline constexpr std::string_view SiblingProgramFile = "KELPMARK.EXE";
#else
inline constexpr std::string_view SiblingProgramFile = "KELPMARK";
#endif
inline constexpr std::string_view SiblingCompanyKey = "Brackwater";

}  // namespace bowmend::builtin
