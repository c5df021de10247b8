#!/usr/bin/env bash
# Plays a whole game through the bridge on this machine: the stand-in engine
# (as bonanza.exe) and the stand-in GUI both think with fairy-stockfish (with
# --usi the bridge drives fairy-stockfish itself), the GUI shows the board
# after every move, and at the end the script says who won and where the
# transcript, the game record and the kept game (records/) are.
#
#   scripts/play.sh [options]                    engine against engine
#   scripts/play.sh --interactive [--side +|-]   you against the engine
#   scripts/play.sh --help                       this text
#
# Options:
#   --usi            the bridge speaks USI to fairy-stockfish itself
#                    (USI_ENGINE: in marvek.cfg), with no stand-in on the
#                    engine's side
#   --usi-engine PATH  the same with any USI engine, e.g. /usr/games/gpsusi;
#                    it gets a byoyomi of MARVEK_THINK_MS rounded up to
#                    whole seconds ("limit time 0 N")
#   --side +|-       the GUI side's colour (default +, Black, moves first)
#   --think-ms N     the GUI side's time per move, 1..600000 ms (default 100)
#   --max-moves N    plies before the game is stopped without a result,
#                    0..100000 (default 300)
#   --skill S        the GUI side's strength, -20..20 (default 20)
# --think-ms, --max-moves and --skill are for engine against engine only.
#
# Environment: MARVEK_THINK_MS the engine's time per move in ms (default 100,
# interactively 1000); MARVEK_BUILD_DIR the build directory (default build/).
#
# Each game is played in a new folder $TMPDIR/marvek-game.* (about 3 MB);
# a new game removes those beyond the latest three whose bridge has ended.
# Remove them all with: rm -rf "${TMPDIR:-/tmp}"/marvek-game.*
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=options.sh
. "$root/scripts/options.sh"
me=scripts/play.sh

# --- options, all checked before anything is built or started ---------------
mode=selfplay
usi=0
usi_engine=
side=+
think_ms=100
max_moves=300
skill=20
selfplay_only=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) script_usage "$0"; exit 0 ;;
    --interactive) mode=play; shift ;;
    --usi) usi=1; shift ;;
    --usi-engine)
      option_value "$me" "$1" $#
      [ -x "$2" ] && [ -f "$2" ] || refuse "$me" "--usi-engine wants the path of a program file, not \"$2\""
      usi=1; usi_engine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    --side)
      option_value "$me" "$1" $#
      [ "$2" = + ] || [ "$2" = - ] || refuse "$me" "--side wants + or -, not \"$2\""
      side=$2; shift 2 ;;
    --think-ms)
      option_value "$me" "$1" $#
      require_int "$me" "$1" "$2" 1 600000
      think_ms=$REPLY; selfplay_only+=("$1"); shift 2 ;;
    --max-moves)
      option_value "$me" "$1" $#
      require_int "$me" "$1" "$2" 0 100000
      max_moves=$REPLY; selfplay_only+=("$1"); shift 2 ;;
    --skill)
      option_value "$me" "$1" $#
      require_int "$me" "$1" "$2" -20 20
      skill=$REPLY; selfplay_only+=("$1"); shift 2 ;;
    *) refuse "$me" "unknown option \"$1\"" ;;
  esac
done
if [ "$mode" = play ] && [ ${#selfplay_only[@]} -gt 0 ]; then
  refuse "$me" "${selfplay_only[0]} is for engine against engine only, not with --interactive"
fi
if [ "$mode" = selfplay ]; then
  engine_ms=${MARVEK_THINK_MS:-100}
  gui_args=(selfplay --think-ms "$think_ms" --max-moves "$max_moves" --side "$side" --skill "$skill")
else
  engine_ms=${MARVEK_THINK_MS:-1000}
  gui_args=(play --side "$side")
fi
require_int "$me" MARVEK_THINK_MS "$engine_ms" 1 600000
engine_ms=$REPLY
build=${MARVEK_BUILD_DIR:-$root/build}/linux
games=${TMPDIR:-/tmp}

# --- build -------------------------------------------------------------------
# fairy-stockfish is the thinking part of both stand-ins.
"$root/scripts/install-deps.sh" fairy-stockfish
echo "building into $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" -j "$(nproc)" --target marvek standin_engine standin_gui >"$build.log" 2>&1; then
  cat "$build.log" >&2
  exit 1
fi

# --- the start directory -------------------------------------------------------
# Earlier games' folders: the latest three stay for a look, older ones go,
# except where a bridge still runs: its pid is in bridge.pid, and a folder
# without one (from an older play.sh) goes only after an hour untouched.
old_games=()
mapfile -t old_games < <(ls -1dt "$games"/marvek-game.* 2>/dev/null || true)
for old in "${old_games[@]:3}"; do
  if [ -f "$old/bridge.pid" ]; then
    kill -0 "$(cat "$old/bridge.pid")" 2>/dev/null && continue
  elif [ -n "$(find "$old" -newermt '-60 minutes' -print -quit 2>/dev/null)" ]; then
    continue
  fi
  rm -rf "$old"
done

# The start directory the GUI would give the bridge: marvek.cfg beside
# bonanza/, where the engine lives and the mailbox files are exchanged.
start=$(mktemp -d "$games/marvek-game.XXXXXX")
mkdir "$start/bonanza"
cp "$build/marvek" "$start/"
if [ -n "$usi_engine" ]; then
  cat > "$start/marvek.cfg" <<CFG
# A quick poll so the game moves along.
MONITOR_INTERVAL:50
# Each game kept in records/ (.kifu, .csa and a page with the score graph).
RECORD_FOLDER:records
# The bridge speaks USI to this engine itself.
USI_ENGINE:$usi_engine
COMMAND_BEGIN:
limit time 0 $(( (engine_ms + 999) / 1000 ))
COMMAND_END:
CFG
elif [ "$usi" = 1 ]; then
  cat > "$start/marvek.cfg" <<CFG
# A quick poll so the game moves along.
MONITOR_INTERVAL:50
# Each game kept in records/ (.kifu, .csa and a page with the score graph).
RECORD_FOLDER:records
# The bridge speaks USI to this engine itself.
USI_ENGINE:/usr/games/fairy-stockfish
# No clock ("limit time 0 0" below): the engine thinks for this long a move.
USI_OPTION:Minimum Thinking Time=$engine_ms
COMMAND_BEGIN:
limit time 0 0
COMMAND_END:
CFG
else
  cp "$build/tools/standin_engine" "$start/bonanza/bonanza.exe"
  cat > "$start/marvek.cfg" <<'CFG'
# A quick poll so the game moves along.
MONITOR_INTERVAL:50
# Each game kept in records/ (.kifu, .csa and a page with the score graph).
RECORD_FOLDER:records
COMMAND_BEGIN:
book on
ponder off
limit time 0 1
resign 1500
COMMAND_END:
CFG
  # The stand-in engine thinks with fairy-stockfish, at most think_ms per move.
  printf 'mode=play\nthink_ms=%s\n' "$engine_ms" > "$start/bonanza/standin.cfg"
fi

# --- the game ------------------------------------------------------------------
echo "start directory: $start"
(cd "$start" && exec ./marvek </dev/null >console.txt 2>&1) &
bridge=$!
echo "$bridge" > "$start/bridge.pid"
stop_bridge() {
  if kill -0 "$bridge" 2>/dev/null; then kill "$bridge" 2>/dev/null || true; fi
}
trap stop_bridge EXIT

# The bridge empties the mailbox while it starts: wait until its engine is
# up (the stand-in's first ping; a USI engine's "usiok" in the transcript;
# gpsusi takes a second or so to load its tables)
# before the GUI writes anything.
if [ "$usi" = 1 ]; then
  started=(grep -q usiok "$start/marvek.log")
else
  started=(grep -q ping "$start/bonanza/standin.received")
fi
for _ in $(seq 300); do
  "${started[@]}" 2>/dev/null && break
  if ! kill -0 "$bridge" 2>/dev/null; then
    echo "the bridge ended at once; its console:" >&2
    cat "$start/console.txt" >&2
    exit 1
  fi
  sleep 0.1
done

gui=$build/tools/standin_gui
gui_status=0
if [ "$mode" = selfplay ]; then
  # The whole game goes into gui.txt; its closing Result and Time lines are
  # shown once, at the end below.
  set +e
  "$gui" --dir "$start/bonanza" "${gui_args[@]}" | tee "$start/gui.txt" |
    grep --line-buffered -vE '^(Result|Time):'
  gui_status=${PIPESTATUS[0]}
  set -e
else
  "$gui" --dir "$start/bonanza" "${gui_args[@]}" || gui_status=$?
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
if [ "$mode" = selfplay ]; then
  grep -E '^(Result|Time):' "$start/gui.txt" || echo "Result: none (the GUI ended with exit status $gui_status)"
fi
echo "bridge: exit status $bridge_status, console in $start/console.txt"
echo "transcript of the engine's output: $start/marvek.log"
echo "game record: $start/bonanza/game.csa"
kept=$(ls "$start/records/"*.kifu 2>/dev/null | head -1 || true)
if [ -n "$kept" ]; then
  echo "kept game: ${kept%.kifu}.kifu, .csa and .html (open the .html in a browser for the score graph)"
fi
if [ "$mode" = selfplay ] && grep -q '^ply ' "$start/gui.txt"; then
  echo "boards and moves as shown above: $start/gui.txt"
fi
echo "this game's folder stays until a later game clears it; remove it now with: rm -rf $start"
[ "$gui_status" -eq 0 ] && [ "$bridge_status" -eq 0 ]
