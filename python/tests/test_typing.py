"""The package's annotations hold together, and every function has them."""

import os
import subprocess
import sys

import pytest

import bowmend

pytest.importorskip("mypy")


def test_every_function_is_annotated_and_the_annotations_check(tmp_path):
    package_folder = os.path.dirname(os.path.dirname(os.path.abspath(bowmend.__file__)))
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--disallow-untyped-defs", "--disallow-incomplete-defs",
         "--no-implicit-optional", "--warn-redundant-casts", "--cache-dir", str(tmp_path / "cache"),
         "-p", "bowmend"],
        env={**os.environ, "MYPYPATH": package_folder}, cwd=tmp_path, capture_output=True,
        text=True)
    assert run.returncode == 0, run.stdout + run.stderr
