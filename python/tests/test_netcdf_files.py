"""correct_file's netCDF results: the corrected variable beside its corrected geolocation,
by the same plan as bowmend-cli's."""

import numpy as np
import pytest

import bowmend

netCDF4 = pytest.importorskip("netCDF4")


def write_swath(path):
    rows, columns = 60, 24
    y, x = np.mgrid[0:rows, 0:columns].astype(np.float64)
    with netCDF4.Dataset(path, "w") as d:
        d.createDimension("along", rows)
        d.createDimension("across", columns)
        v = d.createVariable("sst", "i2", ("along", "across"), fill_value=-32768)
        v[:] = (100 * (y % 10) + 7 * x).astype("i2")
        v.units, v.coordinates = "K", "lon lat"
        d.createVariable("lat", "f8", ("along", "across"))[:] = 70 - 0.02 * (y % 10) + 0.006 * y
        d.createVariable("lon", "f8", ("along", "across"))[:] = \
            (179.0 + 0.1 * x + 180.0) % 360.0 - 180.0


@pytest.mark.parametrize("format, suffix", [("netCDF", ".nc"), (None, ".nc"), ("GTiff", ".tif")])
def test_correct_file_writes_the_geolocation_in_netcdf(tmp_path, format, suffix):
    source = tmp_path / "swath.nc"
    write_swath(source)
    name = f'NETCDF:"{source}":sst'
    if format == "GTiff":
        with pytest.warns(UserWarning, match="-of netCDF keeps them"):
            written = bowmend.correct_file(name, resolution="1km", phase=3, format=format)
    else:
        written = bowmend.correct_file(name, resolution="1km", phase=3, format=format)
    assert str(written).endswith("swath.sst.bowfix" + suffix)
    if suffix != ".nc":
        return
    with netCDF4.Dataset(written) as d, netCDF4.Dataset(source) as s:
        assert d["sst"].coordinates == "lat lon"
        assert d.Conventions == "CF-1.8" and d.BOWMEND_CLASS == "1km"
        lon = d["lon"][:].compressed()
        assert (np.abs(lon) > 170).all()  # never blended through 0
        # The module's kernel on the input's arrays gives the file's, rows as GDAL reads
        # them, with netCDF's default fill, which GDAL reads as theirs, in rows no scan covers.
        options = bowmend._bowmend.Options()
        options.resolution, options.phase = "1km", "3"
        fill = netCDF4.default_fillvals["f8"]
        lat, lon = bowmend._bowmend.correct_geolocation(
            s["lat"][::-1], s["lon"][::-1], options, latitude_fill=fill, longitude_fill=fill)
        for name, corrected in (("lat", lat), ("lon", lon)):
            d[name].set_auto_mask(False)
            np.testing.assert_array_equal(d[name][::-1], corrected)
