#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++ libc6-dev libgtest-dev python3 util-linux
bash scripts/install-deps.sh strace mount  # for the fault tests (label "faults")
cmake -S . -B build
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

# The whole unit and end-to-end suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding fails a test.
cmake -S . -B build-asan -DFILTERCONV_SANITIZE=ON -DFILTERCONV_STATIC=OFF
cmake --build build-asan -j"$(nproc)"
(cd build-asan && ctest --output-on-failure -j"$(nproc)")

# The text conversion fuzzed for a minute; any finding fails.
bash scripts/fuzz.sh 60

# Then the Windows build (cross-compiled, tested under Wine).
bash scripts/test-windows.sh
