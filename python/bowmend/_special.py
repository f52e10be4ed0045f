"""The values that stand for no measurement and are never blended: those the caller
names, else those a DataArray's own description declares, as a file's attributes do;
and the samples a numpy masked array masks, which take such a value for the run."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, List, Optional, Tuple

import numpy as np

if TYPE_CHECKING:
    import numpy.typing as npt

    from ._layout import Layout

Range = Tuple[float, float]
FILL_NAMES = ("_FillValue", "missing_value")
PACKING = ("scale_factor", "add_offset")


def _numbers(value: Any) -> List[float]:
    """The finite numbers an attribute holds (one, or an array of them); none for text."""
    if isinstance(value, (str, bytes)):
        return []
    try:
        numbers = np.asarray(value, dtype=np.float64).ravel()
    except (TypeError, ValueError):
        return []
    return [float(v) for v in numbers if np.isfinite(v)]


def _unpacking(attrs: Any, encoding: Any) -> Optional[Tuple[float, float]]:
    """(scale, offset) that xarray unpacked the stored values with, or None where they
    are as stored: it moves them from attrs to the encoding, and leaves valid_range in
    the stored units."""
    if any(name in attrs for name in PACKING) or not any(name in encoding for name in PACKING):
        return None
    scale, offset = (_numbers(encoding.get(name, default)) for name, default in
                     (("scale_factor", 1.0), ("add_offset", 0.0)))
    return (scale[0] if scale else 1.0), (offset[0] if offset else 0.0)


def _declared_range(attrs: Any, scale: float, offset: float) -> Optional[Range]:
    pair = _numbers(attrs.get("valid_range"))
    if len(pair) != 2:
        low, high = _numbers(attrs.get("valid_min")), _numbers(attrs.get("valid_max"))
        if not low and not high:
            return None
        pair = [low[0] if low else -np.inf, high[0] if high else np.inf]
    ends = sorted(v * scale + offset for v in pair)
    return (ends[0], ends[1]) if ends[0] <= ends[1] else None


def declared(source: Any) -> Tuple[List[float], Optional[Range]]:
    """The fill values (the first is the fill) and the valid range a DataArray's attrs
    and encoding declare, in the units of the values it holds. Fill values that xarray
    already turned into NaN by unpacking are left out."""
    attrs, encoding = source.attrs, source.encoding
    unpacked = _unpacking(attrs, encoding)
    fills: List[float] = []
    for name in FILL_NAMES:
        for place in [attrs] if unpacked else [attrs, encoding]:
            fills += [v for v in _numbers(place.get(name)) if v not in fills]
    return fills, _declared_range(attrs, *(unpacked or (1.0, 0.0)))


def _holds(dtype: "np.dtype[Any]", value: float) -> bool:
    """Whether the dtype holds the value exactly, as a sample could."""
    if dtype.kind in "ui":
        limits = np.iinfo(dtype)
        return value.is_integer() and limits.min <= value <= limits.max
    return bool(np.isfinite(value) and float(np.asarray(value, dtype)) == value)


def _unused(kept: "npt.NDArray[Any]") -> float:
    """A value of the dtype that none of the samples holds: one of its ends where they
    are free (the lowest for signed types and floats, the highest for unsigned), else
    the first gap between the values the samples hold."""
    dtype = kept.dtype
    limits: Any = np.iinfo(dtype) if dtype.kind in "ui" else np.finfo(dtype)
    ends = (limits.max, limits.min) if dtype.kind == "u" else (limits.min, limits.max)
    for end in ends:
        if not (kept == end).any():
            return float(end)
    held = np.unique(kept[~np.isnan(kept)] if dtype.kind == "f" else kept)
    above = np.nextafter(held[:-1], held[1:]) if dtype.kind == "f" else held[:-1] + 1
    gaps = np.flatnonzero(above != held[1:])
    if not len(gaps):
        raise ValueError(f"image: every {dtype} value occurs among the samples that are not "
                         "masked, so none can stand for the masked ones: give fill=")
    return float(above[gaps[0]])


class Special:
    """The fill value and valid range of a run, and the samples that take the fill.

    masked: where the samples are masked (a numpy masked array's mask, and the samples
    of a declared fill value other than the first), in the engine's order, or None."""

    def __init__(self, layout: "Layout", fill: Optional[float], valid_range: Optional[Range]):
        """fill and valid_range: as the caller gave them, checked; None where not given."""
        fills, declared_range = declared(layout.source) if layout.named else ([], None)
        self.fill, self.valid_range = fill, valid_range
        if self.valid_range is None:
            self.valid_range = declared_range
        if self.fill is None and fills:
            self.fill = fills[0]
        self.others = fills[1:] if fill is None else []
        self.source = layout.source
        self.masked: Optional["npt.NDArray[np.bool_]"] = None
        if isinstance(self.source, np.ma.MaskedArray):
            self.masked = np.ma.getmaskarray(layout.data())

    def marked(self, data: "npt.NDArray[Any]") -> "npt.NDArray[Any]":
        """The data the engine corrects: masked samples and those of the other declared
        fill values hold the fill (a value no other sample holds, where none is named)."""
        masked = self.masked
        if self.others:
            others = np.isin(data, np.asarray(self.others))
            masked = others if masked is None else masked | others
        if masked is None or not masked.any():
            return data
        self.masked = masked
        if self.fill is None or not _holds(data.dtype, self.fill):
            self.fill = _unused(data[~masked])
        data = data.copy()
        data[masked] = self.fill
        return data

    def restored(self, result: Any) -> Any:
        """A masked array for a masked one: masked where the result holds the fill that
        stood for its masked samples (at the places they kept, and in rows that no scan
        covers)."""
        if not isinstance(self.source, np.ma.MaskedArray):
            return result
        if self.masked is None or not self.masked.any():
            mask = np.ma.nomask if self.source.mask is np.ma.nomask else False
        else:
            mask = result == self.fill
        return np.ma.masked_array(result, mask=mask, fill_value=self.source.fill_value)
