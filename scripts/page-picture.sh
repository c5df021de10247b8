#!/usr/bin/env bash
# Takes the README's picture of a kept game's page: standin_page plays a
# real game (fairy-stockfish as the engine, 2 s a move, against
# fairy-stockfish at Skill Level 10 standing in for the player), writes the
# game sheet and its page, and headless Chromium takes a picture of the
# page's top, made small with ImageMagick.
#
#   scripts/page-picture.sh [--sheet FILE] [OUT.png]
#   scripts/page-picture.sh --help
#
# OUT.png defaults to docs/images/game-page.png, with the game's sheet beside
# it (game-page.sheet). --sheet FILE takes the picture of a sheet kept
# before (e.g. that one) instead of playing a new game.
# Environment: MARVEK_BUILD_DIR the build directory (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=options.sh
. "$root/scripts/options.sh"
me=scripts/page-picture.sh

sheet=
out=
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) script_usage "$0"; exit 0 ;;
    --sheet)
      option_value "$me" "$1" $#
      [ -f "$2" ] || refuse "$me" "--sheet wants a game sheet, and there is no file \"$2\""
      sheet=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    -*) refuse "$me" "unknown option \"$1\"" ;;
    *) [ -z "$out" ] || refuse "$me" "one picture at a time, not \"$out\" and \"$1\""
       out=$1; shift ;;
  esac
done
out=${out:-$root/docs/images/game-page.png}

# Japanese text needs a Japanese font, or Chromium draws boxes.
"$root/scripts/install-deps.sh" fairy-stockfish chromium fonts-ipafont-gothic imagemagick
build=${MARVEK_BUILD_DIR:-$root/build}/linux
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target standin_page >/dev/null

mkdir -p "$(dirname "$out")"
if [ -z "$sheet" ]; then
  sheet=${out%.png}.sheet
  echo "playing a game into $sheet"
  "$build/tools/standin_page" play --engine-side + --think-ms 2000 --player-think-ms 300 \
    --player-skill 10 --player-name 人間 "$sheet"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/standin_page" html "$sheet" "$work/page.html"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,1000 \
  --screenshot="$work/page.png" "file://$work/page.html" 2>"$work/chromium.log" ||
  { cat "$work/chromium.log" >&2; exit 1; }
convert "$work/page.png" +dither -colors 64 -define png:compression-level=9 "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
