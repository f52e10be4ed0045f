"""Bowmend over Dask's distributed scheduler: many files, many machines.

    from dask.distributed import Client
    import bowmend.dask
    records = bowmend.dask.correct_files(paths, client=Client("scheduler-address:8786"),
                                         resolution="250m", geometry=True)

Each file is one task. A task never raises: its record says what was written or why
nothing was. Outputs are written atomically, so a task that runs twice (a worker lost
and the task retried) leaves one correct output.
"""

import bowmend


def _correct_one(path, options):
    try:
        return {"path": path, "output": bowmend.correct_file(path, **options), "error": None}
    except Exception as error:  # one bad file must not stop the others
        return {"path": path, "output": None, "error": str(error)}


def correct_files(paths, client=None, **options):
    """Corrects every file as a Dask task; returns one record per path, in order.

    client: a dask.distributed.Client; None starts a local cluster for the call.
    options: those of bowmend.correct_file (resolution, phase, geometry, preview,
    threads). Each record is a dict with "path", "output" (or None) and "error" (or None).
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
