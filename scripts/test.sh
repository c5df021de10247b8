#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the Linux build with warnings as errors;
#   2. the same tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the bridge under valgrind for a shortened soak, and each fuzz target
#      for a bounded time;
#   4. the Windows build (MinGW-w64): its unit and platform tests under Wine,
#      then every end-to-end scenario again against marvek.exe and the
#      Windows stand-ins, driven by the Linux-built harness.
# Ends with one line counting every test run, over all suites.
#
#   scripts/test.sh          all of the above (takes a while)
#   scripts/test.sh --help   this text
# MARVEK_BUILD_DIR sets the build directory (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=options.sh
. "$root/scripts/options.sh"
case ${1:-} in
  "") ;;
  -h|--help) script_usage "$0"; exit 0 ;;
  *) refuse scripts/test.sh "takes no options, not \"$1\"" ;;
esac
build=${MARVEK_BUILD_DIR:-$root/build}
mkdir -p "$build"
log="$build/test.log"
: > "$log"

# The Windows build (MinGW-w64), Wine and an X server for its message boxes,
# a real shogi engine for the stand-ins' play mode, and a real browser for
# the kept games' pages.
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool x11-apps \
  imagemagick unzip fairy-stockfish gpsshogi valgrind clang-14 libclang-rt-14-dev chromium locales
# Here the browser tests must run: a missing Chromium fails them instead of
# skipping them.
export MARVEK_REQUIRE_BROWSER=1
# Wine takes each program's ANSI code page from its locale: the scenarios of a
# Japanese engine folder run marvek.exe under ja_JP.UTF-8 (code page 932) and
# en_US.UTF-8 (1252).
for wanted in ja_JP en_US; do
  locale -a | grep -qx "$wanted.utf8" || localedef -i "$wanted" -f UTF-8 "$wanted.UTF-8" || {
    echo "test.sh: the locale $wanted.UTF-8 is missing; generate it as root: localedef -i $wanted -f UTF-8 $wanted.UTF-8" >&2
    exit 1
  }
done
# tsshogi, the field's record reader, reads the kept games (as pinned in
# tests/records/package-lock.json). Node's own packages bring npm along;
# Debian's nodejs does not.
command -v npm >/dev/null || "$root/scripts/install-deps.sh" nodejs npm
npm ci --prefix "$root/tests/records" --no-audit --no-fund

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  echo "== build $dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVEK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee -a "$log"
}

summary() {
  local status=$?
  # ctest closes each suite with "N% tests passed, F tests failed out of T"
  # and lists the tests that skipped themselves as "NN - name (Skipped)".
  # A scenario under Wine that failed once and passed when run again shows
  # as one "***Failed" line more than the failures counted: say so.
  awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
       /^[[:space:]]*[0-9]+ - .*\(Skipped\)$/ { skipped++ }
       /Test +#[0-9]+: .*\*\*\*Failed/ { attempts++ }
       END { if (attempts > failed)
               printf "%d scenario run(s) under Wine failed and were run again (see the log)\n", attempts - failed
             printf "marvek: %d passed, %d failed, %d skipped\n", total - failed - skipped, failed, skipped }' "$log"
  exit "$status"
}
trap summary EXIT

run_suite "$build/linux"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$build/linux-sanitize" -DMARVEK_SANITIZE=ON

# --- Hardening: fuzzing, and the soak under valgrind (docs/reliability.md) ---
# The soak itself runs above in both builds (20,000 cycles); here the bridge
# runs 5,000 cycles under valgrind memcheck, then each fuzz target runs for
# MARVEK_FUZZ_SECONDS (60 by default).
echo "== soak under valgrind"
MARVEK_SOAK_CYCLES=5000 MARVEK_SOAK_VALGRIND="$build/soak-valgrind.log" \
  "$build/linux/tests/soak/marvek_soak_test" --gtest_brief=1
MARVEK_FUZZ_BUILD="$build/fuzz" "$root/fuzz/run.sh"

echo "== Windows build and tests under Wine"
# Wine now and then stalls a process start for tens of seconds (seen once in
# a CreateProcessA of the engine): a scenario against marvek.exe that fails
# is run once more, shown in the log and counted in the closing lines; one
# that fails twice fails the run. See docs/windows.md.
MARVEK_E2E_OUTPUT_DIR="$build/windows/e2e-output" \
  "$root/scripts/windows/test.sh" --build "$build/windows" \
  --then "ctest --test-dir '$build/linux' -L e2e --output-on-failure --repeat until-pass:2" \
  --then "'$root/scripts/windows/zip-check.sh'" 2>&1 | tee -a "$log"
