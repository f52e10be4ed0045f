#pragma once
// The kinds of files a correction reads and writes, and the writing of results. A name
// ending in ".bmp" is a BMP file; any other file whose bytes begin as a JPEG's is a
// JPEG; everything else, GDAL's subdataset names included, is a science raster read
// through GDAL. Plan.h says which kind a result is written as.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ImageKind.h"
#include "Request.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

// The comment of every JPEG result: 41 characters naming the author and a web site.
inline constexpr std::string_view JpegCreditLine = "Bowmend, Quorvane Software, quorvane.test";

// The formats files are read from and results written in, for every front end's choices
// (file dialogs, Save As): a new format is added here once.
struct TImageFormat {
    TImageKind Kind;
    std::string_view Name;        // as a file dialog lists it
    std::string_view Extensions;  // lower case, space-separated; a result gets the first
    bool Writable;
    bool HasQuality;  // written at a quality the user may pick
};

inline constexpr TImageFormat ImageFormats[] = {
    {TImageKind::Bmp, "BMP image", ".bmp", true, false},
    {TImageKind::Jpeg, "JPEG image", ".jpg .jpeg", true, true},
    {TImageKind::GeoTIFF, "GeoTIFF image", ".tif .tiff", true, false},
    {TImageKind::Png, "PNG image", ".png", true, false},
    // Read only: their samples are written as GeoTIFF or netCDF.
    {TImageKind::GeoTIFF, "HDF file", ".hdf .h4 .he4 .h5 .he5 .hdf5", false, false},
    // Written with their geolocation beside the samples.
    {TImageKind::NetCDF, "netCDF file", ".nc .nc4", true, false},
};

// The format one of whose extensions ends path, in any case; none when no format's does.
const TImageFormat* ImageFormatOfName(const std::string& path);
// path as a result of format is named: unchanged when it ends in one of the format's
// extensions, else with the format's first extension appended.
std::string NameInFormat(const std::string& path, const TImageFormat& format);

// What a file whose name does not say BMP is read as, from its first bytes: a JPEG's
// signature makes a JPEG, a PNG's a PNG read through GDAL, anything else a raster for
// GDAL.
TImageKind KindOfFirstBytes(const std::array<unsigned char, 8>& bytes);
bool GdalAvailable();

// A decoded input: a picture, or science samples.
struct TInputImage {
    TExtBitmap Image;
    TSampleImage Samples;
    std::string Path;
    TImageKind Kind = TImageKind::Jpeg;

    bool IsSamples() const { return HoldsSamples(Kind); }
    bool Empty() const { return IsSamples() ? Samples.Empty() : Image.Empty(); }
    int Width() const { return IsSamples() ? Samples.Width() : Image.Width(); }
    int Height() const { return IsSamples() ? Samples.Height() : Image.Height(); }
};

// Pictures as 24-bit BMP or colour JPEG at jpegQuality (1 to 100) with the credit line;
// samples as GeoTIFF, PNG or COG with GDAL's creation options (KEY=VALUE; none: the
// defaults, raster/gdal/GDALFiles.h). Raises with the reason; an empty image is refused.
void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind,
                      int jpegQuality = JpegQuality);
// threads: how many GDAL may compress on, the bytes the same for any number. beforeRows:
// called with the writer before any row, as a run gives a netCDF result its geolocation.
// The input's notes of where its geolocation lay are not written.
void WriteResultImage(const TSampleImage& result, const std::string& outputPath, TImageKind kind,
                      const std::vector<std::string>& creationOptions = {}, int threads = 1,
                      const std::function<void(TSampleRowWriter&)>& beforeRows = {});

// A writer of a science result's rows, the file made at once; raises as WriteResultImage.
std::unique_ptr<TSampleRowWriter> CreateResultRows(const std::string& outputPath, TImageKind kind,
                                                   const TSampleHeader& header,
                                                   const std::vector<std::string>& creationOptions,
                                                   int threads = 1);

// Raises Exception of kind Usage with GDAL's reason for creation options the format of
// kind does not take, and of kind Unsupported where this build cannot write it.
void CheckResultOptions(TImageKind kind, const std::vector<std::string>& creationOptions);

}  // namespace bowmend
