# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
#   cmake --preset windows   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
# Where Wine is installed, the test programs run under it (CTest and test discovery alike).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSV_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex without extra libraries.
set(CMAKE_C_COMPILER ${OSV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OSV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime and the thread library linked in: each .exe runs alone, with no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(OSV_WINE wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(OSV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh
                                    ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
