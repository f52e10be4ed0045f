"""Every wrong argument of the public functions raises a TypeError or a ValueError that
names it, before anything is read or written; file names as bytes work as os.fsdecode
gives them, names that are no UTF-8 too."""

import os

import numpy as np
import pytest

import bowmend
from conftest import swathgen

PICTURE = np.zeros((20, 30), np.uint8)
SAMPLES = np.zeros((20, 30), np.uint16)


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """A swath to correct and a file that must stay as it is."""
    path = tmp_path_factory.mktemp("arguments")
    swathgen(path / "b.bmp", rows=60)
    (path / "victim.bmp").write_bytes(b"must stay")
    return path


def dask_correct_files(**arguments):
    import bowmend.dask
    return bowmend.dask.correct_files(**arguments)


def dask_correct_array(image, **arguments):
    import dask.array as da
    import bowmend.dask
    return bowmend.dask.correct_array(da.from_array(image), "1km", 0, **arguments)


# (function, arguments, error, what the message says); "B" stands for the swath's name,
# "V" for the file that must stay.
CASES = [
    ("correct_file", {"path": "B", "output": "V\0.x"}, ValueError,
     "output must not hold a NUL character"),
    ("correct_file", {"path": "B\0.x"}, ValueError, "path must not hold a NUL character"),
    ("correct_file", {"path": b"B\0", "output": "V"}, ValueError, "path must not hold a NUL"),
    ("correct_file", {"path": 7}, TypeError, "path must be a str, bytes or os.PathLike"),
    ("correct_file", {"path": "B", "output": "V", "phase": 3.7}, TypeError,
     "phase must be a whole number .* not 3.7"),
    ("correct_file", {"path": "B", "output": "V", "phase": True}, TypeError,
     "phase must be a whole number .* not True"),
    ("correct_file", {"path": "B", "output": "V", "phase": 10 ** 12}, ValueError,
     "phase must be a whole number from 0 to 39 .* not \"1000000000000\""),
    ("correct_file", {"path": "B", "output": "V", "threads": -1}, ValueError,
     "threads must be 0 \\(one per core\\) to 1024, not -1"),
    ("correct", {"image": SAMPLES, "phase": 3.7}, TypeError, "phase must be a whole number"),
    ("correct", {"image": SAMPLES, "phase": True}, TypeError, "phase must be a whole number"),
    ("correct", {"image": SAMPLES, "phase": 10 ** 12}, ValueError, "phase must be"),
    ("correct", {"image": SAMPLES, "threads": -1}, ValueError, "threads must be 0"),
    ("correct", {"image": SAMPLES, "valid_range": (1,)}, ValueError,
     "valid_range must be a pair \\(low, high\\), not \\(1,\\)"),
    ("detect", {"image": SAMPLES, "valid_range": (1,)}, ValueError, "valid_range must be a pair"),
    ("correct", {"image": np.zeros((10, 0), np.uint8)}, ValueError,
     "image of shape \\(10, 0\\) has no pixels"),
    ("correct", {"image": np.zeros((10, 0, 3), np.uint8)}, ValueError, "has no pixels"),
    ("correct", {"image": np.zeros((10, 0), np.uint16)}, ValueError, "has no pixels"),
    ("detect", {"image": np.zeros((10, 0), np.uint8)}, ValueError, "has no pixels"),
    ("dask_correct_array", {"image": np.zeros((10, 0), np.uint8)}, ValueError, "has no pixels"),
    ("dask_correct_array", {"image": PICTURE, "threads": -1}, ValueError, "threads must be 0"),
    ("dask_correct_array", {"image": SAMPLES, "valid_range": (1,)}, ValueError,
     "valid_range must be a pair"),
    ("correct", {"image": SAMPLES, "band_axis": 2}, ValueError,
     "band_axis must be -2 to 1 for an image of shape \\(20, 30\\), not 2"),
    ("detect", {"image": PICTURE, "band_axis": -3}, ValueError, "band_axis must be -2 to 1"),
    ("dask_correct_array", {"image": SAMPLES, "band_axis": 2}, ValueError,
     "band_axis must be -2 to 1"),
    ("dask_correct_files", {"paths": "B"}, TypeError,
     "paths must be a sequence of file names, not one name"),
    ("dask_correct_files", {"paths": ["B", "V\0.x"]}, ValueError, "paths must not hold a NUL"),
    ("dask_correct_files", {"paths": ["B"], "phase": 3.7}, TypeError, "phase must be a whole"),
    ("dask_correct_files", {"paths": ["B"], "phase": True}, TypeError, "phase must be a whole"),
    ("dask_correct_files", {"paths": ["B"], "phase": 10 ** 12}, ValueError, "phase must be"),
    ("dask_correct_files", {"paths": ["B"], "threads": -1}, ValueError, "threads must be"),
]


def named(value, folder):
    """The case's stand-ins for the swath's and the victim's names, as str or bytes."""
    if isinstance(value, (str, bytes)):
        swath, victim = str(folder / "b.bmp"), str(folder / "victim.bmp")
        if isinstance(value, bytes):
            return value.replace(b"B", os.fsencode(swath)).replace(b"V", os.fsencode(victim))
        return value.replace("B", swath).replace("V", victim)
    if isinstance(value, list):
        return [named(v, folder) for v in value]
    return value


@pytest.mark.parametrize("function,arguments,error,says", CASES,
                         ids=[f"{c[0]}-{'-'.join(map(str, c[1]))}-{k}" for k, c in enumerate(CASES)])
def test_a_wrong_argument_is_named(request, folder, function, arguments, error, says):
    if function.startswith("dask"):
        pytest.importorskip("dask.distributed")
        arguments = {**arguments, "client": request.getfixturevalue("cluster")} \
            if function == "dask_correct_files" else arguments
        call = globals()[function]
    else:
        call = getattr(bowmend, function)
    arguments = {name: named(value, folder) for name, value in arguments.items()}
    with pytest.raises(error, match=says) as raised:
        call(**arguments)
    assert len(str(raised.value)) < 200  # never a signature dump or a whole array
    assert (folder / "victim.bmp").read_bytes() == b"must stay"


@pytest.mark.parametrize("name", [b"bytes.bmp", b"caf\xe9.bmp", "caf\xe9.bmp"])
def test_file_names_as_bytes_work_as_os_fsdecode_gives_them(folder, tmp_path, name):
    source = tmp_path / os.fsdecode(name)
    source.write_bytes((folder / "b.bmp").read_bytes())
    given = os.path.join(os.fsencode(tmp_path), name) if isinstance(name, bytes) else str(source)
    written = bowmend.correct_file(given, resolution="1km")
    expected = os.fsdecode(os.path.join(os.fsencode(tmp_path),
                                        os.fsencode(source.name).replace(b".bmp", b".bowfix.bmp")))
    assert written == expected and os.path.exists(written)
    output = os.path.join(os.fsencode(tmp_path), b"out\xff.bmp")
    assert bowmend.correct_file(given, output, resolution="1km") == os.fsdecode(output)
    missing = os.path.join(os.fsencode(tmp_path), b"missing\xe9.bmp")
    with pytest.raises(bowmend.NoSuchFileError, match="missing\\\\udce9.bmp|missing\udce9.bmp"):
        bowmend.correct_file(missing)
