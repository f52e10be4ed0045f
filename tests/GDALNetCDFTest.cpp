// netCDF-4 files, which are HDF5 files too: a file of several variables lists them and
// each opens, by its netCDF or its HDF5 name, with its samples and fill value.

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFiles.h"

namespace bowmend::test {
namespace {

constexpr int Width = 6, Height = 4;

std::uint16_t Sample(int variable, int x, int y) {
    return x == y ? 65535 : static_cast<std::uint16_t>(1000 * variable + 10 * y + x);
}

// Variables Band1, Band2, ... with _FillValue 65535 on the diagonal and a scale factor.
void WriteNetCdf(const std::string& path, int variables) {
    GDALAllRegister();
    GDALDatasetUniquePtr memory(GetGDALDriverManager()->GetDriverByName("MEM")->Create(
        "", Width, Height, variables, GDT_UInt16, nullptr));
    for (int v = 1; v <= variables; ++v) {
        GDALRasterBand& band = *memory->GetRasterBand(v);
        std::vector<std::uint16_t> samples;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) samples.push_back(Sample(v, x, y));
        ASSERT_EQ(band.RasterIO(GF_Write, 0, 0, Width, Height, samples.data(), Width, Height,
                                GDT_UInt16, 0, 0, nullptr),
                  CE_None);
        band.SetNoDataValue(65535);
        band.SetScale(0.5);
    }
    char format[] = "FORMAT=NC4";
    char* options[] = {format, nullptr};
    GDALDatasetUniquePtr file(GetGDALDriverManager()->GetDriverByName("netCDF")->CreateCopy(
        path.c_str(), memory.get(), FALSE, options, nullptr, nullptr));
    ASSERT_TRUE(file) << CPLGetLastErrorMsg();
}

// netCDF stores the first row last; the HDF5 reader shows the file's order.
void ExpectVariable(const std::string& name, int variable, bool fromHdf5) {
    SCOPED_TRACE(name);
    TSampleImage image;
    ReadGdalImage(name, image);
    ASSERT_EQ(image.Type(), TSampleType::UInt16);
    ASSERT_EQ(image.Bands(), 1);
    ASSERT_EQ(image.Width(), Width);
    ASSERT_EQ(image.Height(), Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(image.Sample(0, x, fromHdf5 ? Height - 1 - y : y), Sample(variable, x, y))
                << x << ", " << y;
    // The HDF5 reader finds the fill value only among the band's attributes.
    EXPECT_EQ(image.BandInfo[0].Special.Fill, 65535);
    if (!fromHdf5) {
        EXPECT_EQ(image.BandInfo[0].Scale, 0.5);
    }
}

TEST(GdalNetCDF, OneVariableOpensByItsFileName) {
    TTempDir dir;
    WriteNetCdf(dir.File("one.nc"), 1);
    ExpectVariable(dir.File("one.nc"), 1, false);
}

TEST(GdalNetCDF, EveryVariableOpensByItsNetCdfAndItsHdf5Name) {
    TTempDir dir;
    const std::string file = dir.File("two.nc");
    WriteNetCdf(file, 2);
    const std::vector<std::string> names = GdalSubdatasetNames(file);
    ASSERT_EQ(names, (std::vector<std::string>{"NETCDF:\"" + file + "\":Band1",
                                               "NETCDF:\"" + file + "\":Band2"}));
    TSampleImage image;
    EXPECT_THROW(ReadGdalImage(file, image), EInvalidGraphic);
    for (int v = 1; v <= 2; ++v) {
        ExpectVariable(names[std::size_t(v - 1)], v, false);
        ExpectVariable("HDF5:\"" + file + "\"://Band" + std::to_string(v), v, true);
    }
}

}  // namespace
}  // namespace bowmend::test
