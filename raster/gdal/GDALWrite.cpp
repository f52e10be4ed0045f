#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include <cmath>
#include <memory>
#include <optional>

#include "GDALFiles.h"
#include "GDALMetadata.h"
#include "GDALPullDataset.h"
#include "GDALSession.h"
#include "GDALWriteScope.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/ScratchFolder.h"

namespace bowmend {

namespace {

using namespace gdal;

// Before GDAL 3.7 signed bytes are bytes with a note.
constexpr bool NativeInt8 = GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0);

// Rows a writer takes at once, at the least: whole blocks of the file, and enough rows
// to keep the calls few.
constexpr int FewestBlockRows = 64;

void CheckWritable(const TSampleHeader& header, TGdalFormat format) {
    if (header.Width == 0 || header.Height == 0 || header.Bands == 0)
        throw EInvalidGraphicOperation("An empty image cannot be written");
    if (format != TGdalFormat::PNG) return;
    if (header.Type != TSampleType::UInt8 && header.Type != TSampleType::UInt16)
        throw EInvalidGraphicOperation("PNG holds unsigned 8- and 16-bit samples only, not " +
                                       std::string(SampleTypeName(header.Type)));
    if (header.Bands > 4)
        throw EInvalidGraphicOperation("PNG holds 1 to 4 bands, not " +
                                       std::to_string(header.Bands));
}

bool SameValue(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

// Formats keep one nodata value for all bands; other fill values go into band items.
bool SharedFill(const TSampleHeader& header) {
    for (const TBandInfo& info : header.BandInfo)
        if (!SameValue(info.Special.Fill, header.BandInfo.front().Special.Fill)) return false;
    return true;
}

void DescribeBand(GDALRasterBand& band, const TBandInfo& info, bool sharedFill,
                  const std::vector<TMetadataItem>& dataset) {
    std::vector<TMetadataItem> items = info.Metadata;
    AddSpecialValueItems(info.Special, !sharedFill, dataset, items);
    SetMetadata(band, items);
    if (!info.Description.empty()) band.SetDescription(info.Description.c_str());
    if (!info.Unit.empty()) band.SetUnitType(info.Unit.c_str());
    if (info.Scale) band.SetScale(*info.Scale);
    if (info.Offset) band.SetOffset(*info.Offset);
    if (sharedFill && info.Special.Fill) band.SetNoDataValue(*info.Special.Fill);
}

void SetControlPoints(GDALDataset& dataset, const TGeoreference& georeference) {
    // GDAL_GCP holds mutable C strings.
    std::vector<std::string> texts;
    for (const TGroundControlPoint& p : georeference.ControlPoints) {
        texts.push_back(p.Id);
        texts.push_back(p.Info);
    }
    std::vector<GDAL_GCP> gcps;
    for (std::size_t i = 0; i < georeference.ControlPoints.size(); ++i) {
        const TGroundControlPoint& p = georeference.ControlPoints[i];
        gcps.push_back(
            {texts[2 * i].data(), texts[2 * i + 1].data(), p.Pixel, p.Line, p.X, p.Y, p.Z});
    }
    dataset.SetGCPs(static_cast<int>(gcps.size()), gcps.data(),
                    georeference.ControlPointProjection.c_str());
}

// A file holds either a transform or control points; the transform is the exact one.
void SetGeoreference(GDALDataset& dataset, const TGeoreference& georeference) {
    if (georeference.Transform) {
        std::array<double, 6> transform = *georeference.Transform;
        dataset.SetGeoTransform(transform.data());
        if (!georeference.Projection.empty())
            dataset.SetProjection(georeference.Projection.c_str());
    } else if (!georeference.ControlPoints.empty()) {
        SetControlPoints(dataset, georeference);
    }
}

void Describe(GDALDataset& dataset, const TSampleHeader& header) {
    SetMetadata(dataset, header.Metadata);
    const bool sharedFill = SharedFill(header);
    for (int b = 0; b < header.Bands; ++b)
        DescribeBand(*dataset.GetRasterBand(b + 1), header.BandInfo[std::size_t(b)], sharedFill,
                     header.Metadata);
    SetGeoreference(dataset, header.Georeference);
}

// The options given, and what is kept whatever is given: room for files past 4 GiB,
// planes in and planes out, signed bytes, metadata in PNG's text. Without any given,
// also a tiled file compressed losslessly.
CPLStringList CreationOptions(const TSampleHeader& header, const TGdalOutput& output) {
    CPLStringList options;
    for (const std::string& option : output.CreationOptions) options.AddString(option.c_str());
    const bool given = !output.CreationOptions.empty();
    const auto unlessGiven = [&](const char* key, const char* value) {
        if (options.FetchNameValue(key) == nullptr) options.SetNameValue(key, value);
    };
    // The threads the drivers compress blocks on, as an option of the file rather than
    // GDAL's setting, which would also make the COG driver's read-back decode on threads
    // whose messages nothing catches.
    const std::string threads = std::to_string(std::max(output.Threads, 1));
    // Horizontal differencing for integers, floating-point differencing for floats.
    const char* predictor = IsFloatSample(header.Type) ? "3" : "2";
    switch (output.Format) {
        case TGdalFormat::PNG:
            unlessGiven("WRITE_METADATA_AS_TEXT", "YES");
            break;
        case TGdalFormat::NetCDF:
            break;
        case TGdalFormat::GeoTIFF:
            if (!given) {
                options.SetNameValue("TILED", "YES");
                options.SetNameValue("COMPRESS", "DEFLATE");
                options.SetNameValue("PREDICTOR", predictor);
            }
            unlessGiven("BIGTIFF", "IF_SAFER");
            unlessGiven("NUM_THREADS", threads.c_str());
            // Planes in, planes out: every band is read and corrected on its own.
            unlessGiven("INTERLEAVE", "BAND");
            if (!NativeInt8 && header.Type == TSampleType::Int8)
                unlessGiven("PIXELTYPE", "SIGNEDBYTE");
            break;
        case TGdalFormat::COG:
            if (!given) {
                options.SetNameValue("COMPRESS", "DEFLATE");
                options.SetNameValue("PREDICTOR", "YES");
            }
            unlessGiven("BIGTIFF", "IF_SAFER");
            unlessGiven("NUM_THREADS", threads.c_str());
            break;
    }
    return options;
}

// The COG driver keeps files of its own while it writes (the overviews, before the copy
// that writes the result), named after the target, which has no name of its own until
// complete: they go into a folder of the run's own beside it, which no end of the run
// leaves behind. The other drivers make none, and so no folder either, since only a
// nameless file survives SIGKILL without a trace.
class TDriverFiles {
public:
    explicit TDriverFiles(const std::string& path)
        : FFolder(path), FThere("CPL_TMPDIR", FFolder.Path().c_str(), false) {}

private:
    TScratchFolder FFolder;
    CPLConfigOptionSetter FThere;
};

int BlockRowsOf(GDALDataset& dataset) {
    int width = 0, height = 0;
    dataset.GetRasterBand(1)->GetBlockSize(&width, &height);
    height = std::max(height, 1);
    return (FewestBlockRows + height - 1) / height * height;
}

// Every block into a dataset made by Create, each band's cached blocks written out as
// soon as a block of rows is complete, so the cache holds one block of rows at most.
// Returns whether GDAL took every row.
bool WriteBlocks(GDALDataset& dataset, const TSampleHeader& header, int blockRows,
                 TSampleBlocks& blocks) {
    const GDALDataType type = GdalTypeOf(header.Type);
    for (int y = 0; y < header.Height; y += blockRows) {
        const TSampleBlock block = blocks.Next();
        for (int b = 0; b < header.Bands; ++b) {
            GDALRasterBand& band = *dataset.GetRasterBand(b + 1);
            if (band.RasterIO(GF_Write, 0, block.Y, header.Width, block.Rows,
                              const_cast<std::uint8_t*>(block.Planes[std::size_t(b)]), header.Width,
                              block.Rows, type, 0, 0, nullptr) != CE_None)
                return false;
        }
        for (int b = 0; b < header.Bands; ++b)
            if (dataset.GetRasterBand(b + 1)->FlushCache(false) != CE_None) return false;
    }
    return true;
}

class TGdalRows final : public TSampleRowWriter {
public:
    TGdalRows(const std::string& path, const TSampleHeader& header, const TGdalOutput& output)
        : FHeader(header), FOutput(output), FScope(path) {
        CheckWritable(header, output.Format);
        DriverFor(output.Format);
        if (output.Format == TGdalFormat::GeoTIFF)
            FFile = Create(FScope.Temporary(), CreationOptions(header, output));
        else if (output.Format == TGdalFormat::COG)
            MakeScratch(path);
        else
            FBlockRows = FewestBlockRows;
    }

    int BlockRows() const override { return FBlockRows; }

    void WriteAll(TSampleBlocks& blocks) override {
        if (FOutput.Format == TGdalFormat::GeoTIFF) {
            FScope.Check(WriteBlocks(*FFile, FHeader, FBlockRows, blocks));
            // Closing writes what the driver held back; its failures count too.
            FFile.reset();
            FScope.Check(true);
        } else if (FOutput.Format == TGdalFormat::COG) {
            FScope.Check(WriteBlocks(*FFile, FHeader, FBlockRows, blocks));
            FFile.reset();
            FScope.Check(true);
            CopyFrom(OpenScratch());
        } else {
            TPullDataset source(FHeader, GdalTypeOf(FHeader.Type), blocks);
            Describe(source, FHeader);
            CopyFrom(source);
        }
        FScope.Commit();
    }

private:
    // Made directly, since only a GeoTIFF made so keeps metadata domains of its own.
    GDALDatasetUniquePtr Create(const std::string& name, const CPLStringList& options) {
        GDALDatasetUniquePtr file(DriverFor(TGdalFormat::GeoTIFF)
                                      .Create(name.c_str(), FHeader.Width, FHeader.Height,
                                              FHeader.Bands, GdalTypeOf(FHeader.Type),
                                              options.List()));
        FScope.Check(file != nullptr);
        Describe(*file, FHeader);
        FBlockRows = BlockRowsOf(*file);
        return file;
    }

    // A COG is copied from a whole dataset, which the rows go into first: a tiled GeoTIFF
    // without a name beside the target, gone with the writer.
    void MakeScratch(const std::string& path) {
        FScratch.emplace(path);
        CPLStringList options;
        options.SetNameValue("TILED", "YES");
        options.SetNameValue("BIGTIFF", "IF_SAFER");
        options.SetNameValue("INTERLEAVE", "BAND");
        if (!NativeInt8 && FHeader.Type == TSampleType::Int8)
            options.SetNameValue("PIXELTYPE", "SIGNEDBYTE");
        FFile = Create(FScratch->NameForLibraries(), options);
    }

    GDALDataset& OpenScratch() {
        FFile.reset(GDALDataset::Open(FScratch->NameForLibraries().c_str(),
                                      GDAL_OF_RASTER | GDAL_OF_READONLY));
        FScope.Check(FFile != nullptr);
        return *FFile;
    }

    void CopyFrom(GDALDataset& source) {
        std::optional<TDriverFiles> driverFiles;
        if (FOutput.Format == TGdalFormat::COG) driverFiles.emplace(FScope.Path());
        GDALDatasetUniquePtr written(DriverFor(FOutput.Format)
                                         .CreateCopy(FScope.Temporary().c_str(), &source, FALSE,
                                                     CreationOptions(FHeader, FOutput).List(),
                                                     nullptr, nullptr));
        const bool made = written != nullptr;
        written.reset();
        if (const auto* pull = dynamic_cast<const TPullDataset*>(&source); pull && pull->Failure())
            std::rethrow_exception(pull->Failure());
        FScope.Check(made);
    }

    TSampleHeader FHeader;
    TGdalOutput FOutput;
    TWriteScope FScope;
    std::optional<TAtomicFileWriter> FScratch;
    GDALDatasetUniquePtr FFile;
    int FBlockRows = FewestBlockRows;
};

}  // namespace

std::unique_ptr<TSampleRowWriter> CreateGdalRows(const std::string& path,
                                                 const TSampleHeader& header,
                                                 const TGdalOutput& output) {
    if (output.Format == TGdalFormat::NetCDF) return CreateNetCdfRows(path, header, output);
    return std::make_unique<TGdalRows>(path, header, output);
}

void WriteGdalImage(const TSampleImage& image, const std::string& path, const TGdalOutput& output) {
    if (image.Empty()) throw EInvalidGraphicOperation("An empty image cannot be written");
    const auto writer = CreateGdalRows(path, image.Header(), output);
    TImageBlocks blocks(image, writer->BlockRows());
    writer->WriteAll(blocks);
}

void CheckGdalOutput(const TGdalOutput& output) {
    GDALDriver& driver = DriverFor(output.Format);
    // A netCDF file's options are its variables', which the driver checks as it makes them.
    if (output.CreationOptions.empty() || output.Format == TGdalFormat::NetCDF) return;
    CPLStringList options;
    for (const std::string& option : output.CreationOptions) options.AddString(option.c_str());
    TGdalErrors errors;
    if (!GDALValidateCreationOptions(&driver, options.List()))
        throw Exception(std::string("creation options for ") + DriverName(output.Format) + ": " +
                            errors.Reason(),
                        TErrorKind::Usage);
}

}  // namespace bowmend
