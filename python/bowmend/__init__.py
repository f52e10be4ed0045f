"""Bowmend: remove the bow-tie effect from swath images of MODIS-type scanners.

Arrays are numpy arrays of shape (rows, columns) for grey images or (rows, columns, 3)
for colour, in red, green, blue order. Results share memory with the engine's image
(no copy is made); they may be strided, ``numpy.ascontiguousarray`` makes a packed copy.
"""

from . import _bowmend

__version__ = _bowmend.__version__
Error = _bowmend.Error

RESOLUTIONS = ("250m", "500m", "1km", "2km", "4km")


def correct(image, resolution="1km", phase=3, geometry=False, preview=False, *,
            nearest=False, threads=0):
    """Returns the corrected image as a new array.

    resolution: one of RESOLUTIONS; phase: rows the first scan starts above the image,
    0 to 39; geometry: also stretch rows to equal ground distances (the result is
    wider); preview: correct only the middle scans; nearest: copy every sample from the
    nearer of its two source samples, never blend (for categorical data); threads: 0 for
    one per core.
    The pixels are exactly those bowmend-cli writes for the same picture.
    """
    return _bowmend.correct(image, resolution, phase, geometry, preview, nearest, threads)


def correct_file(path, output=None, *, resolution="auto", phase=None, geometry=False,
                 preview=False, nearest=False, threads=0):
    """Does what bowmend-cli does for one file and returns the output's path.

    The result goes next to the input (NAME.bowfix.bmp or NAME.bowfix.jpg) unless output
    names it; it is written atomically. resolution "auto" guesses the class from the file
    as bowmend-cli does. Raises bowmend.Error with the reason when nothing was written.
    """
    return _bowmend.correct_file(str(path), "" if output is None else str(output),
                                 resolution, phase, geometry, preview, nearest, threads)
