# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix).
# Built on request only (scripts/package-windows.sh --arch i686): its programs need
# 32-bit Wine, which needs the i386 architecture added to dpkg, so the test run does
# not build or run it.
set(BOWMEND_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
