#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and runs the tests under Wine.
#
#   scripts/windows/test.sh [--build DIR] [--scratch DIR] [--prefix DIR]
#                           [--keep] [--then COMMAND]...
#
#   --build DIR    Windows build tree (default: build/windows in the repository)
#   --scratch DIR  Wine prefix, HOME, logs (default: a new temporary folder,
#                  removed at the end unless --keep)
#   --prefix DIR   reuse this Wine prefix (created there when missing)
#   --keep         keep the scratch folder
#   --then CMD     after CTest, run CMD with bash in the same environment
#                  (Wine prefix, wineserver, DISPLAY), e.g. the end-to-end
#                  harness. Exported for it: MARVEK_E2E_LAUNCHER=wine,
#                  MARVEK_E2E_PLATFORM=windows, MARVEK_E2E_BRIDGE
#                  (marvek.exe), MARVEK_E2E_ENGINE / MARVEK_E2E_GUI (the
#                  Windows stand-ins standin_engine.exe / standin_gui.exe,
#                  when the build has them), MARVEK_WIN_BUILD_DIR,
#                  MARVEK_WIN_ACK_BOX (ack-box.sh) and
#                  MARVEK_WIN_ACK_PROGRAM (marvek_ack_box.exe, its helper).
#
# Needs the packages named in docs/windows.md; it installs nothing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"

build=$repo/build/windows
scratch=
prefix=
keep=0
then_commands=()
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --scratch) scratch=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --then) then_commands+=("$2"); shift 2 ;;
        -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "test.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done

marvek_wine_require_tools || { echo "test.sh: install the missing tools first" >&2; exit 1; }

own_scratch=0
if [ -z "$scratch" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/marvek-win.XXXXXX")
    own_scratch=1
fi
mkdir -p "$build"
build=$(cd "$build" && pwd)

finish() {
    local status=$?
    marvek_wine_stop
    if [ "$own_scratch" = 1 ] && [ "$keep" = 0 ]; then
        rm -rf "$scratch"
    else
        marvek_wine_log "scratch kept: $scratch"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

started=$SECONDS
marvek_wine_start "$scratch" "$prefix"
marvek_wine_log "Wine ready after $((SECONDS - started)) s"

step=$SECONDS
marvek_wine_log "configuring and building in $build"
cmake -S "$repo" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVEK_WERROR=ON >"$scratch/configure.log" 2>&1 || {
    cat "$scratch/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$(nproc)" >"$scratch/build.log" 2>&1 || {
    tail -n 60 "$scratch/build.log" >&2
    exit 1
}
marvek_wine_log "built in $((SECONDS - step)) s"

# A static build imports system DLLs only; anything else would have to be
# shipped next to marvek.exe in the GUI's folder.
imports=$(x86_64-w64-mingw32-objdump -p "$build/marvek.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr '\n' ' ')
marvek_wine_log "marvek.exe imports: $imports"
for dll in $imports; do
    case ${dll,,} in
        kernel32.dll|msvcrt.dll|user32.dll) ;;
        *) echo "test.sh: marvek.exe imports $dll; expected only KERNEL32, msvcrt, USER32" >&2; exit 1 ;;
    esac
done

step=$SECONDS
marvek_wine_log "running CTest under Wine"
(cd "$build" && ctest --output-on-failure --timeout 120)
marvek_wine_log "CTest done in $((SECONDS - step)) s"

if [ ${#then_commands[@]} -gt 0 ]; then
    export MARVEK_E2E_LAUNCHER=wine
    export MARVEK_E2E_PLATFORM=windows
    export MARVEK_E2E_BRIDGE=$build/marvek.exe
    engine=$(find "$build" -name standin_engine.exe -type f -print -quit)
    if [ -n "$engine" ]; then export MARVEK_E2E_ENGINE=$engine; fi
    gui=$(find "$build" -name standin_gui.exe -type f -print -quit)
    if [ -n "$gui" ]; then export MARVEK_E2E_GUI=$gui; fi
    export MARVEK_WIN_BUILD_DIR=$build
    export MARVEK_WIN_ACK_BOX=$here/ack-box.sh
    MARVEK_WIN_ACK_PROGRAM=$(find "$build" -name marvek_ack_box.exe -type f -print -quit)
    export MARVEK_WIN_ACK_PROGRAM
    for command in "${then_commands[@]}"; do
        marvek_wine_log "then: $command"
        bash -c "$command"
    done
fi
marvek_wine_log "all done in $((SECONDS - started)) s"
