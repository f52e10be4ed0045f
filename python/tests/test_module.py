"""The module against the command line: the same bytes for the same picture."""

import os
import subprocess
import sys

import numpy as np
import pytest

import bowmend
from conftest import CLI, damage_jpeg, read_bmp, run_cli, swathgen

CASES = [(resolution, phase, geometry)
         for resolution in bowmend.RESOLUTIONS
         for phase, geometry in ((0, False), (3, True), (39, False))]


@pytest.mark.parametrize("kind", ["colour", "grey"])
@pytest.mark.parametrize("resolution,phase,geometry", CASES)
def test_same_bytes_as_the_command_line(swaths, tmp_path, kind, resolution, phase, geometry):
    source = swaths[kind]
    output = tmp_path / "cli.bmp"
    options = ["--class", resolution, "--phase", phase] + (["--geometry"] if geometry else [])
    run = run_cli(*options, "-o", output, source)
    assert run.returncode == 0, run.stderr
    expected = read_bmp(output)  # always 24-bit
    result = bowmend.correct(read_bmp(source), resolution, phase, geometry)
    if kind == "grey":
        assert result.ndim == 2
        assert (expected[:, :, 0] == expected[:, :, 2]).all()
        expected = expected[:, :, 0]
    np.testing.assert_array_equal(result, expected)


def test_nearest_gives_the_command_lines_bytes(swaths, tmp_path):
    output = tmp_path / "cli.bmp"
    assert run_cli("--class", "1km", "--geometry", "--nearest", "-o", output,
                   swaths["colour"]).returncode == 0
    result = bowmend.correct(read_bmp(swaths["colour"]), "1km", geometry=True, nearest=True)
    np.testing.assert_array_equal(result, read_bmp(output))


def test_preview_and_strided_input_give_the_command_lines_bytes(swaths, tmp_path):
    output = tmp_path / "cli.bmp"
    assert run_cli("--class", "2km", "--preview", "-o", output, swaths["colour"]).returncode == 0
    image = read_bmp(swaths["colour"])
    # Every other column of an array twice as wide, in BGR order reversed to RGB.
    wide = np.zeros((image.shape[0], 2 * image.shape[1], 3), np.uint8)
    wide[:, ::2] = image[:, :, ::-1]
    strided = wide[:, ::2, ::-1]
    assert not strided.flags.c_contiguous
    result = bowmend.correct(strided, "2km", 3, preview=True)
    np.testing.assert_array_equal(result, read_bmp(output))


@pytest.mark.parametrize("array,error,says", [
    (np.zeros((10, 10), np.int64), TypeError, "not int64 \\(convert it with astype\\)"),
    (np.zeros((10, 10), np.float16), TypeError, "not float16"),
    (np.zeros((10, 10), bool), TypeError, "not bool"),
    (np.zeros((10, 10), np.complex64), TypeError, "not complex64"),
    (np.zeros((10, 10), object), TypeError, "not object"),
    ([[1, 2], [3, 4]], TypeError, "numpy array or an xarray DataArray, not \\[\\[1, 2\\], "),
    (np.zeros((10, 10, 65), np.uint8), ValueError, "1 to 64 bands"),
    (np.zeros((10,), np.uint8), ValueError, "shape"),
    (np.zeros((10, 0), np.uint8), ValueError, "no pixels"),
    (np.zeros((0, 10, 2), np.uint16), ValueError, "no pixels"),
])
def test_wrong_arrays_are_refused_clearly(array, error, says):
    with pytest.raises(error, match=says):
        bowmend.correct(array)


@pytest.mark.parametrize("options,error,says", [
    ({"resolution": "3km"}, ValueError, "resolution: unknown class"),
    ({"resolution": None}, TypeError, "resolution must be one of '250m'.* not None"),
    ({"phase": 40}, ValueError, "phase must be"),
    ({"phase": "find"}, ValueError, "phase must be"),
    ({"phase": 10 ** 12}, ValueError, "phase must be .* not \"1000000000000\""),
    ({"phase": 3.7}, TypeError, "phase must be a whole number .* not 3.7"),
    ({"phase": True}, TypeError, "phase must be a whole number .* not True"),
    ({"geometry": "yes"}, TypeError, "geometry must be True or False"),
    ({"nearest": 1}, TypeError, "nearest must be True or False"),
    ({"fill": "none"}, TypeError, "fill must be a number"),
    ({"valid_range": (1,)}, ValueError, "valid_range must be a pair"),
    ({"valid_range": 5}, TypeError, "valid_range must be a pair"),
    ({"valid_range": (9, 1)}, ValueError, "low <= high"),
    ({"valid_range": ("a", 1)}, TypeError, "valid_range's low must be a number"),
    ({"threads": -1}, ValueError, "threads must be 0"),
    ({"threads": 1.5}, TypeError, "threads must be a whole number"),
    ({"band_axis": 3}, ValueError, "band_axis must be -3 to 2"),
    ({"band_axis": "band"}, TypeError, "band_axis must be a whole number"),
])
def test_wrong_options_are_refused_clearly(options, error, says):
    image = np.zeros((8, 8, 2), np.uint16)
    with pytest.raises(error, match=says) as raised:
        bowmend.correct(image, **options)
    assert len(str(raised.value)) < 200  # never a print of the whole array


def test_correct_file_writes_what_the_command_line_writes(swaths, tmp_path):
    ours, theirs = tmp_path / "ours.bmp", tmp_path / "theirs.bmp"
    assert bowmend.correct_file(swaths["colour"], ours, resolution="1km", geometry=True) == \
        str(ours)
    assert run_cli("--class", "1km", "--geometry", "-o", theirs, swaths["colour"]).returncode == 0
    assert ours.read_bytes() == theirs.read_bytes()
    with pytest.raises(bowmend.Error, match="no such file"):
        bowmend.correct_file(tmp_path / "missing.bmp")


@pytest.mark.parametrize("options,resolution,phase", [
    ({"resolution": "1km", "phase": 7}, "1km", 7),
    ({}, None, None),  # the name, the width or the pixels, as the command line finds them
])
def test_the_result_says_what_was_chosen_as_the_command_line_does(swaths, tmp_path, options,
                                                                   resolution, phase):
    given = [f"--class={options['resolution']}", f"--phase={options['phase']}"] if options else []
    run = subprocess.run([CLI, *given, "-o", tmp_path / "theirs.bmp", swaths["colour"]],
                         capture_output=True, text=True, check=True)  # not quiet
    line = next(text for text in run.stdout.splitlines() if not text.startswith("File saved"))
    ours = bowmend.correct_file(swaths["colour"], tmp_path / "ours.bmp", **options)
    assert f"{swaths['colour']}: {ours.chosen}" == line
    assert ours.chosen.startswith(f"{ours.resolution} ") and f"phase {ours.phase} " in ours.chosen
    if resolution:
        assert (ours.resolution, ours.phase) == (resolution, phase)
        assert ours.chosen == "1km (given) phase 7 (given)"


def test_failures_carry_their_kind(swaths, tmp_path):
    damaged = tmp_path / "damaged.jpg"
    damaged.write_bytes(b"\xff\xd8\xff\xe0 not a JPEG at all")
    kinds = [(tmp_path / "missing.bmp", None, FileNotFoundError, bowmend.NoSuchFileError),
             (damaged, None, ValueError, bowmend.ImageError),
             (swaths["colour"], tmp_path / "out.png", ValueError, bowmend.UsageError)]
    if os.geteuid() != 0:  # the superuser reads everything
        locked = tmp_path / "locked.bmp"
        locked.write_bytes(open(swaths["colour"], "rb").read())
        locked.chmod(0)
        kinds.append((locked, None, PermissionError, bowmend.AccessError))
    for path, output, builtin, ours in kinds:
        with pytest.raises(builtin) as raised:
            bowmend.correct_file(path, output, resolution="1km")
        assert isinstance(raised.value, ours) and isinstance(raised.value, bowmend.Error)
    assert not (tmp_path / "out.png").exists()


def test_the_output_name_chooses_the_picture_format(swaths, tmp_path):
    as_jpeg = bowmend.correct_file(swaths["colour"], tmp_path / "x.jpg", resolution="1km")
    assert open(as_jpeg, "rb").read(2) == b"\xff\xd8"
    assert run_cli("--class", "1km", "-o", tmp_path / "y.jpg", swaths["colour"]).returncode == 0
    assert open(as_jpeg, "rb").read() == (tmp_path / "y.jpg").read_bytes()


def test_one_band_samples_equal_the_grey_picture(swaths):
    grey = read_bmp(swaths["grey"])
    picture = bowmend.correct(grey, "1km", 3, geometry=True)
    samples = bowmend.correct(grey[:, :, None], "1km", 3, geometry=True)
    assert samples.shape == picture.shape + (1,)
    np.testing.assert_array_equal(samples[:, :, 0], picture)


@pytest.mark.parametrize("dtype", [np.int8, np.uint16, np.int16, np.float32, np.uint32, np.int32,
                                   np.float64])
def test_science_samples_keep_their_type_and_bands(dtype):
    rng = np.random.default_rng(3)
    info = np.iinfo(dtype) if np.issubdtype(dtype, np.integer) else np.finfo(dtype)
    image = rng.uniform(info.min / 2, info.max / 2, (60, 120, 5)).astype(dtype)
    # Class 4km changes nothing; a real class keeps dtype and shape.
    np.testing.assert_array_equal(bowmend.correct(image, "4km"), image)
    result = bowmend.correct(image, "2km", 0)
    assert result.dtype == dtype and result.shape == image.shape
    # Nearest never makes a value the band did not hold.
    nearest = bowmend.correct(image, "2km", 0, nearest=True)
    for b in range(5):
        assert set(np.unique(nearest[:, :, b])) <= set(np.unique(image[:, :, b]))


def test_fill_values_and_nan_are_never_blended():
    rng = np.random.default_rng(4)
    image = rng.integers(100, 30000, (60, 200), np.uint16)
    image[::7, ::5] = 65535  # fill
    image[3::11, 2::9] = 40000  # outside the valid range
    result = bowmend.correct(image, "2km", 0, fill=65535, valid_range=(0, 32767),
                             geometry=True)
    assert set(np.unique(result[result > 32767])) <= {65535, 40000}
    floats = rng.uniform(0, 1, (60, 200)).astype(np.float32)
    floats[::6, ::4] = np.nan
    blended = bowmend.correct(floats, "2km", 0)
    assert np.isnan(blended).sum() <= 2 * np.isnan(floats).sum()
    assert np.nanmax(blended) <= 1 and np.nanmin(blended) >= 0


@pytest.fixture(scope="module")
def scanned(tmp_path_factory):
    """A 500 m swath whose scans begin 13 rows above the image."""
    path = tmp_path_factory.mktemp("scanned") / "scanned.bmp"
    swathgen(path, resolution="500m", rows=240, phase=13)
    return path


def test_detect_reads_pictures_and_samples_alike(scanned):
    picture = read_bmp(scanned)
    for image in (picture, picture[:, :, 1], picture.astype(np.uint16) * 257):
        found = bowmend.detect(image)
        assert (found.resolution, found.phase) == ("500m", 13)
        assert 0.5 <= found.confidence <= 1
    flat = bowmend.detect(np.full((200, 600), 90, np.uint8))
    assert (flat.resolution, flat.phase) == (None, None) and flat.confidence < 0.5


def test_detect_in_place_of_class_and_phase(scanned, tmp_path):
    picture = read_bmp(scanned)
    known = bowmend.correct(picture, "500m", 13)
    np.testing.assert_array_equal(bowmend.correct(picture, "detect"), known)
    np.testing.assert_array_equal(bowmend.correct(picture, "500m", "detect"), known)
    theirs = tmp_path / "theirs.bmp"
    assert run_cli("--class", "detect", "-o", theirs, scanned).returncode == 0
    ours = bowmend.correct_file(scanned, tmp_path / "ours.bmp", resolution="detect")
    assert open(ours, "rb").read() == theirs.read_bytes()


def test_nothing_detected_corrects_as_auto_with_a_warning():
    flat = np.full((200, 600, 3), 90, np.uint8)
    flat[::7] = 40
    with pytest.warns(UserWarning, match="no scan pattern found"):
        found = bowmend.correct(flat, "detect", "detect")
    np.testing.assert_array_equal(found, bowmend.correct(flat, "auto"))


FAULTY_READER = os.environ.get("BOWMEND_FAULTY_READER")


@pytest.mark.skipif(not FAULTY_READER, reason="the build's test reader is not named")
def test_a_reader_that_crashes_fails_the_file_not_the_interpreter(swaths, tmp_path, monkeypatch):
    monkeypatch.setenv("BOWMEND_GDAL_READER", FAULTY_READER)
    monkeypatch.setenv("BOWMEND_READER_FAULT", "crash@open:crashing")
    crashing = tmp_path / "crashing.tif"
    crashing.write_bytes(b"any bytes: the reader crashes before it reads them")
    with pytest.raises(bowmend.Error, match=r"reader crashed on this file \(signal 11\)"):
        bowmend.correct_file(crashing)
    output = tmp_path / "after.bmp"
    assert bowmend.correct_file(swaths["colour"], output, resolution="1km") == str(output)


def test_an_output_that_is_no_file_is_refused_before_anything_is_read(swaths, tmp_path):
    fifo = tmp_path / "fifo.bmp"
    os.mkfifo(fifo)
    for path in (swaths["colour"], tmp_path / "missing.bmp"):
        with pytest.raises(bowmend.Error, match="fifo.bmp is a FIFO, not a file"):
            bowmend.correct_file(path, fifo, resolution="1km")
    source = tmp_path / "pass.bmp"
    source.write_bytes(swaths["colour"].read_bytes())
    os.mkfifo(tmp_path / "pass.bowfix.bmp")
    with pytest.raises(bowmend.Error, match="pass.bowfix.bmp is a FIFO, not a file"):
        bowmend.correct_file(source, resolution="1km")
    assert fifo.is_fifo() and (tmp_path / "pass.bowfix.bmp").is_fifo()


def test_a_damaged_file_written_all_the_same_warns(tmp_path):
    damaged = tmp_path / "damaged.1km.jpg"
    swathgen(damaged, rows=100)
    damage_jpeg(damaged)
    with pytest.warns(UserWarning, match="the file is damaged: Corrupt JPEG data: bad Huffman code"):
        bowmend.correct_file(damaged, tmp_path / "out.jpg")


def test_a_picture_whose_result_passes_the_cap_is_refused_before_it_is_copied():
    # The array's pages are never touched by numpy; a copy of them would be 1.6 GB. The
    # peak is measured above the process's own, whatever the interpreter loaded.
    script = """
import resource, numpy as np, bowmend
image = np.zeros((40000, 40000), np.uint8)
def peak():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
before = peak()
try:
    bowmend.correct(image, "1km")
except bowmend.ImageError as error:
    print(error)
print(peak() - before)
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    said, growth = run.stdout.strip().splitlines()
    assert "40000 x 40000 pixels at 24 bits need more than 2 GiB" in said
    assert int(growth) < 200, f"the peak grew by {growth} MB"


def test_correct_file_takes_gdals_conventions(tmp_path):
    xr = pytest.importorskip("xarray")
    pytest.importorskip("netCDF4")
    rng = np.random.default_rng(3)
    field = xr.DataArray(rng.integers(0, 4096, (3, 200, 120), np.uint16),
                         dims=("band", "y", "x"), name="radiance")
    source = tmp_path / "field.nc"
    field.to_netcdf(source)
    as_png = bowmend.correct_file(source, tmp_path / "named.tif", resolution="1km", phase=0,
                                  format="PNG", bands=[3, 1])
    assert open(as_png, "rb").read(4) == b"\x89PNG"
    as_tiff = bowmend.correct_file(source, tmp_path / "lzw.tif", resolution="1km", phase=0,
                                   creation_options={"COMPRESS": "LZW", "TILED": "NO"})
    assert open(as_tiff, "rb").read(4) == b"II*\x00"
    with pytest.raises(bowmend.UsageError, match="there is no band 4"):
        bowmend.correct_file(source, tmp_path / "x.tif", resolution="1km", bands=[4])
    with pytest.raises(bowmend.UsageError, match="does not support creation option FOO"):
        bowmend.correct_file(source, tmp_path / "x.tif", resolution="1km",
                             creation_options=["FOO=1"])
    with pytest.raises(bowmend.UsageError, match="unknown format"):
        bowmend.correct_file(source, tmp_path / "x.tif", resolution="1km", format="WEBP")
    for wrong in ({"format": 3}, {"creation_options": "COMPRESS=LZW"}, {"bands": ["1"]},
                  {"bands": 2}):
        with pytest.raises(TypeError):
            bowmend.correct_file(source, tmp_path / "x.tif", resolution="1km", **wrong)
