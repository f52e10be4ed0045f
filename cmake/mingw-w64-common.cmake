# What a mingw-w64 toolchain file sets up; BOWMEND_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${BOWMEND_MINGW_TRIPLE})

set(CMAKE_C_COMPILER ${BOWMEND_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOWMEND_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BOWMEND_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's own tree (and from the folders given in
# CMAKE_PREFIX_PATH, such as the cross-built libjpeg-turbo), never from the build
# machine's; programs such as gzip and python3 come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BOWMEND_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Target programs run through Wine: the tests under CTest, and anything the build runs.
# cmake/wine-run.sh keeps Wine quiet and in the prefix the caller chose.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
