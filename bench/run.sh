#!/usr/bin/env bash
# Builds the tool and the benchmark's helpers (Release, static), generates the
# inputs and prints the benchmark's table. Not part of the tests: it takes a
# few minutes and needs about 1 GiB of disk.
#
#   bash bench/run.sh [--quick | --smoke] [--seed N] [--only INPUT]... [--data DIR] [--build DIR]
#
# --quick: fewer rounds; --smoke: small inputs, seconds, figures meaningless.
# --only: run only the named input of the table (e.g. "64 MiB"); repeatable.
# --data: where the inputs go (default build-bench/data, not committed).
# --build: use that existing build directory instead of building build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=full seed=1 data=build-bench/data build= only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) mode=quick ;;
    --smoke) mode=smoke ;;
    --seed) seed="$2"; shift ;;
    --only) only+=(--only "$2"); shift ;;
    --data) data="$2"; shift ;;
    --build) build="$2"; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/install-deps.sh cmake make g++ gcc libc6-dev python3 time mawk coreutils
if [ -z "$build" ]; then
  build=build-bench
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFILTERCONV_STATIC=ON \
    -DFILTERCONV_TESTS=OFF -DFILTERCONV_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
exec python3 bench/bench.py --build "$build" --data "$data" --mode "$mode" --seed "$seed" \
  ${only[@]+"${only[@]}"}
