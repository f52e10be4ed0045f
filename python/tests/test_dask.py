"""Many files over Dask's distributed scheduler, with broken files and lost workers:
records, futures, retries, and arguments checked before anything is submitted."""

import os
import signal
import time

import numpy as np
import pytest

distributed = pytest.importorskip("dask.distributed")
import dask  # noqa: E402

import bowmend
import bowmend.dask
from conftest import damage_jpeg, run_cli, swathgen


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
            assert record["chosen"] and " phase " in record["chosen"]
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


def test_damage_read_past_is_in_the_record(cluster, tmp_path):
    paths = make_granules(tmp_path, 3, set())
    damage_jpeg(paths[2])  # granule02.1km.jpg
    records = bowmend.dask.correct_files(paths, client=cluster, geometry=True)
    assert [r["warning"] for r in records] == \
        [None, None, "the file is damaged: Corrupt JPEG data: bad Huffman code"]


def test_a_worker_lost_while_the_work_runs_changes_no_result(cluster, tmp_path):
    broken = {5}
    paths = make_granules(tmp_path, 20, broken)
    futures = bowmend.dask.correct_files(paths, client=cluster, geometry=True, compute=False)
    # Kill one worker process as soon as the work has begun; the scheduler retries
    # what it held on the other worker or on the nanny's replacement.
    deadline = time.time() + 60
    while not any(f.done() for f in futures) and time.time() < deadline:
        time.sleep(0.01)
    pids = cluster.run(os.getpid)
    os.kill(next(iter(pids.values())), signal.SIGKILL)
    records = bowmend.dask.gather(futures, paths)
    check(records, paths, broken, tmp_path)


def test_futures_come_back_at_once_with_their_retries(cluster, tmp_path):
    paths = make_granules(tmp_path, 4, set())
    futures = bowmend.dask.correct_files(paths, client=cluster, geometry=True, compute=False,
                                         retries=2)
    assert all(isinstance(f, distributed.Future) for f in futures)
    distributed.progress(futures)  # a text bar, until all are done
    tasks = cluster.cluster.scheduler.tasks
    assert {tasks[f.key].retries for f in futures} == {2}
    check(bowmend.dask.gather(futures, paths), paths, set(), tmp_path)


@pytest.mark.parametrize("options,error,says", [
    ({"geometry": "yes"}, TypeError, "geometry must be True or False"),
    ({"phase": 41}, ValueError, "phase must be"),
    ({"resolution": None}, TypeError, "resolution must be"),
    ({"threads": -2}, ValueError, "threads must be"),
    ({"retries": -1}, ValueError, "retries must be"),
    ({"compression": 9}, TypeError, "compression"),
    ({"paths": ["a.bmp", "b\0.bmp"]}, ValueError, "NUL"),
    ({"paths": ["a.bmp", 7]}, TypeError, "paths must be a str, bytes or os.PathLike"),
    ({"paths": "a.1km.tif"}, TypeError, "paths must be a sequence of file names, not one name"),
    ({"paths": b"a.1km.tif"}, TypeError, "not one name"),
    ({"paths": 7}, TypeError, "paths must be a sequence of file names, not 7"),
    ({"output_dir": "no/such/folder"}, ValueError, "output_dir must be a folder that exists"),
    ({"output_dir": 3.5}, TypeError, "output_dir must be a str, bytes or os.PathLike"),
    ({"format": 5}, TypeError, "format must be a str"),
    ({"format": "XYZ"}, ValueError, "unknown format"),
    ({"creation_options": "COMPRESS=LZW"}, TypeError, "creation_options must be a mapping"),
    ({"bands": [0]}, ValueError, "band"),
    ({"bands": ["1"]}, TypeError, "bands must hold whole numbers"),
    ({"client": None, "compute": False}, ValueError, "compute=False needs a client"),
])
def test_options_are_checked_before_anything_is_submitted(cluster, options, error, says):
    arguments = {"paths": ["a.bmp", "b.bmp"], "client": cluster, **options}
    before = set(cluster.cluster.scheduler.tasks)
    with pytest.raises(error, match=says):
        bowmend.dask.correct_files(**arguments)
    assert not set(cluster.cluster.scheduler.tasks) - before


def test_relative_paths_reach_the_workers_whole(cluster, tmp_path, monkeypatch):
    paths = make_granules(tmp_path, 3, set())
    monkeypatch.chdir(tmp_path)
    records = bowmend.dask.correct_files([p.name for p in paths], client=cluster,
                                         geometry=True)
    check(records, paths, set(), tmp_path)


def test_a_file_whose_worker_dies_still_gets_its_record(tmp_path):
    # No second chances: a task whose worker dies fails at once, as one that kills every
    # worker it meets does in the end.
    paths = [tmp_path / f"granule{k}.250m.jpg" for k in range(6)]
    for k, path in enumerate(paths):
        swathgen(path, resolution="250m", rows=1200, seed=k + 1)
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}), \
            distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                     dashboard_address=None) as local, \
            distributed.Client(local) as client:
        futures = bowmend.dask.correct_files(paths, client=client, geometry=True,
                                             compute=False)
        deadline = time.time() + 60
        while not any(client.processing().values()) and time.time() < deadline:
            time.sleep(0.005)
        victim = next(worker for worker, keys in client.processing().items() if keys)
        os.kill(client.run(os.getpid, workers=[victim])[victim], signal.SIGKILL)
        records = bowmend.dask.gather(futures, paths)
    assert [r["path"] for r in records] == [str(p) for p in paths]
    lost = [r for r in records if r["error"]]
    assert lost and all("did not come back" in r["error"] and "KilledWorker" in r["error"]
                        for r in lost)
    for record, path in zip(records, paths):
        if not record["error"]:
            reference = tmp_path / ("ref-" + path.name)
            assert run_cli("--geometry", "-o", reference, path).returncode == 0
            assert open(record["output"], "rb").read() == reference.read_bytes()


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


def test_a_batch_never_replaces_its_own_inputs_nor_one_result_twice(cluster, tmp_path):
    for k, name in enumerate(["d.1km.jpg", "d.1km.jpeg", "e.1km.jpg", "e.1km.bowfix.jpg",
                              "f.1km.jpg"]):
        swathgen(tmp_path / name, rows=100, seed=k + 1)
    kept = (tmp_path / "e.1km.bowfix.jpg").read_bytes()
    names = ["d.1km.jpg", "d.1km.jpeg", "e.1km.jpg", "e.1km.bowfix.jpg", "f.1km.jpg",
             "f.1km.bowfix.jpg"]
    paths = [tmp_path / name for name in names]
    records = bowmend.dask.correct_files(paths, client=cluster)
    says = [(r["error"] or "").partition(": ")[2] for r in records]
    assert records[0]["output"] == str(tmp_path / "d.1km.bowfix.jpg")
    assert says[1] == (f"its result {tmp_path / 'd.1km.bowfix.jpg'} would replace the result "
                       f"of {paths[0]}; rename one of them")
    assert says[2] == (f"its result {tmp_path / 'e.1km.bowfix.jpg'} would replace {paths[3]}, "
                       "another input of this run; rename one of them")
    assert records[3]["output"] == str(tmp_path / "e.1km.bowfix.bowfix.jpg")
    # The same name by its path, where nothing is there yet.
    assert says[4].startswith(f"its result {tmp_path / 'f.1km.bowfix.jpg'} would replace")
    assert "no such file" in says[5]
    assert (tmp_path / "e.1km.bowfix.jpg").read_bytes() == kept
    assert not (tmp_path / "f.1km.bowfix.jpg").exists()


def test_dataset_names_an_output_folder_and_gdals_options_as_correct_file_takes_them(
        cluster, tmp_path, monkeypatch):
    xr = pytest.importorskip("xarray")
    pytest.importorskip("netCDF4")
    rng = np.random.default_rng(8)
    (tmp_path / "sub").mkdir()
    for name in ("field.nc", "sub/field.nc"):  # one name in two folders
        xr.Dataset({"sst": (("band", "y", "x"), rng.integers(0, 4096, (3, 120, 100), np.uint16)),
                    "lat": (("y", "x"), np.zeros((120, 100), np.float32))}
                   ).to_netcdf(tmp_path / name)
    out = tmp_path / "out"
    out.mkdir()
    monkeypatch.chdir(tmp_path)
    names = ['NETCDF:"field.nc":sst', 'NETCDF:"sub/field.nc":sst', 'NETCDF:"field.nc":nothing']
    options = {"resolution": "1km", "phase": 0, "format": "PNG", "bands": [3, 1],
               "creation_options": {"ZLEVEL": "1"}}
    records = bowmend.dask.correct_files(names, client=cluster, output_dir="out", **options)
    assert [r["path"] for r in records] == [f'NETCDF:"{tmp_path}/field.nc":sst',
                                            f'NETCDF:"{tmp_path}/sub/field.nc":sst',
                                            f'NETCDF:"{tmp_path}/field.nc":nothing']
    assert records[0]["output"] == str(out / "field.sst.bowfix.png")
    expected = bowmend.correct_file(names[0], tmp_path / "ref.png", **options)
    assert open(records[0]["output"], "rb").read() == open(expected, "rb").read()
    # Both results would have one name in the folder: the second is refused.
    assert records[1]["output"] is None and "would replace the result of" in records[1]["error"]
    assert records[2]["output"] is None and "nothing" in records[2]["error"]
    before = set(cluster.cluster.scheduler.tasks)
    for wrong, says in (({"format": "JPEG"}, "the format JPEG was named, but science samples"),
                        ({"creation_options": ["FOO=1"]}, "does not support creation option FOO")):
        with pytest.raises(bowmend.UsageError, match=says):
            bowmend.dask.correct_files(names[:1], client=cluster, **wrong)
    assert not set(cluster.cluster.scheduler.tasks) - before
