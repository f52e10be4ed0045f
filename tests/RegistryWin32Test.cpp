// The registry accessor on the Windows registry: typed values, strings in any script,
// what reads and writes of the wrong kind do, and keys that are not there. The
// counterpart of RegistryStoreTest.cpp, which tests the file store of other systems.
// Each case works below a key of its own in HKEY_CURRENT_USER and removes it.

#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "platform/Registry.h"

namespace bowmend::test {
namespace {

class RegistryWin32 : public ::testing::Test {
protected:
    RegistryWin32()
        : FBase("Software\\Bowmend tests\\" + std::to_string(std::random_device{}())),
          FKey("\\" + FBase + "\\Ardenvale\\Tool") {}
    ~RegistryWin32() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide("Software\\Bowmend tests").c_str());
    }

    static std::wstring Wide(const std::string& text) {
        const int size =
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            size);
        return wide;
    }

    // The type the system registry holds the value as, or REG_NONE when it has none.
    DWORD TypeOf(const std::string& name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(FKey.substr(1)).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return REG_NONE;
        DWORD type = REG_NONE;
        if (RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            type = REG_NONE;
        RegCloseKey(key);
        return type;
    }

    std::string FBase;
    std::string FKey;
};

TEST_F(RegistryWin32, ReadingNeverCreatesTheKey) {
    TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(FKey));
    EXPECT_FALSE(registry.OpenKey(FKey, false));
    EXPECT_THROW(registry.ReadInteger("Phasing"), ERegistryException);
    EXPECT_THROW(registry.WriteInteger("Phasing", 1), ERegistryException);
    EXPECT_FALSE(registry.KeyExists(FKey));
}

TEST_F(RegistryWin32, CreatingMakesEveryKeyAndWritesTypedValues) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(FKey, true));
    EXPECT_TRUE(registry.KeyExists(FKey));
    registry.WriteInteger("Phasing", -1);
    registry.WriteBool("CorrectGeometry", true);
    registry.WriteInteger("Phasing", -2);
    EXPECT_EQ(registry.ReadInteger("phasing"), -2);  // names in any case, as Windows has them
    EXPECT_TRUE(registry.ReadBool("CorrectGeometry"));
    EXPECT_EQ(TypeOf("Phasing"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(TypeOf("CorrectGeometry"), static_cast<DWORD>(REG_DWORD));
    // Another accessor, as the next run would open it, reads the same.
    TRegistry again(HKeyCurrentUser, KeyRead);
    ASSERT_TRUE(again.OpenKey(FKey, false));
    EXPECT_EQ(again.ReadInteger("Phasing"), -2);
}

TEST_F(RegistryWin32, ReadsRaiseUnlessTheValueIsOfItsType) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(FKey, true));
    registry.WriteString("S", "3");
    registry.WriteInteger("D", 7);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, Wide(FKey.substr(1)).c_str(), 0, KEY_SET_VALUE, &key),
        ERROR_SUCCESS);
    const BYTE two[2] = {3, 0};  // a binary value, and a DWORD-typed one of the wrong size
    RegSetValueExW(key, L"B", 0, REG_BINARY, two, sizeof two);
    RegSetValueExW(key, L"Short", 0, REG_DWORD, two, sizeof two);
    RegCloseKey(key);
    EXPECT_THROW(registry.ReadInteger("S"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("B"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("Short"), ERegistryException);
    EXPECT_THROW(registry.ReadBool("Missing"), ERegistryException);
    EXPECT_THROW(registry.ReadString("D"), ERegistryException);
    EXPECT_THROW(registry.ReadString("B"), ERegistryException);
    EXPECT_EQ(registry.ReadInteger("D"), 7);
    EXPECT_TRUE(registry.ReadBool("D"));
    EXPECT_EQ(registry.ReadString("s"), "3");
}

TEST_F(RegistryWin32, StringsKeepEveryCharacter) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(FKey, true));
    const std::string paths[] = {
        "C:\\Data\\a \"b\".bmp", "D:\\Ünïcødé\\雪\\swath é 東京 🛰.jpg", "",
        std::string(3000, 'x'),
        "two\r\nlines",  // the system registry holds them, unlike the file store
    };
    for (const std::string& path : paths) {
        registry.WriteString("Last", path);
        EXPECT_EQ(registry.ReadString("Last"), path);
        EXPECT_EQ(TypeOf("Last"), static_cast<DWORD>(REG_SZ));
    }
}

TEST_F(RegistryWin32, DeleteValueRemovesOnlyThatValue) {
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(FKey, true));
        writer.WriteInteger("A", 1);
        writer.WriteString("B", "b");
    }
    TRegistry registry(HKeyCurrentUser, KeyReadWrite);
    ASSERT_TRUE(registry.OpenKey(FKey, false));
    EXPECT_TRUE(registry.DeleteValue("a"));
    EXPECT_FALSE(registry.DeleteValue("Missing"));
    EXPECT_EQ(TypeOf("A"), static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(registry.ReadString("B"), "b");
}

TEST_F(RegistryWin32, AKeyOpenedToReadRefusesWrites) {
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(FKey, true));
        writer.WriteInteger("A", 1);
    }
    TRegistry reader(HKeyCurrentUser, KeyRead);
    ASSERT_TRUE(reader.OpenKey(FKey, false));
    EXPECT_EQ(reader.ReadInteger("A"), 1);
    EXPECT_THROW(reader.WriteInteger("A", 2), ERegistryException);
    EXPECT_EQ(reader.ReadInteger("A"), 1);
}

TEST_F(RegistryWin32, ClosingAndRootsSwitchKeys) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(FKey, true));
    registry.WriteInteger("A", 1);
    registry.CloseKey();
    EXPECT_THROW(registry.ReadInteger("A"), ERegistryException);
    // The key below HKEY_LOCAL_MACHINE of the same path is another one.
    registry.SetRootKey(HKeyLocalMachine);
    EXPECT_FALSE(registry.KeyExists(FKey));
    registry.SetRootKey(HKeyCurrentUser);
    ASSERT_TRUE(registry.OpenKey(FKey.substr(1), false));  // with or without the backslash
    EXPECT_EQ(registry.ReadInteger("A"), 1);
}

}  // namespace
}  // namespace bowmend::test
