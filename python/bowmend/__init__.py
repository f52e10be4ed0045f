"""Bowmend: remove the bow-tie effect from swath images of MODIS-type scanners.

Pictures are uint8 arrays of shape (rows, columns) for grey or (rows, columns, 3) for
colour in red, green, blue order; their results are exactly what bowmend-cli writes for
the same picture and share memory with the engine (no copy; they may be strided,
``numpy.ascontiguousarray`` packs them). Science samples are arrays of uint8, int8,
uint16, int16 or float32 of shape (rows, columns) or (rows, columns, bands), 1 to 64
bands, each band corrected on its own; the result keeps the dtype and the shape's form.
"""

from collections import namedtuple

from . import _bowmend

__version__ = _bowmend.__version__
# Every failure is a bowmend.Error; the kinds are also Python's own classes.
Error = _bowmend.Error
NoSuchFileError = _bowmend.NoSuchFileError  # and FileNotFoundError
AccessError = _bowmend.AccessError  # and PermissionError
ImageError = _bowmend.ImageError  # and ValueError: no image, a damaged or unsupported one
UsageError = _bowmend.UsageError  # and ValueError: the request itself cannot be done

RESOLUTIONS = ("250m", "500m", "1km", "2km", "4km")

ScanPattern = namedtuple("ScanPattern", "resolution phase confidence")
ScanPattern.__doc__ = """The scan pattern an image shows: resolution one of RESOLUTIONS
but "4km", phase 0 .. rows per scan - 1, confidence 0 to 1. resolution and phase are
None when the evidence is too weak to name a class."""


def _phase(phase):
    """The phase as the engine parses it: empty for None."""
    return "" if phase is None else str(phase)


def _special(fill, valid_range):
    if valid_range is not None:
        valid_range = (float(valid_range[0]), float(valid_range[1]))
    return (None if fill is None else float(fill)), valid_range


def correct(image, resolution="1km", phase=None, geometry=False, preview=False, *,
            nearest=False, fill=None, valid_range=None, threads=0):
    """Returns the corrected image as a new array.

    resolution: one of RESOLUTIONS, "detect" to find the class and its phase in the
    pixels, or "auto" to guess it from the width as bowmend-cli does; phase: rows the
    first scan starts above the image, 0 to 39, "detect" to find it for the class, or
    None for 3 (or the phase a detected class brings). Where the detection finds
    nothing, the image is corrected as with "auto" and phase 3, with a UserWarning that
    says so. geometry: also stretch rows to equal ground distances (the result is
    wider); preview: correct only the middle scans; nearest: copy every sample from the
    nearer of its two source samples, never blend (for categorical data); threads: 0 for
    one per core. fill: a value that stands for no measurement; valid_range: (low, high),
    values outside it are special too. Special values and NaN are never blended with
    real data, as in files that declare them.
    """
    fill, valid_range = _special(fill, valid_range)
    return _bowmend.correct(image, resolution, _phase(phase), geometry, preview, nearest, fill,
                            valid_range, threads)


def detect(image, *, fill=None, valid_range=None):
    """Finds the scan pattern in the pixels of a picture or of science samples and
    returns a ScanPattern. Samples are judged as they would show: the first band, or
    the first three, stretched to 8 bits without their special values."""
    fill, valid_range = _special(fill, valid_range)
    return ScanPattern(*_bowmend.detect(image, fill, valid_range))


def correct_file(path, output=None, *, resolution="auto", phase=None, geometry=False,
                 preview=False, nearest=False, threads=0):
    """Does what bowmend-cli does for one file and returns the output's path.

    The result goes next to the input (NAME.bowfix.bmp or NAME.bowfix.jpg) unless output
    names it; it is written atomically. resolution "auto" guesses the class from the file
    as bowmend-cli does; "detect" for the resolution or the phase works as in correct().
    Raises bowmend.Error with the reason when nothing was written: NoSuchFileError (a
    FileNotFoundError) for a missing input, AccessError (a PermissionError) where the
    system refused access, ImageError (a ValueError) for no image or a damaged one,
    UsageError (a ValueError) for an output the input cannot be written as. What the
    user should know of a written file (rows missing from it, a detection that found
    nothing) comes as a UserWarning.
    """
    return _bowmend.correct_file(str(path), "" if output is None else str(output),
                                 resolution, _phase(phase), geometry, preview, nearest, threads)
