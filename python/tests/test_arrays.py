"""Arrays as users hold them: the wider dtypes, bands first, xarray DataArrays found by
their dimensions' names and given back with their coords and attrs; and file names as
Python passes them."""

import os

import numpy as np
import pytest

import bowmend
from conftest import read_bmp, run_cli

xr = pytest.importorskip("xarray")


def samples(dtype, shape, seed=5):
    rng = np.random.default_rng(seed)
    if np.issubdtype(dtype, np.floating):
        return rng.uniform(-1e4, 1e4, shape).astype(dtype)
    info = np.iinfo(dtype)
    return rng.integers(info.min, info.max, shape, dtype=dtype, endpoint=True)


def test_doubles_blend_in_double_and_stay_double():
    # The band step of float32 gives the blend in double rounded to float32; float64
    # keeps the double.
    single = samples(np.float32, (90, 160, 2))
    as_single = bowmend.correct(single, "1km", 3)
    as_double = bowmend.correct(single.astype(np.float64), "1km", 3)
    assert as_double.dtype == np.float64
    np.testing.assert_array_equal(as_double.astype(np.float32), as_single)
    assert (as_double != as_single.astype(np.float64)).any()


@pytest.mark.parametrize("dtype,offset,geometry", [
    (np.uint32, 4_000_000_000, True),
    (np.int32, 2_000_000_000, True),
    (np.int32, -2_000_000_000, False),  # truncating below zero is no floor
])
def test_32_bit_integers_blend_exactly(dtype, offset, geometry):
    # Blends move with an even offset, so 32-bit samples far from zero give the 16-bit
    # result shifted: no difference wraps around, no sample leaves its place.
    small = samples(np.uint16, (90, 160, 2)) // 3
    expected = bowmend.correct(small, "1km", 3, geometry=geometry).astype(np.int64) + offset
    result = bowmend.correct((small.astype(np.int64) + offset).astype(dtype), "1km", 3,
                             geometry=geometry)
    assert result.dtype == dtype
    np.testing.assert_array_equal(result, expected.astype(dtype))


@pytest.mark.parametrize("dtype,shape,band_axis", [
    (np.uint16, (3, 80, 120), 0),
    (np.float64, (80, 2, 120), 1),
    (np.uint8, (3, 80, 120), 0),  # a colour picture, red band first
    (np.int32, (80, 120, 4), -1),
    (np.int16, (4, 80, 120), -3),
])
def test_bands_anywhere_give_the_bands_last_result(dtype, shape, band_axis):
    image = samples(dtype, shape)
    last = np.moveaxis(image, band_axis, -1)
    result = bowmend.correct(image, "2km", 1, geometry=True, band_axis=band_axis)
    expected = bowmend.correct(np.ascontiguousarray(last), "2km", 1, geometry=True)
    np.testing.assert_array_equal(np.moveaxis(result, band_axis, -1), expected)


def data_array(dims, seed=2, dtype=np.uint16):
    sizes = {"band": 2, "bands": 3, "channel": 2, "b": 2}
    shape = tuple(sizes.get(d, 70 if i == 0 or d in ("y", "rows", "along_track") else 110)
                  for i, d in enumerate(dims))
    coords = {d: np.arange(n) * 10.0 for d, n in zip(dims, shape)}
    return xr.DataArray(samples(dtype, shape, seed), dims=dims, coords=coords, name="radiance",
                        attrs={"units": "W m-2", "_FillValue": 65535})


# The dimensions, and which are the rows, the columns and the bands.
LAYOUTS = [
    (("y", "x"), ("y", "x", None)),
    (("y", "x", "band"), ("y", "x", "band")),
    (("band", "y", "x"), ("y", "x", "band")),
    (("x", "band", "y"), ("y", "x", "band")),  # named pairs win over positions
    (("rows", "columns", "channel"), ("rows", "columns", "channel")),
    (("bands", "along_track", "cross_track"), ("along_track", "cross_track", "bands")),
    (("b", "line", "sample"), ("line", "sample", "b")),  # unnamed: the last two
    (("line", "sample", "band"), ("line", "sample", "band")),
]


@pytest.mark.parametrize("dims,found", LAYOUTS)
def test_data_arrays_by_dimension_names(dims, found):
    array = data_array(dims)
    rows, columns, band = found
    order = (rows, columns) + ((band,) if band else ())
    # The attrs' _FillValue is the fill.
    expected = bowmend.correct(array.transpose(*order).values, "1km", 3, fill=65535)
    result = bowmend.correct(array, "1km", 3)
    assert result.dims == dims and result.name == "radiance"
    np.testing.assert_array_equal(result.transpose(*order).values, expected)
    for name, coord in array.coords.items():
        np.testing.assert_array_equal(result.coords[name], coord)
    assert result.attrs["units"] == "W m-2"
    assert (result.attrs["BOWMEND_CLASS"], result.attrs["BOWMEND_PHASE"]) == ("1km", "3")
    assert result.attrs["BOWMEND_CHOSEN"] == "1km (given) phase 3 (given)"
    assert result.attrs["BOWMEND_GEOMETRY"] == "off"


def test_geometry_drops_the_coordinates_along_the_columns():
    array = data_array(("y", "x", "band"))
    array = array.assign_coords(lon=(("y", "x"), np.ones((70, 110))), time=("y", np.arange(70)))
    result = bowmend.correct(array, "auto", None, geometry=True)
    assert result.sizes["x"] > array.sizes["x"] and result.sizes["y"] == 70
    # A 2-D longitude is corrected and widened with the data (test_geolocation.py).
    assert set(result.coords) == {"y", "band", "time", "lon"}
    assert result["lon"].shape == result.shape[:2]
    assert result.attrs["BOWMEND_DROPPED_COORDS"].split() == ["x"]
    assert result.attrs["BOWMEND_GEOMETRY"] == "on"
    # Neither the width nor the pixels say a class: 1km, as the note says.
    assert result.attrs["BOWMEND_CLASS"] == "1km"
    assert result.attrs["BOWMEND_CHOSEN"].startswith("1km (default) phase 3 (default")


def test_dataset_variables_and_dask_backed_arrays():
    dataset = xr.Dataset({"radiance": data_array(("y", "x", "band"))})
    expected = bowmend.correct(dataset["radiance"], "2km", 0)
    lazy = dataset["radiance"].chunk({"y": 25})
    result = bowmend.correct(lazy, "2km", 0)
    assert isinstance(result.data, np.ndarray)
    np.testing.assert_array_equal(result.values, expected.values)
    with pytest.raises(TypeError, match="bowmend.dask.correct_array"):
        bowmend.correct(lazy.data)


@pytest.mark.parametrize("dims,band_axis,says", [
    (("y", "x", "band", "time"), None, "two dimensions, or three"),
    (("band", "channel", "x"), None, "more than one band dimension"),
    (("band", "x"), None, "no rows and columns"),
    (("y", "x", "band"), "time", "none of the image's dimensions"),
])
def test_data_arrays_without_rows_and_columns_are_refused(dims, band_axis, says):
    array = xr.DataArray(np.zeros((3,) * len(dims), np.uint16), dims=dims)
    with pytest.raises(ValueError, match=says):
        bowmend.correct(array, band_axis=band_axis)


def test_detect_takes_what_correct_takes(swaths):
    picture = read_bmp(swaths["colour"])
    found = bowmend.detect(picture)
    assert bowmend.detect(np.moveaxis(picture, -1, 0), band_axis=0) == found
    assert bowmend.detect(xr.DataArray(picture, dims=("y", "x", "band"))) == found


def test_file_names_as_python_gives_them(swaths, tmp_path):
    victim = tmp_path / "victim.bmp"
    victim.write_bytes(b"keep me")
    with pytest.raises(ValueError, match="NUL"):
        bowmend.correct_file(swaths["colour"], str(victim) + "\0.x", resolution="1km")
    assert victim.read_bytes() == b"keep me"
    with pytest.raises(TypeError, match="output must be a str, bytes or os.PathLike"):
        bowmend.correct_file(swaths["colour"], 5)
    theirs = tmp_path / "theirs.bmp"
    assert run_cli("--class", "1km", "-o", theirs, swaths["colour"]).returncode == 0
    ours = bowmend.correct_file(os.fsencode(swaths["colour"]), os.fsencode(tmp_path / "ours.bmp"),
                                resolution="1km")
    assert open(ours, "rb").read() == theirs.read_bytes()
