// A CF-1.8 netCDF-4 file of the corrected bands, each a variable of its own with what it
// says of itself, and of their latitudes and longitudes where the run has them. Rows are
// stored last first, as GDAL's netCDF driver stores them, so that GDAL reads the result
// in the order it read the input; every variable is compressed (deflate) in chunks of
// the rows written at once, so the file is written a block of rows at a time.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "GDALFiles.h"
#include "GDALWriteScope.h"
#include "platform/ScratchFolder.h"
#include "raster/image/GeolocatedRows.h"

namespace bowmend {

namespace {

using namespace gdal;

constexpr int NetCdfBlockRows = 64;

// What a variable's attributes say in GDAL's own words, never copied as text.
const std::set<std::string> OwnAttributes = {
    "NETCDF_VARNAME", "_FillValue",         "missing_value",     "scale_factor", "add_offset",
    "units",          "valid_min",          "valid_max",         "valid_range",  "coordinates",
    "grid_mapping",   "_Unsigned",          "DIMENSION_LIST",    "CLASS",        "REFERENCE_LIST",
    "NAME",           "STATISTICS_MAXIMUM", "STATISTICS_MINIMUM"};

// netCDF names begin with a letter or '_' and hold letters, digits and "_.@+-".
std::string NetCdfName(const std::string& text) {
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.@+-", c) ? c : '_';
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        name = "v" + name;
    return name;
}

bool Kept(const std::string& key) {
    return !OwnAttributes.contains(key) && !key.starts_with("NETCDF_DIM_") && !key.empty();
}

std::vector<std::string> VariableNames(const TSampleHeader& header) {
    std::vector<std::string> names;
    for (int b = 0; b < header.Bands; ++b) {
        const TBandInfo& info = header.BandInfo[std::size_t(b)];
        const std::string* given = FindMetadataItem(info.Metadata, "NETCDF_VARNAME");
        std::string name =
            NetCdfName(given                       ? *given
                       : !info.Description.empty() ? info.Description
                                                   : "band_" + std::to_string(b + 1));
        if (std::find(names.begin(), names.end(), name) != names.end() || name == "lat" ||
            name == "lon")
            name += "_" + std::to_string(b + 1);
        names.push_back(name);
    }
    return names;
}

void SetText(GDALIHasAttribute& object, const std::string& key, const std::string& value) {
    const auto attribute =
        object.CreateAttribute(NetCdfName(key), {}, GDALExtendedDataType::CreateString());
    if (attribute) attribute->Write(value.c_str());
}

void SetNumber(GDALMDArray& array, const char* key, double value) {
    const auto attribute = array.CreateAttribute(
        key, {}, GDALExtendedDataType::Create(array.GetDataType().GetNumericDataType()));
    if (attribute) attribute->Write(value);
}

// Fill, scale, offset, unit and valid range in their own types; the band's other items
// as text; long_name from the description where the band has none.
void Describe(GDALMDArray& array, const TBandInfo& info) {
    if (info.Special.Fill) array.SetNoDataValue(*info.Special.Fill);
    if (info.Scale) array.SetScale(*info.Scale);
    if (info.Offset) array.SetOffset(*info.Offset);
    if (!info.Unit.empty()) array.SetUnit(info.Unit);
    if (info.Special.ValidMin) SetNumber(array, "valid_min", *info.Special.ValidMin);
    if (info.Special.ValidMax) SetNumber(array, "valid_max", *info.Special.ValidMax);
    for (const TMetadataItem& item : info.Metadata)
        if (item.Domain.empty() && Kept(item.Key)) SetText(array, item.Key, item.Value);
    if (!info.Description.empty() && !FindMetadataItem(info.Metadata, "long_name"))
        SetText(array, "long_name", info.Description);
}

// The dataset's own items: NC_GLOBAL#key as key, other items naming a variable left to
// it, GDAL's notes of the input's layout (NETCDF_DIM_EXTRA) left out, the notes of the
// run as they are.
void DescribeFile(GDALGroup& root, const std::vector<TMetadataItem>& metadata) {
    for (const TMetadataItem& item : metadata) {
        if (!item.Domain.empty() || item.Key == "NC_GLOBAL#Conventions") continue;
        if (item.Key.starts_with("NC_GLOBAL#"))
            SetText(root, item.Key.substr(10), item.Value);
        else if (item.Key.find('#') == std::string::npos && !item.Key.starts_with("NETCDF_"))
            SetText(root, item.Key, item.Value);
    }
    SetText(root, "Conventions", "CF-1.8");
}

// The rows of a block last first, as the file stores them.
void ReversedRows(const std::uint8_t* rows, int count, std::size_t rowBytes,
                  std::vector<std::uint8_t>& out) {
    out.resize(rowBytes * std::size_t(count));
    for (int r = 0; r < count; ++r)
        std::memcpy(out.data() + rowBytes * std::size_t(count - 1 - r),
                    rows + rowBytes * std::size_t(r), rowBytes);
}

// The netCDF library makes its file by a name of its own choosing to open, so the file
// is made in a folder of the run's own beside the target and copied into the atomic
// target when complete: no end of the run leaves either behind.
class TNetCdfTarget {
public:
    explicit TNetCdfTarget(const std::string& path)
        : FNoSideFiles("GDAL_PAM_ENABLED", "NO", false),
          FPath(path),
          FTarget(path),
          FFolder(path),
          FName(FFolder.Path() + "/result.nc") {}

    const std::string& Name() const { return FName; }
    void Check(bool done) {
        if (!done || FErrors.Failed())
            throw EWriteError("Error writing file \"" + FPath + "\". " +
                              InTermsOfTarget(FErrors.Reason(), FName, FPath));
    }
    void Commit() {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(FName.c_str(), "rb"),
                                                                   std::fclose);
        Check(file != nullptr);
        std::vector<char> buffer(1 << 20);
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;)
            FTarget.Write(buffer.data(), got);
        Check(std::ferror(file.get()) == 0);
        FTarget.Commit();
    }

private:
    CPLConfigOptionSetter FNoSideFiles;
    TGdalErrors FErrors;
    std::string FPath;
    TAtomicFileWriter FTarget;
    TScratchFolder FFolder;
    std::string FName;
};

class TNetCdfRows final : public TGeolocatedRowWriter {
public:
    TNetCdfRows(const std::string& path, const TSampleHeader& header, const TGdalOutput& output)
        : FHeader(header), FScope(path) {
        if (header.Width == 0 || header.Height == 0 || header.Bands == 0)
            throw EInvalidGraphicOperation("An empty image cannot be written");
        CPLStringList options;
        options.SetNameValue("FORMAT", "NC4");
        FFile.reset(DriverFor(TGdalFormat::NetCDF)
                        .CreateMultiDimensional(FScope.Name().c_str(), nullptr, options.List()));
        FScope.Check(FFile != nullptr);
        FRoot = FFile->GetRootGroup();
        FScope.Check(FRoot != nullptr);
        FDimensions = {FRoot->CreateDimension("y", "", "", std::uint64_t(header.Height)),
                       FRoot->CreateDimension("x", "", "", std::uint64_t(header.Width))};
        FScope.Check(FDimensions[0] && FDimensions[1]);
        FArrayOptions = ArrayOptions(output);
        const std::vector<std::string> names = VariableNames(header);
        for (int b = 0; b < header.Bands; ++b) {
            FBands.push_back(Variable(names[std::size_t(b)], header.Type));
            Describe(*FBands.back(), header.BandInfo[std::size_t(b)]);
        }
        DescribeFile(*FRoot, header.Metadata);
    }

    int BlockRows() const override { return NetCdfBlockRows; }

    void AddGeolocation(const TBandInfo& latitude, const TBandInfo& longitude,
                        TSampleBlocks& rows) override {
        FLatitude = Variable("lat", TSampleType::Float64);
        FLongitude = Variable("lon", TSampleType::Float64);
        DescribeCoordinate(*FLatitude, latitude, "latitude", "degrees_north", 90);
        DescribeCoordinate(*FLongitude, longitude, "longitude", "degrees_east", 180);
        for (const auto& band : FBands) SetText(*band, "coordinates", "lat lon");
        FGeolocation = &rows;
    }

    void WriteAll(TSampleBlocks& blocks) override {
        WriteBlocks(blocks, FBands, FHeader.Type);
        if (FGeolocation) WriteBlocks(*FGeolocation, {FLatitude, FLongitude}, TSampleType::Float64);
        FBands.clear();
        FLatitude.reset();
        FLongitude.reset();
        FDimensions.clear();
        FRoot.reset();
        // The file closes once nothing of it is held; closing writes what the library
        // held back, and its failures count too.
        FFile.reset();
        FScope.Check(true);
        FScope.Commit();
    }

private:
    // Deflate in chunks of the rows written at once, unless the options say otherwise.
    CPLStringList ArrayOptions(const TGdalOutput& output) const {
        CPLStringList options;
        for (const std::string& option : output.CreationOptions) options.AddString(option.c_str());
        if (options.FetchNameValue("COMPRESS") == nullptr)
            options.SetNameValue("COMPRESS", "DEFLATE");
        if (options.FetchNameValue("BLOCKSIZE") == nullptr)
            options.SetNameValue("BLOCKSIZE",
                                 (std::to_string(std::min(NetCdfBlockRows, FHeader.Height)) + "," +
                                  std::to_string(FHeader.Width))
                                     .c_str());
        return options;
    }

    std::shared_ptr<GDALMDArray> Variable(const std::string& name, TSampleType type) {
        auto array =
            FRoot->CreateMDArray(name, FDimensions, GDALExtendedDataType::Create(GdalTypeOf(type)),
                                 FArrayOptions.List());
        FScope.Check(array != nullptr);
        return array;
    }

    // Wrapped longitudes and latitudes keep CF's ranges, whatever the input's were.
    static void DescribeCoordinate(GDALMDArray& array, const TBandInfo& info,
                                   const char* standardName, const char* units, double limit) {
        if (info.Special.Fill) array.SetNoDataValue(*info.Special.Fill);
        array.SetUnit(units);
        SetText(array, "standard_name", standardName);
        SetText(array, "long_name", standardName);
        SetNumber(array, "valid_min", -limit);
        SetNumber(array, "valid_max", limit);
    }

    void WriteBlocks(TSampleBlocks& blocks, const std::vector<std::shared_ptr<GDALMDArray>>& arrays,
                     TSampleType type) {
        const std::size_t rowBytes = std::size_t(FHeader.Width) * std::size_t(SampleBytes(type));
        const GDALExtendedDataType dataType = GDALExtendedDataType::Create(GdalTypeOf(type));
        std::vector<std::uint8_t> reversed;
        for (int y = 0; y < FHeader.Height;) {
            const TSampleBlock block = blocks.Next();
            const GUInt64 start[2] = {GUInt64(FHeader.Height - block.Y - block.Rows), 0};
            const std::size_t count[2] = {std::size_t(block.Rows), std::size_t(FHeader.Width)};
            for (std::size_t b = 0; b < arrays.size(); ++b) {
                ReversedRows(block.Planes[b], block.Rows, rowBytes, reversed);
                FScope.Check(
                    arrays[b]->Write(start, count, nullptr, nullptr, dataType, reversed.data()));
            }
            blocks.Done();
            y = block.Y + block.Rows;
        }
    }

    TSampleHeader FHeader;
    TNetCdfTarget FScope;
    std::unique_ptr<GDALDataset> FFile;
    std::shared_ptr<GDALGroup> FRoot;
    std::vector<std::shared_ptr<GDALDimension>> FDimensions;
    CPLStringList FArrayOptions;
    std::vector<std::shared_ptr<GDALMDArray>> FBands;
    std::shared_ptr<GDALMDArray> FLatitude, FLongitude;
    TSampleBlocks* FGeolocation = nullptr;
};

}  // namespace

std::unique_ptr<TSampleRowWriter> CreateNetCdfRows(const std::string& path,
                                                   const TSampleHeader& header,
                                                   const TGdalOutput& output) {
    return std::make_unique<TNetCdfRows>(path, header, output);
}

}  // namespace bowmend
