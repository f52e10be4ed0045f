"""Where rows, columns and bands lie in the arrays users hold, and the result put back
in the same form: numpy arrays by position (bands last unless band_axis says), xarray
DataArrays by their dimensions' names, keeping dims, coords, name and attrs."""

from __future__ import annotations

import sys
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

from ._checks import described

BAND_NAMES = ("band", "bands", "channel")
# Rows and columns by name; else the last two dimensions that are no band's.
SPATIAL_NAMES = (("y", "x"), ("rows", "columns"), ("along_track", "cross_track"))
# Encoding that describes the stored layout, which a widened result no longer has.
LAYOUT_ENCODING = ("chunksizes", "chunks", "preferred_chunks", "original_shape")


def is_data_array(value: Any) -> bool:
    xarray = sys.modules.get("xarray")
    return xarray is not None and isinstance(value, xarray.DataArray)


def is_dataset(value: Any) -> bool:
    xarray = sys.modules.get("xarray")
    return xarray is not None and isinstance(value, xarray.Dataset)


def is_dask_array(value: Any) -> bool:
    array = sys.modules.get("dask.array")
    return array is not None and isinstance(value, array.Array)


def _refuse_kind(value: Any, lazy: bool) -> None:
    if not lazy and is_dask_array(value):
        raise TypeError("image is a dask array: bowmend.dask.correct_array corrects it lazily")
    if is_dataset(value):
        raise TypeError("image is an xarray Dataset: pass one of its variables, "
                        "such as dataset['name']")
    what = "a dask array" if lazy else "a numpy array"
    raise TypeError(f"image must be {what} or an xarray DataArray, not {described(value)}")


class Layout:
    """The engine's order (rows, columns[, bands]) of an array's axes, and the way back.

    axes: the array's axes (positions, or names for a DataArray) in the engine's order.
    """

    def __init__(self, image: Any, band_axis: Union[int, str, None], lazy: bool = False):
        self.source = image
        self.named = is_data_array(image)
        if self.named:
            self.axes: Tuple[Any, ...] = _named_axes(image, band_axis)
        elif isinstance(image, np.ndarray) or (lazy and is_dask_array(image)):
            self.axes = _positional_axes(image.ndim, image.shape, band_axis)
        else:
            _refuse_kind(image, lazy)

    @property
    def rows_axis(self) -> Any:
        return self.axes[0]

    @property
    def columns_axis(self) -> Any:
        return self.axes[1]

    def data(self) -> Any:
        """The array's data in the engine's order: a view where the array allows one."""
        if self.named:
            return self.source.transpose(*self.axes).data
        return self.source.transpose(self.axes)

    def restored(self, result: Any, note: Dict[str, str], replaced: Optional[Dict[Any, Any]] = None,
                 dropped: Sequence[Any] = ()) -> Any:
        """The engine's result in the source's form: axes in the source's order, and for
        a DataArray its coords (those along the columns only while they still fit; those
        in replaced swapped for their corrected values; those in dropped left out), name
        and attrs with the processing note."""
        if not self.named:
            return result.transpose(tuple(int(a) for a in np.argsort(self.axes)))
        return self._restored_data_array(result, note, replaced or {}, dropped)

    def _restored_data_array(self, result: Any, note: Dict[str, str], replaced: Dict[Any, Any],
                             dropped_: Sequence[Any]) -> Any:
        import xarray

        source = self.source
        widened = result.shape[1] != source.sizes[self.columns_axis]
        kept = {name: replaced.get(name, coord) for name, coord in source.coords.items()
                if name in replaced or not (name in dropped_ or
                                            (widened and self.columns_axis in coord.dims))}
        attrs = dict(source.attrs)
        attrs.update(note)
        dropped = [name for name in source.coords if name not in kept]
        if dropped:
            attrs["BOWMEND_DROPPED_COORDS"] = " ".join(map(str, dropped))
        corrected = xarray.DataArray(result, dims=self.axes, coords=kept, name=source.name,
                                     attrs=attrs)
        corrected.encoding = {key: value for key, value in source.encoding.items()
                              if not (widened and key in LAYOUT_ENCODING)}
        return corrected.transpose(*source.dims)


def _positional_axes(ndim: int, shape: Sequence[int],
                     band_axis: Union[int, str, None]) -> Tuple[int, ...]:
    if ndim not in (2, 3):
        raise ValueError("image must have shape (rows, columns) or (rows, columns, bands), "
                         f"not {tuple(shape)}")
    if band_axis is None:
        return tuple(range(ndim))
    if isinstance(band_axis, bool) or not isinstance(band_axis, (int, np.integer)):
        raise TypeError(f"band_axis must be a whole number, not {described(band_axis)}")
    if not -ndim <= band_axis < ndim:
        raise ValueError(f"band_axis must be {-ndim} to {ndim - 1} for an image of shape "
                         f"{tuple(shape)}, not {band_axis}")
    if ndim == 2:  # one band, wherever it is said to lie
        return (0, 1)
    band = int(band_axis) % ndim
    return tuple(a for a in range(ndim) if a != band) + (band,)


def _named_axes(array: Any, band_axis: Union[int, str, None]) -> Tuple[Any, ...]:
    dims: List[Any] = list(array.dims)
    if len(dims) not in (2, 3):
        raise ValueError(f"image must have two dimensions, or three with bands, not {dims}")
    band = _band_dim(dims, band_axis)
    pair = next(((rows, columns) for rows, columns in SPATIAL_NAMES
                 if rows in dims and columns in dims and band not in (rows, columns)), None)
    spatial = list(pair) if pair else [d for d in dims if d != band][-2:]
    rest = [d for d in dims if d not in spatial]
    if len(spatial) != 2 or len(rest) != len(dims) - 2:
        raise ValueError(f"image dimensions {dims}: no rows and columns besides the bands "
                         "(name them y and x, or give band_axis)")
    return tuple(spatial) + tuple(rest)


def _band_dim(dims: List[Any], band_axis: Union[int, str, None]) -> Optional[Any]:
    if band_axis is None:
        named = [d for d in dims if d in BAND_NAMES]
        if len(named) > 1:
            raise ValueError(f"image dimensions {dims} name more than one band dimension")
        return named[0] if named else None
    if isinstance(band_axis, str):
        if band_axis not in dims:
            raise ValueError(f"band_axis {band_axis!r} is none of the image's dimensions {dims}")
        return band_axis
    if isinstance(band_axis, bool) or not isinstance(band_axis, (int, np.integer)):
        raise TypeError(f"band_axis must be a dimension's name or position, "
                        f"not {described(band_axis)}")
    if not -len(dims) <= band_axis < len(dims):
        raise ValueError(f"band_axis must be a position in {dims}, not {band_axis}")
    return dims[int(band_axis)]
