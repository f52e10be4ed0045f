"""The latitudes and longitudes that go with a swath's samples, corrected by the engine
with the class and phase the samples were corrected with, so that they still describe
the rows the samples moved to: a DataArray's or Dataset's 2-D coordinates on the
swath's two dimensions, and a pyresample SwathDefinition in attrs["area"]. Other
coordinates on both of those dimensions are dropped and named, since nothing says how
to blend them."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Dict, List, Optional, Sequence, Tuple

import numpy as np

from . import _bowmend
from ._layout import LAYOUT_ENCODING
from ._special import declared

if TYPE_CHECKING:
    import numpy.typing as npt

LATITUDE_NAMES = ("lat", "lats", "latitude", "Latitude")
LONGITUDE_NAMES = ("lon", "lons", "longitude", "Longitude")
LATITUDE_UNITS = ("degrees_north", "degree_north", "degree_N", "degrees_N", "degreeN",
                  "degreesN")
LONGITUDE_UNITS = ("degrees_east", "degree_east", "degree_E", "degrees_E", "degreeE",
                   "degreesE")
# attrs["rows_per_scan"], as satpy's readers give it, names the class.
CLASS_OF_ROWS_PER_SCAN = {40: "250m", 20: "500m", 10: "1km", 5: "2km"}


def _kind(coord: Any) -> Optional[str]:
    """"latitude" or "longitude" by the CF standard_name or units, else by the name."""
    attrs = coord.attrs
    standard = attrs.get("standard_name")
    units = attrs.get("units")
    if standard == "latitude" or units in LATITUDE_UNITS or coord.name in LATITUDE_NAMES:
        return "latitude"
    if standard == "longitude" or units in LONGITUDE_UNITS or coord.name in LONGITUDE_NAMES:
        return "longitude"
    return None


def class_of_rows_per_scan(attrs: Any) -> Optional[str]:
    """The class that attrs["rows_per_scan"] names, None where there is none; a
    ValueError for a number no class has."""
    rows = attrs.get("rows_per_scan")
    if rows is None:
        return None
    try:
        chosen = CLASS_OF_ROWS_PER_SCAN.get(int(rows)) if float(rows) == int(rows) else None
    except (TypeError, ValueError):
        chosen = None
    if chosen is None:
        raise ValueError(f"attrs['rows_per_scan'] {rows!r} names no class (40, 20, 10 or 5 "
                         "rows): give resolution")
    return chosen


def _settings(note: Dict[str, str], options: "_bowmend.Options") -> "_bowmend.Options":
    """The data's options with the class and phase its correction used."""
    used = _bowmend.Options()
    for name in ("geometry", "preview", "nearest", "threads"):
        setattr(used, name, getattr(options, name))
    used.resolution, used.phase = note["BOWMEND_CLASS"], note["BOWMEND_PHASE"]
    return used


def _special(coord: Any) -> Tuple[Optional[float], Optional[Tuple[float, float]]]:
    fills, valid_range = declared(coord)
    return (fills[0] if fills else None), valid_range


def _pair(latitude: Any, longitude: Any, settings: "_bowmend.Options",
          ) -> Tuple["npt.NDArray[Any]", "npt.NDArray[Any]"]:
    """Both corrected by the engine at once; either may be None (a stand-in of zeros
    goes in its place and its result is dropped)."""
    shape = np.shape(latitude if latitude is not None else longitude)
    lat_fill, lat_range = _special(latitude) if latitude is not None else (None, None)
    lon_fill, lon_range = _special(longitude) if longitude is not None else (None, None)
    lat = np.zeros(shape) if latitude is None else np.asarray(latitude)
    lon = np.zeros(shape) if longitude is None else np.asarray(longitude)
    return _bowmend.correct_geolocation(lat, lon, settings, lat_fill, lat_range, lon_fill,
                                        lon_range)


def _as_before(values: "npt.NDArray[Any]", source: Any) -> "npt.NDArray[Any]":
    """Floats keep their width; anything else stays float64."""
    dtype = np.asarray(source).dtype if not hasattr(source, "dtype") else source.dtype
    return values.astype(dtype) if dtype.kind == "f" else values


class Geolocation:
    """The coordinates of a DataArray or Dataset that lie on the swath's rows and
    columns: the latitudes and longitudes to correct, and the others to drop.

    spatial: the (rows, columns) dimension names."""

    def __init__(self, source: Any, spatial: Sequence[Any]):
        self.spatial = tuple(spatial)
        self.latitudes: List[Any] = []
        self.longitudes: List[Any] = []
        self.dropped: List[Any] = []
        for name, coord in source.coords.items():
            if not set(self.spatial) <= set(coord.dims):
                continue
            kind = _kind(coord) if coord.ndim == 2 and coord.dtype.kind in "fiu" else None
            if kind == "latitude":
                self.latitudes.append(name)
            elif kind == "longitude":
                self.longitudes.append(name)
            else:
                self.dropped.append(name)
        self.source = source

    @property
    def names(self) -> List[Any]:
        return self.latitudes + self.longitudes + self.dropped

    def corrected(self, note: Dict[str, str], options: "_bowmend.Options") -> Dict[Any, Any]:
        """The latitudes and longitudes corrected as the data were, as DataArrays on the
        swath's dimensions in their own order, with their attrs."""
        import xarray

        settings = _settings(note, options)
        result: Dict[Any, Any] = {}
        count = max(len(self.latitudes), len(self.longitudes))
        for k in range(count):
            names = [group[k] if k < len(group) else None
                     for group in (self.latitudes, self.longitudes)]
            coords = [None if name is None else self.source.coords[name] for name in names]
            data = [None if c is None else c.transpose(*self.spatial) for c in coords]
            values = _pair(data[0], data[1], settings)
            for name, coord, value in zip(names, coords, values):
                if name is None or coord is None:
                    continue
                corrected = xarray.DataArray(_as_before(value, coord), dims=self.spatial,
                                             attrs=dict(coord.attrs)).transpose(*coord.dims)
                corrected.encoding = {key: setting for key, setting in coord.encoding.items()
                                      if corrected.shape == coord.shape or
                                      key not in LAYOUT_ENCODING}
                result[name] = corrected
        return result


def is_swath_definition(area: Any) -> bool:
    """A pyresample SwathDefinition, known without importing pyresample."""
    return type(area).__name__ == "SwathDefinition" and hasattr(area, "lons") and \
        hasattr(area, "lats")


def corrected_area(area: Any, rows: int, columns: int, note: Dict[str, str],
                   options: "_bowmend.Options") -> Any:
    """A new SwathDefinition of the corrected lons and lats; arrays given as DataArrays
    come back as DataArrays on the same dimensions."""
    lons, lats = area.lons, area.lats
    if tuple(np.shape(lons)) != (rows, columns) or tuple(np.shape(lats)) != (rows, columns):
        raise ValueError(f"attrs['area'] is a SwathDefinition of shape {tuple(np.shape(lons))}, "
                         f"not the image's rows and columns ({rows}, {columns})")
    fills = [_fill_of(array) for array in (lats, lons)]
    lat, lon = _bowmend.correct_geolocation(
        np.asarray(lats), np.asarray(lons), _settings(note, options), fills[0], None, fills[1],
        None)
    return type(area)(lons=_like(lon, lons), lats=_like(lat, lats))


def _fill_of(array: Any) -> Optional[float]:
    if not hasattr(array, "attrs"):
        return None
    fills, _ = declared(array)
    return fills[0] if fills else None


def _like(values: "npt.NDArray[Any]", source: Any) -> Any:
    values = _as_before(values, source)
    if hasattr(source, "dims") and hasattr(source, "attrs"):
        import xarray

        return xarray.DataArray(values, dims=source.dims, attrs=dict(source.attrs))
    return values
