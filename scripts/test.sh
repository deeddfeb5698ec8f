#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++ libc6-dev libgtest-dev python3 util-linux
cmake -S . -B build
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")
# Then the Windows build (cross-compiled, tested under Wine).
bash scripts/test-windows.sh
