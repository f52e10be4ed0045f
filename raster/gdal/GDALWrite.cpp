#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include <cmath>
#include <cstdio>

#include "GDALFiles.h"
#include "GDALMetadata.h"
#include "GDALSession.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

using namespace gdal;

// Before GDAL 3.7 signed bytes are bytes with a note.
constexpr bool NativeInt8 = GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0);

GDALDataType GdalTypeOf(TSampleType type) {
    switch (type) {
        case TSampleType::UInt8:
            return GDT_Byte;
        case TSampleType::Int8:
#if GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0)
            return GDT_Int8;
#else
            return GDT_Byte;
#endif
        case TSampleType::UInt16:
            return GDT_UInt16;
        case TSampleType::Int16:
            return GDT_Int16;
        case TSampleType::Float32:
            return GDT_Float32;
        case TSampleType::UInt32:
            return GDT_UInt32;
        case TSampleType::Int32:
            return GDT_Int32;
        case TSampleType::Float64:
            return GDT_Float64;
    }
    return GDT_Unknown;
}

void CheckWritable(const TSampleImage& image, TGdalFormat format) {
    if (image.Empty()) throw EInvalidGraphicOperation("An empty image cannot be written");
    if (format != TGdalFormat::PNG) return;
    if (image.Type() != TSampleType::UInt8 && image.Type() != TSampleType::UInt16)
        throw EInvalidGraphicOperation("PNG holds unsigned 8- and 16-bit samples only, not " +
                                       std::string(SampleTypeName(image.Type())));
    if (image.Bands() > 4)
        throw EInvalidGraphicOperation("PNG holds 1 to 4 bands, not " +
                                       std::to_string(image.Bands()));
}

bool SameValue(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b || (std::isnan(*a) && std::isnan(*b));
}

// Formats keep one nodata value for all bands; other fill values go into band items.
bool SharedFill(const TSampleImage& image) {
    for (const TBandInfo& info : image.BandInfo)
        if (!SameValue(info.Special.Fill, image.BandInfo.front().Special.Fill)) return false;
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

// PNG is written only by copying: the image's own planes seen as a dataset, no copy.
GDALDatasetUniquePtr MemoryView(const TSampleImage& image) {
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    const GDALDataType type = GdalTypeOf(image.Type());
    GDALDatasetUniquePtr view(
        memory ? memory->Create("", image.Width(), image.Height(), 0, type, nullptr) : nullptr);
    if (!view) throw Exception("GDAL cannot hold an image in memory");
    for (int b = 0; b < image.Bands(); ++b) {
        char option[64];
        std::snprintf(option, sizeof option, "DATAPOINTER=%p",
                      static_cast<const void*>(image.Plane(b)));
        char* options[] = {option, nullptr};
        if (view->AddBand(type, options) != CE_None) throw Exception("GDAL cannot view a band");
    }
    return view;
}

void Describe(GDALDataset& view, const TSampleImage& image) {
    SetMetadata(view, image.Metadata);
    const bool sharedFill = SharedFill(image);
    for (int b = 0; b < image.Bands(); ++b)
        DescribeBand(*view.GetRasterBand(b + 1), image.BandInfo[std::size_t(b)], sharedFill,
                     image.Metadata);
    SetGeoreference(view, image.Georeference);
}

CPLStringList CreationOptions(const TSampleImage& image, TGdalFormat format) {
    CPLStringList options;
    if (format == TGdalFormat::PNG) {
        options.SetNameValue("WRITE_METADATA_AS_TEXT", "YES");
        return options;
    }
    options.SetNameValue("TILED", "YES");
    options.SetNameValue("COMPRESS", "DEFLATE");
    // Horizontal differencing for integers, floating-point differencing for floats.
    options.SetNameValue("PREDICTOR", IsFloatSample(image.Type()) ? "3" : "2");
    options.SetNameValue("BIGTIFF", "IF_SAFER");
    // Planes in, planes out: every band is read and corrected on its own.
    options.SetNameValue("INTERLEAVE", "BAND");
    if (!NativeInt8 && image.Type() == TSampleType::Int8)
        options.SetNameValue("PIXELTYPE", "SIGNEDBYTE");
    return options;
}

GDALDriver& DriverFor(TGdalFormat format) {
    const char* name = format == TGdalFormat::PNG ? "PNG" : "GTiff";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name);
    if (!driver) throw Exception(std::string("GDAL has no ") + name + " driver");
    return *driver;
}

// Made directly, since only a GeoTIFF made so keeps metadata domains of its own.
GDALDatasetUniquePtr WriteGeoTiff(const TSampleImage& image, const std::string& name) {
    GDALDatasetUniquePtr file(DriverFor(TGdalFormat::GeoTIFF)
                                  .Create(name.c_str(), image.Width(), image.Height(),
                                          image.Bands(), GdalTypeOf(image.Type()),
                                          CreationOptions(image, TGdalFormat::GeoTIFF).List()));
    if (!file) return file;
    Describe(*file, image);
    for (int b = 0; b < image.Bands(); ++b)
        if (file->GetRasterBand(b + 1)->RasterIO(
                GF_Write, 0, 0, image.Width(), image.Height(),
                const_cast<std::uint8_t*>(image.Plane(b)), image.Width(), image.Height(),
                GdalTypeOf(image.Type()), 0, 0, nullptr) != CE_None)
            return nullptr;
    return file;
}

GDALDatasetUniquePtr WritePng(const TSampleImage& image, const std::string& name) {
    GDALDatasetUniquePtr view = MemoryView(image);
    Describe(*view, image);
    return GDALDatasetUniquePtr(DriverFor(TGdalFormat::PNG)
                                    .CreateCopy(name.c_str(), view.get(), FALSE,
                                                CreationOptions(image, TGdalFormat::PNG).List(),
                                                nullptr, nullptr));
}

// A GDAL message speaks of the temporary file; the user knows the target.
std::string InTermsOfTarget(std::string message, const std::string& temporary,
                            const std::string& path) {
    for (auto at = message.find(temporary); at != std::string::npos;
         at = message.find(temporary, at + path.size()))
        message.replace(at, temporary.size(), path);
    return message;
}

}  // namespace

void WriteGdalImage(const TSampleImage& image, const std::string& path, TGdalFormat format) {
    CheckWritable(image, format);
    UseGdal();
    DriverFor(format);
    TGdalErrors errors;
    // Whatever a format cannot hold is left out, never put into a side file; the
    // temporary file's folder says nothing of the disk's room.
    const CPLConfigOptionSetter noSideFiles("GDAL_PAM_ENABLED", "NO", false);
    const CPLConfigOptionSetter noSpaceCheck("CHECK_DISK_FREE_SPACE", "FALSE", false);
    // As the pictures are: nothing under any name until complete, nothing left after
    // any signal, and any name the file system takes.
    TAtomicFileWriter target(path);
    const std::string temporary = target.NameForLibraries();
    GDALDatasetUniquePtr written = format == TGdalFormat::GeoTIFF ? WriteGeoTiff(image, temporary)
                                                                  : WritePng(image, temporary);
    const bool made = written != nullptr;
    // Closing writes what the driver held back; its failures count too.
    written.reset();
    if (!made || errors.Failed())
        throw EWriteError("Error writing file \"" + path + "\". " +
                          InTermsOfTarget(errors.Reason(), temporary, path));
    target.Commit();
}

}  // namespace bowmend
