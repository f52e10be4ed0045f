"""The module against the command line: the same bytes for the same picture."""

import numpy as np
import pytest

import bowmend
from conftest import read_bmp, run_cli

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


@pytest.mark.parametrize("array,says", [
    (np.zeros((10, 10), np.uint16), "uint8"),
    (np.zeros((10, 10), np.float64), "uint8"),
    (np.zeros((10, 10, 4), np.uint8), "shape"),
    (np.zeros((10,), np.uint8), "shape"),
])
def test_wrong_arrays_are_refused_clearly(array, says):
    with pytest.raises(ValueError, match=says):
        bowmend.correct(array)


@pytest.mark.parametrize("options,says", [
    ({"resolution": "3km"}, "unknown resolution"),
    ({"phase": 40}, "phase must be"),
])
def test_wrong_options_are_refused_clearly(options, says):
    with pytest.raises(ValueError, match=says):
        bowmend.correct(np.zeros((8, 8), np.uint8), **options)


def test_correct_file_writes_what_the_command_line_writes(swaths, tmp_path):
    ours, theirs = tmp_path / "ours.bmp", tmp_path / "theirs.bmp"
    assert bowmend.correct_file(swaths["colour"], ours, resolution="1km", geometry=True) == \
        str(ours)
    assert run_cli("--class", "1km", "--geometry", "-o", theirs, swaths["colour"]).returncode == 0
    assert ours.read_bytes() == theirs.read_bytes()
    with pytest.raises(bowmend.Error, match="no such file"):
        bowmend.correct_file(tmp_path / "missing.bmp")
