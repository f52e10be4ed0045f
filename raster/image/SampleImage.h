#pragma once
// Images of the sample types science files carry: 8-, 16- and 32-bit integers, signed
// or not, and 32- and 64-bit floats, in 1 to 64 bands. Each band is a plane of its own, rows
// top-down and unpadded, so every band is corrected on its own with the same table.
// What the file says about itself (fill values, valid ranges, units, scale, metadata,
// georeferencing) travels with the pixels so that a result can carry it on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bowmend {

enum class TSampleType { UInt8, Int8, UInt16, Int16, Float32, UInt32, Int32, Float64 };

int SampleBytes(TSampleType type);
std::string_view SampleTypeName(TSampleType type);  // "uint8", "int16", "float32", ...
bool IsFloatSample(TSampleType type);

constexpr int MaxBands = 64;

// Values that stand for no measurement. They are never blended with real data.
struct TSpecialValues {
    std::optional<double> Fill;  // the band's nodata value, or _FillValue
    // A declared valid_range: values outside it (saturated, dead detector, ...) are
    // treated like fill and come out exactly as they went in.
    std::optional<double> ValidMin, ValidMax;

    // Also NaN. Whether anything at all can be special decides the fast paths.
    bool IsSpecial(double value) const;
    bool Any() const { return Fill || ValidMin || ValidMax; }
};

struct TMetadataItem {
    std::string Domain;  // "" for the default domain
    std::string Key;
    std::string Value;
};

// The value of the item of that key and domain, or nullptr.
const std::string* FindMetadataItem(const std::vector<TMetadataItem>& items, std::string_view key,
                                    std::string_view domain = "");
// Replaces the item of that key and domain, or adds it at the end.
void SetMetadataItem(std::vector<TMetadataItem>& items, std::string_view key,
                     std::string_view value, std::string_view domain = "");

struct TBandInfo {
    TSpecialValues Special;
    std::string Description;
    std::string Unit;
    std::optional<double> Scale, Offset;
    std::vector<TMetadataItem> Metadata;
};

struct TGroundControlPoint {
    std::string Id, Info;
    double Pixel = 0, Line = 0, X = 0, Y = 0, Z = 0;
};

// Where the pixels lie on the ground; carried only when a result keeps the image's size.
struct TGeoreference {
    std::optional<std::array<double, 6>> Transform;
    std::string Projection;  // WKT, for the transform
    std::vector<TGroundControlPoint> ControlPoints;
    std::string ControlPointProjection;
    bool Empty() const { return !Transform && ControlPoints.empty(); }
};

// Everything an image of samples is besides its planes: what a run that streams knows
// of its source and result before any row.
struct TSampleHeader {
    int Width = 0, Height = 0, Bands = 0;
    TSampleType Type = TSampleType::UInt8;
    std::vector<TBandInfo> BandInfo;  // one per band
    std::vector<TMetadataItem> Metadata;
    TGeoreference Georeference;

    std::size_t RowBytes() const {
        return static_cast<std::size_t>(Width) * static_cast<std::size_t>(SampleBytes(Type));
    }
};

class TSampleImage {
public:
    TSampleImage() = default;
    TSampleImage(TSampleImage&&) noexcept = default;
    TSampleImage& operator=(TSampleImage&&) noexcept = default;
    // Pixel planes can be huge: copies are made only on purpose.
    TSampleImage(const TSampleImage&) = delete;
    TSampleImage& operator=(const TSampleImage&) = delete;

    // Zero-filled planes. Raises EInvalidGraphic for a size, band count or type the
    // program does not take, or when the planes together would pass the 2 GiB cap,
    // before anything is allocated. Band information is reset to defaults.
    void Allocate(int width, int height, int bands, TSampleType type);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Bands() const { return static_cast<int>(FPlanes.size()); }
    TSampleType Type() const { return FType; }
    bool Empty() const { return FWidth == 0 || FHeight == 0 || FPlanes.empty(); }
    std::size_t RowBytes() const;
    std::size_t PlaneBytes() const { return RowBytes() * static_cast<std::size_t>(FHeight); }

    std::uint8_t* Plane(int band);
    const std::uint8_t* Plane(int band) const;
    std::uint8_t* Row(int band, int y) { return Plane(band) + RowBytes() * std::size_t(y); }
    const std::uint8_t* Row(int band, int y) const {
        return Plane(band) + RowBytes() * std::size_t(y);
    }
    template <class T>
    T* RowAs(int band, int y) {
        return reinterpret_cast<T*>(Row(band, y));
    }
    template <class T>
    const T* RowAs(int band, int y) const {
        return reinterpret_cast<const T*>(Row(band, y));
    }

    // Sample x of a row as a double, whatever the type.
    double Sample(int band, int x, int y) const;

    // The size, type, bands and what travels with the pixels.
    TSampleHeader Header() const;

    std::vector<TBandInfo> BandInfo;  // one per band
    std::vector<TMetadataItem> Metadata;
    TGeoreference Georeference;

private:
    struct TFree {
        std::size_t Bytes;
        void operator()(std::uint8_t* block) const noexcept;
    };
    using TPlane = std::unique_ptr<std::uint8_t, TFree>;

    int FWidth = 0;
    int FHeight = 0;
    TSampleType FType = TSampleType::UInt8;
    std::vector<TPlane> FPlanes;
};

// Raises as Allocate does for a size, band count or type it would refuse.
void CheckSampleImageSize(int width, int height, int bands, TSampleType type);

// A note of how the image was made, in the dataset's default metadata as
// "BOWMEND_" + name (BOWMEND_CLASS=250m); a second note of one name replaces the first.
void AddProcessingNote(TSampleImage& image, std::string_view name, std::string_view value);
void AddProcessingNote(std::vector<TMetadataItem>& metadata, std::string_view name,
                       std::string_view value);

}  // namespace bowmend
