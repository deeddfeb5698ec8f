#!/usr/bin/env bash
# Fuzzes the text conversion for the given number of seconds (default 60),
# starting from the committed seed corpus. Fails on any finding; the input
# that broke it is saved in build-fuzz/ and belongs in
# tests/conversion_cases.txt once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh cmake make clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DFILTERCONV_FUZZ=ON -DFILTERCONV_TESTS=OFF -DFILTERCONV_STATIC=OFF \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target filter_text_fuzz
# New inputs go to a scratch directory; the committed corpus stays as it is.
rm -rf build-fuzz/corpus build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/findings
build-fuzz/tests/fuzz/filter_text_fuzz build-fuzz/corpus tests/fuzz/corpus \
  -dict=tests/fuzz/filter_text.dict -max_len=4096 -max_total_time="$seconds" \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1
