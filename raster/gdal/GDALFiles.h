#pragma once
// Rasters of every other kind, through GDAL: GeoTIFF, PNG, HDF4 (MODIS Level 1B), HDF5
// and netCDF, read into a TSampleImage or strip by strip, and written back from one or
// from rows, with everything the file says about itself. BMP and JPEG never come here.

#include <memory>
#include <string>
#include <vector>

#include "GDALDescription.h"
#include "raster/image/SampleImage.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

// COG: a cloud-optimised GeoTIFF, where this GDAL has the driver. NetCDF: a CF file
// (GDALNetCDFWrite.cpp), through CreateGdalRows only.
enum class TGdalFormat { GeoTIFF, PNG, COG, NetCDF };

// What a result is written as: the format, and GDAL's creation options for it as
// KEY=VALUE; none given: a tiled GeoTIFF or COG compressed losslessly (DEFLATE with the
// predictor fitting the samples). Whatever is given, a GeoTIFF keeps its bands in
// planes and grows past 4 GiB where it must, and a PNG keeps metadata in its text,
// unless the options say otherwise.
struct TGdalOutput {
    TGdalFormat Format = TGdalFormat::GeoTIFF;
    std::vector<std::string> CreationOptions;
    // Threads GDAL may compress blocks on (GDAL_NUM_THREADS), unless the options say; the
    // file's bytes are the same for any number.
    int Threads = 1;
};

// Opens a local file, or a subdataset by the name GDAL gives it, for example
//   HDF4_EOS:EOS_SWATH:"MOD02QKM.A2026349.0450.061.hdf":MODIS_SWATH_Type_L1B:EV_250_RefSB
// and replaces image with its samples, band information, metadata and georeferencing.
// A container of one dataset opens by its file name; an existing file is that file,
// whatever its name looks like. The file is parsed by bowmend-gdal-reader, in a process
// of its own (GDALRowSource.h). Raises
// - EInvalidGraphic when no driver can read it (with GDAL's reason, or what is wrong with
//   the file where that can be told), for names that would reach the network or a
//   virtual file system, for a dataset whose data lies outside the named file, for a
//   container of several datasets (the message lists their names), for samples other
//   than 8- and 16-bit integers and 32-bit floats, for 0 or more than 64 bands, and
//   before reading any pixel when the planes would pass the 2 GiB cap or the file lacks
//   most of the data it declares; and when the reader crashes, stalls or answers
//   nonsense ("the HDF4 reader crashed on this file (signal 11)");
// - EFOpenError when the file named is a folder, a pipe or a device;
// - Exception when the reader cannot be found or started.
// bands: the bands read, numbered from 1 in the file's order, as many times and in the
// order given; none: all. A band the file lacks is refused (EInvalidGraphic of kind
// Usage).
void ReadGdalImage(const std::string& name, TSampleImage& image,
                   const std::vector<int>& bands = {});

// The same reading strip by strip, for a run that streams: the reader's process decodes
// the next strip while the last one is worked on. Raises as ReadGdalImage does, except
// that nothing is allocated for the whole image.
std::unique_ptr<TSampleRowReader> OpenGdalRows(const std::string& name,
                                               const std::vector<int>& bands = {});

// The names of the datasets a container holds, in the container's order; none for a
// file that is one raster. Parsed by a reader of its own; raises as ReadGdalImage does
// for a file nothing can open.
std::vector<std::string> GdalSubdatasetNames(const std::string& name);
// The same, with GDAL's words for what each holds (field, size, sample type).
std::vector<TGdalDataset> GdalSubdatasets(const std::string& name);

// GeoTIFF: keeps everything ReadGdalImage gives, except that a georeference of both a
// transform and control points keeps the transform, and control points lose their ids
// and texts. COG: what GDAL's COG driver copies of that. PNG: 1 to 4 bands of unsigned
// 8- or 16-bit samples (a second or fourth band is alpha to PNG readers); keeps the
// pixels, one fill value for grey or RGB, and the dataset's default metadata. The rows
// are written a few blocks at a time, so a file made from rows that stream takes the
// memory of a few blocks; an image in memory gives the same bytes. Written as pictures
// are (platform/AtomicFile.h): to a temporary file without a name where the system
// allows, linked over path only when complete, so no signal leaves anything and every
// name the file system takes can be written (a COG passes through a second such file,
// and GDAL's COG driver keeps its overviews in a short-lived named file beside path).
// Raises EInvalidGraphicOperation for an image the format cannot hold (before any file
// is made), EFCreateError when the file cannot be created and EWriteError with GDAL's
// reason when writing fails; the old file at path is then left as it was and no
// temporary file remains.
void WriteGdalImage(const TSampleImage& image, const std::string& path,
                    const TGdalOutput& output = {});
inline void WriteGdalImage(const TSampleImage& image, const std::string& path, TGdalFormat format) {
    WriteGdalImage(image, path, TGdalOutput{format, {}, 1});
}
// A writer of rows of an image of that header, the file made at once (raising as
// WriteGdalImage does); the rows come in blocks of the writer's BlockRows.
std::unique_ptr<TSampleRowWriter> CreateGdalRows(const std::string& path,
                                                 const TSampleHeader& header,
                                                 const TGdalOutput& output);

// The netCDF writer (a TGeolocatedRowWriter: raster/image/GeolocatedRows.h), which
// CreateGdalRows gives for that format; creation options are the variables' (COMPRESS,
// ZLEVEL, BLOCKSIZE).
std::unique_ptr<TSampleRowWriter> CreateNetCdfRows(const std::string& path,
                                                   const TSampleHeader& header,
                                                   const TGdalOutput& output);

// Raises Exception of kind Usage with GDAL's reason for creation options the format does
// not take, and of kind Unsupported where GDAL has no driver for the format.
void CheckGdalOutput(const TGdalOutput& output);

// "GDAL 3.6.2", for --version.
std::string GdalVersion();

}  // namespace bowmend
