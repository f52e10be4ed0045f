#pragma once
// Rasters of every other kind, through GDAL: GeoTIFF, PNG, HDF4 (MODIS Level 1B), HDF5
// and netCDF, read into a TSampleImage and written back from one with everything the
// file says about itself. BMP and JPEG never come here.

#include <string>
#include <vector>

#include "GDALDescription.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

enum class TGdalFormat { GeoTIFF, PNG };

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
void ReadGdalImage(const std::string& name, TSampleImage& image);

// The names of the datasets a container holds, in the container's order; none for a
// file that is one raster. Parsed by a reader of its own; raises as ReadGdalImage does
// for a file nothing can open.
std::vector<std::string> GdalSubdatasetNames(const std::string& name);
// The same, with GDAL's words for what each holds (field, size, sample type).
std::vector<TGdalDataset> GdalSubdatasets(const std::string& name);

// GeoTIFF: tiled, DEFLATE with the predictor fitting the samples, BigTIFF when needed;
// keeps everything ReadGdalImage gives, except that a georeference of both a transform
// and control points keeps the transform, and control points lose their ids and texts.
// PNG: 1 to 4 bands of unsigned 8- or 16-bit samples (a second or fourth band is alpha
// to PNG readers); keeps the pixels, one fill value for grey or RGB, and the dataset's
// default metadata. Written as pictures are (platform/AtomicFile.h): to a temporary file
// without a name where the system allows, linked over path only when complete, so no
// signal leaves anything and every name the file system takes can be written. Raises
// EInvalidGraphicOperation for an image the format cannot hold (before any file is
// made), EFCreateError when the file cannot be created and EWriteError with GDAL's
// reason when writing fails; the old file at path is then left as it was and no
// temporary file remains.
void WriteGdalImage(const TSampleImage& image, const std::string& path, TGdalFormat format);

// "GDAL 3.6.2", for --version.
std::string GdalVersion();

}  // namespace bowmend
