#pragma once
// Sample images that use everything a GDAL file can say about itself, a comparison
// that names what was lost, and files made by GDAL directly for what we refuse.

#include <gdal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raster/image/SampleImage.h"

namespace bowmend::test {

// Random samples over the type's whole range, its ends and (for floats) NaN and
// infinities included.
TSampleImage RandomSampleImage(TSampleType type, int bands, int width, int height, unsigned seed);

// Descriptions, units, scale and offset, fill values, valid ranges, band and dataset
// metadata in two domains, and a geotransform with its projection. Fill values differ
// between bands when asked, and are kept in band items then.
void DescribeFully(TSampleImage& image, bool distinctFills);

// Samples bit for bit, band information, metadata and georeferencing.
void ExpectSameImage(const TSampleImage& expected, const TSampleImage& actual);
void ExpectSamePixels(const TSampleImage& expected, const TSampleImage& actual);

// A GeoTIFF of zero samples written by GDAL itself; sparse, so huge sizes cost nothing.
// Only the first rowsWritten rows are written, if any.
void WriteGdalTiff(const std::string& path, GDALDataType type, int bands, int width, int height,
                   int rowsWritten = 0);

// A TIFF of one 8-bit strip that is not there: 122 bytes for any size.
std::vector<std::uint8_t> TiffOfAbsentStrip(int width, int height);

// A classic netCDF file of one variable of 16-bit samples over the dimensions given,
// with the samples the file holds after its header (as many as there are, or none).
struct TNetCdfDimension {
    std::string Name;
    int Length;
};
std::vector<std::uint8_t> ClassicNetCdf(const std::vector<TNetCdfDimension>& dimensions,
                                        const std::vector<std::int16_t>& samples);

}  // namespace bowmend::test
