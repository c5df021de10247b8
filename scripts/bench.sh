#!/usr/bin/env bash
# Builds marvek and its benchmarks in Release and runs every benchmark,
# printing a table of figures, targets and verdicts. Options go to
# bench/run.sh: --quick, --pairs P, --cycles N, --idle-seconds S,
# --latency-rounds R. bench/latency.sh BUILD_DIR runs the relay latency alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_BUILD_DIR:-$root/build}/bench-release

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVEK_BENCH=ON -DMARVEK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target marvek marvek_floor marvek_pong_engine marvek_micro_bench >/dev/null
exec "$root/bench/run.sh" "$build" "$@"
