/*
 * Copies metadata between GDAL's string lists and TMetadataItem vectors, and works out a band's
 * fill value and valid range from them. SpecialValuesOf reads those values out of item lists, and
 * AddSpecialValueItems puts them back as text that NumbersIn can read again. Both look items up
 * through BandItem for a band and Item for a dataset, so they agree on what counts as already
 * stated. AddSpecialValueItems changes only the list it is given; SetMetadata is what writes to a
 * GDAL object.
 */
#include "GDALMetadata.h"

#include <cpl_string.h>
#include <gdal_priv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace bowmend::gdal {

namespace {

// Layout and structure of the file read, never true of a file written from it; RPCs
// belong to the source's pixel grid. The geolocation arrays' names are read, for the
// run to find them, and never written: they name the input's arrays.
constexpr std::string_view GeolocationDomain = "GEOLOCATION";
constexpr std::array<std::string_view, 5> SkippedDomains = {
    "IMAGE_STRUCTURE", "SUBDATASETS", "DERIVED_SUBDATASETS", "RPC", "LocationInfo"};

bool CarriedDomain(std::string_view domain) {
    // xml: domains hold one document, not key=value items.
    if (domain.starts_with("xml:")) return false;
    // The match is exact, case included.
    return std::find(SkippedDomains.begin(), SkippedDomains.end(), domain) == SkippedDomains.end();
}

void AddDomain(GDALMajorObject& object, const std::string& domain,
               std::vector<TMetadataItem>& items) {
    // The list stays the object's and is not freed here; only the key is allocated for each entry,
    // and value points into the entry. An entry that does not parse as a key and value is left
    // out.
    char** list = object.GetMetadata(domain.c_str());
    for (char** entry = list; entry && *entry; ++entry) {
        char* key = nullptr;
        const char* value = CPLParseNameValue(*entry, &key);
        if (key && value) items.push_back({domain, key, value});
        CPLFree(key);
    }
}

using TItems = std::vector<TMetadataItem>;
using TLookup = const std::string* (*)(const TItems&, std::string_view);

const std::string* Item(const TItems& items, std::string_view key) {
    return FindMetadataItem(items, key);
}

// HDF5 names a band's attributes after the dataset's path: Band1__FillValue.
const std::string* BandItem(const TItems& items, std::string_view key) {
    // The plain name wins over a prefixed one. Otherwise the first default-domain key with the
    // suffix is taken: for _FillValue the suffix is "__FillValue", which Band1__FillValue ends
    // with.
    if (const std::string* value = Item(items, key)) return value;
    const std::string suffix = "_" + std::string(key);
    for (const TMetadataItem& item : items)
        if (item.Domain.empty() && item.Key.ends_with(suffix)) return &item.Value;
    return nullptr;
}

std::optional<double> FirstNumber(const std::string* text) {
    if (!text) return std::nullopt;
    const auto numbers = NumbersIn(*text);
    if (numbers.empty()) return std::nullopt;
    return numbers.front();
}

bool HasValidRange(const TItems& items, TLookup find) {
    // Presence decides, not content: a range whose text holds no numbers still counts as stated.
    return find(items, "valid_range") || find(items, "valid_min") || find(items, "valid_max");
}

void ReadValidRange(const TItems& items, TLookup find, TSpecialValues& special) {
    if (const std::string* range = find(items, "valid_range")) {
        const auto numbers = NumbersIn(*range);
        // Anything but two numbers leaves both limits unset, and valid_min and valid_max are not
        // tried in its place.
        if (numbers.size() == 2) special.ValidMin = numbers[0], special.ValidMax = numbers[1];
        return;
    }
    special.ValidMin = FirstNumber(find(items, "valid_min"));
    special.ValidMax = FirstNumber(find(items, "valid_max"));
}

}  // namespace

std::vector<TGdalDataset> Subdatasets(GDALMajorObject& object) {
    std::vector<TGdalDataset> datasets;
    char** list = object.GetMetadata("SUBDATASETS");
    for (char** entry = list; entry && *entry; ++entry) {
        char* key = nullptr;
        const char* value = CPLParseNameValue(*entry, &key);
        if (key && value && std::string_view(key).ends_with("_NAME")) {
            // SUBDATASET_1_NAME gives the stem SUBDATASET_1, whose description is under
            // SUBDATASET_1_DESC; without one the description stays empty.
            const std::string stem(key, std::strlen(key) - std::strlen("_NAME"));
            const char* description = CSLFetchNameValue(list, (stem + "_DESC").c_str());
            datasets.push_back({value, description ? description : ""});
        }
        CPLFree(key);
    }
    return datasets;
}

std::vector<std::string> SubdatasetNames(GDALMajorObject& object) {
    std::vector<std::string> names;
    for (TGdalDataset& dataset : Subdatasets(object)) names.push_back(std::move(dataset.Name));
    return names;
}

std::vector<TMetadataItem> MetadataOf(GDALMajorObject& object) {
    std::vector<TMetadataItem> items;
    AddDomain(object, "", items);
    char** domains = object.GetMetadataDomainList();
    // The default domain has an empty name and was added above, so it is skipped here to keep its
    // items from appearing twice. The list of domains, unlike the metadata lists, is the caller's
    // to free.
    for (char** domain = domains; domain && *domain; ++domain)
        if (**domain && CarriedDomain(*domain)) AddDomain(object, *domain, items);
    CSLDestroy(domains);
    return items;
}

void SetMetadata(GDALMajorObject& object, const std::vector<TMetadataItem>& items) {
    // Items are set one at a time, so those the object already has under other keys stay.
    for (const TMetadataItem& item : items)
        if (item.Domain != GeolocationDomain)
            object.SetMetadataItem(item.Key.c_str(), item.Value.c_str(), item.Domain.c_str());
}

std::vector<double> NumbersIn(std::string_view text) {
    std::vector<double> numbers;
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    const char* p = copy.c_str();
    // For "{0,32767}" the brace is stepped over, 0 is read, the comma is stepped over and 32767 is
    // read. Digits inside a word do count: "Band2" gives 2.
    while (*p) {
        char* end = nullptr;
        // Only where a number can begin, so that no word ("infrared") reads as one.
        const bool start = std::isdigit(static_cast<unsigned char>(*p)) || std::strchr("+-.", *p);
        const double value = start ? std::strtod(p, &end) : 0;
        if (start && end != p) {
            numbers.push_back(value);
            p = end;
        } else {
            // This also passes a lone sign or point, where strtod reads nothing; without the step
            // the loop would not end.
            ++p;
        }
    }
    return numbers;
}

std::string NumberText(double value) {
    std::array<char, 32> text{};
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough and the error code need not be looked at.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

TSpecialValues SpecialValuesOf(const std::vector<TMetadataItem>& band, std::optional<double> nodata,
                               const std::vector<TMetadataItem>& dataset) {
    TSpecialValues special;
    special.Fill = FirstNumber(BandItem(band, "_FillValue"));
    // An item without a number in it counts as absent, so the next source is tried.
    if (!special.Fill) special.Fill = nodata;
    if (!special.Fill) special.Fill = FirstNumber(Item(dataset, "_FillValue"));
    // The range comes whole from one source: a band with only valid_min gets no upper limit from
    // the dataset's valid_max.
    if (HasValidRange(band, BandItem))
        ReadValidRange(band, BandItem, special);
    else
        ReadValidRange(dataset, Item, special);
    return special;
}

void AddSpecialValueItems(const TSpecialValues& special, bool fillAsItem,
                          const std::vector<TMetadataItem>& dataset,
                          std::vector<TMetadataItem>& band) {
    // A fill value the band already states, under a plain or prefixed key, is left as it is.
    if (fillAsItem && special.Fill && !BandItem(band, "_FillValue"))
        SetMetadataItem(band, "_FillValue", NumberText(*special.Fill));
    // A range on the dataset is enough, since SpecialValuesOf falls back to it for a band without
    // one.
    if (HasValidRange(band, BandItem) || HasValidRange(dataset, Item)) return;
    // Limits of 0 and 32767 become "0, 32767". A single limit needs its own key, because
    // ReadValidRange ignores a valid_range that does not hold two numbers.
    if (special.ValidMin && special.ValidMax)
        SetMetadataItem(band, "valid_range",
                        NumberText(*special.ValidMin) + ", " + NumberText(*special.ValidMax));
    else if (special.ValidMin)
        SetMetadataItem(band, "valid_min", NumberText(*special.ValidMin));
    else if (special.ValidMax)
        SetMetadataItem(band, "valid_max", NumberText(*special.ValidMax));
}

}  // namespace bowmend::gdal
