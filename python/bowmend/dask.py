"""Bowmend over Dask: lazy arrays corrected chunk by chunk, and many files over many
machines.

    import dask.array as da
    import bowmend.dask
    swath = da.from_zarr("granule.zarr")          # (rows, columns, bands), any chunks
    fixed = bowmend.dask.correct_array(swath, "250m", 0, geometry=True)

    from dask.distributed import Client, progress
    client = Client("scheduler-address:8786")
    futures = bowmend.dask.correct_files(paths, client=client, resolution="250m",
                                         compute=False)
    progress(futures)
    records = bowmend.dask.gather(futures, paths)

Each file is one task. A task never raises: its record says what was written or why
nothing was, and a file whose worker died gets a record that says so. Outputs are
written atomically, so a task that runs twice (a worker lost and the task retried)
leaves one correct output.
"""

from __future__ import annotations

import os
import warnings
from typing import (TYPE_CHECKING, Any, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple,
                    Union, cast)

import numpy as np

from . import _bowmend, _checks
from ._geolocation import Geolocation
from ._layout import Layout, is_dask_array
from ._special import Special

if TYPE_CHECKING:
    import numpy.typing as npt
    import xarray
    from dask.array import Array as DaskArray
    from distributed import Client, Future

    LazyImage = Union[DaskArray, xarray.DataArray]

__all__ = ["correct_array", "correct_files", "gather"]

Record = Dict[str, Optional[str]]
# The options a file's task takes, as bowmend.correct_file's.
OPTION_NAMES = ("resolution", "phase", "geometry", "preview", "nearest", "threads", "format",
                "creation_options", "bands")
PathName = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _options_of(settings: Dict[str, Any]) -> "_bowmend.Options":
    options = _bowmend.Options()
    for name, value in settings.items():
        setattr(options, name, value)
    return options


def _correct_part(block: "npt.NDArray[Any]", *, top: int, height: int, first: int, last: int,
                  settings: Dict[str, Any]) -> "npt.NDArray[Any]":
    return _bowmend.correct_part(block, top, height, first, last, _options_of(settings))


def _settings(options: "_bowmend.Options", plan: Dict[str, Any]) -> Dict[str, Any]:
    """The checked options as plain values, with the class and phase the plan chose, so
    that every chunk is corrected with the same ones."""
    return {"resolution": plan["resolution"] or options.resolution,
            "phase": str(plan["phase"]), "geometry": options.geometry,
            "preview": options.preview, "nearest": options.nearest, "fill": options.fill,
            "valid_range": options.valid_range, "threads": options.threads}


def _lazy(data: Any, rows: Optional[int]) -> "DaskArray":
    import dask.array as da

    if is_dask_array(data):
        return data
    return da.from_array(data, chunks=(rows or 512,) + (-1,) * (data.ndim - 1))


def _rows(rows: Any, data: "DaskArray") -> int:
    if rows is None:
        return int(data.chunks[0][0]) if data.chunks[0] else 1
    if isinstance(rows, bool) or not isinstance(rows, (int, np.integer)) or rows < 1:
        raise ValueError(f"rows must be a whole number of 1 or more, not {_checks.described(rows)}")
    return int(rows)


def correct_array(image: LazyImage, resolution: str, phase: Union[int, str, None],
                  geometry: bool = False, preview: bool = False, *, nearest: bool = False,
                  fill: Optional[float] = None,
                  valid_range: Optional[Tuple[float, float]] = None,
                  band_axis: Union[int, str, None] = None, rows: Optional[int] = None,
                  threads: int = 1) -> LazyImage:
    """The corrected image, lazily: exactly what bowmend.correct gives the computed image.

    image: a dask array of shape (rows, columns) or (rows, columns, bands), 1 to 64
    bands (band_axis says where others keep their bands), of uint8, int8, uint16, int16,
    uint32, int32, float32 or float64 (uint8 of shape (rows, columns) or (rows,
    columns, 3) is a picture, as for bowmend.correct), in any chunks; or an xarray
    DataArray backed by one, found and kept as bowmend.correct finds and keeps it.
    Options as for bowmend.correct. Coordinates on both the rows and the columns, 2-D
    latitudes and longitudes too, are dropped and named in BOWMEND_DROPPED_COORDS
    (bowmend.correct corrects latitudes and longitudes with the data). The result is chunked in whole rows, about `rows`
    rows a chunk (default: the image's first chunk height), each chunk beginning where a
    scan begins; a chunk reads the one row below it from its neighbour, and the chunks
    at the ends the rows that the image's ends depend on. threads: per chunk (a worker
    corrects as many chunks at once as it has threads).

    resolution "auto" is guessed from the width, else 1km, and phase None is 3:
    bowmend.correct would ask the pixels too, and finding the scans takes the whole
    image, so "detect", for the resolution or the phase, is refused with a UsageError (a
    ValueError). Name the class and phase (bowmend.detect finds them in rows computed
    from the array). A DataArray's own fill values and valid range count as in
    bowmend.correct. Every other wrong argument raises here, before anything is
    computed.
    """
    import dask.array as da

    layout = Layout(image, band_axis, lazy=True)
    data = layout.data()
    dtype = _checks.sample_dtype(data.dtype)
    options = _checks.options(resolution, phase, geometry, preview, nearest, fill, valid_range,
                              threads)
    special = Special(layout, options.fill, options.valid_range)
    options.fill, options.valid_range = special.fill, special.valid_range
    data = _lazy(data, rows)
    if special.others:  # as bowmend.correct gives them: the fill
        data = da.where(da.isin(data, special.others), np.asarray(special.fill, data.dtype), data)
    if any(np.isnan(size) for size in data.shape):
        raise ValueError("image has chunks of unknown size: call compute_chunk_sizes() first")
    height, width = int(data.shape[0]), int(data.shape[1])
    if height == 0 or width == 0:
        raise ValueError(f"image of shape {data.shape} has no pixels")
    if max(height, width) > 2**31 - 1:
        raise ValueError(f"image of shape {data.shape} is too large")
    plan = _bowmend.plan_parts(width, height, min(_rows(rows, data), height), options)
    settings = _settings(options, plan)
    # Whole rows, every band together, in the engine's byte order.
    data = data.astype(dtype).rechunk({axis: -1 for axis in range(1, data.ndim)})
    parts = []
    for first, last, top, bottom in plan["parts"]:
        part = data[top:bottom].rechunk({0: -1})
        shape = (last - first, plan["width"]) + tuple(data.shape[2:])
        parts.append(part.map_blocks(
            _correct_part, top=top, height=height, first=first, last=last, settings=settings,
            chunks=shape, dtype=dtype, meta=np.empty((0,) * data.ndim, dtype)))
    # Latitudes and longitudes are corrected whole, never by parts: a lazy result drops
    # them, as every coordinate on its rows and columns, rather than keep them stale.
    on_swath = Geolocation(image, layout.axes[:2]).names if layout.named else []
    return cast("LazyImage", layout.restored(da.concatenate(parts, axis=0), plan["note"],
                                             dropped=on_swath))


def _correct_one(path: str, options: Dict[str, Any]) -> Record:
    record: Record = {"path": path, "output": None, "error": None, "warning": None,
                      "chosen": None}
    # What a worker warns of would stay in its log: the record carries it home.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            record["output"], record["chosen"], *_ = _bowmend.correct_file(
                os.fsencode(path), b"", _options_of(options))
        except Exception as error:  # one bad file must not stop the others
            record["error"] = str(error)
    record["warning"] = "; ".join(str(w.message) for w in caught) or None
    return record


def _input_name(path: str) -> str:
    """The name a worker in another folder reads the same input by."""
    return _bowmend.absolute_name(os.fsencode(path))


def _lost(path: str, future: "Future") -> Record:
    """The record of a file whose task never came back, as when it killed its worker."""
    try:
        reason = repr(future.exception()) if future.status == "error" else future.status
    except Exception as error:  # a future the scheduler no longer knows
        reason = repr(error)
    return {"path": path, "output": None, "warning": None, "chosen": None,
            "error": f"{path}: the task did not come back: {reason}"}


def gather(futures: Sequence["Future"], paths: Sequence[PathName]) -> List[Record]:
    """The records of correct_files' futures, in order, once all are done: a future that
    failed or was lost (its worker killed by the file, say) gives its path a record
    whose "error" says so, and the others come back as they are."""
    from distributed import wait

    if len(futures) != len(paths):
        raise ValueError(f"{len(futures)} futures for {len(paths)} paths")
    wait(futures)
    return [future.result() if future.status == "finished" else
            _lost(_input_name(_checks.path("paths", path)), future)
            for future, path in zip(futures, paths)]


def correct_files(paths: Iterable[PathName], client: Optional["Client"] = None, *,
                  resolution: str = "auto", phase: Union[int, str, None] = None,
                  geometry: bool = False, preview: bool = False, nearest: bool = False,
                  threads: int = 1, output_dir: Optional[PathName] = None,
                  format: Optional[str] = None,
                  creation_options: Union[Mapping[str, Any], Sequence[str], None] = None,
                  bands: Optional[Sequence[int]] = None, retries: Optional[int] = None,
                  compute: bool = True) -> Union[List[Record], List["Future"]]:
    """Corrects every file as a Dask task, each as bowmend.correct_file does.

    paths: file names, or GDAL's names of datasets inside files as bowmend-cli takes
    them ('NETCDF:"granule.nc":sst'); a sequence of them, never one name alone.
    client: a dask.distributed.Client; None starts a local cluster for the call.
    threads: per file (a worker runs as many files at once as it has threads);
    output_dir: an existing folder the results go to, under the names they would have
    beside their inputs (default: beside them); format, creation_options and bands: as
    correct_file takes them, bowmend-cli's -of, -co and -b; retries: how often the
    scheduler runs a file again whose worker was lost. compute=True returns one record
    per path, in order; compute=False returns the futures at once (for
    dask.distributed.progress), whose records gather(futures, paths) collects; it needs
    a client, on whose cluster they live. Every argument is checked, and each path made
    absolute (in a dataset's name, the file inside its quotes), before anything is
    submitted: a wrong one raises TypeError or ValueError here, as do a format or
    creation options that a file cannot be written with (a UsageError, as bowmend-cli
    runs nothing then).

    A file whose result would replace another of the paths, or the result of an earlier
    path (scan.jpg and scan.jpeg both give scan.bowfix.jpg), is refused before anything
    is submitted, as bowmend-cli refuses it: its record says why, and it is not run.

    Each record is a dict with "path" (absolute), "output" (or None), "error" (or None)
    and "warning" (or None): what the user should know of a file written, such as rows
    missing from it or a detection that found nothing; "chosen" (or None) says which
    class and phase were used and where each came from, as bowmend-cli's line does.
    """
    names = [_input_name(path) for path in _checks.paths(paths)]
    checked = _checks.options(resolution, phase, geometry, preview, nearest, threads_=threads)
    checked.format = _checks.output_format(format)
    checked.creation_options = _checks.creation_options(creation_options)
    checked.bands = _checks.bands(bands)
    options = {name: getattr(checked, name) for name in OPTION_NAMES}
    # As bytes, for a folder whose name is no UTF-8.
    checked.output_dir = options["output_dir"] = os.fsencode(_checks.folder("output_dir",
                                                                            output_dir))
    if retries is not None and (isinstance(retries, bool) or not isinstance(retries, int) or
                                retries < 0):
        raise ValueError(f"retries must be None or a whole number of 0 or more, "
                         f"not {_checks.described(retries)}")
    if not _checks.flag("compute", compute) and client is None:
        raise ValueError("compute=False needs a client: the futures live on its cluster")
    # A file whose result would replace another input or an earlier file's result is
    # refused here, as bowmend-cli refuses it, and never submitted.
    conflicts = _bowmend.batch_conflicts([os.fsencode(name) for name in names], checked)
    if client is None:
        from distributed import Client, LocalCluster

        with LocalCluster(processes=True) as cluster, Client(cluster) as local:
            return gather(_submit(local, names, conflicts, options, retries), names)
    futures = _submit(client, names, conflicts, options, retries)
    return gather(futures, names) if compute else futures


def _submit(client: "Client", names: List[str], conflicts: List[Optional[str]],
            options: Dict[str, Any], retries: Optional[int]) -> List["Future"]:
    runs = [name for name, conflict in zip(names, conflicts) if conflict is None]
    # pure=False: each task runs its file, whatever ran before under the same arguments.
    submitted = iter(client.map(_correct_one, runs, options=options, pure=False,
                                retries=retries))
    futures = []
    for name, conflict in zip(names, conflicts):
        if conflict is None:
            futures.append(next(submitted))
        else:  # its record, held by the cluster as the others' are
            record: Record = {"path": name, "output": None, "error": f"{name}: {conflict}",
                              "warning": None, "chosen": None}
            futures.append(client.scatter([record], hash=False)[0])
    return cast("List[Future]", futures)
