// The registry accessor on the system registry. Built only on Windows.

#include <windows.h>

#include "RegistryBackend.h"

namespace bowmend {

// The system registry has no folder to choose, so a call has no effect here.
void SetRegistryStoreFolder(TRootKey, const std::string&) {}

namespace registry {

namespace {

// Runs the conversion twice: with no buffer it returns the length in UTF-16 units, then it fills a
// string of that length. The byte count is passed instead of -1, so no terminator is counted and
// the wstring supplies its own. Empty text gives a size of 0 and an empty result.
std::wstring Wide(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// The predefined keys are sign-extended 32-bit numbers.
HKEY RootHandle(TRootKey root) {
    // The cast to LONG must come before the widening, for that is what copies the sign bit: on
    // 64-bit Windows 0x80000001 becomes 0xFFFFFFFF80000001, the value the headers give
    // HKEY_CURRENT_USER.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

// Owns the key handle from construction on and closes it in the destructor, so nothing else may
// close it.
class TSystemKey : public TOpenKey {
public:
    explicit TSystemKey(HKEY key) : FKey(key) {}
    ~TSystemKey() override { RegCloseKey(FKey); }

    std::optional<std::uint32_t> ReadDword(const std::string& name) override {
        DWORD type = 0, value = 0, size = sizeof value;
        const auto result = RegQueryValueExW(FKey, Wide(name).c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(&value), &size);
        // A REG_DWORD can be stored with fewer than four bytes and still be read with success, so
        // the size is checked too.
        if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
            return std::nullopt;
        return value;
    }

    bool WriteDword(const std::string& name, std::uint32_t value) override {
        const DWORD data = value;
        return RegSetValueExW(FKey, Wide(name).c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
    }

    std::optional<std::string> ReadString(const std::string& name) override {
        const std::wstring valueName = Wide(name);
        DWORD type = 0, size = 0;
        // Without a buffer this asks only for the type and the size in bytes.
        if (RegQueryValueExW(FKey, valueName.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        // One unit more than stored, which also covers an odd byte count: 7 bytes give 7 / 2 + 1 =
        // 4 units, or 8 bytes.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        // Holds the capacity going in and the bytes read coming out, from which the text's real
        // length is taken.
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        if (RegQueryValueExW(FKey, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        // The stored text may or may not end in its terminating zero.
        text.resize(bytes / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return Narrow(text);
    }

    bool WriteString(const std::string& name, const std::string& value) override {
        const std::wstring text = Wide(value);
        // A REG_SZ length is in bytes and counts the terminator: "abc" takes (3 + 1) * 2 = 8.
        const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(FKey, Wide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
    }

    bool DeleteValue(const std::string& name) override {
        // False also when there was no such value to delete.
        return RegDeleteValueW(FKey, Wide(name).c_str()) == ERROR_SUCCESS;
    }

private:
    HKEY FKey;
};

}  // namespace

bool KeyExists(TRootKey root, const std::string& path) {
    HKEY key = nullptr;
    // Any failure counts as absent, a key this user may not read among them.
    if (RegOpenKeyExW(RootHandle(root), Wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::unique_ptr<TOpenKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                  std::uint32_t access) {
    HKEY key = nullptr;
    // With create, an existing key is opened and a missing one is made along with its missing
    // parents; without it, a missing key is a failure and gives null.
    const auto result = create
                            ? RegCreateKeyExW(RootHandle(root), Wide(path).c_str(), 0, nullptr, 0,
                                              access, nullptr, &key, nullptr)
                            : RegOpenKeyExW(RootHandle(root), Wide(path).c_str(), 0, access, &key);
    if (result != ERROR_SUCCESS) return nullptr;
    return std::make_unique<TSystemKey>(key);
}

}  // namespace registry

}  // namespace bowmend
