#!/usr/bin/env bash
# Waits for a message box of a Windows program running under Wine on the
# current DISPLAY, saves a screenshot of the screen, and acknowledges that
# box by its own window: marvek_ack_box.exe posts it what a click on its OK
# button (its only button) posts. No key goes to whatever has the focus,
# which, once the box is gone, may be the next box.
#
#   ack-box.sh [--timeout SEC] [--class NAME] [--program EXE] TITLE SCREENSHOT
#
#   TITLE       the box's caption, matched exactly ("" for an empty one;
#               "*" for any window of the program)
#   SCREENSHOT  PNG file written while the box is showing (also written
#               when no matching box came, to show what was there)
#   --timeout   seconds to wait for the box (default 20)
#   --class     X11 WM_CLASS of the program's windows (default marvek.exe)
#   --program   marvek_ack_box.exe of the Windows build (default
#               $MARVEK_WIN_ACK_PROGRAM, which scripts/windows/test.sh sets)
#   --before-ack CMD
#               run CMD with bash while the box is showing, after the
#               screenshot; when CMD fails the box is still acknowledged and
#               the exit status is 4
#
# On success prints one line: acknowledged box "CAPTION" (window ID), with
# the caption the box had (also when TITLE was "*").
# Exit status: 0 acknowledged and gone; 1 no such box in time; 2 the box
# stayed after its OK; 3 usage or environment error; 4 --before-ack failed.
# X cannot see the box's text: callers tell boxes apart by caption and by
# when they appear; the screenshot shows the text to a person.
set -uo pipefail

wait_seconds=20
class=marvek.exe
before_ack=
program=${MARVEK_WIN_ACK_PROGRAM:-}
while [ $# -gt 0 ]; do
    case $1 in
        --timeout) wait_seconds=$2; shift 2 ;;
        --class) class=$2; shift 2 ;;
        --before-ack) before_ack=$2; shift 2 ;;
        --program) program=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "ack-box.sh: unknown option $1" >&2; exit 3 ;;
        *) break ;;
    esac
done
if [ $# -ne 2 ]; then
    echo "usage: ack-box.sh [--timeout SEC] [--class NAME] [--program EXE] TITLE SCREENSHOT" >&2
    exit 3
fi
title=$1
screenshot=$2
if [ -z "${DISPLAY:-}" ]; then
    echo "ack-box.sh: DISPLAY is not set (no X server for the box)" >&2
    exit 3
fi
if [ -z "$program" ] || [ ! -f "$program" ]; then
    echo "ack-box.sh: no marvek_ack_box.exe (\"$program\"): build the Windows tests and pass --program or set MARVEK_WIN_ACK_PROGRAM" >&2
    exit 3
fi
for tool in wine xdotool import timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "ack-box.sh: missing tool $tool" >&2; exit 3; }
done

# Every X call gets a timeout: a stuck X server must not hang the tests.
x() { timeout 10 xdotool "$@" 2>/dev/null; }

# Sets box to the visible window of $class named $title, if any (its caption
# in box_name), and others to the rest; Wine also gives each program a
# hidden "Default IME" window.
find_box() {
    local id name
    box=
    box_name=
    others=()
    for id in $(x search --onlyvisible --class "$class"); do
        name=$(x getwindowname "$id") || continue
        [ "$name" = "Default IME" ] && continue
        if [ "$title" = "*" ] || [ "$name" = "$title" ]; then
            box=$id
            box_name=$name
            return 0
        fi
        others+=("$id:\"$name\"")
    done
    return 1
}

shoot() { timeout 20 import -window root "$screenshot" 2>/dev/null; }

deadline=$((SECONDS + wait_seconds))
box=
others=()
while [ $SECONDS -lt "$deadline" ]; do
    if find_box; then break; fi
    sleep 0.2
done
if [ -z "$box" ]; then
    shoot
    echo "ack-box.sh: no box \"$title\" of $class within ${wait_seconds}s (other windows: ${others[*]:-none}; screenshot $screenshot)" >&2
    exit 1
fi

# Give the box a moment to draw its text before the picture is taken.
sleep 0.3
shoot || echo "ack-box.sh: screenshot failed: $screenshot" >&2

checked=0
if [ -n "$before_ack" ] && ! bash -c "$before_ack"; then
    echo "ack-box.sh: while box \"$title\" was showing, this failed: $before_ack" >&2
    checked=4
fi

# The OK button's command, posted to this box's own Win32 window (found by
# its X window id), so nothing can reach another window.
if ! timeout 30 wine "$program" "$box" >/dev/null; then
    echo "ack-box.sh: marvek_ack_box.exe could not reach box \"$box_name\" (window $box)" >&2
    exit 2
fi
for _ in $(seq 1 50); do
    if ! x search --onlyvisible --class "$class" | grep -qx "$box"; then
        echo "acknowledged box \"$box_name\" (window $box)"
        exit "$checked"
    fi
    sleep 0.2
done
echo "ack-box.sh: box \"$box_name\" (window $box) still there after its OK" >&2
exit 2
