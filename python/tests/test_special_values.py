"""Values that stand for no measurement are never blended with data: those a DataArray's
own description declares (in attrs or encoding), unless fill= or valid_range= say
otherwise, and the masked samples of numpy masked arrays, for every dtype."""

import numpy as np
import pytest

import bowmend

xr = pytest.importorskip("xarray")

FILL = -32767


def sea_surface(rows=200, columns=677):
    """A raw int16 SST field as a GHRSST granule stores it: fill at the swath's edges and
    in patches (land, cloud) inside it, data a smooth field around 1500."""
    y, x = np.mgrid[0:rows, 0:columns]
    field = (1500 + 400 * np.sin(y / 7.0) + 300 * np.cos(x / 23.0)).astype(np.int16)
    field[:, :31] = field[:, -29:] = FILL
    for top, left in ((17, 100), (60, 400), (133, 250), (150, 600)):
        field[top:top + 11, left:left + 37] = FILL
    field[::9, 330:333] = FILL  # dropped lines
    return field


def blends(result, data, fills=(FILL,)):
    """The samples that are neither a fill nor within the data's own range."""
    kept = ~np.isin(data, fills)
    low, high = data[kept].min(), data[kept].max()
    return int((~np.isin(result, fills) & ((result < low) | (result > high))).sum())


# (attrs, encoding) of the field, as xarray gives them, and the fill values.
DESCRIPTIONS = [
    ({"_FillValue": FILL, "scale_factor": 0.01, "add_offset": 273.15}, {}, [FILL]),
    ({}, {"_FillValue": np.int16(FILL)}, [FILL]),
    ({"missing_value": np.array([FILL], np.int16)}, {}, [FILL]),
    ({"valid_range": np.array([-2000, 5000], np.int16)}, {}, [FILL]),
    ({"valid_min": -2000}, {}, [FILL]),
    ({"_FillValue": 9999, "missing_value": FILL}, {}, [FILL, 9999]),  # FILL comes out as 9999
]


@pytest.mark.parametrize("attrs,encoding,fills", DESCRIPTIONS)
def test_a_data_arrays_own_fill_is_never_blended(attrs, encoding, fills):
    field = sea_surface()
    assert blends(bowmend.correct(field, "2km", 0, geometry=True), field) > 0  # the fault
    array = xr.DataArray(field, dims=("y", "x"), name="sea_surface_temperature", attrs=attrs)
    array.encoding = dict(encoding)
    result = bowmend.correct(array, "2km", 0, geometry=True)
    assert result.dtype == np.int16 and blends(result.values, field, fills) == 0
    for name, value in attrs.items():  # packed data keeps its scale and offset
        np.testing.assert_array_equal(result.attrs[name], value)
    assert result.encoding == encoding


def test_the_described_fill_is_the_given_fill_and_a_given_one_wins():
    field = sea_surface()
    array = xr.DataArray(field, dims=("y", "x"), attrs={"_FillValue": FILL})
    np.testing.assert_array_equal(bowmend.correct(array, "2km", 0).values,
                                  bowmend.correct(field, "2km", 0, fill=FILL))
    array.attrs["valid_max"] = 1  # every sample outside it
    wide = (-40000, 40000)
    np.testing.assert_array_equal(bowmend.correct(array, "2km", 0, valid_range=wide).values,
                                  bowmend.correct(field, "2km", 0, fill=FILL, valid_range=wide))
    assert blends(bowmend.correct(array, "2km", 0, fill=7, valid_range=wide).values, field) > 0


def test_unpacked_data_takes_its_valid_range_in_its_own_units():
    # xarray unpacks into floats and keeps valid_range in the stored units.
    stored = sea_surface()
    kelvin = np.where(stored == FILL, np.nan, stored * 0.01 + 273.15)
    kelvin[40:45, 300:310] = 150.0  # below the valid range: a flagged value
    array = xr.DataArray(kelvin, dims=("y", "x"), attrs={"valid_range": [-500, 5000]})
    array.encoding = {"scale_factor": 0.01, "add_offset": 273.15, "_FillValue": FILL,
                      "dtype": np.dtype(np.int16)}
    result = bowmend.correct(array, "2km", 0).values
    kept = result[~np.isnan(result)]
    assert ((kept == 150.0) | ((kept >= 268.15) & (kept <= 323.15))).all()


DTYPES = [np.uint8, np.int8, np.uint16, np.int16, np.uint32, np.int32, np.float32, np.float64]


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("geometry", [False, True])
def test_masked_samples_are_never_blended_and_stay_masked(dtype, geometry):
    field = sea_surface(columns=500)
    mask = field == FILL
    # Data from 20 to 100; the masked samples hold 0, which a blend would bring in.
    data = np.where(mask, 0, 20 + (field - 700) // 20).astype(dtype)
    image = np.ma.masked_array(data, mask=mask, fill_value=5)
    result = bowmend.correct(image, "2km", 0, geometry=geometry)
    assert isinstance(result, np.ma.MaskedArray) and result.dtype == dtype
    assert result.fill_value == 5
    kept = result.compressed()
    assert kept.min() >= 20 and kept.max() <= 100
    if not geometry:  # near the swath's middle rows move less than half a row
        np.testing.assert_array_equal(result.mask[:, 200:300], mask[:, 200:300])
    # Bands, and bands first, alike.
    bands = np.ma.stack([image, image])
    first = bowmend.correct(bands, "2km", 0, geometry=geometry, band_axis=0)
    np.testing.assert_array_equal(first.mask[1], result.mask)
    np.testing.assert_array_equal(first[1].filled(5), result.filled(5))


def test_a_masked_array_without_masked_samples_gives_the_plain_result():
    data = sea_surface(columns=300).astype(np.float32)
    result = bowmend.correct(np.ma.masked_array(data), "2km", 0)
    assert isinstance(result, np.ma.MaskedArray) and result.mask is np.ma.nomask
    np.testing.assert_array_equal(result.data, bowmend.correct(data, "2km", 0))


def test_every_value_taken_leaves_none_to_stand_for_the_masked_ones():
    data = np.resize(np.arange(256, dtype=np.uint8), (40, 300))
    image = np.ma.masked_array(data, mask=data > 250)
    image[0, :5] = np.arange(251, 256)
    image.mask[0, :5] = False
    with pytest.raises(ValueError, match="every uint8 value occurs .* give fill="):
        bowmend.correct(image, "2km", 0)
    assert 255 not in bowmend.correct(image, "2km", 0, fill=255).compressed()


def test_a_netcdf_fields_fill_counts_alike_in_the_file_and_in_the_array(tmp_path):
    netcdf = pytest.importorskip("netCDF4")
    from test_array_guesses import read_tiff_strip
    field = sea_surface(rows=120)
    source = tmp_path / "sst.nc"
    with netcdf.Dataset(source, "w") as granule:  # stored as a GHRSST granule stores it
        granule.createDimension("y", field.shape[0])
        granule.createDimension("x", field.shape[1])
        sst = granule.createVariable("sst", "i2", ("y", "x"), fill_value=FILL)
        sst.scale_factor, sst.add_offset = 0.01, 273.15
        sst.set_auto_maskandscale(False)
        sst[:] = field
    raw = xr.open_dataset(source, mask_and_scale=False)["sst"]
    assert raw.dtype == np.int16 and raw.attrs["_FillValue"] == FILL
    # GDAL reads a field without coordinates bottom row first.
    ours = bowmend.correct(raw[::-1], "2km", 0, geometry=True)
    written = bowmend.correct_file(source, tmp_path / "sst.tif", resolution="2km", phase=0,
                                   geometry=True, creation_options=["COMPRESS=NONE", "TILED=NO",
                                                                    "BLOCKYSIZE=120"])
    from_file = read_tiff_strip(written, (120, ours.shape[1] * 2)).view(np.int16)
    np.testing.assert_array_equal(from_file, ours.values)
    assert blends(ours.values, field) == 0


@pytest.mark.parametrize("attrs", [{"_FillValue": FILL}, {"_FillValue": 9999, "missing_value": FILL}])
def test_a_lazy_data_arrays_own_fill_counts_as_in_the_whole_one(attrs):
    pytest.importorskip("dask.array")
    import bowmend.dask
    array = xr.DataArray(sea_surface(), dims=("y", "x"), attrs=attrs)
    lazy = bowmend.dask.correct_array(array.chunk({"y": 50}), "2km", 0, geometry=True)
    whole = bowmend.correct(array, "2km", 0, geometry=True)
    np.testing.assert_array_equal(lazy.compute(scheduler="sync").values, whole.values)
