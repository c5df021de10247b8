#!/usr/bin/env bash
# What wakes the bridge in a real game with WAKE_ON_CHANGE:1: the stand-in
# GUI plays the stand-in engine (both thinking with fairy-stockfish) through
# the bridge at the default interval; then the bridge's closing line of wake
# figures is set against the events of the game: the GUI's lines, the
# engine's lines (its transcript) and the ends of intervals. Prints both.
#
# usage: bench/wake_game.sh BUILD_DIR [--think-ms N] [--max-moves N] [--interval MS]
#   BUILD_DIR   a build with marvek and the stand-ins (tools/standin_engine,
#               tools/standin_gui), e.g. build/linux
#   --think-ms  each side's time a move (default 300)
#   --max-moves the game is stopped after so many plies (default 120)
#   --interval  MONITOR_INTERVAL (default 1000)
set -euo pipefail
build=$(cd "$1" && pwd)
shift
think_ms=300 max_moves=120 interval=1000
while [ $# -gt 0 ]; do
  case $1 in
    --think-ms) think_ms=$2; shift ;;
    --max-moves) max_moves=$2; shift ;;
    --interval) interval=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
command -v fairy-stockfish >/dev/null || [ -x /usr/games/fairy-stockfish ] ||
  { echo "the stand-ins think with fairy-stockfish: apt-get install fairy-stockfish" >&2; exit 1; }

start=$(mktemp -d "${TMPDIR:-/tmp}/marvek-wake-game.XXXXXX")
trap 'rm -rf "$start"' EXIT
mkdir "$start/bonanza"
cp "$build/marvek" "$start/"
cp "$build/tools/standin_engine" "$start/bonanza/bonanza.exe"
printf 'mode=play\nthink_ms=%s\n' "$think_ms" > "$start/bonanza/standin.cfg"
printf '%s\n' "MONITOR_INTERVAL:$interval" WAKE_ON_CHANGE:1 COMMAND_BEGIN: 'book on' 'ponder off' \
  'limit time 0 1' 'resign 1500' COMMAND_END: > "$start/marvek.cfg"
(cd "$start" && exec ./marvek </dev/null >console.txt 2>&1) &
bridge=$!
for _ in $(seq 100); do
  grep -q ping "$start/bonanza/standin.received" 2>/dev/null && break
  sleep 0.1
done
began=$(date +%s.%N)
"$build/tools/standin_gui" --dir "$start/bonanza" selfplay --think-ms "$think_ms" --max-moves "$max_moves" \
  > "$start/gui.txt" 2>&1 || true
printf '/EXIT\r\n' > "$start/bonanza/command.g2b.tmp"
mv "$start/bonanza/command.g2b.tmp" "$start/bonanza/command.g2b"
wait "$bridge" || true
ended=$(date +%s.%N)

line=$(grep '^wake on change:' "$start/console.txt" || true)
[ -n "$line" ] || { echo "no wake figures; the bridge's console:" >&2; cat "$start/console.txt" >&2; exit 1; }
read -r cycles seconds woken by_gui by_engine by_interval by_others < <(echo "$line" | sed -E \
  's/.*: ([0-9]+) cycles in ([0-9.]+) s; woken ([0-9]+) times: ([0-9]+) by command.g2b, ([0-9]+) by .*output, ([0-9]+) at .*interval, ([0-9]+) by other.*/\1 \2 \3 \4 \5 \6 \7/')
plies=$(grep -c '^ply ' "$start/gui.txt" || true)
gui_lines=$(( (plies + 1) / 2 + 2 ))  # its moves, /NEW and /EXIT
engine_lines=$(grep -c '' "$start/marvek.log" || true)
events=$((gui_lines + engine_lines + cycles * 2))  # a pong and an interval's end each cycle
echo "game: $plies plies in $(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.1f", b - a }') s at MONITOR_INTERVAL $interval, $think_ms ms a move"
echo "bridge: $line"
awk -v w="$woken" -v s="$seconds" -v e="$events" -v g="$gui_lines" -v l="$engine_lines" -v c="$cycles" 'BEGIN {
  printf "wakes per second: %.2f; events per second: %.2f (%d GUI lines, %d engine lines besides its pongs, %d pongs and %d interval ends)\n",
    w / s, e / s, g, l, c, c }'
