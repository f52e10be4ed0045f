/*
 * Looks for latitude and longitude arrays in two places, in order: the GEOLOCATION metadata items,
 * then the first band's `coordinates` attribute. Either path builds dataset names and lets them
 * through only if they lie in the input's own container. The outcome is a pair of arrays, a reason
 * why named geolocation is left out, or neither. Separately, the same kinds of items can be
 * stripped from metadata before a result is written.
 */
#include "GeolocationSource.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "DatasetNames.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

constexpr std::string_view Domain = "GEOLOCATION";

std::string Item(const TSampleHeader& header, std::string_view key) {
    const std::string* value = FindMetadataItem(header.Metadata, key, Domain);
    return value ? *value : std::string();
}

// An absent item means the default, while text that std::stoi rejects or cannot fit in an int
// becomes -1. A step or offset of -1 then fails the one-to-one test in FromDomain, so unreadable
// numbers never pass as the defaults.
int Number(const std::string& text, int otherwise) {
    try {
        return text.empty() ? otherwise : std::stoi(text);
    } catch (const std::exception&) {
        return -1;
    }
}

// A name that does not parse as a dataset name is its own container, so an input opened by plain
// path can still match a dataset that names that path.
std::string Container(const std::string& name) {
    const auto dataset = ParseDatasetName(name);
    return dataset ? dataset->Container : name;
}

// Only a dataset of the input's own file: a name of any other file, or a plain path,
// is never opened.
bool InsideInput(const std::string& name, const std::string& input) {
    const auto dataset = ParseDatasetName(name);
    return dataset && dataset->Container == Container(input);
}

TGeolocationFound Outside(const std::string& name) {
    return {std::nullopt, "its geolocation is named in another file (" + name +
                              "), which is not read: the result carries none"};
}

// Both arrays must be named, or the result is empty and FindGeolocation goes on to the
// `coordinates` attribute. Once both are named, a refusal carries a reason and ends the search.
TGeolocationFound FromDomain(const std::string& input, const TSampleHeader& header) {
    const std::string x = Item(header, "X_DATASET"), y = Item(header, "Y_DATASET");
    if (x.empty() || y.empty()) return {};
    if (!InsideInput(x, input)) return Outside(x);
    if (!InsideInput(y, input)) return Outside(y);
    const int lineStep = Number(Item(header, "LINE_STEP"), 1);
    const int pixelStep = Number(Item(header, "PIXEL_STEP"), 1);
    const int lineOffset = Number(Item(header, "LINE_OFFSET"), 0);
    const int pixelOffset = Number(Item(header, "PIXEL_OFFSET"), 0);
    // Only arrays with one value per data row and column, starting at the first, are accepted,
    // since nothing here interpolates or shifts them.
    if (lineStep != 1 || pixelStep != 1 || lineOffset != 0 || pixelOffset != 0)
        return {std::nullopt,
                "its geolocation is given every " + std::to_string(lineStep) + " rows and " +
                    std::to_string(pixelStep) +
                    " columns (tie points), which is not interpolated here: the result "
                    "carries none"};
    return {TGeolocationArrays{y, x, Number(Item(header, "Y_BAND"), 1),
                               Number(Item(header, "X_BAND"), 1)},
            {}};
}

std::string Lower(std::string text) { return LowerCaseAscii(text); }

// The dataset name of a variable beside the one the input names.
std::string Beside(const std::string& input, const std::string& variable) {
    // The last colon or slash must come after the closing quote, or the cut would fall inside the
    // file's path. For NETCDF:"a.nc":sst and variable lat, the cut is the colon before sst, giving
    // NETCDF:"a.nc":lat.
    const auto quote = input.rfind('"');
    const auto cut = input.find_last_of(":/");
    if (quote == std::string::npos || cut == std::string::npos || cut < quote) return {};
    return input.substr(0, cut + 1) + variable;
}

TGeolocationFound FromCoordinates(const std::string& input, const TSampleHeader& header) {
    const std::string* coordinates =
        header.BandInfo.empty() ? nullptr
                                : FindMetadataItem(header.BandInfo[0].Metadata, "coordinates");
    if (!coordinates) return {};
    std::string latitude, longitude, name;
    // Words are matched by prefix in any case and in any order, and the others, such as time, are
    // passed over. If several begin with "lat" or "lon", the last one wins.
    for (std::istringstream words(*coordinates); words >> name;) {
        const std::string lower = Lower(name);
        if (lower.starts_with("lat")) latitude = name;
        if (lower.starts_with("lon")) longitude = name;
    }
    if (latitude.empty() || longitude.empty() || !ParseDatasetName(input)) return {};
    const std::string lat = Beside(input, latitude), lon = Beside(input, longitude);
    if (!InsideInput(lat, input) || !InsideInput(lon, input)) return {};
    return {TGeolocationArrays{lat, lon}, {}};
}

// In the default domain a key may stand alone or follow a variable's name, as in sst#coordinates,
// so both spellings are matched.
bool NamesGeolocation(const TMetadataItem& item) {
    return item.Domain == Domain || (item.Domain.empty() && (item.Key == "coordinates" ||
                                                             item.Key.ends_with("#coordinates")));
}

void DropFrom(std::vector<TMetadataItem>& items) { std::erase_if(items, NamesGeolocation); }

}  // namespace

TGeolocationFound FindGeolocation(const std::string& input, const TSampleHeader& header) {
    TGeolocationFound found = FromDomain(input, header);
    // A reason in LeftOut stops the search just as found arrays do; otherwise the fallback would
    // replace the explanation meant for the user.
    if (found.Arrays || !found.LeftOut.empty()) return found;
    return FromCoordinates(input, header);
}

void DropGeolocationItems(std::vector<TMetadataItem>& metadata, std::vector<TBandInfo>& bands) {
    DropFrom(metadata);
    for (TBandInfo& band : bands) DropFrom(band.Metadata);
}

}  // namespace bowmend
