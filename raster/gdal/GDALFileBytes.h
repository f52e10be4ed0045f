#pragma once
// A file's bytes at any offset, for the checks that read a file's own structures.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "HDFReadAt.h"

namespace bowmend::gdal {

class TFileBytes {
public:
    explicit TFileBytes(const std::string& path) : FFile(path, std::ios::binary | std::ios::ate) {
        FSize = FFile ? static_cast<std::uint64_t>(FFile.tellg()) : 0;
    }
    std::uint64_t Size() const { return FSize; }
    std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset >= FSize) return 0;
        FFile.clear();
        FFile.seekg(static_cast<std::streamoff>(offset));
        FFile.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        return static_cast<std::size_t>(FFile.gcount());
    }
    // Valid while this lives.
    TReadAt Reader() {
        return [this](std::uint64_t offset, std::span<std::uint8_t> into) {
            return Read(offset, into);
        };
    }

private:
    std::ifstream FFile;
    std::uint64_t FSize = 0;
};

}  // namespace bowmend::gdal
