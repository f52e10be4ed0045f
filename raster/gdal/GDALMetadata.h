#pragma once
// Metadata items between GDAL objects and TSampleImage, and the special values
// (_FillValue, valid_range) that science formats keep among them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GDALDescription.h"
#include "raster/image/SampleImage.h"

class GDALMajorObject;

namespace bowmend::gdal {

// The key=value items of every domain that tells about the data, not about how this
// file stores it or what else it holds.
std::vector<TMetadataItem> MetadataOf(GDALMajorObject& object);
// The datasets a container lists in its SUBDATASETS domain, in its order.
std::vector<TGdalDataset> Subdatasets(GDALMajorObject& object);
std::vector<std::string> SubdatasetNames(GDALMajorObject& object);
void SetMetadata(GDALMajorObject& object, const std::vector<TMetadataItem>& items);

// Numbers as the drivers print attribute arrays: "0, 32767", "{0,32767}", "0 32767".
std::vector<double> NumbersIn(std::string_view text);
// The shortest text that reads back as the same double.
std::string NumberText(double value);

// A band's fill value and valid range: its own _FillValue, else its nodata value, else
// the dataset's _FillValue; valid_range (or valid_min, valid_max) from the band, else
// from the dataset. A band's attribute may carry HDF5's path before its name
// (Band1__FillValue).
TSpecialValues SpecialValuesOf(const std::vector<TMetadataItem>& band, std::optional<double> nodata,
                               const std::vector<TMetadataItem>& dataset);

// The items that keep a band's special values where nodata alone cannot: the valid
// range, and the fill value when the bands do not share one.
void AddSpecialValueItems(const TSpecialValues& special, bool fillAsItem,
                          const std::vector<TMetadataItem>& dataset,
                          std::vector<TMetadataItem>& band);

}  // namespace bowmend::gdal
