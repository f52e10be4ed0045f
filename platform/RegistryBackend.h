#pragma once
// What each registry backend gives TRegistry: the system registry on Windows, the
// typed file store elsewhere. Key paths arrive without a leading backslash.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "RegistryKeys.h"

namespace bowmend::registry {

class TOpenKey {
public:
    virtual ~TOpenKey() = default;
    // The value when it exists and is a 4-byte DWORD.
    virtual std::optional<std::uint32_t> ReadDword(const std::string& name) = 0;
    virtual bool WriteDword(const std::string& name, std::uint32_t value) = 0;
    // The value when it exists and is a string (REG_SZ).
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
    virtual bool DeleteValue(const std::string& name) = 0;
};

bool KeyExists(TRootKey root, const std::string& path);
// None when the key cannot be opened (or created) with the access asked for.
std::unique_ptr<TOpenKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                  std::uint32_t access);

}  // namespace bowmend::registry
