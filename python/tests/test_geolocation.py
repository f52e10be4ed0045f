"""Coordinates through correct(): 2-D latitudes and longitudes on the swath's rows and
columns are corrected with the data's class and phase by the engine, other coordinates
on both are dropped and named; a Dataset is corrected whole, its geolocation once; a
satpy-style array brings a SwathDefinition and rows_per_scan."""

import numpy as np
import pytest

import bowmend
from bowmend import _bowmend

xr = pytest.importorskip("xarray")

FILL = -999.0


def options(geometry=False):
    o = _bowmend.Options()
    o.resolution, o.phase, o.geometry = "1km", "3", geometry
    return o


def swath_lat_lon(rows=60, columns=48, lon0=15.0):
    """A bow-tied track: latitude steps back at every scan boundary (phase 3)."""
    y, x = np.mgrid[0:rows, 0:columns].astype(np.float64)
    lat = 40.0 - 0.004 * (y + 3) + 0.01 * ((y + 3) % 10) - 0.001 * x
    lon = (lon0 + 0.2 * x + 0.01 * ((y + 3) % 10) + 180.0) % 360.0 - 180.0
    return lat, lon


def located(lat, lon, lat_attrs=None, lon_attrs=None, names=("lat", "lon"), **coords):
    rows, columns = lat.shape
    data = np.random.default_rng(1).integers(0, 4000, (rows, columns), np.uint16)
    return xr.DataArray(data, dims=("y", "x"), name="radiance", attrs={"units": "W"},
                        coords={names[0]: (("y", "x"), lat, lat_attrs or {}),
                                names[1]: (("y", "x"), lon, lon_attrs or {}), **coords})


def expected(lat, lon, geometry=False, **special):
    return _bowmend.correct_geolocation(lat, lon, options(geometry), **special)


@pytest.mark.parametrize("names,lat_attrs,lon_attrs", [
    (("lat", "lon"), {}, {}),
    (("Latitude", "Longitude"), {}, {}),
    (("nav_lat", "nav_lon"), {"standard_name": "latitude"}, {"standard_name": "longitude"}),
    (("y_deg", "x_deg"), {"units": "degrees_north"}, {"units": "degrees_east"}),
], ids=["lat-lon", "Latitude-Longitude", "standard_name", "units"])
@pytest.mark.parametrize("geometry", [False, True], ids=["bands", "geometry"])
def test_latitudes_and_longitudes_are_corrected_with_the_data(names, lat_attrs, lon_attrs,
                                                              geometry):
    lat, lon = swath_lat_lon()
    array = located(lat, lon, lat_attrs, lon_attrs, names)
    result = bowmend.correct(array, "1km", 3, geometry=geometry)
    want_lat, want_lon = expected(lat, lon, geometry)
    np.testing.assert_array_equal(result[names[0]].values, want_lat)
    np.testing.assert_array_equal(result[names[1]].values, want_lon)
    assert not np.array_equal(result[names[0]].values[:, :lat.shape[1]], lat)
    assert result[names[0]].attrs == lat_attrs and result[names[1]].dims == ("y", "x")
    assert "BOWMEND_DROPPED_COORDS" not in result.attrs or geometry


@pytest.mark.parametrize("extra,dropped", [
    ({"solar_zenith": (("y", "x"), np.ones((60, 48)))}, ["solar_zenith"]),
    ({"land": (("y", "x"), np.ones((60, 48), np.uint8)), "s": (("y", "x"), np.ones((60, 48)))},
     ["land", "s"]),
    ({"flag": (("y", "x"), np.full((60, 48), "ok"))}, ["flag"]),
    ({"scan_time": ("y", np.arange(60.0))}, []),
], ids=["other 2-D", "two more", "text", "along the rows only"])
def test_coordinates_that_cannot_be_corrected_are_dropped_and_named(extra, dropped):
    lat, lon = swath_lat_lon()
    result = bowmend.correct(located(lat, lon, **extra), "1km", 3)
    assert "lat" in result.coords and "lon" in result.coords
    assert result.attrs.get("BOWMEND_DROPPED_COORDS", "").split() == dropped
    assert not set(dropped) & set(result.coords)


def test_coordinates_stored_columns_first():
    lat, lon = swath_lat_lon()
    array = located(lat, lon).drop_vars(["lat", "lon"]).assign_coords(
        lat=(("x", "y"), lat.T), lon=(("x", "y"), lon.T))
    result = bowmend.correct(array, "1km", 3)
    np.testing.assert_array_equal(result["lat"].transpose("y", "x").values,
                                  expected(lat, lon)[0])


def test_longitudes_across_the_antimeridian_stay_on_the_circle():
    lat, lon = swath_lat_lon(lon0=176.0)
    assert (lon > 170).any() and (lon < -170).any()
    result = bowmend.correct(located(lat, lon), "1km", 3)
    got = result["lon"].values
    assert ((got >= -180) & (got < 180)).all()
    assert (np.abs(got) > 170).all() == (np.abs(lon) > 170).all()
    # Nothing near 0 where the swath spans 180.
    assert not ((np.abs(got) < 170) & (np.abs(lon) > 175)).any()


@pytest.mark.parametrize("hole", ["attrs", "encoding", "nan"])
def test_fill_in_the_geolocation_is_never_blended(hole):
    lat, lon = swath_lat_lon()
    holes = np.zeros(lat.shape, bool)
    holes[20:23] = True
    holes[::7, ::5] = True
    value = np.nan if hole == "nan" else FILL
    lat[holes], lon[holes] = value, value
    array = located(lat, lon)
    for name in ("lat", "lon"):
        if hole != "nan":
            getattr(array[name], hole)["_FillValue"] = FILL
    result = bowmend.correct(array, "1km", 3)
    got_lat, got_lon = result["lat"].values, result["lon"].values
    special = (lambda v: np.isnan(v)) if hole == "nan" else (lambda v: v == FILL)
    assert (special(got_lat) == special(got_lon)).all() and special(got_lat).any()
    real_lat, real_lon = got_lat[~special(got_lat)], got_lon[~special(got_lon)]
    assert ((real_lat > 39) & (real_lat < 41)).all(), "fill blended into a latitude"
    assert ((real_lon > 14) & (real_lon < 26)).all(), "fill blended into a longitude"


def dataset(lat, lon):
    rng = np.random.default_rng(2)
    shape = lat.shape
    return xr.Dataset(
        {"red": (("y", "x"), rng.integers(0, 255, shape, np.uint8), {"long_name": "red"}),
         "sst": (("y", "x"), rng.normal(290, 3, shape).astype(np.float32)),
         "bands": (("band", "y", "x"), rng.integers(0, 4000, (2,) + shape, np.uint16)),
         "scan_start": (("y",), np.arange(shape[0], dtype=np.float64)),
         "view_angle": (("x",), np.linspace(-55, 55, shape[1])),
         "platform": ((), 1)},
        coords={"lat": (("y", "x"), lat, {"standard_name": "latitude"}),
                "lon": (("y", "x"), lon, {"standard_name": "longitude"}),
                "solar_zenith": (("y", "x"), np.ones(shape))},
        attrs={"title": "granule"})


@pytest.mark.parametrize("geometry", [False, True], ids=["bands", "geometry"])
def test_a_dataset_is_corrected_whole_and_its_geolocation_once(monkeypatch, geometry):
    lat, lon = swath_lat_lon()
    granule = dataset(lat, lon)
    calls = []
    kernel = _bowmend.correct_geolocation
    monkeypatch.setattr(_bowmend, "correct_geolocation",
                        lambda *a, **k: calls.append(1) or kernel(*a, **k))
    result = bowmend.correct(granule, "1km", 3, geometry=geometry)
    assert len(calls) == 1
    for name in ("red", "sst", "bands"):
        alone = bowmend.correct(granule[name].drop_vars(["lat", "lon", "solar_zenith"]), "1km", 3,
                                geometry=geometry)
        np.testing.assert_array_equal(result[name].values, alone.values)
        assert result[name].attrs["BOWMEND_CHOSEN"] == alone.attrs["BOWMEND_CHOSEN"]
    want_lat, want_lon = expected(lat, lon, geometry)
    np.testing.assert_array_equal(result["lat"].values, want_lat)
    np.testing.assert_array_equal(result["lon"].values, want_lon)
    assert result.attrs["title"] == "granule" and result.attrs["BOWMEND_CLASS"] == "1km"
    assert result.attrs["BOWMEND_DROPPED_COORDS"] == "solar_zenith"
    assert "scan_start" in result and int(result["platform"]) == 1
    # Rows wider than the view angles no longer fit them.
    assert ("view_angle" in result) != geometry
    assert result.attrs.get("BOWMEND_DROPPED_VARIABLES") == ("view_angle" if geometry else None)


def test_a_dataset_takes_the_class_and_phase_its_first_variable_shows(tmp_path):
    from conftest import SWATHGEN
    import subprocess

    path = tmp_path / "granule.nc"
    subprocess.run([SWATHGEN, "--resolution", "1km", "--rows", "80", "--supersample", "1",
                    "--phase", "0", str(path)], check=True)
    with xr.open_dataset(path) as granule:
        result = bowmend.correct(granule)
        chosen = {result[name].attrs["BOWMEND_CHOSEN"] for name in ("red", "green", "blue")}
        assert chosen == {result.attrs["BOWMEND_CHOSEN"]} == {"1km (width) phase 0 (pixels)"}
        np.testing.assert_array_equal(
            result["green"].values, bowmend.correct(granule["green"], "1km", 0).values)


@pytest.mark.parametrize("rows,resolution", [(40, "250m"), (20, "500m"), (10, "1km"),
                                             (5, "2km"), (np.int64(10), "1km")])
def test_rows_per_scan_chooses_the_class(rows, resolution):
    lat, lon = swath_lat_lon()
    array = located(lat, lon).assign_attrs(rows_per_scan=rows)
    result = bowmend.correct(array, phase=3)
    assert result.attrs["BOWMEND_CLASS"] == resolution
    assert result.attrs["BOWMEND_CHOSEN"].startswith(f"{resolution} (rows_per_scan) phase 3")
    np.testing.assert_array_equal(result.values, bowmend.correct(array, resolution, 3).values)


def test_a_given_resolution_wins_over_rows_per_scan_and_no_class_is_refused():
    lat, lon = swath_lat_lon()
    array = located(lat, lon).assign_attrs(rows_per_scan=40)
    assert bowmend.correct(array, "1km", 3).attrs["BOWMEND_CLASS"] == "1km"
    with pytest.raises(ValueError, match="rows_per_scan.*16"):
        bowmend.correct(array.assign_attrs(rows_per_scan=16))


@pytest.mark.parametrize("form", ["numpy", "DataArray"])
def test_a_swath_definition_in_attrs_gets_the_corrected_lons_and_lats(form):
    geometry = pytest.importorskip("pyresample.geometry")
    lat, lon = swath_lat_lon(lon0=176.0)
    wrap = (lambda v: v) if form == "numpy" else \
        (lambda v: xr.DataArray(v, dims=("y", "x"), attrs={"units": "degrees"}))
    area = geometry.SwathDefinition(lons=wrap(lon), lats=wrap(lat))
    array = located(lat, lon).drop_vars(["lat", "lon"]).assign_attrs(area=area,
                                                                     rows_per_scan=10)
    result = bowmend.correct(array, phase=3, geometry=True)
    new = result.attrs["area"]
    assert isinstance(new, geometry.SwathDefinition) and new is not area
    want_lat, want_lon = expected(lat, lon, geometry=True)
    np.testing.assert_array_equal(np.asarray(new.lats), want_lat)
    np.testing.assert_array_equal(np.asarray(new.lons), want_lon)
    assert new.shape == result.shape
    assert array.attrs["area"] is area  # the input keeps its own
    if form == "DataArray":
        assert new.lons.dims == ("y", "x") and new.lons.attrs == {"units": "degrees"}
    with pytest.raises(ValueError, match="SwathDefinition of shape"):
        bowmend.correct(array[:, :-1], phase=3)
