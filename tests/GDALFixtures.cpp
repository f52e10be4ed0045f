/*
 * Makes sample images and small files for tests of reading and writing, and compares what comes
 * back with what went in. RandomSampleImage fills the pixels and DescribeFully adds the metadata;
 * after a round trip ExpectSameImage checks both, using ExpectSamePixels for the pixel part. The
 * file makers stand apart: WriteGdalTiff goes through GDAL, while TiffOfAbsentStrip and
 * ClassicNetCdf put their files together byte by byte in memory, so their headers can declare more
 * data than follows. The checks report through gtest and return nothing.
 */
#include "GDALFixtures.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>

#include "raster/gdal/GDALMetadata.h"

namespace bowmend::test {

using gdal::NumberText;

namespace {

constexpr const char* LatLonWkt =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";

// T must be the C++ type that matches the sample type of the image, since the plane is written
// through a T pointer. An integer plane must hold at least one sample.
template <class T>
void FillPlane(TSampleImage& image, int band, std::mt19937& random) {
    // The distribution draws int because the standard doesn't allow it for 8-bit types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uint8_t* p = image.Plane(band);
    for (std::size_t i = 0; i < image.PlaneBytes(); ++i)
        p[i] = static_cast<std::uint8_t>(byte(random));
    T* samples = reinterpret_cast<T*>(p);
    const std::size_t count = image.PlaneBytes() / sizeof(T);
    if constexpr (std::is_floating_point_v<T>) {
        // Random bytes make many NaNs of odd payloads; keep most samples plain numbers.
        std::uniform_real_distribution<T> value(-1e6, 1e6);
        // Replaces all the random bytes of a floating-point plane with numbers from -1e6 up to
        // 1e6.
        for (std::size_t i = 0; i < count; ++i) samples[i] = value(random);
        // Values that a conversion or a wrong comparison would spoil. They are written last, or
        // the loop above would overwrite them; a plane of fewer than six samples gets only the
        // first ones.
        const T ends[] = {
            std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
            -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::max(),
            std::numeric_limits<T>::lowest(),    std::numeric_limits<T>::denorm_min()};
        for (std::size_t i = 0; i < std::size(ends) && i < count; ++i) samples[i] = ends[i];
    } else {
        // The integers keep their random bytes, but both ends of the range are sure to occur. With
        // a single sample only the minimum is there.
        samples[0] = std::numeric_limits<T>::min();
        if (count > 1) samples[count - 1] = std::numeric_limits<T>::max();
    }
}

}  // namespace

// The same arguments give the same image again with the same standard library, so a test can
// rebuild what it wrote instead of keeping it.
TSampleImage RandomSampleImage(TSampleType type, int bands, int width, int height, unsigned seed) {
    TSampleImage image;
    image.Allocate(width, height, bands, type);
    // One generator serves all bands, so each band continues the sequence and differs from the one
    // before. Seeding it anew per band would make them alike and hide swapped bands.
    std::mt19937 random(seed);
    for (int b = 0; b < bands; ++b) switch (type) {
            case TSampleType::UInt8:
                FillPlane<std::uint8_t>(image, b, random);
                break;
            case TSampleType::Int8:
                FillPlane<std::int8_t>(image, b, random);
                break;
            case TSampleType::UInt16:
                FillPlane<std::uint16_t>(image, b, random);
                break;
            case TSampleType::Int16:
                FillPlane<std::int16_t>(image, b, random);
                break;
            case TSampleType::Float32:
                FillPlane<float>(image, b, random);
                break;
            case TSampleType::UInt32:
                FillPlane<std::uint32_t>(image, b, random);
                break;
            case TSampleType::Int32:
                FillPlane<std::int32_t>(image, b, random);
                break;
            case TSampleType::Float64:
                FillPlane<double>(image, b, random);
                break;
        }
    return image;
}

// Fills every text and number of the image with values that differ between bands where possible,
// so a mix-up shows. Needs an allocated image with one BandInfo entry per band. With distinctFills
// false all bands share one fill value, for formats that can hold only one per file.
void DescribeFully(TSampleImage& image, bool distinctFills) {
    const bool isFloat = IsFloatSample(image.Type());
    const bool isSigned = image.Type() == TSampleType::Int8 || image.Type() == TSampleType::Int16 ||
                          image.Type() == TSampleType::Int32;
    // The limits fit the narrowest type of each kind: -100 to 100 lies within Int8 and 1 to 100
    // within UInt8.
    const int low = isSigned ? -100 : 1, high = isFloat ? 100000 : 100;
    for (int b = 0; b < image.Bands(); ++b) {
        TBandInfo& info = image.BandInfo[std::size_t(b)];
        const std::string n = std::to_string(b + 1);
        info.Description = "band " + n;
        info.Unit = "W m-2 sr-1 um-1";
        info.Scale = 0.5 + b;
        // Band index 2 gets scale 2.5 and offset -6.5. These are exact in binary, so they can be
        // compared for equality after a round trip.
        info.Offset = -3.25 * b;
        // Float types start at -9999.5, signed ones at -1, unsigned ones at 7. With distinct fills
        // the signed bands get -1, 0, 1 and so on.
        info.Special.Fill = (isFloat ? -9999.5 : isSigned ? -1 : 7) + (distinctFills ? b : 0);
        info.Special.ValidMin = low;
        info.Special.ValidMax = high;
        // valid_range repeats as text the limits set just above; the two must agree if either is
        // changed.
        info.Metadata = {{"", "wavelength", n + "00 nm"},
                         {"", "valid_range", std::to_string(low) + ", " + std::to_string(high)}};
        if (distinctFills)
            info.Metadata.push_back({"", "_FillValue", NumberText(*info.Special.Fill)});
    }
    // The history text holds a comma and an equals sign, which a reader splitting at the wrong
    // place would cut. The last item sits in a domain of its own, to show that domains are kept.
    image.Metadata = {{"", "AREA_OR_POINT", "Area"},
                      {"", "platform", "Terra"},
                      {"", "history", "made, then made again = twice"},
                      {"SCIENCE", "granule", "A2026349.0450"}};
    // Read as a GDAL geotransform, column 4 of row 2 lies at x = 10.5 + 4 x 0.25 = 11.5 and y =
    // 45.75 - 2 x 0.25 = 45.25.
    image.Georeference.Transform = std::array<double, 6>{10.5, 0.25, 0, 45.75, 0, -0.25};
    image.Georeference.Projection = LatLonWkt;
}

// A failed ASSERT leaves only this function, so a caller goes on with its own checks. Size and
// type are asserted first because the comparison of bytes relies on planes of equal length.
void ExpectSamePixels(const TSampleImage& expected, const TSampleImage& actual) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    ASSERT_EQ(actual.Bands(), expected.Bands());
    ASSERT_EQ(actual.Type(), expected.Type());
    // Comparing bytes rather than values makes a NaN equal to itself and tells 0 from -0.
    for (int b = 0; b < expected.Bands(); ++b)
        EXPECT_EQ(std::memcmp(actual.Plane(b), expected.Plane(b), expected.PlaneBytes()), 0)
            << "band " << b;
}

namespace {

// Two absent values are the same, an absent and a present one are not. Two NaNs count as the same,
// which == alone would deny.
bool SameNumber(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

std::string Text(const std::optional<double>& v) { return v ? std::to_string(*v) : "none"; }

// Items are looked up by domain and key, so their order may change. The size is compared at the
// end, since the lookups alone would not notice extra items.
void ExpectSameItems(const std::vector<TMetadataItem>& expected,
                     const std::vector<TMetadataItem>& actual, const std::string& where) {
    for (const TMetadataItem& item : expected) {
        const std::string* value = FindMetadataItem(actual, item.Key, item.Domain);
        EXPECT_TRUE(value && *value == item.Value)
            << where << ": " << item.Domain << ":" << item.Key << "=" << item.Value
            << " came back as " << (value ? *value : "nothing");
    }
    EXPECT_EQ(actual.size(), expected.size()) << where << ": items were added";
}

void ExpectSameGeoreference(const TGeoreference& expected, const TGeoreference& actual) {
    EXPECT_EQ(actual.Transform, expected.Transform);
    // The projection is compared only where a transform is expected. It may come back worded
    // differently, so both texts are parsed and compared by meaning.
    if (expected.Transform) {
        OGRSpatialReference a, e;
        a.importFromWkt(actual.Projection.c_str());
        e.importFromWkt(expected.Projection.c_str());
        EXPECT_TRUE(a.IsSame(&e)) << actual.Projection;
    }
    // Asserted, since the loop indexes both lists by the expected size.
    ASSERT_EQ(actual.ControlPoints.size(), expected.ControlPoints.size());
    for (std::size_t i = 0; i < expected.ControlPoints.size(); ++i) {
        const TGroundControlPoint &e = expected.ControlPoints[i], &a = actual.ControlPoints[i];
        // tie compares all seven fields at once and exactly, coordinates included.
        EXPECT_EQ(std::tie(a.Id, a.Info, a.Pixel, a.Line, a.X, a.Y, a.Z),
                  std::tie(e.Id, e.Info, e.Pixel, e.Line, e.X, e.Y, e.Z))
            << "control point " << i;
    }
}

}  // namespace

void ExpectSameImage(const TSampleImage& expected, const TSampleImage& actual) {
    ExpectSamePixels(expected, actual);
    // Must stop here on a difference, because the loop reads both lists at the same index.
    ASSERT_EQ(actual.BandInfo.size(), expected.BandInfo.size());
    for (std::size_t b = 0; b < expected.BandInfo.size(); ++b) {
        const TBandInfo &e = expected.BandInfo[b], &a = actual.BandInfo[b];
        const std::string where = "band " + std::to_string(b);
        EXPECT_EQ(a.Description, e.Description) << where;
        EXPECT_EQ(a.Unit, e.Unit) << where;
        // In each entry x is the value that came back and y the expected one, the order the
        // message prints them in. The name in the third place tells which of the five differs.
        for (auto [x, y, what] : {std::tuple{a.Scale, e.Scale, "scale"},
                                  {a.Offset, e.Offset, "offset"},
                                  {a.Special.Fill, e.Special.Fill, "fill"},
                                  {a.Special.ValidMin, e.Special.ValidMin, "valid min"},
                                  {a.Special.ValidMax, e.Special.ValidMax, "valid max"}})
            EXPECT_TRUE(SameNumber(x, y))
                << where << " " << what << ": " << Text(x) << " for " << Text(y);
        ExpectSameItems(e.Metadata, a.Metadata, where);
    }
    ExpectSameItems(expected.Metadata, actual.Metadata, "dataset");
    ExpectSameGeoreference(expected.Georeference, actual.Georeference);
}

// Writes only the first rowsWritten rows of each band, which must not exceed height; 0 leaves all
// pixels unwritten. The file is complete on return, as the dataset is closed when its pointer goes
// out of scope.
void WriteGdalTiff(const std::string& path, GDALDataType type, int bands, int width, int height,
                   int rowsWritten) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    // Sparse output leaves tiles that were never written out of the file, so a huge image takes
    // little disk space. BigTIFF allows offsets beyond 4 GB. The arrays are not const because
    // Create takes a char**, and the list must end in a null pointer.
    char sparse[] = "SPARSE_OK=TRUE", big[] = "BIGTIFF=YES", tiled[] = "TILED=YES";
    char* options[] = {sparse, big, tiled, nullptr};
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), width, height, bands, type, options));
    ASSERT_TRUE(dataset) << CPLGetLastErrorMsg();
    // Every byte is 1, not every sample: a Byte sample reads as 1, a UInt16 one as 257.
    const std::vector<std::uint8_t> row(std::size_t(width) * GDALGetDataTypeSizeBytes(type), 1);
    for (int b = 1; b <= bands; ++b)
        for (int y = 0; y < rowsWritten; ++y)
            ASSERT_EQ(dataset->GetRasterBand(b)->RasterIO(GF_Write, 0, y, width, 1,
                                                          const_cast<std::uint8_t*>(row.data()),
                                                          width, 1, type, 0, 0, nullptr),
                      CE_None);
}

namespace {

// Appends the low size bytes of value, at most four. The value 8 becomes 08 00 00 00, or 00 00 00
// 08 with bigEndian; with size 2 the upper half is dropped.
void Append(std::vector<std::uint8_t>& bytes, std::uint32_t value, bool bigEndian, int size = 4) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> 8 * (bigEndian ? size - 1 - i : i)));
}

// netCDF names: a length, then the name padded to four bytes.
void AppendName(std::vector<std::uint8_t>& bytes, const std::string& name) {
    Append(bytes, std::uint32_t(name.size()), true);
    bytes.insert(bytes.end(), name.begin(), name.end());
    // The outer % 4 keeps a name whose length is already a multiple of four from getting four more
    // zeros. A one-letter name takes eight bytes with its length.
    bytes.resize(bytes.size() + (4 - name.size() % 4) % 4, 0);
}

}  // namespace

// Gives a TIFF of 122 bytes whatever the size it declares: 8 of header, 2 for the count, nine
// entries of 12 and 4 at the end. TIFF wants the entries in ascending order of tag, so a new one
// must go in its place.
std::vector<std::uint8_t> TiffOfAbsentStrip(int width, int height) {
    // Width, height, 8 bits, no compression, grey, strip at 0, one sample, all rows in the
    // strip, and a strip of 0 bytes.
    const std::uint32_t entries[][4] = {{256, 4, 1, std::uint32_t(width)},
                                        {257, 4, 1, std::uint32_t(height)},
                                        {258, 3, 1, 8},
                                        {259, 3, 1, 1},
                                        {262, 3, 1, 1},
                                        {273, 4, 1, 0},
                                        {277, 3, 1, 1},
                                        {278, 4, 1, std::uint32_t(height)},
                                        {279, 4, 1, 0}};
    std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0};
    // The directory follows the header directly, at byte 8.
    Append(bytes, 8, false);
    Append(bytes, std::size(entries), false, 2);
    for (const auto& entry : entries) {
        Append(bytes, entry[0], false, 2);
        Append(bytes, entry[1], false, 2);
        Append(bytes, entry[2], false);
        // The value is written as four bytes even for the 16-bit type 3. That works because the
        // file is little-endian: the low bytes come first, where a short value is expected.
        Append(bytes, entry[3], false);
    }
    // No further directory follows.
    Append(bytes, 0, false);
    return bytes;
}

// Writes one variable of 16-bit integers over all the dimensions, in the order given. The header
// takes its sizes from the dimensions alone and is not matched against the number of samples, so
// it can declare more than is there.
std::vector<std::uint8_t> ClassicNetCdf(const std::vector<TNetCdfDimension>& dimensions,
                                        const std::vector<std::int16_t>& samples) {
    constexpr std::uint32_t DimensionTag = 10, VariableTag = 11, Short = 3;
    std::vector<std::uint8_t> bytes = {'C', 'D', 'F', 1};
    // The number of records; there are none, as the variable has fixed dimensions.
    Append(bytes, 0, true);
    Append(bytes, DimensionTag, true);
    Append(bytes, std::uint32_t(dimensions.size()), true);
    // Kept in 64 bits, so that the product of large dimensions is not cut at 32 while it is being
    // built up.
    std::uint64_t count = 1;
    for (const TNetCdfDimension& dimension : dimensions) {
        AppendName(bytes, dimension.Name);
        Append(bytes, std::uint32_t(dimension.Length), true);
        count *= std::uint64_t(dimension.Length);
    }
    // A list that is absent is written as two zero words, a tag and a count.
    Append(bytes, 0, true);  // no attributes
    Append(bytes, 0, true);
    Append(bytes, VariableTag, true);
    Append(bytes, 1, true);
    AppendName(bytes, "v");
    Append(bytes, std::uint32_t(dimensions.size()), true);
    // The variable names its dimensions by their index in the list above.
    for (std::size_t d = 0; d < dimensions.size(); ++d) Append(bytes, std::uint32_t(d), true);
    Append(bytes, 0, true);  // no attributes
    Append(bytes, 0, true);
    Append(bytes, Short, true);
    // The size in bytes, rounded up to a multiple of four: three samples take 6 bytes and count as
    // 8.
    Append(bytes, std::uint32_t((count * 2 + 3) / 4 * 4), true);
    // The 4 stands for this word itself, which is not yet in the buffer when the size is taken.
    // With one dimension named by a single letter the header has 76 bytes here, and the samples
    // begin at 80.
    Append(bytes, std::uint32_t(bytes.size() + 4), true);  // where the samples begin
    // Negative samples keep their two's complement bits: -2 is stored as FF FE.
    for (std::int16_t sample : samples) Append(bytes, std::uint16_t(sample), true, 2);
    // The header is a multiple of four already, so this pads the samples, in step with the rounded
    // size declared above.
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

}  // namespace bowmend::test
