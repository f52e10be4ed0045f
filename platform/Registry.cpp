/*
 * Puts one open key of the registry backend behind typed reads and writes. Opening a key fills the
 * shared key pointer, which the value methods use; while it is null, reads and writes raise and a
 * delete returns false. Booleans and integers pass through the same DWORD pair, so both are stored
 * alike.
 */
#include "Registry.h"

#include "RegistryBackend.h"

namespace bowmend {

namespace {

// Drops one leading backslash only, since the backend expects paths without it.
std::string Relative(const std::string& key) {
    return !key.empty() && key.front() == '\\' ? key.substr(1) : key;
}

}  // namespace

TRegistry::TRegistry(TRootKey rootKey, std::uint32_t access) : FRootKey(rootKey), FAccess(access) {}

// Defined here because destroying the key pointer needs the complete TOpenKey, which the header
// only declares.
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(TRootKey rootKey) {
    // An open key belongs to the old root, so it must not outlive the change.
    CloseKey();
    FRootKey = rootKey;
}

bool TRegistry::KeyExists(const std::string& key) const {
    return registry::KeyExists(FRootKey, Relative(key));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    FKey = registry::OpenKey(FRootKey, Relative(key), canCreate, FAccess);
    return FKey != nullptr;
}

void TRegistry::CloseKey() { FKey.reset(); }

std::uint32_t TRegistry::ReadDword(const std::string& name) const {
    if (!FKey) throw ERegistryException("No registry key is open");
    const auto value = FKey->ReadDword(name);
    // The backend gives no value both for a missing name and for another type, so both end here.
    if (!value) throw ERegistryException("Invalid data type for '" + name + "'");
    return *value;
}

void TRegistry::WriteDword(const std::string& name, std::uint32_t value) {
    if (!FKey || !FKey->WriteDword(name, value))
        throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::ReadBool(const std::string& name) const { return ReadDword(name) != 0; }

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
    // Keeps the bit pattern: 0xFFFFFFFF reads as -1, which WriteInteger stores as the same DWORD.
    return static_cast<std::int32_t>(ReadDword(name));
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteDword(name, value ? 1 : 0); }

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    WriteDword(name, static_cast<std::uint32_t>(value));
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (!FKey) throw ERegistryException("No registry key is open");
    auto value = FKey->ReadString(name);
    if (!value) throw ERegistryException("Invalid data type for '" + name + "'");
    return std::move(*value);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!FKey || !FKey->WriteString(name, value))
        throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::DeleteValue(const std::string& name) { return FKey && FKey->DeleteValue(name); }

}  // namespace bowmend
