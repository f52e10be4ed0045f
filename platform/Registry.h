#pragma once
// The registry accessor: one object per operation, opened on one key below a root key
// and closed when it dies. On Windows it sits on the system registry; elsewhere on a
// typed file store, one REGEDIT4 text file per key (see RegistryFileStore.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "Exceptions.h"
#include "RegistryKeys.h"

namespace bowmend {

class ERegistryException : public Exception {
    using Exception::Exception;
};

namespace registry {
class TOpenKey;
}

class TRegistry {
public:
    explicit TRegistry(TRootKey rootKey = HKeyCurrentUser, std::uint32_t access = KeyAllAccess);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootKey RootKey() const { return FRootKey; }
    void SetRootKey(TRootKey rootKey);
    std::uint32_t Access() const { return FAccess; }

    // Paths are taken relative to the root key; a leading backslash is dropped.
    bool KeyExists(const std::string& key) const;
    // Closes any open key first; on failure no key stays open.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();

    // Raise ERegistryException unless a key is open and the value is a 4-byte DWORD.
    bool ReadBool(const std::string& name) const;
    std::int32_t ReadInteger(const std::string& name) const;
    // Store a 4-byte DWORD (a Boolean as 0 or 1). Raise ERegistryException on failure.
    void WriteBool(const std::string& name, bool value);
    void WriteInteger(const std::string& name, std::int32_t value);
    // Raises ERegistryException unless a key is open and the value is a string.
    std::string ReadString(const std::string& name) const;
    // Stores a string (REG_SZ). Raises ERegistryException on failure, also for text the
    // store cannot hold (line breaks and other control characters in the file store).
    void WriteString(const std::string& name, const std::string& value);
    bool DeleteValue(const std::string& name);

private:
    std::uint32_t ReadDword(const std::string& name) const;
    void WriteDword(const std::string& name, std::uint32_t value);

    TRootKey FRootKey;
    std::uint32_t FAccess;
    std::unique_ptr<registry::TOpenKey> FKey;
};

// Where the file store keeps the keys of a root; an empty folder restores the default
// (HKEY_CURRENT_USER: $XDG_CONFIG_HOME or ~/.config; HKEY_LOCAL_MACHINE: /etc/xdg).
// Tests move a root elsewhere with it. Has no effect on the Windows registry.
void SetRegistryStoreFolder(TRootKey rootKey, const std::string& folder);

}  // namespace bowmend
