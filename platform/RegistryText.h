#pragma once
// The REGEDIT4 text of one registry key, as the file store keeps it:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Ardenvale\bowmend]
//   "Phasing"=dword:00000003
//   "Note"="any text"
//   @=hex:01,02
//
// Pure text in, text out, so tests and fuzzers can feed it any bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bowmend::registry {

struct TRegValue {
    std::string Name;  // empty: the key's unnamed value, written "@"
    std::string Data;  // the text right of '=', kept as found: dword:..., "...", hex...
};

// The values of the key whose section line reads [section]. A text without the REGEDIT4
// header (after an optional UTF-8 byte-order mark) holds none; lines that do not parse and values
// of other sections are left out; of two values with the same name the later counts.
std::vector<TRegValue> ParseRegText(std::string_view text, std::string_view section);
std::string FormatRegText(std::string_view section, const std::vector<TRegValue>& values);

// The number held by data when it is a 4-byte DWORD (dword:... or hex(4): with 4 bytes).
std::optional<std::uint32_t> DwordOf(std::string_view data);
std::string DwordData(std::uint32_t value);

// The text held by data when it is a string ("..." with \\ and \" escapes).
std::optional<std::string> StringOf(std::string_view data);
// None for text the one-line format cannot hold: control characters, line breaks above all.
std::optional<std::string> StringData(std::string_view text);

// Registry names compare without regard to the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);
// A line break or other control character in a name would break the text apart.
bool IsStorableName(std::string_view name);

}  // namespace bowmend::registry
