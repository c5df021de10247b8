#!/usr/bin/env bash
# Makes the Windows zip and checks it: its text files have CR LF line ends,
# its marvek.exe has no debug sections, and it unpacks into a start directory
# that works: the Windows stand-in engine goes into bonanza\, marvek.exe
# --check finds it without starting it, and marvek.exe starts it, plays a
# move each way with wakes on, keeps the game in records\ (read back with
# tsshogi where node is), takes "/EXIT" from the GUI's mailbox and ends
# after the "Exit." box.
# Runs inside scripts/windows/test.sh --then (Wine, Xvfb and
# MARVEK_WIN_BUILD_DIR, MARVEK_E2E_ENGINE, MARVEK_WIN_ACK_BOX set).
set -euo pipefail
build=$MARVEK_WIN_BUILD_DIR
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/marvek-*-win64.zip)
echo "zip-check: $(basename "$zip"): $(unzip -Z1 "$zip" | tr '\n' ' ')"

place=$(mktemp -d "${TMPDIR:-/tmp}/marvek-zip.XXXXXX")
trap 'rm -rf "$place"' EXIT
unzip -q "$zip" -d "$place"
start=$(ls -d "$place"/marvek-*-win64)

for text in marvek.cfg README.txt bonanza/README.txt; do
  # Every line ends in CR LF: no LF without its CR, and the last line too.
  if grep -q -e $'[^\r]$' -e '^$' "$start/$text" || [ -n "$(tail -c 1 "$start/$text" | tr -d '\n')" ]; then
    echo "zip-check: $text has lines without CR LF" >&2
    exit 1
  fi
done
debug=$(x86_64-w64-mingw32-objdump -h "$start/marvek.exe" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
if [ -n "$debug" ]; then
  echo "zip-check: marvek.exe still has debug sections: $debug" >&2
  exit 1
fi
echo "zip-check: text files in CR LF, marvek.exe without debug sections ($(stat -c %s "$start/marvek.exe") bytes)"
cp "$MARVEK_E2E_ENGINE" "$start/bonanza/bonanza.exe"

# The set-up check on the unpacked folder, as a user would run it first: it
# reads the sample marvek.cfg, finds bonanza.exe, starts nothing.
(cd "$start" && wine ./marvek.exe --check </dev/null >check.txt 2>&1) || {
  cat "$start/check.txt" >&2
  echo "zip-check: marvek.exe --check says the unpacked set-up does not work" >&2
  exit 1
}
grep -q "marvek --check: the set-up works: .*bonanza.exe is there and can be run" "$start/check.txt"
[ ! -e "$start/marvek.log" ] && [ ! -e "$start/bonanza/standin.received" ] || {
  echo "zip-check: marvek.exe --check left files behind" >&2
  exit 1
}
rm "$start/check.txt"
echo "zip-check: marvek.exe --check in the unpacked folder says the set-up works"

# A game of two plies: the stand-in answers the GUI's first move with one
# of its own, and the sample marvek.cfg keeps the game in records\.
printf 'moves=3334FU\n' > "$start/bonanza/standin.cfg"
(cd "$start" && wine ./marvek.exe </dev/null >console.txt 2>&1) &
bridge=$!
wait_for() {  # a pattern in a file, for up to 20 s
  for _ in $(seq 1 200); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "zip-check: no \"$1\" in $2" >&2
  return 1
}
wait_for ping "$start/bonanza/standin.received"
printf '/NEW\r\n' > "$start/bonanza/command.g2b"
wait_for READY "$start/bonanza/command.b2g"
printf '+7776FU\r\n' > "$start/bonanza/command.g2b"
wait_for 3334FU "$start/bonanza/command.b2g"
printf '/EXIT\r\n' > "$start/bonanza/command.g2b"
bash "$MARVEK_WIN_ACK_BOX" "" "$build/zip-check-exit-box.png" >/dev/null
wait "$bridge"
grep -q "read: marvek.cfg" "$start/console.txt"
grep -q "Thank you for playing." "$start/console.txt"
grep -q "set Wake On Change to : 1" "$start/console.txt"
grep -q "set Record Folder to : records" "$start/console.txt"
kept=("$start"/records/*.kifu)
if [ ! -f "${kept[0]}" ] || ! grep -q "３四歩(33)" "${kept[0]}" || [ ! -f "${kept[0]%.kifu}.html" ]; then
  echo "zip-check: the game is not kept in records\\: $(ls "$start/records" 2>&1)" >&2
  exit 1
fi
if command -v node >/dev/null; then
  node "$(dirname "$0")/../../tests/records/check.mjs" "$start/records" "$start/bonanza/game.csa"
fi
echo "zip-check: the unpacked marvek.exe read its marvek.cfg, ran bonanza\\bonanza.exe, kept the game in records\\ and ended on /EXIT"
