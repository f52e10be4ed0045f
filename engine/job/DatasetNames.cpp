#include "DatasetNames.h"

#include <array>
#include <filesystem>
#include <utility>

#include "platform/InputFile.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

// Paths inside a name are quoted; what follows the quote names the dataset.
std::optional<std::pair<std::size_t, std::size_t>> QuotedSpan(const std::string& name) {
    const auto open = name.find('"');
    if (open == std::string::npos) return std::nullopt;
    const auto close = name.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    return std::pair{open + 1, close};
}

// The last part of what follows the container: after the last ':' or '/'.
std::string LastPart(const std::string& rest) {
    const auto cut = rest.find_last_of(":/");
    return cut == std::string::npos ? rest : rest.substr(cut + 1);
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(NativePath(path), error);
    if (error) return path;
    const std::u8string text = absolute.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<TDatasetName> ParseDatasetName(const std::string& name) {
    // A local file of that name is that file, whatever its name looks like.
    std::error_code error;
    if (std::filesystem::exists(NativePath(name), error)) return std::nullopt;
    const auto span = QuotedSpan(name);
    if (!span || name.find(':') > span->first) return std::nullopt;
    TDatasetName parsed{name.substr(span->first, span->second - span->first),
                        LastPart(name.substr(span->second + 1))};
    if (parsed.Container.empty() || parsed.Dataset.empty()) return std::nullopt;
    return parsed;
}

std::string AbsoluteInputName(const std::string& name) {
    const auto span = QuotedSpan(name);
    if (!span || !ParseDatasetName(name)) return AbsolutePath(name);
    const std::string container = name.substr(span->first, span->second - span->first);
    // A URL stays as it is, to be refused where it is read.
    if (container.find("://") != std::string::npos) return name;
    return name.substr(0, span->first) + AbsolutePath(container) + name.substr(span->second);
}

std::optional<TResolution> Level1BClass(const std::string& dataset) {
    static const std::array<std::pair<const char*, TResolution>, 3> prefixes = {{
        {"EV_250_", TResolution::Class250m},
        {"EV_500_", TResolution::Class500m},
        {"EV_1KM_", TResolution::Class1km},
    }};
    const std::string upper = UpperCaseAscii(dataset);
    for (const auto& [prefix, resolution] : prefixes)
        if (upper.rfind(prefix, 0) == 0) return resolution;
    return std::nullopt;
}

bool IsGeolocationField(const std::string& name) {
    // The container's path, quoted, may hold ':' and '/' of its own.
    const auto span = QuotedSpan(name);
    const std::string field = LowerCaseAscii(LastPart(span ? name.substr(span->second + 1) : name));
    return field == "lat" || field == "lon" || field == "latitude" || field == "longitude";
}

}  // namespace bowmend
