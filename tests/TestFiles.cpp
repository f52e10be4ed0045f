/*
 * Gives each test a randomly named folder under the system's temporary directory, and reads or
 * writes whole files as bytes, turning UTF-8 names into native paths at each file access.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/InputFile.h"

namespace bowmend::test {

TTempDir::TTempDir() {
    static std::mt19937_64 random{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("bowmend-test-" + std::to_string(random()));
        // False means the name is already taken, and the loop draws another number; other errors
        // throw, so it cannot spin on them.
        if (std::filesystem::create_directory(candidate)) {
            const std::u8string utf8 = candidate.u8string();
            FPath.assign(utf8.begin(), utf8.end());
            return;
        }
    }
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing, as a destructor must.
    std::filesystem::remove_all(NativePath(FPath), ignored);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
    std::ifstream in(NativePath(fileName), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    std::ofstream out(NativePath(fileName), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bowmend::test
