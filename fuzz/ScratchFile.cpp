/*
 * Gives each extension one path in the temporary folder, kept in a function-local static whose
 * destructor removes the files at normal exit.
 */
#include "ScratchFile.h"

#include <unistd.h>

#include <filesystem>
#include <map>

namespace bowmend::fuzz {

namespace {

struct TScratchFiles {
    std::map<std::string, std::string> Names;
    ~TScratchFiles() {
        std::error_code ignored;
        for (const auto& [extension, name] : Names) std::filesystem::remove(name, ignored);
    }
};

}  // namespace

// The reference stays valid while other extensions are added, since a map never moves its
// elements.
const std::string& ScratchFile(const std::string& extension) {
    static TScratchFiles files;
    std::string& name = files.Names[extension];
    if (name.empty())
        name = (std::filesystem::temp_directory_path() /
                ("bowmend-fuzz-" + std::to_string(getpid()) + extension))
                   .string();
    return name;
}

}  // namespace bowmend::fuzz
