# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build/windows/x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The POSIX thread model is the one whose libstdc++ has std::thread and std::mutex.
# Programs built for the target run on this machine through Wine (the cross-compiling
# emulator), which is how CTest runs the tests; scripts/package-windows.sh drives it all.
set(BOWMEND_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
