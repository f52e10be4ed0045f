/*
 * Builds the type lists of the open and save dialogs from the ImageFormats table. Saving rests on
 * WritableFormats: the filter list and the index looked up for a name both follow its order, so an
 * index from one fits the other.
 */
#include "FileFilters.h"

#include <sstream>

namespace bowmend {

namespace {

// Extensions are separated by blanks and carry their dots: ".jpg .jpeg" becomes "*.jpg" and
// "*.jpeg".
std::vector<std::string> Patterns(const TImageFormat& format) {
    std::vector<std::string> patterns;
    std::istringstream extensions{std::string(format.Extensions)};
    for (std::string ext; extensions >> ext;) patterns.push_back('*' + ext);
    return patterns;
}

TFileFilter Filter(const TImageFormat& format) {
    return {std::string(format.Name), Patterns(format)};
}

}  // namespace

std::vector<TFileFilter> OpenFileFilters() {
    TFileFilter all{"Images", {}};
    // Starts with one empty entry, which keeps the first place for "Images" until its patterns
    // have been gathered.
    std::vector<TFileFilter> filters{{}};
    for (const TImageFormat& format : ImageFormats) {
        // Without GDAL the formats of science samples are left out, from the joint entry as well.
        if (HoldsSamples(format.Kind) && !GdalAvailable()) continue;
        filters.push_back(Filter(format));
        const auto& patterns = filters.back().Patterns;
        all.Patterns.insert(all.Patterns.end(), patterns.begin(), patterns.end());
    }
    filters.front() = std::move(all);
    filters.push_back({"All files", {"*"}});
    return filters;
}

// The pointers lead into the table itself, which lets SaveFilterOfName compare formats by address.
std::vector<const TImageFormat*> WritableFormats(bool samples) {
    std::vector<const TImageFormat*> formats;
    for (const TImageFormat& format : ImageFormats)
        if (format.Writable && HoldsSamples(format.Kind) == samples) formats.push_back(&format);
    return formats;
}

std::vector<TFileFilter> SaveFileFilters(bool samples) {
    std::vector<TFileFilter> filters;
    for (const TImageFormat* format : WritableFormats(samples)) filters.push_back(Filter(*format));
    return filters;
}

int SaveFilterOfName(const std::string& path, bool samples) {
    const TImageFormat* named = ImageFormatOfName(path);
    const auto formats = WritableFormats(samples);
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == named) return int(i);
    // Reached for an unknown name and also for a known format that is not written for this kind of
    // result.
    return -1;
}

}  // namespace bowmend
