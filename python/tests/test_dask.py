"""Many files over Dask's distributed scheduler, with broken files and a lost worker."""

import os
import signal
import time

import pytest

distributed = pytest.importorskip("dask.distributed")

import bowmend.dask
from conftest import run_cli, swathgen


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as local, \
            distributed.Client(local) as client:
        yield client


def make_granules(folder, count, broken):
    paths = []
    for k in range(count):
        path = folder / f"granule{k:02d}.{'bmp' if k % 2 else '1km.jpg'}"
        if k in broken:
            path.write_bytes(b"not an image at all")
        else:
            swathgen(path, rows=100, seed=k + 1)
        paths.append(path)
    return paths


def expected_output(path, folder):
    reference = folder / ("ref-" + path.name)
    assert run_cli("--geometry", "-o", reference, path).returncode == 0
    return reference.read_bytes()


def check(records, paths, broken, folder):
    assert [r["path"] for r in records] == [str(p) for p in paths]
    for k, (record, path) in enumerate(zip(records, paths)):
        if k in broken:
            assert record["output"] is None
            assert record["error"] and path.name in record["error"]
        else:
            assert record["error"] is None, record["error"]
            assert open(record["output"], "rb").read() == expected_output(path, folder)
    # One result per good file and nothing half-written beside them.
    leftovers = sorted(p.name for p in folder.iterdir()
                       if ".bowfix." in p.name and not p.name.startswith("ref-"))
    assert len(leftovers) == len(paths) - len(broken), leftovers


def test_every_good_file_is_corrected_and_every_broken_one_reported(cluster, tmp_path):
    broken = {3, 11, 17}
    paths = make_granules(tmp_path, 20, broken)
    cut = paths[7]  # a BMP cut short is still corrected, with a warning
    cut.write_bytes(cut.read_bytes()[:len(cut.read_bytes()) * 2 // 3])
    records = bowmend.dask.correct_files(paths, client=cluster, geometry=True)
    check(records, paths, broken, tmp_path)
    warned = [r["path"] for r in records if r["warning"]]
    assert warned == [str(cut)]
    assert "rows were missing" in records[7]["warning"]


def test_a_worker_lost_while_the_work_runs_changes_no_result(cluster, tmp_path):
    broken = {5}
    paths = make_granules(tmp_path, 20, broken)
    futures = cluster.map(bowmend.dask._correct_one, [str(p) for p in paths],
                          options={"geometry": True, "threads": 1}, pure=False)
    # Kill one worker process as soon as the work has begun; the scheduler retries
    # what it held on the other worker or on the nanny's replacement.
    deadline = time.time() + 60
    while not any(f.done() for f in futures) and time.time() < deadline:
        time.sleep(0.01)
    pids = cluster.run(os.getpid)
    os.kill(next(iter(pids.values())), signal.SIGKILL)
    records = cluster.gather(futures)
    check(records, paths, broken, tmp_path)


@pytest.mark.skipif(not os.environ.get("BOWMEND_FAULTY_READER"),
                    reason="the build's test reader is not named")
def test_a_file_that_crashes_the_reader_gets_a_record_and_the_workers_live_on(cluster, tmp_path):
    paths = make_granules(tmp_path, 6, set())
    crashing = tmp_path / "crashing.tif"
    crashing.write_bytes(b"any bytes: the reader crashes before it reads them")
    paths.insert(3, crashing)
    env = {"BOWMEND_GDAL_READER": os.environ["BOWMEND_FAULTY_READER"],
           "BOWMEND_READER_FAULT": "crash@open:crashing"}
    workers = cluster.run(os.getpid)
    cluster.run(lambda: os.environ.update(env))
    try:
        records = bowmend.dask.correct_files(paths, client=cluster, geometry=True)
    finally:
        cluster.run(lambda: [os.environ.pop(k, None) for k in env])
    assert cluster.run(os.getpid) == workers
    assert "reader crashed on this file (signal 11)" in records[3]["error"]
    check(records, paths, {3}, tmp_path)
