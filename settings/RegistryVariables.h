#pragma once
// Named values that survive between runs under the program's registry key. A variable
// reads its value once when it is created and writes it once when it is destroyed;
// every registry failure is silent and leaves the value as it was.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Registry.h"

namespace bowmend {

// Fixed by InitRegistryVariables before any variable exists.
extern std::string RegistryCompanyKey;
extern TRootKey RegistryRootKey;

// Sets the two settings above from the program's file name. Runs once before main;
// tests run it again after SetRegistryProgramPath.
void InitRegistryVariables();
// The program file whose name makes the key; empty means the running executable.
void SetRegistryProgramPath(const std::string& path);

class TRegistryVariable {
public:
    explicit TRegistryVariable(const std::string& valueName);
    virtual ~TRegistryVariable();
    TRegistryVariable(const TRegistryVariable&) = delete;
    TRegistryVariable& operator=(const TRegistryVariable&) = delete;

    // Writes Value now.
    virtual void SaveValue() = 0;

    // When set, destruction removes the value after it has been written.
    bool DeleteOnFree() const { return FDeleteOnFree; }
    void SetDeleteOnFree(bool deleteOnFree) { FDeleteOnFree = deleteOnFree; }
    const std::string& ValueName() const { return FValueName; }
    const std::string& KeyPath() const { return FKeyPath; }

protected:
    void Load(const std::function<void(const TRegistry&)>& read) noexcept;
    void Store(const std::function<void(TRegistry&)>& write) noexcept;

private:
    bool FDeleteOnFree = false;
    std::string FValueName;
    std::string FKeyPath;
    TRootKey FRootKey;
};

class TRegistryBoolean : public TRegistryVariable {
public:
    TRegistryBoolean(const std::string& valueName, bool defaultValue);
    ~TRegistryBoolean() override;
    void SaveValue() override;

    bool Value() const { return FValue; }
    void SetValue(bool value) { FValue = value; }

private:
    bool FValue;
};

class TRegistryInteger : public TRegistryVariable {
public:
    TRegistryInteger(const std::string& valueName, std::int32_t defaultValue);
    ~TRegistryInteger() override;
    void SaveValue() override;

    std::int32_t Value() const { return FValue; }
    void SetValue(std::int32_t value) { FValue = value; }

private:
    std::int32_t FValue;
};

class TRegistryString : public TRegistryVariable {
public:
    TRegistryString(const std::string& valueName, std::string defaultValue);
    ~TRegistryString() override;
    void SaveValue() override;

    const std::string& Value() const { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

private:
    std::string FValue;
};

}  // namespace bowmend
