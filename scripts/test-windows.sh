#!/usr/bin/env bash
# The Windows stage: cross-builds the 32-bit filterconv.exe (the one that
# ships) and a 64-bit one with mingw-w64, runs every test on the 64-bit build
# under Wine, and checks that the 32-bit one is a PE32 console executable
# needing no DLL beyond the system's. These machines cannot run 32-bit x86
# code, so the 32-bit build is checked, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make python3 googletest binutils \
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64
jobs=$(nproc)
cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build-win64 -j"$jobs"
(cd build-win64 && ctest --output-on-failure -j"$jobs")
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DFILTERCONV_TESTS=OFF
cmake --build build-win32 -j"$jobs"
(cd build-win32 && ctest --output-on-failure)
