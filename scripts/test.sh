#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build with warnings as
# errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARVEK_BUILD_DIR:-$root/build}

# fairy-stockfish: the real-game tests (skipped without it) think with it.
"$root/scripts/install-deps.sh" fairy-stockfish

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  echo "== build $dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVEK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite "$build/linux"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$build/linux-sanitize" -DMARVEK_SANITIZE=ON
