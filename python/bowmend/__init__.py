"""Bowmend: remove the bow-tie effect from swath images of MODIS-type scanners.

Images are numpy arrays (masked ones too) or xarray DataArrays (a Dataset's variable is
one). The class and phase are guessed as bowmend-cli guesses them for files: the width,
else the pixels, else 1km, and the phase the pixels show, else 3.

- Pictures: uint8 of shape (rows, columns) for grey or (rows, columns, 3) for colour in
  red, green, blue order; their results are exactly what bowmend-cli writes for the
  same picture.
- Science samples: uint8, int8, uint16, int16, uint32, int32, float32 or float64 of shape
  (rows, columns) or (rows, columns, bands), 1 to 64 bands, each band corrected on its
  own; the result keeps the dtype and the form of the shape. Integers round halves to
  even (truncate in the Geometry step), held to the dtype's range; floats blend in
  double. bool and complex images are refused.

numpy arrays take their bands last unless band_axis says where (band_axis=0 for the
(bands, rows, columns) arrays rasterio reads). DataArrays are found by their
dimensions' names: the bands in "band", "bands" or "channel" (or the one dimension that
is neither rows nor columns), rows and columns in "y" and "x", "rows" and "columns" or
"along_track" and "cross_track", else the last two dimensions; the result keeps the
dims, coords, name and attrs, with the processing note (BOWMEND_CLASS, BOWMEND_PHASE,
BOWMEND_GEOMETRY, BOWMEND_NEAREST, BOWMEND_VERSION) and what was chosen (BOWMEND_CHOSEN)
in attrs; its _FillValue, missing_value and valid range are never blended. Its 2-D
latitudes and longitudes on the rows and columns (by CF standard_name or units, or
named lat, lon, latitude, longitude) are corrected with the data, by the same class and
phase, longitudes on the circle, fill never blended; other coordinates on both are
dropped, and Geometry, which widens the rows, drops those along the columns only:
BOWMEND_DROPPED_COORDS names them. A SwathDefinition in attrs["area"] (pyresample,
satpy) is replaced by one of the corrected lons and lats, and attrs["rows_per_scan"]
chooses the class where resolution is "auto". A Dataset is corrected whole: every data
variable on the swath's rows and columns with the class and phase the first one chose,
its geolocation once. A DataArray backed by dask is computed here;
bowmend.dask.correct_array keeps it lazy.
"""

from __future__ import annotations

import os
import warnings
from collections import namedtuple
from typing import TYPE_CHECKING, Any, Mapping, Optional, Sequence, Tuple, TypeVar, Union, cast

from . import _bowmend, _checks
from ._checks import RESOLUTIONS
from ._dataset import correct_dataset
from ._geolocation import Geolocation, class_of_rows_per_scan, corrected_area, is_swath_definition
from ._layout import Layout, is_dataset
from ._special import Special

if TYPE_CHECKING:
    import numpy.typing as npt
    import xarray

    Image = Union[npt.NDArray[Any], xarray.DataArray]
    ImageT = TypeVar("ImageT", npt.NDArray[Any], xarray.DataArray)

__all__ = ["RESOLUTIONS", "ScanPattern", "CorrectedFile", "correct", "detect", "correct_file",
           "Error", "NoSuchFileError", "AccessError", "ImageError", "UsageError", "__version__"]

__version__: str = _bowmend.__version__
# Every failure is a bowmend.Error; the kinds are also Python's own classes.
Error = _bowmend.Error
NoSuchFileError = _bowmend.NoSuchFileError  # and FileNotFoundError
AccessError = _bowmend.AccessError  # and PermissionError
ImageError = _bowmend.ImageError  # and ValueError: no image, a damaged or unsupported one
UsageError = _bowmend.UsageError  # and ValueError: the request itself cannot be done

ScanPattern = namedtuple("ScanPattern", "resolution phase confidence")


class CorrectedFile(str):
    """The path correct_file wrote, with how the settings were chosen.

    chosen is the line bowmend-cli prints for the file ("1km (pixels, confidence 0.98)
    phase 0 (pixels)"); resolution and phase are what the correction used.
    """

    chosen: str
    resolution: Optional[str]
    phase: int

    def __new__(cls, path: str, chosen: str, resolution: Optional[str],
                phase: int) -> "CorrectedFile":
        self = super().__new__(cls, path)
        self.chosen, self.resolution, self.phase = chosen, resolution, phase
        return self
ScanPattern.__doc__ = """The scan pattern an image shows: resolution one of RESOLUTIONS
but "4km", phase 0 .. rows per scan - 1, confidence 0 to 1. resolution and phase are
None when the evidence is too weak to name a class."""

BandAxis = Union[int, str, None]


def _engine_array(layout: Layout) -> Any:
    """The image's data as the engine takes it, in native byte order."""
    import numpy as np

    data = np.asarray(layout.data())
    native = _checks.sample_dtype(data.dtype)
    return data if data.dtype == native and data.dtype.isnative else data.astype(native)


def correct(image: ImageT, resolution: str = "auto", phase: Union[int, str, None] = None,
            geometry: bool = False, preview: bool = False, *, nearest: bool = False,
            fill: Optional[float] = None, valid_range: Optional[Tuple[float, float]] = None,
            band_axis: BandAxis = None, threads: int = 0) -> ImageT:
    """Returns the corrected image: a new array of the image's kind, dtype and layout.

    image: a numpy array, an xarray DataArray or an xarray Dataset. A picture is uint8 of shape (rows,
    columns) or (rows, columns, 3) in RGB order; science samples are uint8, int8, uint16,
    int16, uint32, int32, float32 or float64 of shape (rows, columns) or (rows, columns,
    bands), 1 to 64 bands, with the bands where band_axis says. Results of one band
    share the engine's memory and others may be strided (numpy.ascontiguousarray packs
    them); with geometry the columns grow.

    resolution: one of RESOLUTIONS; "auto" to take a DataArray's attrs["rows_per_scan"]
    (40, 20, 10 or 5 rows: 250m, 500m, 1km, 2km; a ValueError for another number), or
    else to guess it as bowmend-cli does, from the width (5416 or 8192 for 250m, 2708 for 500m, 1354 for 1km, 677 for 2km), else from
    the pixels where they show a scan pattern, else 1km; or "detect" to find the class
    and its phase in the pixels. phase: rows the first scan starts above the image, 0 to
    39, "detect" to find it for the class, or None for the phase the pixels show for the
    class in use (or that a detected class brings), else 3. Where "detect" finds
    nothing, the image is corrected as with "auto" and phase 3, with a UserWarning that
    says so. What was chosen, and where each came from, is in a DataArray's attrs
    (BOWMEND_CHOSEN, as correct_file's chosen says it); for a numpy array a UserWarning
    says it where neither the width nor the pixels decided.

    geometry: also stretch rows to equal ground distances (the result is wider);
    preview: correct only the middle scans; nearest: copy every sample from the nearer
    of its two source samples, never blend (for categorical data); threads: 0 for one
    per core. band_axis: where a numpy array keeps its bands (default last), or a
    DataArray's band dimension by name or position (default found by name).

    fill: a value that stands for no measurement; valid_range: (low, high), values
    outside it are special too. Special values and NaN are never blended with real
    data, as in files that declare them. Where fill or valid_range is not given, a
    DataArray's own description gives it: _FillValue, else missing_value (in attrs or
    encoding; samples of a second such value come out as the first), and valid_range,
    or valid_min and valid_max. Packed data (scale_factor, add_offset) is corrected in
    the type it is stored in, and keeps them. A numpy masked array's masked samples are
    special too: the result is a masked array, masked where it holds them (the fill, or
    a value no other sample holds, where none is named).

    A DataArray's 2-D latitudes and longitudes come back corrected as the data, as
    float64 blends kept in the coordinate's float width; their own _FillValue,
    missing_value (or NaN) and valid range are never blended. A Dataset comes back as a
    Dataset: its variables on the swath corrected, those of one or no swath dimension
    kept, and BOWMEND_DROPPED_COORDS and BOWMEND_DROPPED_VARIABLES naming what no longer
    fits.

    Raises TypeError or ValueError naming the argument that is wrong.
    """
    if is_dataset(image):
        def correct_one(variable: Any, resolution_: Any, phase_: Any, band: Any) -> Any:
            return _correct(variable, resolution_, phase_, geometry, preview, nearest, fill,
                            valid_range, band, threads)[0]

        options = _checks.options(resolution, phase, geometry, preview, nearest, fill,
                                  valid_range, threads)
        return cast("ImageT", correct_dataset(image, correct_one, resolution, phase, options))
    result, undecided = _correct(image, resolution, phase, geometry, preview, nearest, fill,
                                 valid_range, band_axis, threads)
    if undecided:
        warnings.warn(undecided, UserWarning, stacklevel=2)
    return cast("ImageT", result)


def _correct(image: Any, resolution: Any, phase: Any, geometry: Any, preview: Any,
             nearest: Any, fill: Any, valid_range: Any, band_axis: BandAxis,
             threads: Any) -> Tuple[Any, str]:
    """The corrected array, and what to warn of where a numpy array had no say."""
    layout = Layout(image, band_axis)
    described = class_of_rows_per_scan(image.attrs) \
        if layout.named and resolution == "auto" else None
    options = _checks.options(described or resolution, phase, geometry, preview, nearest, fill,
                              valid_range, threads)
    special = Special(layout, options.fill, options.valid_range)
    data = special.marked(_engine_array(layout))
    options.fill, options.valid_range = special.fill, special.valid_range
    result, note, undecided = _bowmend.correct(data, options)
    if not layout.named:
        return special.restored(layout.restored(result, note)), undecided
    if described:
        note["BOWMEND_CHOSEN"] = note["BOWMEND_CHOSEN"].replace(" (given)", " (rows_per_scan)", 1)
    geolocation = Geolocation(image, layout.axes[:2])
    area = image.attrs.get("area")
    if is_swath_definition(area):
        rows, columns = data.shape[:2]
        note["area"] = corrected_area(area, rows, columns, note, options)
    restored = layout.restored(result, note, geolocation.corrected(note, options),
                               geolocation.dropped)
    return special.restored(restored), ""


def detect(image: Image, *, fill: Optional[float] = None,
           valid_range: Optional[Tuple[float, float]] = None,
           band_axis: BandAxis = None) -> ScanPattern:
    """Finds the scan pattern in the pixels of a picture or of science samples and
    returns a ScanPattern.

    image, fill, valid_range and band_axis: as correct takes them (arrays of shape (rows,
    columns) or (rows, columns, bands) of the dtypes it takes). Samples are judged as
    they would show: the first band, or the first three, stretched to 8 bits without
    their special values."""
    layout = Layout(image, band_axis)
    special = Special(layout, _checks.fill(fill), _checks.valid_range(valid_range))
    data = special.marked(_engine_array(layout))
    return ScanPattern(*_bowmend.detect(data, special.fill, special.valid_range))


PathName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def correct_file(path: PathName, output: Optional[PathName] = None, *,
                 resolution: str = "auto", phase: Union[int, str, None] = None,
                 geometry: bool = False, preview: bool = False, nearest: bool = False,
                 threads: int = 0, format: Optional[str] = None,
                 creation_options: Union[Mapping[str, Any], Sequence[str], None] = None,
                 bands: Optional[Sequence[int]] = None) -> CorrectedFile:
    """Does what bowmend-cli does for one file and returns the output's path.

    The path is a CorrectedFile, a str whose chosen, resolution and phase say which
    class and phase were used and where each came from, as bowmend-cli's line does.

    The result goes next to the input (NAME.bowfix.bmp, .jpg, .tif, .png or .nc) unless
    output names it; it is written atomically. resolution "auto" guesses the class from
    the file as bowmend-cli does; "detect" for the resolution or the phase works as in
    correct(). For science rasters, as bowmend-cli's -of, -co and -b: format names GDAL's
    format whatever the output's name ("GTiff", "PNG", "COG", "netCDF": with the
    geolocation corrected beside the data, and the default for netCDF and HDF inputs
    that have it), creation_options gives
    GDAL's creation options ({"COMPRESS": "ZSTD"} or ["COMPRESS=ZSTD"]; any given replace
    the default tiles, DEFLATE and predictor), bands the bands corrected and written,
    from 1, in that order. Raises bowmend.Error with the reason when nothing was written:
    NoSuchFileError (a FileNotFoundError) for a missing input, AccessError (a
    PermissionError) where the system refused access, ImageError (a ValueError) for no
    image or a damaged one, UsageError (a ValueError) for an output the input cannot be
    written as. What the user should know of a written file (rows missing from it, a
    detection that found nothing) comes as a UserWarning.
    """
    source = _checks.path("path", path)
    target = "" if output is None else _checks.path("output", output)
    options = _checks.options(resolution, phase, geometry, preview, nearest, threads_=threads)
    options.format = _checks.output_format(format)
    options.creation_options = _checks.creation_options(creation_options)
    options.bands = _checks.bands(bands)
    return CorrectedFile(*_bowmend.correct_file(os.fsencode(source), os.fsencode(target),
                                                options))
