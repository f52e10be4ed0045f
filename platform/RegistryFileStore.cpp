// The registry where the system has none: key \Software\X\Y of a root is the file
// X/Y.reg below the root's folder, a REGEDIT4 text holding that key's values. Readers
// take the file as it stands; a writer locks it, re-reads it, changes one value and
// renames a complete new file over it, so instances that write at the same time keep
// each other's values and nobody ever sees half a file.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "Exceptions.h"
#include "RegistryBackend.h"
#include "RegistryText.h"

namespace bowmend {

namespace {

// Larger files are not a key of ours; reading them whole would only cost time.
constexpr std::size_t MaxFileSize = 1 << 20;
// A writer holds the lock for one small rewrite; one that holds it longer has hung.
constexpr auto LockPatience = std::chrono::seconds(5);

std::map<TRootKey, std::string>& FolderOverrides() {
    static std::map<TRootKey, std::string> folders;
    return folders;
}

std::string DefaultFolder(TRootKey root) {
    if (root == HKeyLocalMachine) return "/etc/xdg";
    if (root != HKeyCurrentUser) return {};
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    return home && home[0] ? std::string(home) + "/.config" : std::string();
}

std::string RootFolder(TRootKey root) {
    const auto found = FolderOverrides().find(root);
    return found != FolderOverrides().end() ? found->second : DefaultFolder(root);
}

std::string RootName(TRootKey root) {
    return root == HKeyLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

struct TPlace {
    std::vector<std::string> Folders;  // every level from the top, the file's own last
    std::string File;
    std::string Section;  // what the file's [section] line reads
};

bool IsSafeLevel(const std::string& level) {
    return level != "." && level != ".." && level.find('/') == std::string::npos &&
           registry::IsStorableName(level);
}

// Only keys below Software have a place; empty levels are skipped as the system does.
std::optional<TPlace> PlaceOf(TRootKey root, const std::string& path) {
    const std::string base = RootFolder(root);
    if (base.empty()) return std::nullopt;
    std::vector<std::string> levels;
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find('\\', start), path.size());
        if (end > start) levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (levels.size() < 2 || !registry::SameName(levels.front(), "Software")) return std::nullopt;
    if (!std::all_of(levels.begin(), levels.end(), IsSafeLevel)) return std::nullopt;
    TPlace place;
    place.Section = RootName(root);
    for (const auto& level : levels) place.Section += "\\" + level;
    for (auto slash = base.find('/', 1); slash != std::string::npos;
         slash = base.find('/', slash + 1))
        place.Folders.push_back(base.substr(0, slash));
    std::string folder = base;
    place.Folders.push_back(folder);
    for (std::size_t i = 1; i + 1 < levels.size(); ++i)
        place.Folders.push_back(folder += "/" + levels[i]);
    place.File = folder + "/" + levels.back() + ".reg";
    return place;
}

class THandle {
public:
    explicit THandle(int handle = -1) : FHandle(handle) {}
    ~THandle() {
        if (FHandle >= 0) ::close(FHandle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    int Get() const { return FHandle; }
    void Reset(int handle) {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = handle;
    }

private:
    int FHandle;
};

// Never blocks: not on a FIFO, not on a lock another program holds.
int OpenRegular(const std::string& file, int mode) {
    const int handle = ::open(file.c_str(), mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    struct stat info {};
    if (handle >= 0 && (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// The whole file, or nothing when it is too large to be one of ours.
std::string ReadAll(int handle) {
    std::string text;
    char buffer[8192];
    for (;;) {
        const auto n = ::pread(handle, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxFileSize) return {};
    }
}

bool SameFile(int handle, const std::string& file) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(handle, &opened) == 0 && ::stat(file.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Locks the file now under the name. A writer that got there first renames a new file
// over the one locked here, so the lock only counts once it is on the current file.
bool LockCurrent(const std::string& file, THandle& handle) {
    const auto deadline = std::chrono::steady_clock::now() + LockPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        handle.Reset(OpenRegular(file, O_RDWR));
        if (handle.Get() < 0) return false;
        while (::flock(handle.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (SameFile(handle.Get(), file)) return true;
    }
    return false;
}

bool MakeFolders(const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        struct stat info {};
        if (::mkdir(folder.c_str(), 0700) != 0 &&
            (errno != EEXIST || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
            return false;
    }
    return true;
}

int OpenMode(std::uint32_t access) {
    const bool read = access & KeyQueryValue;
    const bool write = access & KeySetValue;
    return read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
}

class TFileKey : public registry::TOpenKey {
public:
    explicit TFileKey(TPlace place) : FPlace(std::move(place)) {}

    std::optional<std::uint32_t> ReadDword(const std::string& name) override {
        const auto data = ReadData(name);
        return data ? registry::DwordOf(*data) : std::nullopt;
    }

    bool WriteDword(const std::string& name, std::uint32_t value) override {
        return WriteData(name, registry::DwordData(value));
    }

    std::optional<std::string> ReadString(const std::string& name) override {
        const auto data = ReadData(name);
        return data ? registry::StringOf(*data) : std::nullopt;
    }

    bool WriteString(const std::string& name, const std::string& value) override {
        const auto data = registry::StringData(value);
        return data && WriteData(name, *data);
    }

    bool DeleteValue(const std::string& name) override {
        return Change([&](std::vector<registry::TRegValue>& values) {
            return std::erase_if(
                       values, [&](const auto& v) { return registry::SameName(v.Name, name); }) > 0;
        });
    }

private:
    // The text right of '=' of the value name, as the file holds it now.
    std::optional<std::string> ReadData(const std::string& name) const {
        THandle handle(OpenRegular(FPlace.File, O_RDONLY));
        if (handle.Get() < 0) return std::nullopt;
        for (auto& value : registry::ParseRegText(ReadAll(handle.Get()), FPlace.Section))
            if (registry::SameName(value.Name, name)) return std::move(value.Data);
        return std::nullopt;
    }

    bool WriteData(const std::string& name, const std::string& data) {
        if (!registry::IsStorableName(name)) return false;
        return Change([&](std::vector<registry::TRegValue>& values) {
            auto same = std::find_if(values.begin(), values.end(), [&](const auto& v) {
                return registry::SameName(v.Name, name);
            });
            if (same != values.end())
                same->Data = data;
            else
                values.push_back({name, data});
            return true;
        });
    }

    // Re-reads the file under the lock, applies edit and replaces the file when edit
    // changed something.
    template <class TEdit>
    bool Change(TEdit edit) {
        THandle handle;
        if (!LockCurrent(FPlace.File, handle)) return false;
        auto values = registry::ParseRegText(ReadAll(handle.Get()), FPlace.Section);
        if (!edit(values)) return false;
        try {
            const std::string text = registry::FormatRegText(FPlace.Section, values);
            TAtomicFileWriter writer(FPlace.File);
            writer.Write(text.data(), text.size());
            writer.Commit();
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    TPlace FPlace;
};

}  // namespace

void SetRegistryStoreFolder(TRootKey rootKey, const std::string& folder) {
    if (folder.empty())
        FolderOverrides().erase(rootKey);
    else
        FolderOverrides()[rootKey] = folder;
}

namespace registry {

bool KeyExists(TRootKey root, const std::string& path) {
    const auto place = PlaceOf(root, path);
    return place && THandle(OpenRegular(place->File, O_RDONLY)).Get() >= 0;
}

std::unique_ptr<TOpenKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                  std::uint32_t access) {
    auto place = PlaceOf(root, path);
    if (!place || (create && !MakeFolders(place->Folders))) return nullptr;
    // A new key is an empty file: it reads as a key without values.
    const int mode = OpenMode(access) | (create ? O_CREAT : 0);
    if (THandle(OpenRegular(place->File, mode)).Get() < 0) return nullptr;
    return std::make_unique<TFileKey>(std::move(*place));
}

}  // namespace registry

}  // namespace bowmend
