# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix):
#   cmake -S . -B build/windows/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Its programs run here under Wine's 32-bit loader (Debian's wine32, of the i386
# architecture); scripts/package-windows.sh --arch i686 drives it all.
set(BOWMEND_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
