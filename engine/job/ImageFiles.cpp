/*
 * Maps file names and first bytes to image kinds, and sends results to the writer for their kind.
 * Pictures go to the BMP or JPEG writer, while science samples go to GDAL, either whole or through
 * a row writer that the caller fills. The creation options of a sample result can be checked on
 * their own, before any file is made. Builds without GDAL keep the same functions, but those that
 * need it for samples raise instead.
 */
#include "ImageFiles.h"

#include <algorithm>
#include <array>

#include "GeolocationSource.h"
#include "platform/Exceptions.h"
#include "platform/PathRules.h"
#include "raster/jpeg/JPEG_IO.h"
#ifdef BOWMEND_HAVE_GDAL
#include "raster/gdal/GDALFiles.h"
#endif

namespace bowmend {

namespace {

bool StartsAsJpeg(const std::array<unsigned char, 8>& b) { return b[0] == 0xFF && b[1] == 0xD8; }

bool StartsAsPng(const std::array<unsigned char, 8>& b) {
    constexpr std::array<unsigned char, 8> signature = {0x89, 'P',  'N',  'G',
                                                        0x0D, 0x0A, 0x1A, 0x0A};
    return b == signature;
}

}  // namespace

std::string_view KindName(TImageKind kind) {
    switch (kind) {
        case TImageKind::Bmp:
            return "BMP";
        case TImageKind::Jpeg:
            return "JPEG";
        case TImageKind::GeoTIFF:
            return "GeoTIFF";
        case TImageKind::Png:
            return "PNG";
        case TImageKind::Cog:
            return "COG";
        case TImageKind::NetCDF:
            return "netCDF";
    }
    // Reached only by a value that is none of the enumerators. With no default case, a compiler
    // can warn when a new kind lacks a name here.
    return "";
}

bool GdalAvailable() {
#ifdef BOWMEND_HAVE_GDAL
    return true;
#else
    return false;
#endif
}

const TImageFormat* ImageFormatOfName(const std::string& path) {
    const std::string ext = LowerCaseAscii(ExtractFileExt(path));
    if (ext.empty()) return nullptr;
    // The first entry that lists the extension wins, and the entry itself is returned rather than
    // its kind. That matters because two entries share the kind GeoTIFF: ".h5" leads to the HDF
    // entry, which is not writable.
    for (const TImageFormat& format : ImageFormats) {
        std::string_view list = format.Extensions;
        while (!list.empty()) {
            // For ".jpg .jpeg" the first pass compares 4 characters and removes 5, the space
            // included. The second finds no space, so both minimums clip to the 6 characters left
            // and the list ends empty; remove_prefix must not be given more than the size.
            const auto end = std::min(list.find(' '), list.size());
            if (list.substr(0, end) == ext) return &format;
            list.remove_prefix(std::min(end + 1, list.size()));
        }
    }
    return nullptr;
}

std::string NameInFormat(const std::string& path, const TImageFormat& format) {
    // Formats are compared by address, so format has to be an element of ImageFormats, not a copy.
    // With the GeoTIFF entry "a.TIFF" stays as it is, while "a.h5" becomes "a.h5.tif", since its
    // extension belongs to another entry.
    if (ImageFormatOfName(path) == &format) return path;
    const std::string_view first = format.Extensions.substr(0, format.Extensions.find(' '));
    return path + std::string(first);
}

TImageKind KindOfFirstBytes(const std::array<unsigned char, 8>& bytes) {
    if (StartsAsJpeg(bytes)) return TImageKind::Jpeg;
    return StartsAsPng(bytes) ? TImageKind::Png : TImageKind::GeoTIFF;
}

void WriteResultImage(TExtBitmap& result, const std::string& outputPath, TImageKind kind,
                      int jpegQuality) {
    if (result.Empty()) throw EWriteError("Cannot write " + outputPath + ": the image is empty");
    if (kind == TImageKind::Bmp) return result.SaveToFile(outputPath);
    if (kind == TImageKind::Jpeg) {
        // The quality is checked only for JPEG; a BMP result has already been written above
        // without looking at it.
        if (jpegQuality < 1 || jpegQuality > 100)
            throw EWriteError("Cannot write " + outputPath + ": a JPEG quality of " +
                              std::to_string(jpegQuality) + " is outside 1 to 100");
        WriteBitmapAsJpeg(result, outputPath, jpegQuality, std::string(JpegCreditLine), false);
        return;
    }
    throw EInvalidGraphicOperation("a picture is written as BMP or JPEG, not as " +
                                   std::string(KindName(kind)));
}

#ifdef BOWMEND_HAVE_GDAL
namespace {

// Any kind without a case of its own comes out as GeoTIFF, pictures included, so whether the kind
// holds samples has to be settled by the caller.
TGdalOutput OutputOf(TImageKind kind, const std::vector<std::string>& creationOptions,
                     int threads = 1) {
    const TGdalFormat format = kind == TImageKind::Png      ? TGdalFormat::PNG
                               : kind == TImageKind::Cog    ? TGdalFormat::COG
                               : kind == TImageKind::NetCDF ? TGdalFormat::NetCDF
                                                            : TGdalFormat::GeoTIFF;
    return {format, creationOptions, threads};
}

}  // namespace
#endif

void WriteResultImage(const TSampleImage& result, const std::string& outputPath, TImageKind kind,
                      const std::vector<std::string>& creationOptions, int threads,
                      const std::function<void(TSampleRowWriter&)>& beforeRows) {
    if (result.Empty()) throw EWriteError("Cannot write " + outputPath + ": the image is empty");
    if (!HoldsSamples(kind))
        throw EInvalidGraphicOperation(
            "science samples are written as GeoTIFF, PNG, COG or netCDF, not as " +
            std::string(KindName(kind)));
#ifdef BOWMEND_HAVE_GDAL
    // The input's notes of where its geolocation lay are true of no result.
    TSampleHeader header = result.Header();
    // The items are dropped from a copy of the header, so the caller's image keeps its own
    // metadata. This comes before the writer is created, because the writer is given the header at
    // that point.
    DropGeolocationItems(header.Metadata, header.BandInfo);
    const auto writer =
        CreateGdalRows(outputPath, header, OutputOf(kind, creationOptions, threads));
    // The hook runs once the writer exists and before the first row. The blocks are then cut to
    // the writer's own block height, so they too can only be set up after it.
    if (beforeRows) beforeRows(*writer);
    TImageBlocks blocks(result, writer->BlockRows());
    writer->WriteAll(blocks);
#else
    (void)creationOptions;
    (void)threads;
    (void)beforeRows;
    throw EWriteError("Cannot write " + outputPath + ": built without GDAL");
#endif
}

std::unique_ptr<TSampleRowWriter> CreateResultRows(const std::string& outputPath, TImageKind kind,
                                                   const TSampleHeader& header,
                                                   const std::vector<std::string>& creationOptions,
                                                   int threads) {
#ifdef BOWMEND_HAVE_GDAL
    // The header is passed on as given. Unlike the whole-image overload, this drops no geolocation
    // items, so a caller who wants them gone calls DropGeolocationItems first.
    return CreateGdalRows(outputPath, header, OutputOf(kind, creationOptions, threads));
#else
    (void)kind;
    (void)threads;
    (void)header;
    (void)creationOptions;
    throw EWriteError("Cannot write " + outputPath + ": built without GDAL");
#endif
}

void CheckResultOptions(TImageKind kind, const std::vector<std::string>& creationOptions) {
    // Picture kinds return without their options being looked at; nothing is raised for them here,
    // even in a build without GDAL.
    if (!HoldsSamples(kind)) return;
#ifdef BOWMEND_HAVE_GDAL
    CheckGdalOutput(OutputOf(kind, creationOptions));
#else
    (void)creationOptions;
    throw Exception("this build writes no science rasters (built without GDAL)",
                    TErrorKind::Unsupported);
#endif
}

}  // namespace bowmend
