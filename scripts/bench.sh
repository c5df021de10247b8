#!/usr/bin/env bash
# Builds marvek and its benchmarks in Release and runs every benchmark,
# printing a table of figures, targets and verdicts.
#
#   scripts/bench.sh [options]
#   --quick           3 pairs, 5000 cycles, 5 s idle, micro-benchmarks once
#   --pairs P         floor/bridge pairs for the cycle ratio, 1..1000 (default 9)
#   --cycles N        measured cycles per run, 10..10000000 (default 20000)
#   --idle-seconds S  length of the idle-cost run, 1..3600 (default 30)
#   --latency-rounds R  relay-latency rounds at each monitor interval
#   --help            this text
# The options go on to bench/run.sh. MARVEK_BUILD_DIR sets the build
# directory (default build/; this script uses its bench-release/).
# bench/latency.sh BUILD_DIR runs the relay latency alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=options.sh
. "$root/scripts/options.sh"
me=scripts/bench.sh
# Checked here, before the build, so that a typo costs no build.
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) script_usage "$0"; exit 0 ;;
    --quick) shift ;;
    --pairs) option_value "$me" "$1" $#; require_int "$me" "$1" "$2" 1 1000; shift 2 ;;
    --cycles) option_value "$me" "$1" $#; require_int "$me" "$1" "$2" 10 10000000; shift 2 ;;
    --idle-seconds) option_value "$me" "$1" $#; require_int "$me" "$1" "$2" 1 3600; shift 2 ;;
    --latency-rounds) option_value "$me" "$1" $#; require_int "$me" "$1" "$2" 1 100000; shift 2 ;;
    *) refuse "$me" "unknown option \"$1\"" ;;
  esac
done
set -- "${args[@]}"
build=${MARVEK_BUILD_DIR:-$root/build}/bench-release

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVEK_BENCH=ON -DMARVEK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target marvek marvek_floor marvek_pong_engine marvek_micro_bench >/dev/null
exec "$root/bench/run.sh" "$build" "$@"
