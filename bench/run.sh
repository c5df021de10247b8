#!/usr/bin/env bash
# Runs every benchmark against a built tree and prints the table of figures,
# targets and verdicts (markdown). scripts/bench.sh builds and calls this.
#
# usage: bench/run.sh BUILD_DIR [--quick] [--pairs P] [--cycles N] [--idle-seconds S]
#                     [--latency-rounds R]
#   --pairs P           floor/bridge pairs for the cycle ratio (default 9)
#   --cycles N          measured cycles per run (default 20000)
#   --idle-seconds S    length of the idle-cost run (default 30)
#   --latency-rounds R  relay latency rounds at MONITOR_INTERVAL 1000, five
#                       times as many at 100, 20 and 0 (default 20)
#   --quick             3 pairs, 5000 cycles, 5 s idle, 5 latency rounds,
#                       micro-benchmarks once
set -euo pipefail
build=$(cd "$1" && pwd)
shift
pairs=9 cycles=20000 idle_seconds=30 repetitions=5 latency_rounds=20
while [ $# -gt 0 ]; do
  case $1 in
    --quick) pairs=3 cycles=5000 idle_seconds=5 repetitions=1 latency_rounds=5 ;;
    --pairs) pairs=$2; shift ;;
    --cycles) cycles=$2; shift ;;
    --idle-seconds) idle_seconds=$2; shift ;;
    --latency-rounds) latency_rounds=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

bridge=$build/marvek
engine=$build/bench/marvek_pong_engine
floor=$build/bench/marvek_floor
micro=$build/bench/marvek_micro_bench
source "$(dirname "$0")/lib.sh"
trap 'rm -rf "$BENCH_SCRATCH"' EXIT
# Both sides of the pipe share one CPU, as on a busy machine: the cycle's
# cost then does not depend on how the scheduler spreads the two processes.
BENCH_PIN="taskset -c 0"
warmup=$((cycles / 10))
out=$BENCH_SCRATCH/figures
mkdir -p "$out"

# --- the cycle, paired with the floor ----------------------------------------
echo "running $pairs pairs of $cycles cycles (floor, bridge Playing, bridge Idle) ..." >&2
for ((i = 1; i <= pairs; i++)); do
  # Alternate which side goes first, so a drift of the machine hits both.
  if ((i % 2)); then
    run_floor "$floor" "$engine" "$cycles" "$warmup" "$out/floor"
    run_bridge "$bridge" "$engine" playing "$warmup" "$cycles" 0 "$out/playing"
    run_bridge "$bridge" "$engine" idle "$warmup" "$cycles" 0 "$out/idle"
  else
    run_bridge "$bridge" "$engine" idle "$warmup" "$cycles" 0 "$out/idle"
    run_bridge "$bridge" "$engine" playing "$warmup" "$cycles" 0 "$out/playing"
    run_floor "$floor" "$engine" "$cycles" "$warmup" "$out/floor"
  fi
  for key in cycle_us idle_cycle_us pipe_us read_us seek_us vmhwm_kb; do
    figure "$out/floor" $key >> "$out/floor.$key"
  done
  figure "$out/playing" cycle_us >> "$out/playing.cycle_us"
  figure "$out/idle" cycle_us >> "$out/idle.cycle_us"
  figure "$out/playing" vmhwm_kb >> "$out/playing.vmhwm_kb"
  awk -v b="$(figure "$out/playing" cycle_us)" -v f="$(figure "$out/floor" cycle_us)" \
    'BEGIN { printf "%.4f\n", b / f }' >> "$out/ratio.playing"
  awk -v b="$(figure "$out/idle" cycle_us)" -v f="$(figure "$out/floor" idle_cycle_us)" \
    'BEGIN { printf "%.4f\n", b / f }' >> "$out/ratio.idle"
done
med() { median < "$out/$1"; }
max_of() { sort -g "$out/$1" | tail -1; }

# --- idle cost at the default interval -----------------------------------------
# Without and with WAKE_ON_CHANGE:1, three runs each in turn (the machine's
# state moves the figure more than anything the bridge does); the median.
echo "running the idle cost: 3 x $idle_seconds s at the default interval, without and with WAKE_ON_CHANGE:1 ..." >&2
for ((i = 1; i <= 3; i++)); do
  for wake in 0 1; do
    ((i % 2)) || wake=$((1 - wake))
    config=
    if [ "$wake" = 1 ]; then config=WAKE_ON_CHANGE:1; fi
    run_bridge "$bridge" "$engine" playing 2 "$idle_seconds" default "$out/slow.$wake" "$config"
    awk -v c="$(figure "$out/slow.$wake" cpu_ns)" -v w="$(figure "$out/slow.$wake" seconds)" \
      'BEGIN { printf "%.4f\n", c / (w * 1e9) * 100 }' >> "$out/idle_share.$wake"
    figure "$out/slow.$wake" cpu_ticks >> "$out/idle_ticks.$wake"
    if [ "$wake" = 1 ]; then
      sed -E 's/.* cycles in ([0-9.]+) s; woken ([0-9]+) times.*/\2 \1/' "$out/slow.1.wakes" |
        awk '{ printf "%.2f\n", $1 / $2 }' >> "$out/idle_wakes"
    fi
  done
done
idle_share=$(med idle_share.0)
idle_ticks=$(med idle_ticks.0)
idle_per_cycle=$(awk -v s="$idle_share" 'BEGIN { printf "%.1f", s / 100 * 1e6 }')
wake_share=$(med idle_share.1)
wake_per_second=$(med idle_wakes)

# --- system calls per cycle (exact counts, unlike times) --------------------------
# The difference between two runs of different lengths leaves start-up out.
syscalls_per_cycle() {
  local mode=$1 total
  command -v strace >/dev/null || { echo "n/a"; return; }
  for n in 1000 2000; do
    BENCH_PIN="strace -c -o $out/strace.$mode.$n" \
      run_bridge "$bridge" "$engine" "$mode" 10 "$n" 0 "$out/strace-run"
  done
  total() { awk '$NF == "total" { print $(NF - 2) }' "$1"; }
  awk -v a="$(total "$out/strace.$mode.1000")" -v b="$(total "$out/strace.$mode.2000")" \
    'BEGIN { printf "%.1f", (b - a) / 1000 }'
}
syscalls_playing=$(syscalls_per_cycle playing)
syscalls_idle=$(syscalls_per_cycle idle)

# --- micro-benchmarks ------------------------------------------------------------
echo "running the micro-benchmarks ..." >&2
${BENCH_PIN} "$micro" --benchmark_format=csv --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true > "$out/micro.csv" 2>/dev/null
# Nanoseconds of a benchmark: its median over the repetitions (or its only run).
micro_ns() {
  awk -F, -v name="\"$1\"" -v median="\"$1_median\"" \
    '$1 == median || ($1 == name && !found) { v = $3; unit = $5; found = ($1 == median) }
     END { f = unit == "us" ? 1000 : unit == "ms" ? 1e6 : 1; printf "%.1f", v * f }' "$out/micro.csv"
}
scan_small=$(micro_ns "BM_scanGameRecordGrowing/10240/manual_time")
scan_medium=$(micro_ns "BM_scanGameRecordGrowing/1048576/manual_time")
scan_large=$(micro_ns "BM_scanGameRecordGrowing/104857600/manual_time")
scan_ratio=$(awk -v a="$scan_large" -v b="$scan_small" 'BEGIN { printf "%.2f", a / b }')

# --- the table ---------------------------------------------------------------------
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "pass" : "FAIL" }'; }
ratio_playing=$(med ratio.playing)
ratio_idle=$(med ratio.idle)
peak_kb=$(max_of playing.vmhwm_kb)
peak_mib=$(awk -v k="$peak_kb" 'BEGIN { printf "%.2f", k / 1024 }')
floor_mib=$(awk -v k="$(med floor.vmhwm_kb)" 'BEGIN { printf "%.2f", k / 1024 }')

cat <<TABLE
- Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), Linux $(uname -r)
- Runs: $pairs pairs of $cycles cycles, pinned with \`taskset -c 0\`; idle cost: median of 3 runs of $idle_seconds s each way; micro-benchmarks median of $repetitions.

| figure | measured | target | verdict |
|---|---|---|---|
| floor: one cycle at interval 0 (µs, median) | $(med floor.cycle_us) | about 4 (reference) | |
| floor: pipe round trip (µs) | $(med floor.pipe_us) | about 2.3 (reference) | |
| floor: open/read/close command.g2b (µs) | $(med floor.read_us) | about 0.7 (reference) | |
| floor: open/seek/close game.csa (µs) | $(med floor.seek_us) | about 0.6 (reference) | |
| floor: cycle without the record (µs) | $(med floor.idle_cycle_us) | (reference for Idle) | |
| marvek: Playing cycle at interval 0 (µs, median) | $(med playing.cycle_us) | | |
| marvek: Idle cycle at interval 0 (µs, median) | $(med idle.cycle_us) | | |
| system calls per cycle, Playing: marvek (floor: 8) | $syscalls_playing | | |
| system calls per cycle, Idle: marvek (floor: 5) | $syscalls_idle | | |
| marvek / floor, Playing (median of paired ratios) | $ratio_playing | ≤ 1.3 | $(verdict "$ratio_playing" 1.3) |
| marvek / floor, Idle (median of paired ratios) | $ratio_idle | ≤ 1.3 | $(verdict "$ratio_idle" 1.3) |
| marvek: peak resident memory in a game (MiB) | $peak_mib | ≤ 2.5 | $(verdict "$peak_mib" 2.5) |
| minimal process (the floor): peak resident (MiB) | $floor_mib | about 1.4 (reference) | |
| marvek: idle polling at 1000 ms, share of one core (%) | $idle_share | ≤ 0.02 | $(verdict "$idle_share" 0.02) |
| marvek: idle polling, CPU per cycle (µs) | $idle_per_cycle | | |
| marvek: idle polling, utime+stime over the run (ticks of 10 ms) | $idle_ticks | (too coarse to judge) | |
| marvek: idle at 1000 ms with WAKE_ON_CHANGE:1, share of one core (%) | $wake_share | ≤ the poll's ($idle_share) | $(verdict "$wake_share" "$idle_share") |
| marvek: idle with WAKE_ON_CHANGE:1, wakes per second | $wake_per_second | about 1 | |
| scanGameRecord, record growing by a line, 10 KB (ns/cycle) | $scan_small | about 1000 | |
| scanGameRecord, growing, 1 MB (ns/cycle) | $scan_medium | | |
| scanGameRecord, growing, 100 MB (ns/cycle) | $scan_large | | |
| scan 100 MB / scan 10 KB | $scan_ratio | ≤ 1.5 | $(verdict "$scan_ratio" 1.5) |
| scanGameRecord, unchanged 10 KB record (ns) | $(micro_ns "BM_scanGameRecordUnchanged/10240") | | |
| pollCommandFile, line unchanged (ns) | $(micro_ns BM_pollCommandFile) | | |
| extractEngineMove, 4048-byte chunk (ns) | $(micro_ns BM_extractEngineMove/4048) | | |
| extractEngineMove, "pong\\r\\n" (ns) | $(micro_ns BM_extractEngineMove/6) | | |
| stripPongLines, 4048-byte chunk (ns) | $(micro_ns BM_stripPongLines/4048) | | |
| stripPongLines, "pong\\r\\n" (ns) | $(micro_ns BM_stripPongLines/6) | | |
| holdsPong, 4048-byte chunk (ns) | $(micro_ns BM_holdsPong/4048) | | |
TABLE

# The relay latency: its own table.
echo
"$(dirname "$0")/latency.sh" "$build" --rounds "$latency_rounds"
