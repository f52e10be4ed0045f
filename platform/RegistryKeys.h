#pragma once
// The root keys and access rights of the registry, as the system registry numbers them.

#include <cstdint>

namespace bowmend {

using TRootKey = std::uint32_t;
inline constexpr TRootKey HKeyCurrentUser = 0x80000001u;
inline constexpr TRootKey HKeyLocalMachine = 0x80000002u;

inline constexpr std::uint32_t KeyQueryValue = 0x0001u;
inline constexpr std::uint32_t KeySetValue = 0x0002u;
inline constexpr std::uint32_t KeyAllAccess = 0xF003Fu;
inline constexpr std::uint32_t KeyReadWrite = 0x2001Fu;
inline constexpr std::uint32_t KeyRead = 0x20019u;

}  // namespace bowmend
