#!/usr/bin/env bash
# Plays a whole game through the bridge on this machine: builds marvek and
# the stand-ins, lays out a start directory, runs marvek, and drives it from
# the stand-in GUI's side while the stand-in engine answers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_BUILD_DIR:-$root/build}/linux

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target marvek standin_engine standin_gui >/dev/null

start=$(mktemp -d "${TMPDIR:-/tmp}/marvek-game.XXXXXX")
mkdir "$start/bonanza"
cp "$build/marvek" "$start/"
cp "$build/tools/standin_engine" "$start/bonanza/bonanza.exe"
cat > "$start/marvek.cfg" <<'CFG'
# A quick poll so the game moves along.
MONITOR_INTERVAL:100
COMMAND_BEGIN:
book on
ponder off
limit time 0 1
resign 1500
COMMAND_END:
CFG
# The stand-in engine's moves; when they run out it resigns.
printf 'moves=3334FU,8384FU,8485FU\n' > "$start/bonanza/standin.cfg"

echo "start directory: $start"
(cd "$start" && ./marvek </dev/null >console.txt 2>&1) &
bridge=$!

"$build/tools/standin_gui" --dir "$start/bonanza" script - <<'SCRIPT'
send /NEW
expect /READY
send +7776FU
expect -3334FU
send +2726FU
expect -8384FU
send +2625FU
expect -8485FU
send +6978KI
expect %TORYO
send /EXIT
SCRIPT
wait "$bridge" && status=0 || status=$?

echo
echo "== the bridge's console (exit status $status)"
cat "$start/console.txt"
echo "== game record: $start/bonanza/game.csa"
cat "$start/bonanza/game.csa"
echo "== transcript: $start/marvek.log"
tr -d '\r' < "$start/marvek.log"
exit "$status"
