"""The engine's correction of latitudes and longitudes, through the module: the same
plan as the data's, longitudes blended on the circle, fill never blended."""

import numpy as np
import pytest

from bowmend import _bowmend

FILL = -999.0


def options(**given):
    o = _bowmend.Options()
    o.resolution, o.phase = "1km", "3"
    for key, value in given.items():
        setattr(o, key, value)
    return o


def swath(rows=60, columns=48):
    y, x = np.mgrid[0:rows, 0:columns].astype(np.float64)
    # Backward steps at every scan boundary, as a bow-tied swath has.
    lat = 70.0 - 0.01 * (y % 10) + 0.004 * y + 0.001 * x
    lon = 175.0 + 0.2 * x + 0.01 * (y % 10)
    return lat, lon


def wrapped(v):
    return (v + 180.0) % 360.0 - 180.0


@pytest.mark.parametrize("geometry", [False, True], ids=["bands", "geometry"])
def test_latitudes_are_the_datas_correction(geometry):
    lat, lon = swath()
    data, _, _ = _bowmend.correct(lat, options(geometry=geometry))
    got, _ = _bowmend.correct_geolocation(lat, wrapped(lon), options(geometry=geometry))
    assert got.dtype == np.float64
    np.testing.assert_array_equal(got, data)


@pytest.mark.parametrize("geometry", [False, True], ids=["bands", "geometry"])
def test_longitudes_across_the_antimeridian(geometry):
    lat, lon = swath()
    assert (lon > 180).any() and (lon < 180).any()
    unwrapped, _, _ = _bowmend.correct(lon, options(geometry=geometry))
    _, got = _bowmend.correct_geolocation(lat, wrapped(lon), options(geometry=geometry))
    assert ((got >= -180) & (got < 180)).all()
    np.testing.assert_allclose(got, wrapped(unwrapped), atol=1e-9)


def test_179_9_and_minus_179_9_do_not_give_0():
    lat = np.zeros((60, 16))
    lon = np.where((np.arange(60) // 10 % 2 == 1)[:, None], -179.9, 179.9) * np.ones((60, 16))
    _, got = _bowmend.correct_geolocation(lat, lon, options(geometry=True))
    assert (np.abs(got) > 179.89).all()


def test_fill_in_the_geolocation_is_never_blended():
    lat, lon = swath()
    holes = np.zeros(lat.shape, bool)
    holes[20:24] = True
    holes[::7, ::5] = True
    lon = wrapped(lon)
    lat[holes], lon[holes] = FILL, FILL
    got_lat, got_lon = _bowmend.correct_geolocation(
        lat, lon, options(), latitude_fill=FILL, longitude_fill=FILL,
        longitude_valid_range=(-180.0, 180.0))
    data, _, _ = _bowmend.correct(lat, options(fill=FILL))
    np.testing.assert_array_equal(got_lat, data)
    assert ((got_lon == FILL) == (got_lat == FILL)).all()
    assert (np.abs(got_lon[got_lon != FILL]) > 170).all()


def test_detect_is_refused():
    lat, lon = swath()
    with pytest.raises(_bowmend.UsageError):
        _bowmend.correct_geolocation(lat, lon, options(resolution="detect"))
    with pytest.raises(ValueError):
        _bowmend.correct_geolocation(lat, lon[:, :-1], options())
