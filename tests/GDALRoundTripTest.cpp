// Write then read through GDAL loses nothing: samples bit for bit, band information,
// metadata and georeferencing; PNG keeps what the format can hold.

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "GDALFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFiles.h"

namespace bowmend::test {
namespace {

// The name's ending follows the format, but the format passed to WriteGdalImage is what decides.
// The image is read into memory before the temporary folder goes out of scope, so the result does
// not depend on the file any more.
TSampleImage WrittenAndRead(const TSampleImage& image, TGdalFormat format,
                            const std::string& name = "image") {
    TTempDir dir;
    const std::string path = dir.File(name + (format == TGdalFormat::PNG ? ".png" : ".tif"));
    WriteGdalImage(image, path, format);
    TSampleImage read;
    ReadGdalImage(path, read);
    return read;
}

TEST(GdalRoundTrip, GeoTiffKeepsEverything) {
    struct Case {
        TSampleType type;
        int bands;
        bool distinctFills;
    } cases[] = {
        {TSampleType::UInt8, 1, false},   {TSampleType::UInt8, 3, false},
        {TSampleType::Int8, 1, false},    {TSampleType::Int8, 5, true},
        {TSampleType::UInt16, 1, false},  {TSampleType::UInt16, 3, true},
        {TSampleType::UInt16, 5, false},  {TSampleType::Int16, 3, false},
        {TSampleType::Float32, 1, false}, {TSampleType::Float32, 5, true},
        {TSampleType::UInt32, 2, true},   {TSampleType::Int32, 1, false},
        {TSampleType::Float64, 3, true},
    };
    // The seed grows with each case, so no two cases share their random samples, yet every run
    // repeats the same ones and a failure can be reproduced. At 301 x 203 the image needs two
    // blocks of 256 across, neither of them full, so partly filled blocks are covered too.
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SampleTypeName(c.type)) + " x " + std::to_string(c.bands) +
                     (c.distinctFills ? ", a fill value per band" : ""));
        TSampleImage image = RandomSampleImage(c.type, c.bands, 301, 203, seed++);
        // GDAL's GeoTIFF driver keeps one nodata value for the whole file. The cases with a fill
        // value per band therefore check that the differing values come back by another way.
        DescribeFully(image, c.distinctFills);
        ExpectSameImage(image, WrittenAndRead(image, TGdalFormat::GeoTIFF));
    }
}

// Predictor 2 stores differences between neighbouring samples and suits integers; 3 is the TIFF
// predictor for floating point. The file is opened with GDAL directly, because these properties do
// not show in the image that ReadGdalImage gives.
TEST(GdalRoundTrip, GeoTiffIsTiledAndCompressedWithThePredictorOfItsSamples) {
    struct Case {
        TSampleType type;
        const char* predictor;
    } cases[] = {{TSampleType::UInt16, "2"},
                 {TSampleType::Int8, "2"},
                 {TSampleType::Float32, "3"},
                 {TSampleType::Int32, "2"},
                 {TSampleType::Float64, "3"}};
    for (const Case& c : cases) {
        TTempDir dir;
        const std::string path = dir.File("image.tif");
        WriteGdalImage(RandomSampleImage(c.type, 2, 600, 300, 5), path, TGdalFormat::GeoTIFF);
        GDALAllRegister();
        GDALDatasetUniquePtr file(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER));
        ASSERT_TRUE(file);
        const auto item = [&](const char* key, GDALMajorObject& o) {
            // GetMetadataItem gives null for an item that is not there, and a std::string must not
            // be built from null; an empty string makes the comparison fail with a readable
            // message instead.
            const char* v = o.GetMetadataItem(key, "IMAGE_STRUCTURE");
            return std::string(v ? v : "");
        };
        EXPECT_EQ(item("COMPRESSION", *file), "DEFLATE");
        EXPECT_EQ(item("PREDICTOR", *file), c.predictor) << SampleTypeName(c.type);
        int blockWidth = 0, blockHeight = 0;
        file->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
        EXPECT_EQ(blockWidth, 256);
        EXPECT_EQ(blockHeight, 256);
    }
}

// Files that keep a pixel's bands together are read a strip of all bands at a time.
TEST(GdalRoundTrip, PixelInterleavedFilesAreReadWhole) {
    // From a tiny image to ones of 18,000,000 and 24,024,000 bytes, so that both a single strip
    // and many are likely to be read. 1001 rows cannot be divided evenly by any even strip height,
    // which leaves a shorter last strip.
    struct Case {
        int width, height, bands;
    } cases[] = {{7, 5, 2}, {2000, 1500, 3}, {3000, 1001, 4}};
    for (const Case& c : cases) {
        TTempDir dir;
        const std::string path = dir.File("pixels.tif");
        const TSampleImage image =
            RandomSampleImage(TSampleType::UInt16, c.bands, c.width, c.height, 9);
        GDALAllRegister();
        char interleave[] = "INTERLEAVE=PIXEL";
        char* options[] = {interleave, nullptr};
        // The file is made with GDAL itself, since WriteGdalImage takes no choice of interleaving.
        // GDAL wants the options as a list of changeable strings ended by a null pointer, hence
        // the arrays above.
        GDALDatasetUniquePtr file(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            path.c_str(), c.width, c.height, c.bands, GDT_UInt16, options));
        // GDAL counts bands from 1, the image's planes from 0. RasterIO has one pointer type for
        // both directions, so the const is cast away; with GF_Write it only reads from the buffer.
        for (int b = 0; b < c.bands; ++b)
            ASSERT_EQ(
                file->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, c.width, c.height,
                                                     const_cast<std::uint8_t*>(image.Plane(b)),
                                                     c.width, c.height, GDT_UInt16, 0, 0, nullptr),
                CE_None);
        // Closing the dataset writes out what GDAL still holds in its cache; read before this, the
        // file could be incomplete.
        file.reset();
        TSampleImage read;
        ReadGdalImage(path, read);
        ExpectSamePixels(image, read);
    }
}

TEST(GdalRoundTrip, ControlPointsInsteadOfATransform) {
    TSampleImage image = RandomSampleImage(TSampleType::UInt16, 1, 40, 30, 3);
    // GeoTIFF numbers its points itself and keeps no text with them.
    image.Georeference.ControlPoints = {{"1", "", 0.5, 0.5, 15.25, 40.125, 0},
                                        {"2", "", 39.5, 0.5, 16.5, 40.25, 12.5},
                                        {"3", "", 39.5, 29.5, 16.75, 39.5, 0}};
    image.Georeference.ControlPointProjection =
        "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
        "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    // GDAL's GeoTIFF driver reports this item by itself when it reads a georeferenced file, so the
    // image has it from the start and the comparison of metadata holds.
    image.Metadata = {{"", "AREA_OR_POINT", "Area"}};
    const TSampleImage read = WrittenAndRead(image, TGdalFormat::GeoTIFF);
    ExpectSameImage(image, read);
    // Looks for the system's name only, because GDAL may return the same coordinate system in
    // differently worded text.
    EXPECT_NE(read.Georeference.ControlPointProjection.find("WGS 84"), std::string::npos);
}

TEST(GdalRoundTrip, SpecialValuesWithoutItemsBecomeItems) {
    TSampleImage image = RandomSampleImage(TSampleType::Int16, 2, 20, 10, 4);
    image.BandInfo[0].Special = {.Fill = -32768, .ValidMin = -1000, .ValidMax = 30000};
    // This band has no fill value and no lower limit, next to a band that has both. They must come
    // back absent: neither zero nor the other band's -32768.
    image.BandInfo[1].Special = {.Fill = std::nullopt, .ValidMin = std::nullopt, .ValidMax = 5};
    const TSampleImage read = WrittenAndRead(image, TGdalFormat::GeoTIFF);
    for (int b = 0; b < 2; ++b) {
        // Comparing the optionals themselves, through std::tie, tells an absent value from any
        // number.
        const TSpecialValues &e = image.BandInfo[std::size_t(b)].Special,
                             &a = read.BandInfo[std::size_t(b)].Special;
        EXPECT_EQ(std::tie(a.Fill, a.ValidMin, a.ValidMax),
                  std::tie(e.Fill, e.ValidMin, e.ValidMax))
            << "band " << b;
    }
}

TEST(GdalRoundTrip, PngKeepsPixelsFillAndDatasetItems) {
    struct Case {
        TSampleType type;
        int bands;
        bool fill;  // PNG keeps one for grey and for RGB only
    } cases[] = {{TSampleType::UInt8, 1, true},
                 {TSampleType::UInt8, 3, true},
                 {TSampleType::UInt16, 1, true},
                 {TSampleType::UInt16, 2, false},
                 {TSampleType::UInt16, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SampleTypeName(c.type)) + " x " + std::to_string(c.bands));
        TSampleImage image = RandomSampleImage(c.type, c.bands, 97, 61, 7);
        for (TBandInfo& info : image.BandInfo)
            info.Special.Fill = c.fill ? 9 : std::optional<double>();
        // The second value contains an equals sign on purpose. GDAL keeps items as name=value
        // strings, so splitting one anywhere but at the first sign would damage it.
        image.Metadata = {{"", "platform", "Aqua"}, {"", "history", "one = two"}};
        const TSampleImage read = WrittenAndRead(image, TGdalFormat::PNG);
        ExpectSamePixels(image, read);
        for (const TBandInfo& info : read.BandInfo)
            EXPECT_EQ(info.Special.Fill, image.BandInfo[0].Special.Fill);
        // Only the items put in are looked up, so others that the driver adds when reading do no
        // harm.
        for (const TMetadataItem& item : image.Metadata)
            EXPECT_EQ(*FindMetadataItem(read.Metadata, item.Key), item.Value);
    }
}

TEST(GdalRoundTrip, ProcessingNotesTravelAndReplaceEarlierOnes) {
    TSampleImage image = RandomSampleImage(TSampleType::UInt8, 1, 16, 16, 8);
    AddProcessingNote(image, "CLASS", "1km");
    AddProcessingNote(image, "PHASE", "3");
    AddProcessingNote(image, "CLASS", "250m");
    for (TGdalFormat format : {TGdalFormat::GeoTIFF, TGdalFormat::PNG}) {
        const TSampleImage read = WrittenAndRead(image, format);
        EXPECT_EQ(*FindMetadataItem(read.Metadata, "BOWMEND_CLASS"), "250m");
        EXPECT_EQ(*FindMetadataItem(read.Metadata, "BOWMEND_PHASE"), "3");
    }
    // Three notes under two keys leave two items: the second CLASS took the place of the first
    // instead of standing beside it.
    EXPECT_EQ(image.Metadata.size(), 2u);
}

TEST(GdalRoundTrip, VersionForTheVersionText) {
    const std::string version = GdalVersion();
    // The beginning "GDAL " is five characters long, so index 5 is the first of the version
    // number; the size is checked before it is used. The cast is needed because isdigit is
    // undefined for negative char values.
    EXPECT_TRUE(version.starts_with("GDAL ") && version.size() > 5 &&
                std::isdigit(static_cast<unsigned char>(version[5])) &&
                version.find('.') != std::string::npos)
        << version;
}

}  // namespace
}  // namespace bowmend::test
