"""A whole swath in an xarray Dataset: every data variable on the swath's rows and
columns corrected with one class and phase, and its geolocation corrected once."""

from __future__ import annotations

from typing import Any, Callable, Dict, List, Optional, Tuple

from ._geolocation import Geolocation
from ._layout import Layout

# correct_one(variable, resolution, phase, band_axis) -> the corrected DataArray
CorrectOne = Callable[[Any, Any, Any, Any], Any]


def _on_swath(variable: Any, spatial: Optional[Tuple[Any, ...]]) -> bool:
    return variable.ndim in (2, 3) and (spatial is None or set(spatial) <= set(variable.dims))


def _swath_dims(dataset: Any) -> Tuple[Any, ...]:
    """The rows and columns: those of the first data variable on the dimensions of the
    2-D latitudes and longitudes, or of the first of 2 or 3 dimensions."""
    geolocated = Geolocation(dataset, ())
    located = [dataset.coords[name] for name in geolocated.latitudes + geolocated.longitudes]
    dims = tuple(located[0].dims) if located else None
    for variable in dataset.data_vars.values():
        if _on_swath(variable, dims):
            band = next((d for d in variable.dims if dims and d not in dims), None)
            return tuple(Layout(variable, band).axes[:2])
    raise ValueError("image is a Dataset without a data variable of rows and columns "
                     f"(dimensions {list(dataset.dims)})")


def correct_dataset(dataset: Any, correct_one: CorrectOne, resolution: Any, phase: Any,
                    options: Any) -> Any:
    """options: the checked options of the first variable's run, for the geolocation."""
    import xarray

    spatial = _swath_dims(dataset)
    geolocation = Geolocation(dataset, spatial)
    corrected: Dict[Any, Any] = {}
    dropped: List[Any] = []
    note: Dict[str, str] = {}
    for name, variable in dataset.data_vars.items():
        if not _on_swath(variable, spatial):
            continue
        band = next((d for d in variable.dims if d not in spatial), None)
        plain = variable.drop_vars([n for n in geolocation.names if n in variable.coords])
        result = correct_one(plain, resolution, phase, band)
        if not note:  # the first decides the class and phase of all
            note = {key: value for key, value in result.attrs.items()
                    if key.startswith("BOWMEND_") and key != "BOWMEND_DROPPED_COORDS"}
            resolution, phase = note["BOWMEND_CLASS"], int(note["BOWMEND_PHASE"])
        result.attrs.update(note)
        corrected[name] = result
    if not corrected:
        raise ValueError(f"image is a Dataset without a data variable on {list(spatial)}")
    columns = spatial[1]
    widened = next(iter(corrected.values())).sizes[columns] != dataset.sizes[columns]
    kept = {name: coord for name, coord in dataset.coords.items()
            if name not in geolocation.names and not (widened and columns in coord.dims)}
    kept.update(geolocation.corrected(note, options))
    dropped = [name for name in dataset.coords if name not in kept]
    variables = {name: corrected.get(name, variable).drop_vars(
                     [n for n in dropped if n in corrected.get(name, variable).coords])
                 for name, variable in dataset.data_vars.items()
                 if name in corrected or not (set(spatial) <= set(variable.dims) or
                                              (widened and columns in variable.dims))}
    attrs = dict(dataset.attrs)
    attrs.update(note)
    if dropped:
        attrs["BOWMEND_DROPPED_COORDS"] = " ".join(map(str, dropped))
    gone = [name for name in dataset.data_vars if name not in variables]
    if gone:
        attrs["BOWMEND_DROPPED_VARIABLES"] = " ".join(map(str, gone))
    result = xarray.Dataset(variables, coords=kept, attrs=attrs)
    result.encoding = dict(dataset.encoding)
    return result
