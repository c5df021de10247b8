#!/usr/bin/env bash
# The Wine rows of the relay latency table: marvek.exe under Wine with the
# Windows pong engine (bench/windows/pong_engine.cpp) as its bonanza.exe,
# the old engine and a USI engine at MONITOR_INTERVAL 1000 and 100, without
# and with WAKE_ON_CHANGE:1; then the idle cost at 1000 ms both ways. Prints
# markdown tables like bench/latency.sh.
#
# usage: bench/windows/latency.sh WINDOWS_BUILD_DIR [--rounds R] [--idle-seconds S] [--prefix DIR]
#                                 [--only latency|idle]
#   --rounds R        rounds of the rows that poll at 1000 ms, five times as
#                     many in the others (default 20)
#   --idle-seconds S  length of each idle run (default 30)
#   --prefix DIR      a Wine prefix to reuse (see scripts/windows/test.sh)
#   --only T          only the latency rows, or only the idle runs
#
# The Wine environment is the test script's (scripts/windows/wine-env.sh):
# a scratch prefix and one wineserver for the whole run. The bridge runs
# without a display, so its closing notice returns at once. Its CPU time is
# that of its Linux process, all its threads (the Windows layer's pipe
# workers and Wine's own among them), read by the pong engine from /proc;
# wineserver, which serves every wait of every Wine process, is not in it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
shift
rounds=20 idle_seconds=30 prefix= only=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --idle-seconds) idle_seconds=$2; shift ;;
    --prefix) prefix=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
bridge=$build/marvek.exe
engine=$build/bench/windows/marvek_pong_engine_windows.exe
for program in "$bridge" "$engine"; do
  [ -f "$program" ] || { echo "missing $program: build the Windows tree first" >&2; exit 1; }
done

. "$repo/scripts/windows/wine-env.sh"
marvek_wine_require_tools
scratch=$(mktemp -d "${TMPDIR:-/tmp}/marvek-wine-bench.XXXXXX")
trap 'marvek_wine_stop; rm -rf "$scratch"' EXIT
marvek_wine_start "$scratch/wine" "$prefix"

figure() { awk -v key="$2" '$1 == key { print $2 }' "$1"; }

# run MODE WARMUP CYCLES INTERVAL RESULT [CONFIG]: one run of marvek.exe in
# a fresh start directory, as bench/lib.sh's run_bridge on Linux.
run() {
  local mode=$1 warmup=$2 cycles=$3 interval=$4 result=$5 config=${6:-}
  local start
  start=$(mktemp -d "$scratch/bridge.XXXXXX")
  mkdir "$start/bonanza"
  cp "$bridge" "$start/marvek.exe"
  cp "$engine" "$start/bonanza/bonanza.exe"
  {
    echo "PRIORITY:0"
    echo "MONITOR_INTERVAL:$interval"
    [ -z "$config" ] || printf '%s\n' "$config"
  } > "$start/marvek.cfg"
  rm -f "$result" "$result.wakes"
  (
    cd "$start"
    MARVEK_BENCH_MODE=$mode MARVEK_BENCH_WARMUP=$warmup MARVEK_BENCH_CYCLES=$cycles \
      MARVEK_BENCH_INTERVAL=$interval MARVEK_BENCH_RESULT=$result DISPLAY= \
      wine ./marvek.exe </dev/null >console.txt 2>&1 &
    # wine becomes the bridge's process: the pong engine reads its /proc.
    echo $! > bridge.pid
    wait $!
  ) || true
  if [ ! -s "$result" ]; then
    echo "bridge run failed (mode $mode); console:" >&2
    cat "$start/console.txt" >&2
    return 1
  fi
  tr -d '\r' < "$start/console.txt" | grep '^wake on change:' > "$result.wakes" || rm -f "$result.wakes"
  rm -rf "$start"
}

rows=("old 1000 0" "old 100 0" "old 1000 1" "old 100 1" "usi 1000 0" "usi 100 0" "usi 1000 1" "usi 100 1")
[ "$only" != idle ] || rows=()
idles=(0 1)
[ "$only" != latency ] || idles=()
result_of() { echo "$scratch/latency.$1.$2.$3"; }
for row in "${rows[@]}"; do
  read -r dialect interval wake <<<"$row"
  n=$((rounds * 5))
  if [ "$interval" = 1000 ] && [ "$wake" = 0 ]; then n=$rounds; fi
  mode=latency config=
  if [ "$dialect" = usi ]; then mode=usi-latency config="USI_ENGINE:./bonanza.exe"; fi
  if [ "$wake" = 1 ]; then config=$(printf '%s\n%s' "$config" WAKE_ON_CHANGE:1 | sed '/^$/d'); fi
  echo "running under Wine ($dialect engine, MONITOR_INTERVAL $interval, WAKE_ON_CHANGE $wake): $n rounds ..." >&2
  run "$mode" 3 "$n" "$interval" "$(result_of "$dialect" "$interval" "$wake")" "$config"
done
for wake in "${idles[@]}"; do
  config=
  if [ "$wake" = 1 ]; then config=WAKE_ON_CHANGE:1; fi
  echo "running under Wine: idle at 1000 ms for $idle_seconds s, WAKE_ON_CHANGE $wake ..." >&2
  run idle 2 "$idle_seconds" 1000 "$scratch/idle.$wake" "$config"
done

wakes_per_second() {
  local f=$1.wakes
  [ -s "$f" ] || { echo "-"; return; }
  sed -E 's/.* cycles in ([0-9.]+) s; woken ([0-9]+) times.*/\2 \1/' "$f" | awk '{ printf "%.1f", $1 / $2 }'
}
echo "Under Wine ($(wine --version 2>/dev/null)): relay latency, median / p90 / max in ms; the bridge's CPU time as a share of one core:"
echo
echo "| engine | MONITOR_INTERVAL (ms) | WAKE_ON_CHANGE | rounds | GUI line in command.g2b → engine has it | engine's move line → reply in command.b2g | bridge CPU (% of one core) | wakes per second |"
echo "|---|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  read -r dialect interval wake <<<"$row"
  f=$(result_of "$dialect" "$interval" "$wake")
  printf '| %s | %s | %s | %s | %s / %s / %s | %s / %s / %s | %s | %s |\n' \
    "$([ "$dialect" = usi ] && echo USI || echo old)" "$interval" "$([ "$wake" = 1 ] && echo on || echo off)" \
    "$(figure "$f" rounds)" \
    "$(figure "$f" to_engine_ms_median)" "$(figure "$f" to_engine_ms_p90)" "$(figure "$f" to_engine_ms_max)" \
    "$(figure "$f" to_reply_ms_median)" "$(figure "$f" to_reply_ms_p90)" "$(figure "$f" to_reply_ms_max)" \
    "$(figure "$f" cpu_pct)" "$(wakes_per_second "$f")"
done
echo
echo "| idle at 1000 ms under Wine | bridge CPU (% of one core) | wakes per second |"
echo "|---|---|---|"
for wake in "${idles[@]}"; do
  f=$scratch/idle.$wake
  printf '| WAKE_ON_CHANGE %s | %s | %s |\n' "$([ "$wake" = 1 ] && echo on || echo off)" \
    "$(awk -v c="$(figure "$f" cpu_ns)" -v w="$(figure "$f" seconds)" 'BEGIN { printf "%.4f", c / (w * 1e9) * 100 }')" \
    "$(wakes_per_second "$f")"
done
echo
echo "What woke the bridge in the runs with WAKE_ON_CHANGE:1 (its closing line):"
echo
for row in "${rows[@]}" "idle 1000 ${idles[1]:-0}"; do
  read -r dialect interval wake <<<"$row"
  f=$(result_of "$dialect" "$interval" "$wake").wakes
  [ "$dialect" = idle ] && f=$scratch/idle.1.wakes
  if [ "$wake" = 1 ] && [ -s "$f" ]; then echo "- $dialect, $interval ms: $(sed 's/^wake on change: //' "$f")"; fi
done
