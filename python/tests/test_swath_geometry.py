"""The correction checked against the geometry of the scan, on swaths the generator
scans from orbit over the WGS84 ellipsoid with every pixel's latitude: at the outer
tenth of the columns the raw latitudes step backwards at the scan boundaries, the
corrected ones forwards at every boundary between whole scans; and a feature of the
ground lands on the row whose corrected latitude is its own."""

import subprocess

import numpy as np
import pytest

import bowmend
from conftest import SWATHGEN

xr = pytest.importorskip("xarray")
pytest.importorskip("netCDF4")

ROWS_PER_SCAN = {"250m": 40, "500m": 20, "1km": 10, "2km": 5}


def granule(folder, resolution, phase, *extra):
    path = folder / f"{resolution}-{phase}{''.join(extra)}.nc"
    rows = 6 * ROWS_PER_SCAN[resolution]
    subprocess.run([SWATHGEN, "--resolution", resolution, "--rows", str(rows), "--supersample",
                    "1", "--phase", str(phase), "--grey", *extra, str(path)], check=True)
    with xr.open_dataset(path) as opened:
        return opened.load()


def outer_columns(width):
    edge = max(1, width // 10)
    return np.r_[0:edge, width - edge:width]


def boundary_steps(lat, s, phase):
    """Latitude steps across each boundary between whole scans at the outer columns,
    positive where they go the way the track does."""
    rows, width = lat.shape
    forward = np.sign(np.median(np.diff(lat[:, width // 2])))
    first = (s - phase) % s
    starts = np.array([b for b in range(first, rows, s) if b >= s and b + s <= rows])
    return (lat[starts] - lat[starts - 1])[:, outer_columns(width)] * forward


def backward_share(lat, s, phase):
    return float((boundary_steps(lat, s, phase) <= 0).mean())


CASES = [(resolution, phase) for resolution in ROWS_PER_SCAN for phase in (0, 3)]


@pytest.mark.parametrize("resolution,phase", CASES, ids=[f"{r}-phase{p}" for r, p in CASES])
def test_corrected_latitudes_step_forwards_at_every_scan_boundary(tmp_path, resolution, phase):
    swath = granule(tmp_path, resolution, phase)
    s = ROWS_PER_SCAN[resolution]
    result = bowmend.correct(swath, resolution, phase)
    before = backward_share(swath["lat"].values, s, phase)
    after = backward_share(result["lat"].values, s, phase)
    assert before > 0.5, f"{resolution}: the raw swath shows no bow-tie ({before:.2f})"
    assert after == 0, f"{resolution}: {after:.2f} of the boundaries still step backwards"


def test_across_the_antimeridian(tmp_path):
    swath = granule(tmp_path, "1km", 0, "--antimeridian")
    lon = swath["lon"].values
    assert (lon > 179).any() and (lon < -179).any()
    result = bowmend.correct(swath, "1km", 0)
    assert backward_share(result["lat"].values, 10, 0) == 0
    got = result["lon"].values
    assert ((got >= -180) & (got < 180)).all()
    # Every corrected longitude lies within a pixel's span of the raw ones of its column.
    span = np.abs(((got[:, None, :] - lon[None, :, :]) + 180) % 360 - 180).min(axis=1)
    assert span.max() < 0.2


def disagreements(land, lat, coasts, row, columns):
    """Outer pixels whose data and latitude disagree by more than a row of the raw
    swath, the step the coast was drawn at: land well south of it, or sea well north."""
    land, lat, coasts, row = land[:, columns], lat[:, columns], coasts[columns], row[columns]
    north, south = lat > coasts + row, lat < coasts - row
    forward = np.sign(np.median(np.diff(lat[:, 0])))
    if forward > 0:
        north, south = south, north
    return int(((north & (land < 200)) | (south & (land > 0))).sum())


@pytest.mark.parametrize("resolution", ["1km", "250m"])
def test_a_feature_stays_on_the_row_of_its_latitude(tmp_path, resolution):
    """A coastline drawn into the data from the raw latitudes, in each column where the
    middle scan boundary steps back: the raw swath crosses it three times at the edge
    (the bow-tie repeat). Corrected, every pixel's data agree with its corrected
    latitude to a row; with the latitudes left as they were, they do not."""
    swath = granule(tmp_path, resolution, 0)
    lat = swath["lat"].values
    columns = outer_columns(lat.shape[1])
    middle = 3 * ROWS_PER_SCAN[resolution]
    coasts = (lat[middle - 1] + lat[middle]) / 2
    swath["land"] = (("y", "x"), np.where(lat > coasts, 200, 0).astype(np.uint8))
    raw = swath["land"].values.astype(int)
    assert all(len(np.flatnonzero(np.diff(np.sign(raw[:, c] - 100)))) == 3 for c in columns)
    result = bowmend.correct(swath, resolution, 0)
    land = result["land"].values
    row = np.median(np.abs(np.diff(lat, axis=0)), axis=0)
    assert disagreements(land, result["lat"].values, coasts, row, columns) == 0
    assert disagreements(land, lat, coasts, row, columns) > 0
