#pragma once
// numpy arrays and the engine's images. Arrays are rows x columns (grey) or rows x
// columns x 3 in red, green, blue order; images keep blue, green, red as BMP files do,
// so the channels are swapped here, at the edge, and nowhere else.

#include <pybind11/numpy.h>

#include "ExtBitmap.h"

namespace bowmend::python {

namespace py = pybind11;

// Copies the array once into an image of the engine's layout. Raises ValueError for
// another dtype or shape. Strided arrays are taken as they are.
void ImageFromArray(const py::array& array, TExtBitmap& image);

// The corrected 24-bit image as an array that shares its memory, kept alive by the
// array: (rows, columns) when the source was grey, else (rows, columns, 3) as RGB.
py::array ArrayFromImage(TExtBitmap&& image, bool grey);

}  // namespace bowmend::python
