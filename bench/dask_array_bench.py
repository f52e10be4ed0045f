"""Figures of bowmend.dask.correct_array: a pass of GRANULES 250 m granules (5416 columns,
8120 rows each, 2 bands of uint16 with L1B-like special values) read lazily from a .npy
file in chunks of 512 rows, corrected on a local cluster of 2 worker processes of one
thread each and stored into another .npy file, against bowmend.correct on the whole
array in memory (on both cores). It prints the wall times and their ratio, the peak
resident memory of each worker and of the numpy run against the array's size, and
whether the two results are the same bytes.

Usage: python3 bench/dask_array_bench.py BUILD_FOLDER [GRANULES] [ROWS_PER_GRANULE]
"""

import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

build = sys.argv[1]
sys.path.insert(0, os.path.join(build, "python"))
import bowmend  # noqa: E402

CHUNK_ROWS = 512
OPTIONS = {"fill": 65535, "valid_range": (0, 32767)}


def read_grey_bmp(path):
    data = open(path, "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    stride = (width + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    return rows[::-1, :width] if height > 0 else rows[:, :width]


def make_pass(path, granules, rows):
    """Granules of the generator's scene as two 16-bit bands, with a few saturated and
    missing samples as L1B fields have them."""
    swathgen = os.path.join(build, "tools", "bowmend-swathgen")
    rng = np.random.default_rng(7)
    out = np.lib.format.open_memmap(path, "w+", np.uint16, (granules * rows, 5416, 2))
    with tempfile.TemporaryDirectory() as folder:
        for k in range(granules):
            grey_path = os.path.join(folder, f"g{k}.bmp")
            subprocess.run([swathgen, "--resolution", "250m", "--rows", str(rows), "--supersample",
                            "1", "--seed", str(k + 1), "--grey", grey_path], check=True)
            grey = read_grey_bmp(grey_path).astype(np.uint16)
            part = out[k * rows:(k + 1) * rows]
            part[:, :, 0] = grey * 110 + 40
            part[:, :, 1] = (255 - grey) * 90 + rng.integers(0, 60, grey.shape, np.uint16)
            special = rng.random(grey.shape) < 1e-4
            part[special, 0] = 65535
            part[special, 1] = 65533
    out.flush()
    del out


def peak_mib():
    """The process's own peak resident memory: VmHWM, which unlike ru_maxrss does not
    start from the memory of the process that started it."""
    for line in open("/proc/self/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def reset_peak():
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")


def digest(path):
    return hashlib.sha256(np.load(path, mmap_mode="r").tobytes()).hexdigest()[:16]


def numpy_run(source, target):
    """In a process of its own, so that its peak memory is its own."""
    start = time.perf_counter()
    image = np.load(source)
    loaded = time.perf_counter()
    result = bowmend.correct(image, "250m", 0, **OPTIONS)
    corrected = time.perf_counter()
    np.save(target, result)
    print(json.dumps({"load": loaded - start, "correct": corrected - loaded,
                      "save": time.perf_counter() - corrected, "peak": peak_mib()}))


class NpyRows:
    """Rows of a .npy file, read and written where a task runs: nothing of the file
    travels with the graph."""

    def __init__(self, path):
        self.path = path
        header = np.load(path, mmap_mode="r")
        self.shape, self.dtype, self.ndim = header.shape, header.dtype, header.ndim

    def __getitem__(self, key):
        return np.array(np.load(self.path, mmap_mode="r")[key])

    def __setitem__(self, key, value):
        file = np.load(self.path, mmap_mode="r+")
        file[key] = value
        file.flush()


def dask_run(source, target):
    import dask.array as da
    from dask.distributed import Client, LocalCluster
    import bowmend.dask

    rows = NpyRows(source)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        client.run(lambda: __import__("bowmend.dask"))
        client.run(reset_peak)
        idle = client.run(peak_mib)
        np.lib.format.open_memmap(target, "w+", rows.dtype, rows.shape).flush()
        start = time.perf_counter()
        lazy = da.from_array(rows, chunks=(CHUNK_ROWS, -1, -1), asarray=False)
        fixed = bowmend.dask.correct_array(lazy, "250m", 0, **OPTIONS)
        da.store(fixed, NpyRows(target), lock=False)
        elapsed = time.perf_counter() - start
        peaks = client.run(peak_mib)
    return elapsed, [(idle[w], peaks[w]) for w in sorted(peaks)]


# Dask's worker processes import this file again: only the main process measures.
if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[2] == "--numpy":
        numpy_run(sys.argv[3], sys.argv[4])
        sys.exit(0)
    granules = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    rows_per_granule = int(sys.argv[3]) if len(sys.argv) > 3 else 8120
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pass.npy")
        make_pass(source, granules, rows_per_granule)
        size = os.path.getsize(source) / 2**20
        run = subprocess.run([sys.executable, __file__, build, "--numpy", source,
                              os.path.join(folder, "numpy.npy")],
                             check=True, capture_output=True, text=True)
        whole = json.loads(run.stdout)
        elapsed, workers = dask_run(source, os.path.join(folder, "dask.npy"))
        same = digest(os.path.join(folder, "numpy.npy")) == digest(os.path.join(folder,
                                                                                   "dask.npy"))
    shape = f"{granules * rows_per_granule} x 5416 x 2 uint16"
    print(f"Pass of {granules} granules, {shape}: {size:.0f} MiB")
    print(f"numpy, bowmend.correct on the whole array (2 cores): {whole['correct']:.2f} s "
          f"(load {whole['load']:.2f} s, save {whole['save']:.2f} s), "
          f"peak {whole['peak']:.0f} MiB = {whole['peak'] / size:.2f} x the array")
    print(f"dask, {CHUNK_ROWS}-row chunks read from and stored to .npy files, 2 workers of "
          f"1 thread: {elapsed:.2f} s, {elapsed / whole['correct']:.2f} x the correction "
          f"alone, {elapsed / (whole['load'] + whole['correct'] + whole['save']):.2f} x "
          f"load, correct and save")
    for k, (before, peak) in enumerate(workers):
        print(f"  worker {k + 1}: peak {peak:.0f} MiB ({before:.0f} MiB idle) "
              f"= {peak / size:.3f} x the array")
    print("results: " + ("the same bytes" if same else "DIFFERENT"))
    sys.exit(0 if same else 1)
