"""The arguments of the public functions, checked before anything reaches the engine:
a wrong one is a TypeError (wrong kind) or a ValueError (wrong value) that names it,
never the extension's conversion error or a print of a whole array."""

from __future__ import annotations

import numbers
import os
from collections.abc import Iterable, Mapping
from typing import Any, List, Optional, Tuple

import numpy as np

from . import _bowmend

RESOLUTIONS = ("250m", "500m", "1km", "2km", "4km")
# More would only queue on the cores; the engine starts one thread per part of the work.
MAX_THREADS = 1024


def described(value: Any) -> str:
    """A value as a message shows it: arrays by their type and shape, never whole."""
    shape = getattr(value, "shape", None)
    if shape is not None and not isinstance(value, (numbers.Number, np.generic)):
        return f"{type(value).__name__} of shape {tuple(shape)}"
    text = repr(value)
    if len(text) > 60:
        text = text[:57] + "..."
    return f"{text} ({type(value).__name__})"


def resolution(value: Any) -> str:
    if not isinstance(value, str):
        raise TypeError("resolution must be one of " + ", ".join(map(repr, RESOLUTIONS)) +
                        f", 'auto' or 'detect', not {described(value)}")
    try:
        _bowmend.check_class(value)
    except _bowmend.UsageError as error:  # the engine's words, which say "class"
        raise _bowmend.UsageError(f"resolution: {error}") from None
    return value


def phase(value: Any) -> str:
    """The phase as the engine parses it: empty for None."""
    if value is None:
        return ""
    whole = isinstance(value, (numbers.Integral, np.integer))
    if whole and not isinstance(value, (bool, np.bool_)):
        value = str(int(value))
    if isinstance(value, str):
        _bowmend.check_phase(value)  # the engine's words name the phase
        return value
    raise TypeError(f"phase must be a whole number from 0 to 39, 'detect' or None, not "
                    f"{described(value)}")


def flag(name: str, value: Any) -> bool:
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    raise TypeError(f"{name} must be True or False, not {described(value)}")


def _real(name: str, value: Any) -> float:
    if isinstance(value, (numbers.Real, np.floating, np.integer)) and \
            not isinstance(value, (bool, np.bool_)):
        return float(value)
    raise TypeError(f"{name} must be a number, not {described(value)}")


def fill(value: Any) -> Optional[float]:
    return None if value is None else _real("fill", value)


def valid_range(value: Any) -> Optional[Tuple[float, float]]:
    if value is None:
        return None
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__"):
        raise TypeError(f"valid_range must be a pair (low, high), not {described(value)}")
    if len(value) != 2:
        raise ValueError(f"valid_range must be a pair (low, high), not {described(value)}")
    low, high = _real("valid_range's low", value[0]), _real("valid_range's high", value[1])
    if not low <= high:
        raise ValueError(f"valid_range must have low <= high, not ({low}, {high})")
    return low, high


def threads(value: Any) -> int:
    if not isinstance(value, (numbers.Integral, np.integer)) or isinstance(value, (bool, np.bool_)):
        raise TypeError(f"threads must be a whole number, not {described(value)}")
    count = int(value)
    if not 0 <= count <= MAX_THREADS:
        raise ValueError(f"threads must be 0 (one per core) to {MAX_THREADS}, not {count}")
    return count


def output_format(value: Any) -> str:
    """GDAL's name of the result's format, or "" for the one the output's name says."""
    if value is None:
        return ""
    if not isinstance(value, str):
        raise TypeError(f"format must be a str such as 'GTiff', 'PNG', 'COG' or 'netCDF', or None, not "
                        f"{described(value)}")
    return value


def creation_options(value: Any) -> List[str]:
    """GDAL's creation options as "KEY=VALUE" texts, from a mapping or a sequence of them."""
    if value is None:
        return []
    if isinstance(value, Mapping):
        items = [f"{key}={text}" for key, text in value.items()]
        if not all(isinstance(key, str) for key in value):
            raise TypeError(f"creation_options keys must be str, not {described(value)}")
    elif isinstance(value, (str, bytes)) or not isinstance(value, Iterable):
        raise TypeError(f"creation_options must be a mapping or a sequence of 'KEY=VALUE' "
                        f"texts, not {described(value)}")
    else:
        items = list(value)
        if not all(isinstance(item, str) for item in items):
            raise TypeError(f"creation_options must hold 'KEY=VALUE' texts, not "
                            f"{described(value)}")
    return items


def bands(value: Any) -> List[int]:
    """Band numbers from 1, or none for every band."""
    if value is None:
        return []
    if isinstance(value, (str, bytes)) or not isinstance(value, Iterable):
        raise TypeError(f"bands must be a sequence of band numbers from 1, not {described(value)}")
    numbers_ = list(value)
    for band in numbers_:
        if not isinstance(band, (numbers.Integral, np.integer)) or isinstance(band, (bool, np.bool_)):
            raise TypeError(f"bands must hold whole numbers, not {described(band)}")
    return [int(band) for band in numbers_]


def path(name: str, value: Any) -> str:
    """A file's name: str, bytes as os.fsdecode decodes them (a name that is no UTF-8
    too), or any os.PathLike. The engine takes it as os.fsencode gives it back."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"{name} must be a str, bytes or os.PathLike path, not {described(value)}")
    text = os.fsdecode(os.fspath(value))
    if "\0" in text:
        raise ValueError(f"{name} must not hold a NUL character: {text!r}")
    return text


def paths(value: Any) -> List[str]:
    """Many files' names: an iterable of names, never one name, whose characters would
    each be taken for a file."""
    if isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(f"paths must be a sequence of file names, not one name "
                        f"({described(value)}): put it in a list")
    if not isinstance(value, Iterable):
        raise TypeError(f"paths must be a sequence of file names, not {described(value)}")
    return [path("paths", name) for name in value]


def folder(name: str, value: Any) -> str:
    """A folder that exists, absolute, or "" for None."""
    if value is None:
        return ""
    text = os.path.abspath(path(name, value))
    if not os.path.isdir(text):
        raise ValueError(f"{name} must be a folder that exists, not {text!r}")
    return text


def sample_dtype(dtype: Any) -> "np.dtype[Any]":
    """The dtype in native byte order, or a TypeError naming the dtypes taken."""
    native = np.dtype(dtype).newbyteorder("=")
    if native.name not in _bowmend.sample_types or native.kind not in "uif":
        raise TypeError("image dtype must be " + ", ".join(_bowmend.sample_types[:-1]) +
                        f" or {_bowmend.sample_types[-1]}, not {np.dtype(dtype)}" +
                        (" (convert it with astype)" if native.kind in "uif" else ""))
    return native


def options(resolution_: Any, phase_: Any, geometry: Any, preview: Any, nearest: Any,
            fill_: Any = None, valid_range_: Any = None,
            threads_: Any = 0) -> "_bowmend.Options":
    """Every option checked, in the order of the signature, into the engine's form."""
    result = _bowmend.Options()
    result.resolution = resolution(resolution_)
    result.phase = phase(phase_)
    result.geometry = flag("geometry", geometry)
    result.preview = flag("preview", preview)
    result.nearest = flag("nearest", nearest)
    result.fill = fill(fill_)
    result.valid_range = valid_range(valid_range_)
    result.threads = threads(threads_)
    return result
