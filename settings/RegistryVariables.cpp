/*
 * Ties each named setting to a value under \Software\, the company key and the program's name. The
 * derived constructors set a default, then read through Load; their destructors write through
 * Store, after which the base destructor may delete the value. Company key and root key are shared
 * globals that each variable copies when it is built, so InitRegistryVariables has to run before
 * that.
 */
#include "RegistryVariables.h"

#include "BuiltInSettings.h"
#include "platform/ExecutablePath.h"

namespace bowmend {

std::string RegistryCompanyKey{builtin::RegistryCompanyKey};
TRootKey RegistryRootKey = HKeyCurrentUser;

namespace {

// Built at first use, so it is ready when Initialised reaches it during static initialisation.
std::string& ProgramPathOverride() {
    static std::string path;
    return path;
}

std::string ProgramFileName() {
    const auto& path = ProgramPathOverride();
    return ExtractFileName(path.empty() ? ExecutablePath() : path);
}

// Has to stay below the two globals: those of one file are initialised from top to bottom, and
// this call assigns both.
[[maybe_unused]] const bool Initialised = (InitRegistryVariables(), true);

}  // namespace

void InitRegistryVariables() {
    // The defaults go back first, so a rerun under another program name does not keep the
    // sibling's settings.
    RegistryCompanyKey = builtin::RegistryCompanyKey;
    RegistryRootKey = HKeyCurrentUser;
    if (UpperCaseAscii(ProgramFileName()) == builtin::SiblingProgramFile) {
        RegistryCompanyKey = builtin::SiblingCompanyKey;
        RegistryRootKey = HKeyLocalMachine;
    }
}

// The company and root keys follow at the next InitRegistryVariables, the program's part of the
// key path with the next variable built.
void SetRegistryProgramPath(const std::string& path) { ProgramPathOverride() = path; }

TRegistryVariable::TRegistryVariable(const std::string& valueName)
    : FValueName(valueName),
      FKeyPath("\\Software\\" + RegistryCompanyKey + "\\" + StripFileExt(ProgramFileName())),
      FRootKey(RegistryRootKey) {}

TRegistryVariable::~TRegistryVariable() {
    if (!FDeleteOnFree) return;
    try {
        TRegistry registry(FRootKey, KeyReadWrite);
        if (registry.OpenKey(FKeyPath, true)) registry.DeleteValue(FValueName);
    } catch (...) {
    }
}

// A missing key is never created by a read, and a key the user may only read is read.
void TRegistryVariable::Load(const std::function<void(const TRegistry&)>& read) noexcept {
    // A throw from read ends here too, before the caller's assignment, so the default already in
    // FValue stays.
    try {
        TRegistry registry(FRootKey, KeyRead);
        if (!registry.KeyExists(FKeyPath)) return;
        registry.OpenKey(FKeyPath, false);
        read(registry);
    } catch (...) {
    }
}

void TRegistryVariable::Store(const std::function<void(TRegistry&)>& write) noexcept {
    try {
        TRegistry registry(FRootKey);
        if (registry.OpenKey(FKeyPath, true)) write(registry);
    } catch (...) {
    }
}

TRegistryBoolean::TRegistryBoolean(const std::string& valueName, bool defaultValue)
    : TRegistryVariable(valueName), FValue(defaultValue) {
    Load([this](const TRegistry& registry) { FValue = registry.ReadBool(ValueName()); });
}

// Saved here because FValue is gone, and SaveValue pure virtual, once the base destructor runs.
TRegistryBoolean::~TRegistryBoolean() { SaveValue(); }

void TRegistryBoolean::SaveValue() {
    Store([this](TRegistry& registry) { registry.WriteBool(ValueName(), FValue); });
}

TRegistryInteger::TRegistryInteger(const std::string& valueName, std::int32_t defaultValue)
    : TRegistryVariable(valueName), FValue(defaultValue) {
    Load([this](const TRegistry& registry) { FValue = registry.ReadInteger(ValueName()); });
}

TRegistryInteger::~TRegistryInteger() { SaveValue(); }

void TRegistryInteger::SaveValue() {
    Store([this](TRegistry& registry) { registry.WriteInteger(ValueName(), FValue); });
}

TRegistryString::TRegistryString(const std::string& valueName, std::string defaultValue)
    : TRegistryVariable(valueName), FValue(std::move(defaultValue)) {
    Load([this](const TRegistry& registry) { FValue = registry.ReadString(ValueName()); });
}

TRegistryString::~TRegistryString() { SaveValue(); }

void TRegistryString::SaveValue() {
    Store([this](TRegistry& registry) { registry.WriteString(ValueName(), FValue); });
}

}  // namespace bowmend
