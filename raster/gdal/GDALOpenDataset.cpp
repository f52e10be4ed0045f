/*
 * Opens a raster through GDAL, describes it once, and then hands out its samples one band and one
 * run of rows at a time. A name passes the name check and, unless switched off, the storage check
 * before GDAL sees it; the description is built from the open dataset and then checked against the
 * data the file declares. ReadRows relies on that description for its bounds, its row size and its
 * choice between reading one band and reading a strip of all bands. The strip and GDAL's block
 * cache carry over between calls, so callers do best to go from the top down and, within each run
 * of rows, from the first band to the last. The functions at the end list a container's datasets
 * or tell which driver a name belongs to.
 */
#include "GDALOpenDataset.h"

#include <cpl_string.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

#include "GDALDeclaredData.h"
#include "GDALDiagnosis.h"
#include "GDALMetadata.h"
#include "GDALNames.h"
#include "GDALOutsideData.h"
#include "GDALSession.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal {

namespace {

// The most an interleaved strip of all bands may take in the reader.
constexpr std::size_t StripBytes = std::size_t{64} << 20;

// Both checks come before GDAL is called, since opening already makes a driver parse the file.
GDALDatasetUniquePtr Open(const std::string& name, TGdalErrors& errors, TStorageCheck check) {
    CheckGdalName(name);
    if (check == TStorageCheck::On) CheckDataInNamedFile(name);
    UseGdal();
    // OpenRaster may come here twice with the same errors, so what the first open reported must
    // not be given as the reason for the second.
    errors.Clear();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(
        NameForGdal(name).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
        ReadingDrivers));
    if (!dataset) throw EInvalidGraphic(WhyNotOpened(name, errors.Reason()));
    return dataset;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

// The raster a name stands for: the file itself, or the one dataset it holds.
GDALDatasetUniquePtr OpenRaster(const std::string& name, TGdalErrors& errors, TStorageCheck check) {
    // Only one level is followed: a container's single dataset must itself have bands.
    GDALDatasetUniquePtr dataset = Open(name, errors, check);
    if (dataset->GetRasterCount() > 0) return dataset;
    const std::vector<std::string> names = SubdatasetNames(*dataset);
    if (names.empty()) throw EInvalidGraphic("The file holds no raster image");
    if (names.size() > 1)
        throw EManyDatasets("The file holds " + std::to_string(names.size()) +
                            " datasets; name the one to read:" + Listed(names));
    // The names are copies, so they outlive the container, which closes only when the new dataset
    // replaces it here.
    dataset = Open(names.front(), errors, check);
    if (dataset->GetRasterCount() == 0) throw EInvalidGraphic("The file holds no raster image");
    return dataset;
}

// Gives the sample type of a band and raises for those this program does not take, such as complex
// samples.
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

// Starts at band 2 because band 1 gave the type. One type for all bands is what lets RowBytes and
// the strip use a single sample size.
void CheckSameType(GDALDataset& dataset, TSampleType type) {
    for (int b = 2; b <= dataset.GetRasterCount(); ++b)
        if (SampleTypeOf(*dataset.GetRasterBand(b)) != type)
            throw EInvalidGraphic("Bands of different sample types are not taken");
}

// GDAL returns a number even where the file has none, and only the flag tells them apart: a
// missing scale comes back as 1 with has 0 and becomes nullopt, not a scale of 1.
std::optional<double> Optional(double value, int has) {
    return has ? std::optional<double>(value) : std::nullopt;
}

TBandInfo BandInfoOf(GDALRasterBand& band, const std::vector<TMetadataItem>& dataset) {
    TBandInfo info;
    info.Metadata = MetadataOf(band);
    info.Description = band.GetDescription();
    info.Unit = band.GetUnitType();
    // The flag is shared by the three calls below, so each value must go through Optional before
    // the next call overwrites it.
    int has = 0;
    const double scale = band.GetScale(&has);
    info.Scale = Optional(scale, has);
    const double offset = band.GetOffset(&has);
    info.Offset = Optional(offset, has);
    const double nodata = band.GetNoDataValue(&has);
    info.Special = SpecialValuesOf(info.Metadata, Optional(nodata, has), dataset);
    return info;
}

// The texts are copied because GDAL owns the list. With a count of 0 the loop never touches the
// pointer, which may then be null.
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
    // GDAL fills in a default transform even when it reports failure, so transform and projection
    // are kept only on CE_None.
    if (dataset.GetGeoTransform(transform.data()) == CE_None) {
        georeference.Transform = transform;
        georeference.Projection = dataset.GetProjectionRef();
    }
    georeference.ControlPoints = ControlPointsOf(dataset);
    if (!georeference.ControlPoints.empty())
        georeference.ControlPointProjection = dataset.GetGCPProjection();
    return georeference;
}

int BlockRowsOf(GDALDataset& dataset) {
    int blockWidth = 0, blockHeight = 0;
    dataset.GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
    // At least 1, because DropBlocksAbove divides by it. The first band's block height stands for
    // every band.
    return std::max(1, blockHeight);
}

bool PixelInterleaved(GDALDataset& dataset) {
    const char* interleave = dataset.GetMetadataItem("INTERLEAVE", "IMAGE_STRUCTURE");
    // A single band counts as not interleaved, so it is read straight into the caller's buffer
    // without a strip.
    return dataset.GetRasterCount() > 1 && interleave && EQUAL(interleave, "PIXEL");
}

// In the order the program always refused in: the first band's type, the size, the
// other bands' types.
TGdalDescription Describe(GDALDataset& dataset) {
    TGdalDescription d;
    // Band 1 exists: OpenRaster returns only datasets that have bands.
    d.Type = SampleTypeOf(*dataset.GetRasterBand(1));
    d.Width = dataset.GetRasterXSize();
    d.Height = dataset.GetRasterYSize();
    d.Bands = dataset.GetRasterCount();
    // Comes before the loops over the bands, so a refused size or band count costs no further
    // work.
    CheckSampleImageSize(d.Width, d.Height, d.Bands, d.Type);
    CheckSameType(dataset, d.Type);
    d.Metadata = MetadataOf(dataset);
    for (int b = 0; b < d.Bands; ++b)
        d.BandInfo.push_back(BandInfoOf(*dataset.GetRasterBand(b + 1), d.Metadata));
    d.Georeference = GeoreferenceOf(dataset);
    d.BlockRows = BlockRowsOf(dataset);
    d.Interleaved = PixelInterleaved(dataset);
    return d;
}

}  // namespace

TOpenDataset::TOpenDataset(const std::string& name, TStorageCheck check) {
    TGdalErrors errors;
    FDataset = OpenRaster(name, errors, check);
    FDescription = Describe(*FDataset);
    CheckDeclaredData(*FDataset, FDescription, name);
}

std::size_t TOpenDataset::RowBytes() const {
    // Bytes of one row of one band. Both factors are widened before multiplying, so the product is
    // not formed in int.
    return std::size_t(FDescription.Width) * std::size_t(SampleBytes(FDescription.Type));
}

// All bands of the rows at once, where the file keeps a pixel's bands together (PNG is
// decoded from the top only): the file is then decoded once, not once a band.
bool TOpenDataset::ReadStrip(int y, int rows) {
    const std::size_t bands = std::size_t(FDescription.Bands);
    const std::size_t planeBytes = RowBytes() * std::size_t(rows);
    // With 20000 pixels, 4 bands and 4-byte samples a row takes 320,000 bytes: 209 rows fit into
    // the 67,108,864 allowed, 210 do not. On false, ReadRows reads the band by itself.
    if (planeBytes * bands > StripBytes) return false;
    // The strip read for the first band serves the others too, as does any run of rows lying
    // wholly inside it.
    if (!FStrip.empty() && y >= FStripY && y + rows <= FStripY + FStripRows) return true;
    FStrip.assign(planeBytes * bands, 0);
    FStripY = y;
    FStripRows = rows;
    TGdalErrors errors;
    const GDALDataType type = FDataset->GetRasterBand(1)->GetRasterDataType();
    // The bands land one whole plane after another, planeBytes apart, in GDAL's own type, so no
    // sample is converted.
    if (FDataset->RasterIO(GF_Read, 0, y, FDescription.Width, rows, FStrip.data(),
                           FDescription.Width, rows, type, FDescription.Bands, nullptr, 0, 0,
                           static_cast<GSpacing>(planeBytes), nullptr) != CE_None) {
        // The strip's position is already set, so leaving the buffer filled would let the next
        // call take the failed read for good rows.
        FStrip.clear();
        throw EInvalidGraphic(errors.Reason());
    }
    return true;
}

void TOpenDataset::ReadRows(int band, int y, int rows, std::uint8_t* out) {
    const TGdalDescription& d = FDescription;
    // Compares with Height - y because y + rows could overflow. At height 100 and y 90, 10 rows
    // pass and 11 are refused.
    if (band < 0 || band >= d.Bands || y < 0 || rows < 1 || rows > d.Height - y)
        throw EInvalidGraphic("Rows outside the image were asked for");
    const std::size_t bytes = RowBytes() * std::size_t(rows);
    if (d.Interleaved && ReadStrip(y, rows)) {
        // Planes are as tall as the strip held, not as the rows asked for. With a strip of 32 rows
        // from row 64, band 1 at row 72 starts 32 + 8 = 40 rows in.
        const std::size_t stripPlane = RowBytes() * std::size_t(FStripRows);
        std::memcpy(
            out,
            FStrip.data() + std::size_t(band) * stripPlane + RowBytes() * std::size_t(y - FStripY),
            bytes);
        if (band + 1 == d.Bands) DropBlocksAbove(y + rows);
        return;
    }
    TGdalErrors errors;
    GDALRasterBand& source = *FDataset->GetRasterBand(band + 1);
    if (source.RasterIO(GF_Read, 0, y, d.Width, rows, out, d.Width, rows,
                        source.GetRasterDataType(), 0, 0, nullptr) != CE_None)
        throw EInvalidGraphic(errors.Reason());
    // An interleaved file too wide for a strip keeps its blocks until the last band is read, as
    // the other bands still need the same rows.
    if (!d.Interleaved)
        DropBlocksAbove(y + rows, band);
    else if (band + 1 == d.Bands)
        DropBlocksAbove(y + rows);
}

// Rows are asked for from the top down, each strip once: the blocks of rows done with go
// out of GDAL's cache at once, so that it holds about a row of blocks, never more of a
// tall image.
void TOpenDataset::DropBlocksAbove(int below, int band) {
    // A block only partly read stays cached. With blocks of 64 rows and a height of 150, reading
    // up to row 100 drops nothing, while 128 and 150 do.
    if (below % FDescription.BlockRows != 0 && below != FDescription.Height) return;
    for (int b = 0; b < FDescription.Bands; ++b)
        if (band < 0 || b == band) FDataset->GetRasterBand(b + 1)->FlushCache(false);
}

std::vector<TGdalDataset> ListSubdatasets(const std::string& name, TStorageCheck check) {
    TGdalErrors errors;
    // The dataset lives until the list is built and closes before the caller gets it.
    return Subdatasets(*Open(name, errors, check));
}

std::string LikelyDriver(const std::string& name) {
    static const std::pair<std::string_view, const char*> prefixes[] = {{"HDF4_", "HDF4Image"},
                                                                        {"HDF5:", "HDF5Image"},
                                                                        {"NETCDF:", "netCDF"},
                                                                        {"GTIFF_DIR:", "GTiff"}};
    // The prefix decides first, without touching the file; it is matched with its case.
    for (const auto& [prefix, driver] : prefixes)
        if (name.starts_with(prefix)) return driver;
    static const std::pair<std::string_view, const char*> signatures[] = {
        {"II*", "GTiff"},   {"MM\0*", "GTiff"},           {"II+", "GTiff"},    {"MM\0+", "GTiff"},
        {"\x89PNG", "PNG"}, {"\x0e\x03\x13\x01", "HDF4"}, {"\x89HDF", "HDF5"}, {"CDF", "netCDF"}};
    const std::vector<std::string> files = NamedFiles(name);
    if (files.empty()) return {};
    // Zeroed so that a file that cannot be read matches no signature.
    char head[4] = {};
    std::ifstream(files.front(), std::ios::binary).read(head, sizeof head);
    for (const auto& [signature, driver] : signatures)
        if (std::string_view(head, signature.size()) == signature) return driver;
    return {};
}

std::string IdentifyDriver(const std::string& name) {
    CheckGdalName(name);
    UseGdal();
    TGdalErrors errors;
    // Asks among the same drivers that Open may use, under the same form of the name.
    GDALDriverH driver =
        GDALIdentifyDriverEx(NameForGdal(name).c_str(), GDAL_OF_RASTER, ReadingDrivers, nullptr);
    return driver ? GDALGetDriverShortName(driver) : "";
}

}  // namespace bowmend::gdal
