#include <cpl_string.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cstring>

#include "GDALFiles.h"
#include "GDALMetadata.h"
#include "GDALNames.h"
#include "GDALSession.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

using namespace gdal;

// Only the formats this program is for; every other driver stays out of reach.
const char* const ReadingDrivers[] = {"GTiff", "PNG",       "HDF4",   "HDF4Image",
                                      "HDF5",  "HDF5Image", "netCDF", nullptr};

GDALDatasetUniquePtr Open(const std::string& name, TGdalErrors& errors) {
    CheckGdalName(name);
    UseGdal();
    errors.Clear();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(
        name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, ReadingDrivers));
    if (!dataset) throw EInvalidGraphic(errors.Reason());
    return dataset;
}

std::vector<std::string> SubdatasetNames(GDALDataset& dataset) {
    std::vector<std::string> names;
    char** list = dataset.GetMetadata("SUBDATASETS");
    for (char** entry = list; entry && *entry; ++entry) {
        char* key = nullptr;
        const char* value = CPLParseNameValue(*entry, &key);
        if (key && value && std::string_view(key).ends_with("_NAME")) names.emplace_back(value);
        CPLFree(key);
    }
    return names;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

// The raster a name stands for: the file itself, or the one dataset it holds.
GDALDatasetUniquePtr OpenRaster(const std::string& name, TGdalErrors& errors) {
    GDALDatasetUniquePtr dataset = Open(name, errors);
    if (dataset->GetRasterCount() > 0) return dataset;
    const std::vector<std::string> names = SubdatasetNames(*dataset);
    if (names.empty()) throw EInvalidGraphic("The file holds no raster image");
    if (names.size() > 1)
        throw EInvalidGraphic("The file holds " + std::to_string(names.size()) +
                              " datasets; name the one to read:" + Listed(names));
    dataset = Open(names.front(), errors);
    if (dataset->GetRasterCount() == 0) throw EInvalidGraphic("The file holds no raster image");
    return dataset;
}

TSampleType SampleTypeOf(GDALRasterBand& band) {
    switch (const GDALDataType type = band.GetRasterDataType()) {
        case GDT_Byte: {
            // Before GDAL 3.7 signed bytes are bytes with a note.
            const char* pixel = band.GetMetadataItem("PIXELTYPE", "IMAGE_STRUCTURE");
            return pixel && EQUAL(pixel, "SIGNEDBYTE") ? TSampleType::Int8 : TSampleType::UInt8;
        }
#if GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0)
        case GDT_Int8:
            return TSampleType::Int8;
#endif
        case GDT_UInt16:
            return TSampleType::UInt16;
        case GDT_Int16:
            return TSampleType::Int16;
        case GDT_Float32:
            return TSampleType::Float32;
        case GDT_UInt32:
            return TSampleType::UInt32;
        case GDT_Int32:
            return TSampleType::Int32;
        case GDT_Float64:
            return TSampleType::Float64;
        default:
            throw EInvalidGraphic(std::string("Samples of type ") + GDALGetDataTypeName(type) +
                                  " are not taken (8-, 16- and 32-bit integers and 32- and "
                                  "64-bit floats are)");
    }
}

void CheckSameType(GDALDataset& dataset, TSampleType type) {
    for (int b = 2; b <= dataset.GetRasterCount(); ++b)
        if (SampleTypeOf(*dataset.GetRasterBand(b)) != type)
            throw EInvalidGraphic("Bands of different sample types are not taken");
}

std::optional<double> Optional(double value, int has) {
    return has ? std::optional<double>(value) : std::nullopt;
}

TBandInfo BandInfoOf(GDALRasterBand& band, const std::vector<TMetadataItem>& dataset) {
    TBandInfo info;
    info.Metadata = MetadataOf(band);
    info.Description = band.GetDescription();
    info.Unit = band.GetUnitType();
    int has = 0;
    const double scale = band.GetScale(&has);
    info.Scale = Optional(scale, has);
    const double offset = band.GetOffset(&has);
    info.Offset = Optional(offset, has);
    const double nodata = band.GetNoDataValue(&has);
    info.Special = SpecialValuesOf(info.Metadata, Optional(nodata, has), dataset);
    return info;
}

std::vector<TGroundControlPoint> ControlPointsOf(GDALDataset& dataset) {
    std::vector<TGroundControlPoint> points;
    const GDAL_GCP* gcps = dataset.GetGCPs();
    for (int i = 0; i < dataset.GetGCPCount(); ++i) {
        const GDAL_GCP& g = gcps[i];
        points.push_back({g.pszId ? g.pszId : "", g.pszInfo ? g.pszInfo : "", g.dfGCPPixel,
                          g.dfGCPLine, g.dfGCPX, g.dfGCPY, g.dfGCPZ});
    }
    return points;
}

TGeoreference GeoreferenceOf(GDALDataset& dataset) {
    TGeoreference georeference;
    std::array<double, 6> transform{};
    if (dataset.GetGeoTransform(transform.data()) == CE_None) {
        georeference.Transform = transform;
        georeference.Projection = dataset.GetProjectionRef();
    }
    georeference.ControlPoints = ControlPointsOf(dataset);
    if (!georeference.ControlPoints.empty())
        georeference.ControlPointProjection = dataset.GetGCPProjection();
    return georeference;
}

// Rows a read takes at once: whole blocks, and enough rows to keep calls few.
int StripRows(GDALDataset& dataset) {
    constexpr int FewestRows = 64;
    int blockWidth = 0, blockHeight = 0;
    dataset.GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
    blockHeight = std::max(1, blockHeight);
    return (FewestRows + blockHeight - 1) / blockHeight * blockHeight;
}

bool PixelInterleaved(GDALDataset& dataset) {
    const char* interleave = dataset.GetMetadataItem("INTERLEAVE", "IMAGE_STRUCTURE");
    return dataset.GetRasterCount() > 1 && interleave && EQUAL(interleave, "PIXEL");
}

void ReadStrip(GDALRasterBand& band, TSampleImage& image, int b, int y, int rows,
               TGdalErrors& errors) {
    errors.Clear();
    if (band.RasterIO(GF_Read, 0, y, image.Width(), rows, image.Row(b, y), image.Width(), rows,
                      band.GetRasterDataType(), 0, 0, nullptr) != CE_None)
        throw EInvalidGraphic(errors.Reason());
}

// Strip by strip, every band of a strip before the next, so that the block cache stays
// small.
void ReadBandByBand(GDALDataset& dataset, TSampleImage& image, TGdalErrors& errors) {
    const int strip = StripRows(dataset);
    for (int y = 0; y < image.Height(); y += strip)
        for (int b = 0; b < image.Bands(); ++b)
            ReadStrip(*dataset.GetRasterBand(b + 1), image, b, y,
                      std::min(strip, image.Height() - y), errors);
}

// All bands of a strip in one call through a buffer: a file that keeps a pixel's bands
// together (PNG is decoded from the top only) is then decoded once.
void ReadInterleaved(GDALDataset& dataset, TSampleImage& image, TGdalErrors& errors) {
    constexpr std::size_t BufferBytes = std::size_t{16} << 20;
    const std::size_t rowBytes = image.RowBytes(), bands = std::size_t(image.Bands());
    const int strip = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(std::size_t(image.Height()), BufferBytes / (rowBytes * bands))));
    std::vector<std::uint8_t> buffer(rowBytes * bands * std::size_t(strip));
    const GDALDataType type = dataset.GetRasterBand(1)->GetRasterDataType();
    for (int y = 0; y < image.Height(); y += strip) {
        const int rows = std::min(strip, image.Height() - y);
        const std::size_t planeBytes = rowBytes * std::size_t(rows);
        errors.Clear();
        if (dataset.RasterIO(GF_Read, 0, y, image.Width(), rows, buffer.data(), image.Width(), rows,
                             type, image.Bands(), nullptr, 0, 0, static_cast<GSpacing>(planeBytes),
                             nullptr) != CE_None)
            throw EInvalidGraphic(errors.Reason());
        for (std::size_t b = 0; b < bands; ++b)
            std::memcpy(image.Row(int(b), y), buffer.data() + b * planeBytes, planeBytes);
    }
}

void ReadPixels(GDALDataset& dataset, TSampleImage& image, TGdalErrors& errors) {
    if (PixelInterleaved(dataset))
        ReadInterleaved(dataset, image, errors);
    else
        ReadBandByBand(dataset, image, errors);
}

}  // namespace

void ReadGdalImage(const std::string& name, TSampleImage& image) {
    TGdalErrors errors;
    GDALDatasetUniquePtr dataset = OpenRaster(name, errors);
    const TSampleType type = SampleTypeOf(*dataset->GetRasterBand(1));
    TSampleImage result;
    result.Allocate(dataset->GetRasterXSize(), dataset->GetRasterYSize(), dataset->GetRasterCount(),
                    type);
    CheckSameType(*dataset, type);
    result.Metadata = MetadataOf(*dataset);
    for (int b = 0; b < result.Bands(); ++b)
        result.BandInfo[std::size_t(b)] =
            BandInfoOf(*dataset->GetRasterBand(b + 1), result.Metadata);
    result.Georeference = GeoreferenceOf(*dataset);
    ReadPixels(*dataset, result, errors);
    image = std::move(result);
}

std::vector<std::string> GdalSubdatasetNames(const std::string& name) {
    TGdalErrors errors;
    return SubdatasetNames(*Open(name, errors));
}

}  // namespace bowmend
