#!/usr/bin/env bash
# The two delays a player feels, with the bridge's CPU cost: the old engine
# at MONITOR_INTERVAL 1000, 100, 20 and 0 and with WAKE_ON_CHANGE:1 at 1000
# and 100; a USI engine at 1000 and 100, with and without the key. Prints a
# markdown table, then what woke the bridge in the runs with the key. bench/run.sh calls
# it; run alone it needs only the bridge and the pong engine built.
#
# usage: bench/latency.sh BUILD_DIR [--rounds R] [--only old|usi]
#   --rounds R   rounds of the rows that poll at 1000 ms, five times as many
#                in the others (default 20)
#   --only D     only the rows of one engine dialect
#
# A round (bench/pong_engine.cpp, modes latency and usi-latency): a GUI move
# line renamed into command.g2b, timed until the engine has read it from its
# pipe (for USI: its "go"); then the engine's move printed, timed until
# command.b2g holds the reply. The steps fall at random points of the
# bridge's cycle. Not pinned to a CPU: the bridge and the engine each get a
# core where the machine has two.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rounds=20
only=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

bridge=$build/marvek
engine=$build/bench/marvek_pong_engine
source "$(dirname "$0")/lib.sh"
trap 'rm -rf "$BENCH_SCRATCH"' EXIT

# dialect interval wake: one row each.
rows=()
if [ "$only" != usi ]; then
  rows+=("old 1000 0" "old 100 0" "old 20 0" "old 0 0" "old 1000 1" "old 100 1")
fi
if [ "$only" != old ]; then
  rows+=("usi 1000 0" "usi 100 0" "usi 1000 1" "usi 100 1")
fi

result_of() { echo "$BENCH_SCRATCH/latency.$1.$2.$3"; }

for row in "${rows[@]}"; do
  read -r dialect interval wake <<<"$row"
  n=$((rounds * 5))
  [ "$interval" = 1000 ] && [ "$wake" = 0 ] && n=$rounds
  mode=latency config=
  if [ "$dialect" = usi ]; then
    mode=usi-latency
    config="USI_ENGINE:./bonanza.exe"
  fi
  if [ "$wake" = 1 ]; then
    config=$(printf '%s\n%s' "$config" "WAKE_ON_CHANGE:1" | sed '/^$/d')
  fi
  echo "running the relay latency ($dialect engine, MONITOR_INTERVAL $interval, WAKE_ON_CHANGE $wake): $n rounds ..." >&2
  run_bridge "$bridge" "$engine" "$mode" 3 "$n" "$interval" "$(result_of "$dialect" "$interval" "$wake")" "$config"
done

# Wakes per second over the run, from the bridge's closing line.
wakes_per_second() {
  local f=$1.wakes
  [ -s "$f" ] || { echo "-"; return; }
  sed -E 's/.* cycles in ([0-9.]+) s; woken ([0-9]+) times.*/\2 \1/' "$f" | awk '{ printf "%.1f", $1 / $2 }'
}

row() {
  local f
  f=$(result_of "$1" "$2" "$3")
  printf '| %s | %s | %s | %s | %s / %s / %s | %s / %s / %s | %s | %s |\n' \
    "$([ "$1" = usi ] && echo USI || echo old)" "$2" "$([ "$3" = 1 ] && echo on || echo off)" "$(figure "$f" rounds)" \
    "$(figure "$f" to_engine_ms_median)" "$(figure "$f" to_engine_ms_p90)" "$(figure "$f" to_engine_ms_max)" \
    "$(figure "$f" to_reply_ms_median)" "$(figure "$f" to_reply_ms_p90)" "$(figure "$f" to_reply_ms_max)" \
    "$(figure "$f" cpu_pct)" "$(wakes_per_second "$f")"
}
echo "Relay latency, median / p90 / max in ms; the bridge's CPU time as a share of one core;"
echo "for USI the first delay ends with the engine's \"go\", the second starts at its \"bestmove\":"
echo
echo "| engine | MONITOR_INTERVAL (ms) | WAKE_ON_CHANGE | rounds | GUI line in command.g2b → engine has it | engine's move line → reply in command.b2g | bridge CPU (% of one core) | wakes per second |"
echo "|---|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do row $row; done
echo
echo "What woke the bridge in the runs with WAKE_ON_CHANGE:1 (its closing line):"
echo
for row in "${rows[@]}"; do
  read -r dialect interval wake <<<"$row"
  f=$(result_of "$dialect" "$interval" "$wake").wakes
  [ -s "$f" ] && echo "- $dialect engine, $interval ms: $(sed 's/^wake on change: //' "$f")"
done
true
