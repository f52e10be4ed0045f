"""Arrays guess as files do: the class from the MODIS widths, else the pixels, else 1km,
the phase from the pixels for the class in use, else 3; a DataArray's attrs say what
was chosen and a bare numpy array warns where nothing decided."""

import os
import warnings

import numpy as np
import pytest

import bowmend
from conftest import read_bmp, swathgen

xr = pytest.importorskip("xarray")

GRANULE = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data",
                       "terra_20110821_1115.png")


def read_tiff_strip(path, shape):
    """The samples of a little-endian TIFF written as one uncompressed strip."""
    data = open(path, "rb").read()
    assert data[:4] == b"II*\x00"
    ifd = int.from_bytes(data[4:8], "little")
    for k in range(int.from_bytes(data[ifd:ifd + 2], "little")):
        entry = data[ifd + 2 + 12 * k:ifd + 14 + 12 * k]
        if int.from_bytes(entry[:2], "little") == 273:  # StripOffsets
            offset = int.from_bytes(entry[8:12], "little")
            return np.frombuffer(data, np.uint8, int(np.prod(shape)), offset).reshape(shape)
    raise AssertionError("no strip")


@pytest.fixture(scope="module")
def granule(tmp_path_factory):
    """The real Terra granule as an RGB array: 1354 columns, scans from row 0."""
    copy = tmp_path_factory.mktemp("granule") / "copy.tif"
    bowmend.correct_file(GRANULE, copy, resolution="4km", phase=0,  # copied unchanged
                         creation_options=["COMPRESS=NONE", "TILED=NO", "BLOCKYSIZE=2030",
                                           "INTERLEAVE=PIXEL"])
    return read_tiff_strip(copy, (2030, 1354, 3))


def chosen(image, **options):
    """What correct chose for the image as a DataArray, and what a numpy array warned."""
    named = bowmend.correct(xr.DataArray(image, dims=("y", "x") + ("band",) * (image.ndim - 2)),
                            **options)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        plain = bowmend.correct(image, **options)
    np.testing.assert_array_equal(named.values, plain)
    return named.attrs["BOWMEND_CHOSEN"], [str(w.message) for w in caught]


def test_the_real_granule_is_corrected_at_its_own_phase_by_default(granule):
    said, warned = chosen(granule)
    assert said == "1km (width) phase 0 (pixels)" and warned == []
    np.testing.assert_array_equal(bowmend.correct(granule), bowmend.correct(granule, "1km", 0))
    assert not np.array_equal(bowmend.correct(granule), bowmend.correct(granule, "1km", 3))


@pytest.mark.parametrize("width,resolution", [(5416, "250m"), (2708, "500m"), (1354, "1km"),
                                              (677, "2km")])
def test_the_modis_widths_name_the_class(width, resolution):
    rng = np.random.default_rng(width)
    flat = rng.integers(0, 4096, (90, width), np.uint16)  # no scans show
    said, warned = chosen(flat)
    assert said.startswith(f"{resolution} (width) phase 3 (default")
    assert len(warned) == 1 and said in warned[0]


@pytest.fixture(scope="module")
def scanned(tmp_path_factory):
    """A 500 m swath whose scans begin 13 rows above the image, cut to a width that
    names no class."""
    path = tmp_path_factory.mktemp("scanned") / "scanned.bmp"
    swathgen(path, resolution="500m", rows=240, phase=13)
    picture = read_bmp(path)
    return np.ascontiguousarray(np.concatenate([picture[:, :900], picture[:, -900:]], axis=1))


def test_the_pixels_name_the_class_and_phase_where_the_width_does_not(scanned):
    said, warned = chosen(scanned)
    assert said.startswith("500m (pixels, confidence ") and said.endswith(") phase 13 (pixels)")
    assert warned == []
    np.testing.assert_array_equal(bowmend.correct(scanned), bowmend.correct(scanned, "500m", 13))


def test_a_given_class_takes_the_phase_of_the_pixels(scanned):
    said, warned = chosen(scanned, resolution="500m")
    assert said == "500m (given) phase 13 (pixels)" and warned == []
    said, warned = chosen(scanned, resolution="500m", phase=3)
    assert said == "500m (given) phase 3 (given)" and warned == []


def test_nothing_decided_is_1km_phase_3_and_a_bare_array_says_so():
    rng = np.random.default_rng(1)
    noise = rng.integers(0, 256, (200, 500), np.uint8)
    said, warned = chosen(noise)
    assert said.startswith("1km (default) phase 3 (default")
    assert len(warned) == 1 and warned[0].startswith("the pixels show no scan pattern")
    np.testing.assert_array_equal(bowmend.correct(noise, "1km", 3), bowmend.correct(noise))
    # A class without scans has no phase to find, and nothing to say.
    assert chosen(noise, resolution="4km") == ("4km (given) phase 3 (default)", [])
