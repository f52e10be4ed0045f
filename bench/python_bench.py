"""Figures of the Python module: the GIL released (two threads against one after the
other) and Dask's overhead (a local cluster against bowmend-cli -j 2 on the same files).

Usage: python3 bench/python_bench.py BUILD_FOLDER [GRANULES]
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

build = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
sys.path.insert(0, os.path.join(build, "python"))
import bowmend  # noqa: E402
import bowmend.dask  # noqa: E402
from dask.distributed import Client, LocalCluster  # noqa: E402

cli = os.path.join(build, "cli", "bowmend-cli")
swathgen = os.path.join(build, "tools", "bowmend-swathgen")


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def gil_figures():
    rng = np.random.default_rng(7)
    image = rng.integers(0, 256, (8120, 5416, 3), np.uint8)
    one = lambda: bowmend.correct(image, "250m", 3, threads=1)  # noqa: E731
    one()
    serial = timed(lambda: (one(), one()))

    def both():
        threads = [threading.Thread(target=one) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    parallel = timed(both)
    print(f"GIL: two 250 m granules one after the other {serial:.2f} s, "
          f"in two threads at once {parallel:.2f} s, ratio {parallel / serial:.2f}")


def dask_figures(folder):
    paths = []
    for k in range(count):
        path = os.path.join(folder, f"granule{k:02d}.250m.jpg")
        subprocess.run([swathgen, "--resolution", "250m", "--rows", "8120", "--supersample",
                        "1", "--seed", str(k + 1), path], check=True)
        paths.append(path)
    cli_time = timed(lambda: subprocess.run([cli, "-q", "-j", "2", "--geometry", *paths],
                                            check=True))
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        client.run(lambda: None)
        dask_time = timed(lambda: bowmend.dask.correct_files(paths, client=client,
                                                             geometry=True))
    print(f"Dask: {count} granules (250 m, JPEG, Geometry) bowmend-cli -j 2 {cli_time:.1f} s, "
          f"local cluster of 2 workers {dask_time:.1f} s, ratio {dask_time / cli_time:.2f}")


# Dask's worker processes import this file again: only the main process measures.
if __name__ == "__main__":
    gil_figures()
    with tempfile.TemporaryDirectory() as folder:
        dask_figures(folder)
