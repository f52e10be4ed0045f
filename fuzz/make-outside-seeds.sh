#!/usr/bin/env bash
# Writes the HDF5 seeds whose data lies outside the file, so that the fuzzers start from
# every way of pointing elsewhere the reader refuses: external storage in a system data
# file and in a kernel file, an external link and a virtual dataset naming another file.
# Usage: make-outside-seeds.sh BUILD-FOLDER (where bowmend-outsidegen was built)
set -euo pipefail
seeds=$(cd "$(dirname "$0")" && pwd)/seeds/hdf5
make=$(cd "$1" && pwd)/tests/bowmend-outsidegen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make" hdf5-storage "$seeds/storage-system-data.h5" /usr/share/common-licenses/GPL-3
"$make" hdf5-storage "$seeds/storage-kernel-file.h5" /sys/class/net/lo/address
"$make" hdf5-storage "$seeds/storage.h5" data.bin
# The other file is made here and left out: only the hostile file is a seed.
"$make" hdf5-link "$seeds/link.h5" plain.h5
"$make" hdf5-virtual "$seeds/virtual.h5" source.h5
