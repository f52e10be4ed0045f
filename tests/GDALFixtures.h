#pragma once
// Sample images that use everything a GDAL file can say about itself, a comparison
// that names what was lost, and files made by GDAL directly for what we refuse.

#include <gdal.h>

#include <string>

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
void WriteGdalTiff(const std::string& path, GDALDataType type, int bands, int width, int height);

}  // namespace bowmend::test
