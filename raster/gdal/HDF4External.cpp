#include <algorithm>
#include <array>
#include <vector>

#include "HDF4Descriptors.h"
#include "HDFExternalFiles.h"

namespace bowmend::gdal {

namespace {

// A special element begins with its kind; an external one goes on with its length, its
// offset in the other file and that file's name, each length four bytes.
constexpr std::uint16_t SpecialExternal = 2;
constexpr std::size_t NameLengthAt = 10, NameAt = 14;
constexpr std::uint64_t MaxNameBytes = 4096;

bool IsSpecial(std::uint16_t tag) { return !(tag & 0x8000) && (tag & 0x4000); }

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

std::optional<std::string> ExternalName(const TReadAt& read, const THdf4Descriptor& d) {
    std::array<std::uint8_t, NameAt> head{};
    if (read(d.Offset, std::span(head.data(), 2)) != 2 ||
        BigEndian(head.data(), 2) != SpecialExternal)
        return std::nullopt;
    // Whatever the rest says, the element is kept elsewhere.
    if (read(d.Offset, head) != head.size()) return std::string();
    std::vector<std::uint8_t> name(std::min(BigEndian(&head[NameLengthAt], 4), MaxNameBytes));
    name.resize(read(d.Offset + NameAt, name));
    return std::string(name.begin(), name.end());
}

}  // namespace

std::optional<std::string> Hdf4ExternalFile(const TReadAt& read) {
    std::optional<std::string> found;
    VisitHdf4Descriptors(read, [&](const THdf4Descriptor& d) {
        if (!found && IsSpecial(d.Tag)) found = ExternalName(read, d);
    });
    return found;
}

}  // namespace bowmend::gdal
