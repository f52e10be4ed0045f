# The Debian packages the build and the tests need, installed only when missing.
BOWMEND_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format git
  libgtest-dev libbenchmark-dev libjpeg62-turbo-dev qt6-base-dev
  libjpeg-turbo-progs  # djpeg and cjpeg, the yardstick of the JPEG benchmarks
  libgdal-dev  # GeoTIFF, PNG, HDF4, HDF5 and netCDF rasters
  libhdf5-dev  # HDF5 files whose data lies elsewhere, for the tests (GDAL's HDF5 build)
  # The MODIS L1B-like sample file: HDF-EOS2 swaths on the HDF4 build GDAL uses
  # (libhdf4-dev conflicts with it)
  libhdfeos-dev libhdf4-alt-dev
  dpkg-dev groff-base lintian  # Debian packages, their manual pages and policy check
  ccache  # objects the test run compiled before, taken again (use_compiler_cache)
  python3-dev pybind11-dev python3-numpy python3-pytest python3-dask python3-distributed
  python3-xarray python3-netcdf4  # DataArrays in and out; the netCDF example of docs/python.md
  python3-pyresample  # SwathDefinitions in attrs["area"], as satpy gives them (optional)
  mypy  # checks the Python module's annotations
  xvfb xdotool imagemagick  # the window's smoke test: a virtual X server, clicks, a screenshot
)

# The Windows command line (scripts/package-windows.sh): Debian's mingw-w64 with the POSIX
# thread model, nasm for libjpeg-turbo's SIMD code (built from Debian's source package,
# which dpkg-dev unpacks), Wine to run the tests (wine64 is the 64-bit loader Debian 12
# keeps apart from the wine wrapper), zip for the archive.
BOWMEND_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix nasm dpkg-dev wine wine64 zip
)
# The 32-bit build (package-windows.sh --arch i686): its compiler. Running its programs
# would take Wine's 32-bit loader (wine32, of Debian's i386 architecture) on a kernel that
# runs 32-bit programs; where the kernel cannot, wine32 makes the wine command itself
# fail, so it is never installed here.
BOWMEND_WINDOWS_I686_PACKAGES=(
  g++-mingw-w64-i686-posix
)

# install_packages [NAME...]: the names given, or BOWMEND_PACKAGES.
install_packages() {
  local missing=() p wanted=("$@")
  ((${#wanted[@]} > 0)) || wanted=("${BOWMEND_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  apt_get_waiting update -qq || return
  apt_get_waiting install -y -qq --no-install-recommends "${missing[@]}"
}

# Another apt (an unattended upgrade on a new machine) may hold its locks for minutes.
# install waits for dpkg's lock itself; update fails at once on the lists' lock whatever
# the option says, so a command that failed only for a lock is tried again for as long.
BOWMEND_APT_LOCK_SECONDS=600

# apt_get_waiting ARGS...: apt-get ARGS as root, once no other apt holds its locks.
apt_get_waiting() {
  local sudo="" log status waited=0
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  log=$(mktemp)
  while :; do
    status=0
    $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -o "DPkg::Lock::Timeout=$BOWMEND_APT_LOCK_SECONDS" "$@" 2>"$log" || status=$?
    if ((status == 0 || waited >= BOWMEND_APT_LOCK_SECONDS)) || ! grep -q "Could not get lock" "$log"; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    ((waited > 0)) || echo "Waiting for another apt to finish ..." >&2
    sleep 5
    waited=$((waited + 5))
  done
}

# use_compiler_cache: the builds CMake configures from now on take objects compiled before
# from ccache, keyed by what the compiler reads (BOWMEND_CCACHE=0: compile everything),
# whichever folder the checkout is in. The debug information of such an object names the
# folder it was first built in; the fuzz check knows our files by their place in the tree.
use_compiler_cache() {
  [ "${BOWMEND_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null || return 0
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
}
