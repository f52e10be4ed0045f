#pragma once
// numpy arrays and the engine's images. Arrays are rows x columns (grey) or rows x
// columns x 3 in red, green, blue order; images keep blue, green, red as BMP files do,
// so the channels are swapped here, at the edge, and nowhere else.

#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "raster/image/ExtBitmap.h"
#include "raster/image/SampleImage.h"

namespace bowmend::python {

namespace py = pybind11;

// The dtype names of the sample types arrays may have, as numpy spells them.
std::vector<std::string> SampleTypeNames();

// Whether the array is a picture: uint8 of shape (rows, columns) or (rows, columns, 3).
// Every other array of a sample type the engine takes holds science samples.
bool IsPictureArray(const py::array& array);

// Copies the array once into an image of the engine's layout. Raises ValueError for
// another shape. Strided arrays are taken as they are.
void ImageFromArray(const py::array& array, TExtBitmap& image);
// Samples of uint8, int8, uint16, int16, uint32, int32, float32 or float64 in native
// byte order, shape (rows, columns) or (rows, columns, bands) with 1 to 64 bands, one
// plane per band. Raises TypeError for another dtype, ValueError for another shape or
// an array without pixels.
void SamplesFromArray(const py::array& array, TSampleImage& samples);
// The result in the array's own shape convention: (rows, columns) for one band given
// as such, else (rows, columns, bands). One band shares the engine's memory.
py::array ArrayFromSamples(TSampleImage&& samples, bool twoDimensional);

// The corrected 24-bit image as an array that shares its memory, kept alive by the
// array: (rows, columns) when the source was grey, else (rows, columns, 3) as RGB.
py::array ArrayFromImage(TExtBitmap&& image, bool grey);

}  // namespace bowmend::python
