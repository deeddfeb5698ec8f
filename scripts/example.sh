#!/usr/bin/env bash
# Builds the tool and runs it on an example filter.tmp, showing the file
# before and after (cat -A marks a line feed as $ and a carriage return as ^M).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++ libc6-dev
cmake -S . -B build-example -DFILTERCONV_TESTS=OFF -DFILTERCONV_BENCH=OFF >/dev/null
cmake --build build-example -j"$(nproc)" >/dev/null
printf 'Tenant record\r\nName: Oak\r\nAge:\t7\r\nTime: 10:30\r\n' > build-example/filter.tmp
echo "--- filter.tmp before:"; cat -A build-example/filter.tmp
build-example/filterconv
echo "--- filter.tmp after (exit code $?):"; cat -A build-example/filter.tmp
