"""The house keeps its shape: includes point only down the layers, and no two modules (a
header and its source) include each other. Run from the top of the tree."""

import os
import re
import subprocess
import sys

# Each room may include itself and the rooms listed after it.
BELOW = {
    "platform": [],
    "raster": ["platform"],
    "engine": ["raster", "platform"],
    "settings": ["platform"],
    "controls": ["raster", "platform"],
    "window": ["settings", "engine", "raster", "platform"],
    "app": ["window", "controls", "settings", "engine", "raster", "platform"],
    "win32": ["window", "settings", "engine", "raster", "platform"],
    "cli": ["engine", "raster", "platform"],
    "python": ["engine", "raster", "platform"],
    "tools": ["engine", "raster", "platform"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(files):
    for path in files:
        with open(path, encoding="utf-8") as f:
            for target in INCLUDE.findall(f.read()):
                if "/" not in target:
                    target = os.path.join(os.path.dirname(path), target)
                yield path, os.path.normpath(target)


def main():
    files = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], capture_output=True,
                           text=True, check=True).stdout.split()
    faults, uses = [], {}
    for path, target in includes(files):
        room, other = path.split("/")[0], target.split("/")[0]
        if room in BELOW and other != room and other not in BELOW[room]:
            faults.append(f"{path} includes {target}, a room it must not reach")
        a, b = os.path.splitext(path)[0], os.path.splitext(target)[0]
        if a != b:
            uses.setdefault(a, set()).add(b)
    for a, targets in sorted(uses.items()):
        for b in sorted(targets):
            if a < b and a in uses.get(b, ()):
                faults.append(f"{a} and {b} include each other")
    print("\n".join(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
