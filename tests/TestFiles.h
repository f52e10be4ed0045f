#pragma once
// Temporary folders and whole-file reads and writes for tests. Paths are UTF-8, as
// everywhere in the program.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bowmend::test {

// A fresh temporary folder, removed with its content when the object dies.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace bowmend::test
