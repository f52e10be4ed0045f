"""Bowmend over Dask's distributed scheduler: many files, many machines.

    from dask.distributed import Client
    import bowmend.dask
    records = bowmend.dask.correct_files(paths, client=Client("scheduler-address:8786"),
                                         resolution="250m", geometry=True)

Each file is one task. A task never raises: its record says what was written or why
nothing was. Outputs are written atomically, so a task that runs twice (a worker lost
and the task retried) leaves one correct output.
"""

import warnings

import bowmend


def _correct_one(path, options):
    record = {"path": path, "output": None, "error": None, "warning": None}
    # What a worker warns of would stay in its log: the record carries it home.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            record["output"] = bowmend.correct_file(path, **options)
        except Exception as error:  # one bad file must not stop the others
            record["error"] = str(error)
    record["warning"] = "; ".join(str(w.message) for w in caught) or None
    return record


def correct_files(paths, client=None, **options):
    """Corrects every file as a Dask task; returns one record per path, in order.

    client: a dask.distributed.Client; None starts a local cluster for the call.
    options: those of bowmend.correct_file (resolution, phase, geometry, preview,
    threads). Each record is a dict with "path", "output" (or None), "error" (or None)
    and "warning" (or None): what the user should know of a file written, such as rows
    missing from it or a detection that found nothing.
    """
    from dask.distributed import Client, LocalCluster

    paths = [str(p) for p in paths]
    # A worker runs as many tasks as it has threads; each task then needs only one.
    options.setdefault("threads", 1)
    if client is None:
        with LocalCluster(processes=True) as cluster, Client(cluster) as local:
            return correct_files(paths, client=local, **options)
    # pure=False: the same path given twice is still corrected twice, on purpose.
    futures = client.map(_correct_one, paths, options=options, pure=False)
    return client.gather(futures)
