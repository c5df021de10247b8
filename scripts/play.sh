#!/usr/bin/env bash
# Plays a whole game through the bridge on this machine: the stand-in engine
# (as bonanza.exe) and the stand-in GUI both think with fairy-stockfish, the
# GUI shows the board after every move, and at the end the script says who
# won and where the transcript and the game record are.
#
#   scripts/play.sh [selfplay options]      engine against engine
#   scripts/play.sh --interactive [--side +|-]
#                                           you against the engine
#
# selfplay options: --think-ms N (the GUI side's time per move, default 100),
# --max-moves N (plies before the game is stopped without a result, default
# 300), --side +|- (the GUI side's colour, default +), --skill -20..20.
# MARVEK_THINK_MS sets the engine's time per move (default: 100 ms for
# selfplay, 1000 ms interactively); MARVEK_BUILD_DIR the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_BUILD_DIR:-$root/build}/linux

mode=selfplay
if [ "${1:-}" = "--interactive" ]; then
  mode=play
  shift
fi
gui_args=("$@")
if [ "$mode" = selfplay ]; then
  engine_ms=${MARVEK_THINK_MS:-100}
  gui_args=(--think-ms 100 --max-moves 300 "$@")
else
  engine_ms=${MARVEK_THINK_MS:-1000}
fi

# fairy-stockfish is the thinking part of both stand-ins.
"$root/scripts/install-deps.sh" fairy-stockfish
echo "building into $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" -j "$(nproc)" --target marvek standin_engine standin_gui >"$build.log" 2>&1; then
  cat "$build.log" >&2
  exit 1
fi

# The start directory the GUI would give the bridge: marvek.cfg beside
# bonanza/, where the engine lives and the mailbox files are exchanged.
start=$(mktemp -d "${TMPDIR:-/tmp}/marvek-game.XXXXXX")
mkdir "$start/bonanza"
cp "$build/marvek" "$start/"
cp "$build/tools/standin_engine" "$start/bonanza/bonanza.exe"
cat > "$start/marvek.cfg" <<'CFG'
# A quick poll so the game moves along.
MONITOR_INTERVAL:50
COMMAND_BEGIN:
book on
ponder off
limit time 0 1
resign 1500
COMMAND_END:
CFG
# The stand-in engine thinks with fairy-stockfish, at most think_ms per move.
printf 'mode=play\nthink_ms=%s\n' "$engine_ms" > "$start/bonanza/standin.cfg"

echo "start directory: $start"
(cd "$start" && exec ./marvek </dev/null >console.txt 2>&1) &
bridge=$!
stop_bridge() {
  if kill -0 "$bridge" 2>/dev/null; then kill "$bridge" 2>/dev/null || true; fi
}
trap stop_bridge EXIT

# The bridge empties the mailbox while it starts: wait for its first ping
# to the engine before the GUI writes anything.
for _ in $(seq 100); do
  grep -q ping "$start/bonanza/standin.received" 2>/dev/null && break
  if ! kill -0 "$bridge" 2>/dev/null; then
    echo "the bridge ended at once; its console:" >&2
    cat "$start/console.txt" >&2
    exit 1
  fi
  sleep 0.1
done

gui_status=0
if [ "$mode" = selfplay ]; then
  "$build/tools/standin_gui" --dir "$start/bonanza" selfplay "${gui_args[@]}" | tee "$start/gui.txt" ||
    gui_status=$?
else
  "$build/tools/standin_gui" --dir "$start/bonanza" play "${gui_args[@]}" || gui_status=$?
fi

# The GUI ends with /EXIT; give the bridge a moment to see it.
for _ in $(seq 50); do
  kill -0 "$bridge" 2>/dev/null || break
  sleep 0.1
done
bridge_status=0
if kill -0 "$bridge" 2>/dev/null; then
  stop_bridge
  echo "the bridge did not end after /EXIT: stopped it" >&2
  bridge_status=1
fi
wait "$bridge" 2>/dev/null || bridge_status=$?
trap - EXIT

echo
echo "== the end"
[ "$mode" = selfplay ] && grep -E '^(Result|Time):' "$start/gui.txt" || true
echo "bridge: exit status $bridge_status, console in $start/console.txt"
echo "transcript of the engine's output: $start/marvek.log"
echo "game record: $start/bonanza/game.csa"
[ "$mode" = selfplay ] && echo "boards and moves as shown above: $start/gui.txt"
[ "$gui_status" -eq 0 ] && [ "$bridge_status" -eq 0 ]
