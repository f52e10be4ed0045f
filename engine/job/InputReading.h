#pragma once
// Reading a plan's input: whole, as the window shows it and science samples are
// corrected, or row by row, as pictures stream through a run.

#include <memory>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "Plan.h"
#include "raster/gdal/GDALDescription.h"
#include "raster/image/PictureRows.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

// Raises EInvalidGraphic with the reason for a file that cannot be decoded. A file cut
// short is read as far as it goes; the image's MissingRows says how many rows it lacked.
void ReadInput(TPlan& plan, TInputImage& input);

// What the user should know of an input read all the same: rows its data did not reach,
// damage the decoder read past (see ReadingWarning); empty for a whole file.
std::string InputWarning(const TInputImage& input);

// PlanInput and ReadInput in one, for callers that only read.
void OpenInputImage(const std::string& path, TInputImage& input);

// The names of the datasets a container holds, in the container's order; none for a
// file that is one raster. Raises for a file nothing can open.
std::vector<std::string> DatasetNamesIn(const std::string& path);
// The same, with what each holds, for a person to choose from.
std::vector<TGdalDataset> DescribedDatasetsIn(const std::string& path);

// A reader of the rows of a plan's picture, or none for an input the row readers leave
// to the whole reading: science rasters (OpenSampleRows), and BMP files that need a
// repair, a retry or a display-only variant. Raises for a file that cannot be read.
std::unique_ptr<TPictureRowReader> OpenPictureRows(TPlan& plan);

// A reader of the rows of a plan's science raster, strip by strip, of the bands the
// options name. Raises as ReadInput does for a file that cannot be read.
std::unique_ptr<TSampleRowReader> OpenSampleRows(const TPlan& plan);

}  // namespace bowmend
