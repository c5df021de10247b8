#!/usr/bin/env bash
# Smoke run of every benchmark with tiny counts: each must run to its end.
# Figures are printed, never judged (timing belongs to scripts/bench.sh).
# usage: smoke.sh BRIDGE PONG_ENGINE FLOOR MICRO_BENCH
set -euo pipefail
bridge=$1 engine=$2 floor=$3 micro=$4
source "$(dirname "$0")/lib.sh"
trap 'rm -rf "$BENCH_SCRATCH"' EXIT

run_floor "$floor" "$engine" 50 5 "$BENCH_SCRATCH/floor.txt"
cat "$BENCH_SCRATCH/floor.txt"
for mode in idle playing latency; do
  run_bridge "$bridge" "$engine" "$mode" 5 50 0 "$BENCH_SCRATCH/$mode.txt"
  echo "== bridge, $mode"
  cat "$BENCH_SCRATCH/$mode.txt"
done
# The rows with WAKE_ON_CHANGE:1 and the USI rows of bench/latency.sh.
run_bridge "$bridge" "$engine" latency 2 5 20 "$BENCH_SCRATCH/wake.txt" "WAKE_ON_CHANGE:1"
echo "== bridge, latency with WAKE_ON_CHANGE:1"
cat "$BENCH_SCRATCH/wake.txt" "$BENCH_SCRATCH/wake.txt.wakes"
run_bridge "$bridge" "$engine" usi-latency 2 5 20 "$BENCH_SCRATCH/usi.txt" "$(printf 'USI_ENGINE:./bonanza.exe\nWAKE_ON_CHANGE:1')"
echo "== bridge, USI latency with WAKE_ON_CHANGE:1"
cat "$BENCH_SCRATCH/usi.txt"
MARVEK_BENCH_MAX_RECORD=$((1 << 20)) "$micro" --benchmark_min_time=0.001
