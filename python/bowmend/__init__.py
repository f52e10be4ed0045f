"""Bowmend: remove the bow-tie effect from swath images of MODIS-type scanners.

Pictures are uint8 arrays of shape (rows, columns) for grey or (rows, columns, 3) for
colour in red, green, blue order; their results are exactly what bowmend-cli writes for
the same picture and share memory with the engine (no copy; they may be strided,
``numpy.ascontiguousarray`` packs them). Science samples are arrays of uint8, int8,
uint16, int16 or float32 of shape (rows, columns) or (rows, columns, bands), 1 to 64
bands, each band corrected on its own; the result keeps the dtype and the shape's form.
"""

from . import _bowmend

__version__ = _bowmend.__version__
Error = _bowmend.Error

RESOLUTIONS = ("250m", "500m", "1km", "2km", "4km")


def correct(image, resolution="1km", phase=3, geometry=False, preview=False, *,
            nearest=False, fill=None, valid_range=None, threads=0):
    """Returns the corrected image as a new array.

    resolution: one of RESOLUTIONS; phase: rows the first scan starts above the image,
    0 to 39; geometry: also stretch rows to equal ground distances (the result is
    wider); preview: correct only the middle scans; nearest: copy every sample from the
    nearer of its two source samples, never blend (for categorical data); threads: 0 for
    one per core. fill: a value that stands for no measurement; valid_range: (low, high),
    values outside it are special too. Special values and NaN are never blended with
    real data, as in files that declare them.
    """
    if valid_range is not None:
        valid_range = (float(valid_range[0]), float(valid_range[1]))
    return _bowmend.correct(image, resolution, phase, geometry, preview, nearest,
                            None if fill is None else float(fill), valid_range, threads)


def correct_file(path, output=None, *, resolution="auto", phase=None, geometry=False,
                 preview=False, nearest=False, threads=0):
    """Does what bowmend-cli does for one file and returns the output's path.

    The result goes next to the input (NAME.bowfix.bmp or NAME.bowfix.jpg) unless output
    names it; it is written atomically. resolution "auto" guesses the class from the file
    as bowmend-cli does. Raises bowmend.Error with the reason when nothing was written.
    """
    return _bowmend.correct_file(str(path), "" if output is None else str(output),
                                 resolution, phase, geometry, preview, nearest, threads)
