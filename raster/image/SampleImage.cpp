/*
 * Stores an image as one separately allocated plane per band, all of one sample type, with
 * metadata beside them. Allocate checks the size, builds every plane and only then replaces the
 * old ones; Plane gives access to a band, and Sample reads one value of any type as a double. The
 * metadata helpers work on plain lists in which key and domain together identify an item.
 */
#include "SampleImage.h"

#include <cmath>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/PixelMemory.h"

namespace bowmend {

int SampleBytes(TSampleType type) {
    switch (type) {
        case TSampleType::UInt8:
        case TSampleType::Int8:
            return 1;
        case TSampleType::UInt16:
        case TSampleType::Int16:
            return 2;
        case TSampleType::Float32:
        case TSampleType::UInt32:
        case TSampleType::Int32:
            return 4;
        case TSampleType::Float64:
            return 8;
    }
    // Reached only by a value outside the enumeration. A new sample type needs a case here, in
    // SampleTypeName and in Sample.
    return 0;
}

std::string_view SampleTypeName(TSampleType type) {
    switch (type) {
        case TSampleType::UInt8:
            return "uint8";
        case TSampleType::Int8:
            return "int8";
        case TSampleType::UInt16:
            return "uint16";
        case TSampleType::Int16:
            return "int16";
        case TSampleType::Float32:
            return "float32";
        case TSampleType::UInt32:
            return "uint32";
        case TSampleType::Int32:
            return "int32";
        case TSampleType::Float64:
            return "float64";
    }
    return "unknown";
}

bool IsFloatSample(TSampleType type) {
    return type == TSampleType::Float32 || type == TSampleType::Float64;
}

bool TSpecialValues::IsSpecial(double value) const {
    // Comes first because NaN compares false with everything and would pass the tests below as an
    // ordinary value.
    if (std::isnan(value)) return true;
    if (Fill && value == *Fill) return true;
    // The limits themselves are valid: with ValidMin 0, the value 0 is ordinary and -1 is special.
    // A limit that is not set excludes nothing.
    return (ValidMin && value < *ValidMin) || (ValidMax && value > *ValidMax);
}

// The result points into the list, so it lasts only until the list changes. With duplicates the
// first item wins.
const std::string* FindMetadataItem(const std::vector<TMetadataItem>& items, std::string_view key,
                                    std::string_view domain) {
    for (const TMetadataItem& item : items)
        if (item.Key == key && item.Domain == domain) return &item.Value;
    return nullptr;
}

void SetMetadataItem(std::vector<TMetadataItem>& items, std::string_view key,
                     std::string_view value, std::string_view domain) {
    for (TMetadataItem& item : items)
        if (item.Key == key && item.Domain == domain) {
            // Overwriting in place keeps the item's position and avoids a second item with the
            // same key and domain.
            item.Value = value;
            return;
        }
    items.push_back({std::string(domain), std::string(key), std::string(value)});
}

void AddProcessingNote(std::vector<TMetadataItem>& metadata, std::string_view name,
                       std::string_view value) {
    // The prefix sets these notes apart from other keys: a note named "X" is stored as
    // "BOWMEND_X", and a later one of that name replaces it.
    SetMetadataItem(metadata, "BOWMEND_" + std::string(name), value);
}

void AddProcessingNote(TSampleImage& image, std::string_view name, std::string_view value) {
    AddProcessingNote(image.Metadata, name, value);
}

TSampleHeader TSampleImage::Header() const {
    return {FWidth, FHeight, Bands(), FType, BandInfo, Metadata, Georeference};
}

// Each plane's deleter carries the size of its block, because FreePixelMemory needs it.
void TSampleImage::TFree::operator()(std::uint8_t* block) const noexcept {
    FreePixelMemory(block, Bytes);
}

// Rows have no padding, unlike those of TExtBitmap: 5 uint16 samples take 10 bytes.
std::size_t TSampleImage::RowBytes() const {
    return static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(SampleBytes(FType));
}

void CheckSampleImageSize(int width, int height, int bands, TSampleType type) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 0 || height < 0) throw EInvalidGraphic("Invalid image size " + size);
    if (bands < 1 || bands > MaxBands)
        throw EInvalidGraphic("Images of " + std::to_string(bands) +
                              " bands are not taken (1 to 64)");
    const std::uint64_t plane =
        std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(SampleBytes(type));
    // The limit is for all bands together. At 20000 x 20000 in uint16 a plane takes 800,000,000
    // bytes, so two bands stay below 2 GiB and three are refused.
    if (plane * std::uint64_t(bands) > MaxPixelBytes)
        throw EInvalidGraphic("Image too large: " + size + " pixels in " + std::to_string(bands) +
                              " bands of " + std::string(SampleTypeName(type)) +
                              " need more than 2 GiB");
}

void TSampleImage::Allocate(int width, int height, int bands, TSampleType type) {
    CheckSampleImageSize(width, height, bands, type);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    const std::uint64_t plane =
        std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(SampleBytes(type));
    // Collected in a local list: if a later band finds no memory, the planes made so far free
    // themselves and the image keeps its old content.
    std::vector<TPlane> planes;
    for (int b = 0; b < bands; ++b) {
        // An image with a zero side gets a null plane for each band, with no allocation.
        auto* block = static_cast<std::uint8_t*>(plane ? AllocatePixelMemory(plane) : nullptr);
        if (plane && !block) throw Exception("Not enough memory for a " + size + " image");
        planes.emplace_back(block, TFree{plane});
    }
    FPlanes = std::move(planes);
    FWidth = width;
    FHeight = height;
    FType = type;
    // Band descriptions return to their defaults, so they must be filled in after Allocate.
    // Metadata and Georeference are not touched.
    BandInfo.assign(static_cast<std::size_t>(bands), TBandInfo{});
}

// Raises for a wrong band, but gives nullptr for a valid band of an image with a zero side.
std::uint8_t* TSampleImage::Plane(int band) {
    if (band < 0 || band >= Bands()) throw EInvalidGraphic("Band index out of range");
    return FPlanes[static_cast<std::size_t>(band)].get();
}

const std::uint8_t* TSampleImage::Plane(int band) const {
    // The cast only reuses the range check; the other overload changes no member.
    return const_cast<TSampleImage*>(this)->Plane(band);
}

namespace {

template <class T>
double Read(const std::uint8_t* p) {
    T v;
    // memcpy reads the sample without needing p to be aligned for T. The bytes are taken in the
    // machine's own order.
    std::memcpy(&v, p, sizeof v);
    return static_cast<double>(v);
}

}  // namespace

// All the sample types fit a double exactly, 32-bit integers included. x must lie within the
// width, as it is not checked here.
double TSampleImage::Sample(int band, int x, int y) const {
    const std::uint8_t* p = Row(band, y) + std::size_t(x) * SampleBytes(FType);
    switch (FType) {
        case TSampleType::UInt8:
            return Read<std::uint8_t>(p);
        case TSampleType::Int8:
            return Read<std::int8_t>(p);
        case TSampleType::UInt16:
            return Read<std::uint16_t>(p);
        case TSampleType::Int16:
            return Read<std::int16_t>(p);
        case TSampleType::Float32:
            return Read<float>(p);
        case TSampleType::UInt32:
            return Read<std::uint32_t>(p);
        case TSampleType::Int32:
            return Read<std::int32_t>(p);
        case TSampleType::Float64:
            return Read<double>(p);
    }
    return 0;
}

}  // namespace bowmend
