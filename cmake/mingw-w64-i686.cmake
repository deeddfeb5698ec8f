# Cross-build for 32-bit Windows with Debian's mingw-w64 (posix thread
# model). 32-bit code cannot run on these build machines, so no emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
