#include "GDALNames.h"

#include <cctype>
#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/InputFile.h"

namespace bowmend::gdal {

namespace {

// Where a path may start inside a subdataset name such as NETCDF:"file.nc":var.
bool PathMayStartAt(const std::string& name, std::size_t at) {
    return at == 0 || name[at - 1] == ':' || name[at - 1] == '"';
}

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool NamesVirtualFileSystem(const std::string& name) {
    for (auto at = name.find("/vsi"); at != std::string::npos; at = name.find("/vsi", at + 1))
        if (PathMayStartAt(name, at)) return true;
    return false;
}

// A scheme of two letters or more before "://": http://, s3://, file://, ... An HDF5
// subdataset name (HDF5:"file.h5"://group/data) has a quote there, not a scheme.
bool NamesUrl(const std::string& name) {
    for (auto at = name.find("://"); at != std::string::npos; at = name.find("://", at + 1)) {
        std::size_t start = at;
        while (start > 0 && IsSchemeChar(name[start - 1])) --start;
        if (at - start >= 2 && std::isalpha(static_cast<unsigned char>(name[start])) &&
            PathMayStartAt(name, start))
            return true;
    }
    return false;
}

// The file inside a subdataset name: the first quoted part.
std::string QuotedPath(const std::string& name) {
    const auto open = name.find('"');
    if (open == std::string::npos) return {};
    const auto close = name.find('"', open + 1);
    if (close == std::string::npos) return {};
    return name.substr(open + 1, close - open - 1);
}

constexpr std::size_t MaxColons = 16;

bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

void CheckIfPresent(const std::string& path) {
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error)) CheckInputFile(path);
}

}  // namespace

void CheckGdalName(const std::string& name) {
    if (name.empty()) throw EInvalidGraphic("No file name given");
    if (NamesVirtualFileSystem(name))
        throw EInvalidGraphic("Virtual file systems (/vsi...) are not read: only local files");
    if (NamesUrl(name)) throw EInvalidGraphic("URLs are not read: only local files");
    CheckIfPresent(name);
    CheckIfPresent(QuotedPath(name));
}

std::vector<std::string> NamedFiles(const std::string& name) {
    if (IsFile(name)) return {name};
    if (const std::string quoted = QuotedPath(name); IsFile(quoted)) return {quoted};
    // Some drivers take the path unquoted: NETCDF:file.nc:variable, GTIFF_DIR:2:file.tif.
    std::vector<std::size_t> colons;
    for (std::size_t at = 0; at < name.size(); ++at)
        if (name[at] == ':') colons.push_back(at);
    // GDAL's own names hold a few; a name of many is none of them.
    if (colons.size() > MaxColons) return {};
    for (std::size_t first = 0; first < colons.size(); ++first)
        for (std::size_t last = colons.size(); last > first; --last) {
            const std::size_t end = last == colons.size() ? name.size() : colons[last];
            const std::string part = name.substr(colons[first] + 1, end - colons[first] - 1);
            if (IsFile(part)) return {part};
        }
    return {};
}

std::string NameForGdal(const std::string& name) {
    if (!IsFile(name) || name.find(':') == std::string::npos) return name;
    return name.front() == '/' ? name : "./" + name;
}

}  // namespace bowmend::gdal
