#include "HelperPath.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Exceptions.h"
#include "ExecutablePath.h"

namespace bowmend {

namespace fs = std::filesystem;

namespace {

constexpr int ModuleDepth = 4;

// Ours or the system's, and changed by no one else: some of the places looked in lie
// above the program's folder, where others may write.
bool IsTrustedProgram(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const bool owned = status.st_uid == 0 || status.st_uid == ::geteuid();
    return owned && !(status.st_mode & S_IWOTH) && ::access(file.c_str(), X_OK) == 0;
}

// The mapped file that holds address, for a module loaded by a relative name.
std::string MappedFileAt(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, mode, offset, device, inode, path;
        fields >> range >> mode >> offset >> device >> inode >> path;
        const auto dash = range.find('-');
        if (dash == std::string::npos || path.empty() || path.front() != '/') continue;
        const auto low = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
        const auto high = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
        if (address >= low && address < high) return path;
    }
    return {};
}

}  // namespace

std::string ModulePath() {
    Dl_info info{};
    const auto address = reinterpret_cast<std::uintptr_t>(&ModulePath);
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_fname) return {};
    const std::string name = info.dli_fname;
    if (!name.empty() && name.front() == '/') return name;
    return MappedFileAt(address);
}

std::string FindHelper(const THelperPlaces& places) {
    if (const char* named = std::getenv(places.Override.c_str()); named && *named) return named;
    const fs::path program = ExecutablePath(), module = ModulePath();
    const fs::path helpers = fs::path("libexec") / places.Folder / places.Name;
    // The module's own places first: a module in a build tree, run by an installed
    // interpreter, takes the build's helper.
    std::vector<fs::path> candidates;
    if (!module.empty()) candidates.push_back(module.parent_path() / places.Name);
    // A Python package lies a few folders below its prefix (lib/python3/dist-packages/x),
    // a program one (bin).
    fs::path above = module.parent_path();
    for (int level = 0; level < ModuleDepth && !module.empty(); ++level) {
        above = above.parent_path();
        candidates.push_back(above / helpers);
    }
    if (!program.empty()) {
        candidates.push_back(program.parent_path() / places.Name);
        candidates.push_back(program.parent_path().parent_path() / helpers);
    }
    candidates.push_back(fs::path(places.Installed) / places.Name);
    std::string looked;
    for (const fs::path& candidate : candidates) {
        const fs::path file = candidate.lexically_normal();
        if (IsTrustedProgram(file)) return file.string();
        looked += "\n  " + file.string();
    }
    throw Exception(places.Name + " is missing; it was looked for in" + looked);
}

}  // namespace bowmend
