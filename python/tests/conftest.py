"""Shared fixtures: generated swaths, the command line, BMP files read and written."""

import os
import subprocess

import numpy as np
import pytest


def tool(variable, name):
    """A program named by the variable, else found on the PATH; a relative name is made
    whole before any test changes the working folder."""
    path = os.environ.get(variable, name)
    return os.path.abspath(path) if os.sep in path else path


CLI = tool("BOWMEND_CLI", "bowmend-cli")
SWATHGEN = tool("BOWMEND_SWATHGEN", "bowmend-swathgen")


def run_cli(*arguments):
    return subprocess.run([CLI, "-q", *map(str, arguments)], capture_output=True, text=True)


def swathgen(path, resolution="1km", rows=120, seed=1, phase=3):
    subprocess.run([SWATHGEN, "--resolution", resolution, "--rows", str(rows),
                    "--supersample", "1", "--seed", str(seed), "--phase", str(phase),
                    str(path)], check=True)


def read_bmp(path):
    """A 24-bit or 8-bit grey BMP as an RGB (or grey) array."""
    data = open(path, "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bits = int.from_bytes(data[28:30], "little")
    channels = bits // 8
    stride = (width * channels + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    pixels = rows[:, :width * channels]
    if height > 0:
        pixels = pixels[::-1]
    if channels == 1:
        return pixels.copy()
    return pixels.reshape(abs(height), width, 3)[:, :, ::-1].copy()


def write_grey_bmp(path, grey):
    """An 8-bit BMP with a grey palette, bottom-up."""
    height, width = grey.shape
    stride = (width + 3) // 4 * 4
    offset = 54 + 1024
    size = offset + stride * height
    header = b"BM" + size.to_bytes(4, "little") + bytes(4) + offset.to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + \
        height.to_bytes(4, "little") + (1).to_bytes(2, "little") + (8).to_bytes(2, "little") + \
        bytes(4) + (stride * height).to_bytes(4, "little") + bytes(8) + \
        (256).to_bytes(4, "little") + bytes(4)
    palette = bytes(v for k in range(256) for v in (k, k, k, 0))
    rows = np.zeros((height, stride), np.uint8)
    rows[:, :width] = grey
    with open(path, "wb") as out:
        out.write(header + info + palette + rows[::-1].tobytes())


@pytest.fixture(scope="session")
def swaths(tmp_path_factory):
    """A colour BMP swath and a grey one made from it, of a 1 km scanner."""
    folder = tmp_path_factory.mktemp("swaths")
    colour = folder / "colour.bmp"
    swathgen(colour, rows=130)
    grey = folder / "grey.bmp"
    write_grey_bmp(grey, read_bmp(colour)[:, :, 1])
    return {"colour": colour, "grey": grey}


@pytest.fixture(scope="session")
def cluster():
    """A client of a small local cluster: two worker processes of one thread each."""
    distributed = pytest.importorskip("dask.distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as local, \
            distributed.Client(local) as client:
        yield client


def damage_jpeg(path):
    """Puts 48 one bits in a row into the coded data of a baseline JPEG file, near its
    end: no Huffman code is that long, and there libjpeg-turbo decodes bit by bit and
    warns of a bad code (its fast way takes one for 0 in silence)."""
    data = bytearray(open(path, "rb").read())
    at = len(data) - 200
    data[at:at + 12] = b"\xff\x00" * 6
    open(path, "wb").write(bytes(data))
