#!/usr/bin/env bash
# The two delays a player feels, at MONITOR_INTERVAL 1000, 100, 20 and 0,
# with the bridge's CPU cost at each; prints a markdown table. bench/run.sh
# calls it; run alone it needs only the bridge and the pong engine built.
#
# usage: bench/latency.sh BUILD_DIR [--rounds R]
#   --rounds R  rounds at MONITOR_INTERVAL 1000, five times as many at the
#               shorter intervals (default 20)
#
# A round (bench/pong_engine.cpp, mode latency): a GUI move line renamed
# into command.g2b, timed until the engine has read it from its pipe; then a
# "move" line printed by the engine, timed until command.b2g holds the reply.
# The steps fall at random points of the bridge's cycle. Not pinned to a CPU:
# the bridge and the engine each get a core where the machine has two.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
rounds=20
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

bridge=$build/marvek
engine=$build/bench/marvek_pong_engine
source "$(dirname "$0")/lib.sh"
trap 'rm -rf "$BENCH_SCRATCH"' EXIT
intervals="1000 100 20 0"
for interval in $intervals; do
  n=$rounds
  [ "$interval" -lt 1000 ] && n=$((rounds * 5))
  echo "running the relay latency at MONITOR_INTERVAL $interval: $n rounds ..." >&2
  run_bridge "$bridge" "$engine" latency 3 "$n" "$interval" "$BENCH_SCRATCH/latency.$interval"
done

row() {
  local f=$BENCH_SCRATCH/latency.$1
  printf '| %s | %s | %s / %s / %s | %s / %s / %s | %s |\n' "$1" "$(figure "$f" rounds)" \
    "$(figure "$f" to_engine_ms_median)" "$(figure "$f" to_engine_ms_p90)" "$(figure "$f" to_engine_ms_max)" \
    "$(figure "$f" to_reply_ms_median)" "$(figure "$f" to_reply_ms_p90)" "$(figure "$f" to_reply_ms_max)" \
    "$(figure "$f" cpu_pct)"
}
echo "Relay latency, median / p90 / max in ms; the bridge's CPU time as a share of one core:"
echo
echo "| MONITOR_INTERVAL (ms) | rounds | GUI line in command.g2b → engine has it | engine's \"move\" line → reply in command.b2g | bridge CPU (% of one core) |"
echo "|---|---|---|---|---|"
for interval in $intervals; do row "$interval"; done
