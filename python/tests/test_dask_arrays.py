"""Lazy arrays corrected chunk by chunk on a local cluster: byte for byte what
bowmend.correct gives the computed array, whatever the chunks, at both ends of the
image, through previews, the dark-row repair of pictures and fill values."""

import numpy as np
import pytest

da = pytest.importorskip("dask.array")
pytest.importorskip("dask.distributed")

import bowmend  # noqa: E402
import bowmend.dask  # noqa: E402


def image(dtype, shape, seed=3):
    rng = np.random.default_rng(seed)
    if np.issubdtype(dtype, np.floating):
        values = rng.uniform(-50, 300, shape).astype(dtype)
        values[rng.random(shape) < 0.01] = np.nan
        return values
    values = rng.integers(0, 250, shape).astype(dtype)
    rows = shape[1] if shape[0] < 5 else shape[0]
    # Dark rows at the bottom and in the middle, which the repair of pictures treats
    # differently; rows of fill here and there.
    index = (slice(None),) * (1 if shape[0] < 5 else 0)
    values[index + (slice(rows - 9, rows),)] = 2
    values[index + (slice(rows // 3, rows // 3 + 30),)] = 1
    return values


# dtype, shape, chunks, resolution, phase, other options.
CASES = [
    (np.uint16, (1000, 300, 2), (512, -1, -1), "250m", 0, {"geometry": True}),
    (np.uint16, (1000, 300, 2), ((37, 400, 1, 562), 100, 1), "1km", 3,
     {"fill": 0, "valid_range": (1, 240)}),
    (np.uint8, (700, 250, 3), (97, 125, 3), "500m", 39, {"geometry": True}),
    (np.uint8, (700, 250), (40, -1), "1km", 3, {"preview": True}),
    (np.uint8, (333, 140, 3), (1000, -1, -1), "250m", 25, {"preview": True, "geometry": True}),
    (np.float64, (653, 200), (128, 50), "2km", 1, {"nearest": True}),
    (np.float32, (410, 130, 5), (64, -1, 2), "250m", 3, {"preview": True}),
    (np.int32, (3, 400, 150), (1, 90, -1), "500m", 7, {"band_axis": 0, "geometry": True}),
    (np.uint16, (45, 120), (10, -1), "250m", 3, {}),  # shorter than two scans
]


@pytest.mark.parametrize("dtype,shape,chunks,resolution,phase,options", CASES)
def test_any_chunks_give_the_whole_arrays_bytes(cluster, dtype, shape, chunks, resolution,
                                                 phase, options):
    source = image(dtype, shape)
    lazy = bowmend.dask.correct_array(da.from_array(source, chunks=chunks), resolution, phase,
                                      **options)
    result = lazy.compute()
    expected = bowmend.correct(source, resolution, phase, **options)
    assert (result.dtype, result.shape) == (expected.dtype, expected.shape)
    assert np.ascontiguousarray(result).tobytes() == np.ascontiguousarray(expected).tobytes()


def test_chunks_begin_where_scans_begin_and_nothing_is_computed_early():
    def unreadable(block):
        raise AssertionError("computed before it was asked for")

    source = da.zeros((1000, 200), dtype=np.uint16, chunks=(300, 200)).map_blocks(
        unreadable, dtype=np.uint16, meta=np.empty((0, 0), np.uint16))
    lazy = bowmend.dask.correct_array(source, "500m", 5, rows=100)
    starts = np.cumsum((0,) + lazy.chunks[0][:-1])
    assert list(starts) == [0] + list(range(115, 1000, 100))  # scans of 20 rows from row 15
    with pytest.raises(AssertionError, match="computed before"):
        lazy.compute(scheduler="sync")


def test_auto_is_the_widths_guess_and_detect_is_refused():
    source = image(np.uint8, (120, 1354))
    lazy = da.from_array(source, chunks=(50, -1))
    np.testing.assert_array_equal(bowmend.dask.correct_array(lazy, "auto", None)
                                  .compute(scheduler="sync"), bowmend.correct(source, "auto"))
    for resolution, phase in (("detect", None), ("1km", "detect")):
        with pytest.raises(bowmend.UsageError, match="name the class and the phase"):
            bowmend.dask.correct_array(lazy, resolution, phase)


@pytest.mark.parametrize("arguments,error,says", [
    ({"image": [[1, 2]]}, TypeError, "dask array or an xarray DataArray"),
    ({"image": da.zeros((10, 10), dtype=bool)}, TypeError, "not bool"),
    ({"resolution": None}, TypeError, "resolution must be"),
    ({"phase": 2.5}, TypeError, "phase must be"),
    ({"rows": 0}, ValueError, "rows must be"),
    ({"image": da.zeros((10, 10, 2, 2), dtype=np.uint8)}, ValueError, "shape"),
])
def test_wrong_arguments_are_refused_before_anything_runs(arguments, error, says):
    call = {"image": da.zeros((100, 100), dtype=np.uint16, chunks=30), "resolution": "1km",
            "phase": 3, **arguments}
    with pytest.raises(error, match=says):
        bowmend.dask.correct_array(call.pop("image"), call.pop("resolution"),
                                   call.pop("phase"), **call)


def test_data_arrays_backed_by_dask_stay_lazy(cluster):
    xr = pytest.importorskip("xarray")
    source = xr.DataArray(image(np.uint16, (2, 500, 180)), dims=("band", "y", "x"),
                          coords={"band": ["red", "nir"], "x": np.arange(180.0)},
                          attrs={"units": "counts"}, name="reflectance")
    lazy = bowmend.dask.correct_array(source.chunk({"y": 128}), "1km", 0, geometry=True)
    assert isinstance(lazy.data, da.Array)
    expected = bowmend.correct(source, "1km", 0, geometry=True)
    result = lazy.compute()
    assert result.dims == expected.dims and result.name == "reflectance"
    assert result.attrs == expected.attrs
    assert set(result.coords) == {"band"}
    np.testing.assert_array_equal(result.values, expected.values)


def test_a_lazy_result_drops_its_latitudes_and_longitudes_rather_than_keep_them_stale():
    xr = pytest.importorskip("xarray")
    rows, columns = 120, 60
    geo = np.linspace(0, 1, rows * columns).reshape(rows, columns)
    source = xr.DataArray(image(np.uint16, (rows, columns)), dims=("y", "x"),
                          coords={"lat": (("y", "x"), 40 + geo), "lon": (("y", "x"), 15 + geo),
                                  "time": ("y", np.arange(rows))})
    lazy = bowmend.dask.correct_array(source.chunk({"y": 40}), "1km", 3)
    assert set(lazy.coords) == {"time"}
    assert lazy.attrs["BOWMEND_DROPPED_COORDS"].split() == ["lat", "lon"]
    np.testing.assert_array_equal(lazy.values, bowmend.correct(source, "1km", 3).values)
