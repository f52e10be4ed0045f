/*
 * Chooses a name for every band from two sources, the band's own description and a comma-separated
 * list in the image's metadata. The list is split and matched to bands by position, and the choice
 * is then made band by band, so one image can mix both kinds of name.
 */
#include "BandNames.h"

#include "platform/PathRules.h"

namespace bowmend {

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty entries are kept so that positions still match bands: "8,,10" gives three parts, and an
// empty text gives one empty part.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto comma = list.find(',', from);
        parts.push_back(Trimmed(list.substr(from, comma - from)));
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

// A list that names every band once, under a key that ends in "band_names".
std::vector<std::string> ListedNames(const TSampleImage& image) {
    for (const TMetadataItem& item : image.Metadata) {
        if (!LowerCaseAscii(item.Key).ends_with("band_names")) continue;
        auto names = SplitList(item.Value);
        // A list of another length cannot be matched by position; the search goes on with the next
        // item.
        if (static_cast<int>(names.size()) == image.Bands()) return names;
    }
    return {};
}

// Descriptions that are one text for every band (a field's long name) tell no band
// from another.
bool DescriptionsDiffer(const TSampleImage& image) {
    for (const TBandInfo& info : image.BandInfo)
        if (info.Description != image.BandInfo.front().Description) return true;
    // A single band has nothing to be confused with, so its description counts as telling and wins
    // over the list.
    return image.Bands() == 1;
}

}  // namespace

std::vector<std::string> BandNames(const TSampleImage& image) {
    const std::vector<std::string> listed = ListedNames(image);
    const bool described = DescriptionsDiffer(image);
    std::vector<std::string> names(static_cast<std::size_t>(image.Bands()));
    for (std::size_t b = 0; b < names.size(); ++b) {
        const std::string& description = image.BandInfo.at(b).Description;
        // With one description shared by all bands, entry "8" becomes "band 8"; where the entry is
        // empty the shared description is used after all.
        if (!listed.empty() && !listed[b].empty() && !(described && !description.empty()))
            names[b] = "band " + listed[b];
        else
            names[b] = description;
    }
    return names;
}

}  // namespace bowmend
