# Shared pieces for running the Windows programs under Wine: a scratch
# prefix, a private X server for message boxes, and one wineserver kept
# alive for the whole run. Sourced by test.sh; not run on its own.
#
#   marvek_wine_require_tools
#   marvek_wine_start SCRATCH_DIR [PREFIX_DIR]   exports the Wine and X vars
#   marvek_wine_stop                             safe to call more than once

marvek_wine_log() { printf '[windows] %s\n' "$*" >&2; }

# Fails with a clear message naming the package when a tool is missing.
marvek_wine_require_tools() {
    local missing=0 entry tool package
    for entry in \
        x86_64-w64-mingw32-gcc-posix:gcc-mingw-w64-x86-64-posix \
        x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
        x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 \
        wine:wine wineserver:wine wineboot:wine \
        Xvfb:xvfb xdotool:xdotool import:imagemagick \
        cmake:cmake ctest:cmake timeout:coreutils; do
        tool=${entry%%:*}
        package=${entry#*:}
        if ! command -v "$tool" >/dev/null 2>&1; then
            marvek_wine_log "missing tool: $tool (Debian package $package)"
            missing=1
        fi
    done
    if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
        marvek_wine_log "missing GoogleTest sources: /usr/src/googletest (Debian package googletest)"
        missing=1
    fi
    # The Japanese-path scenarios run Wine with code page 932 and 1252.
    for locale in ja_JP en_US; do
        if ! locale -a 2>/dev/null | grep -qx "$locale.utf8"; then
            marvek_wine_log "missing locale $locale.UTF-8 (Debian package locales; as root: localedef -i $locale -f UTF-8 $locale.UTF-8)"
            missing=1
        fi
    done
    if [ ! -x /usr/lib/wine/wine64 ] && ! command -v wine64 >/dev/null 2>&1; then
        marvek_wine_log "missing 64-bit Wine loader (Debian package wine64)"
        missing=1
    fi
    return "$missing"
}

MARVEK_XVFB_PID=
MARVEK_WINESERVER_UP=

marvek_wine_start() {
    local scratch=$1 prefix=${2:-}
    mkdir -p "$scratch"
    scratch=$(cd "$scratch" && pwd)
    [ -n "$prefix" ] || prefix=$scratch/prefix
    mkdir -p "$(dirname "$prefix")"
    prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

    export WINEPREFIX=$prefix
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # winemenubuilder and friends write below HOME: keep them in the scratch.
    export HOME=$scratch/home
    mkdir -p "$HOME"

    # The X server comes first: the prefix's first boot already talks to it.
    marvek_wine_log "starting Xvfb"
    local displayfile=$scratch/xvfb.display
    : >"$displayfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" \
        >"$scratch/xvfb.log" 2>&1 &
    MARVEK_XVFB_PID=$!
    local waited=0
    until [ -s "$displayfile" ]; do
        if ! kill -0 "$MARVEK_XVFB_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
            marvek_wine_log "Xvfb did not start (see $scratch/xvfb.log)"
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=:$(tr -d '[:space:]' <"$displayfile")
    marvek_wine_log "Xvfb on DISPLAY=$DISPLAY (pid $MARVEK_XVFB_PID)"

    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        marvek_wine_log "creating Wine prefix $WINEPREFIX"
        local started=$SECONDS
        wineboot -i >"$scratch/wineboot.log" 2>&1 || {
            marvek_wine_log "wineboot -i failed (see $scratch/wineboot.log)"
            return 1
        }
        wineserver -w >>"$scratch/wineboot.log" 2>&1
        # Without a window manager a managed box lingers after it is
        # acknowledged; unmanaged windows go at once.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
            >>"$scratch/wineboot.log" 2>&1
        wineserver -w >>"$scratch/wineboot.log" 2>&1
        marvek_wine_log "prefix ready in $((SECONDS - started)) s"
    else
        marvek_wine_log "reusing Wine prefix $WINEPREFIX"
    fi

    # One persistent wineserver: without it each piped wine call waits about
    # 2.5 s for Wine's helpers to let go of the pipe.
    wineserver -p >"$scratch/wineserver.log" 2>&1
    MARVEK_WINESERVER_UP=1
    wine wineboot >>"$scratch/wineserver.log" 2>&1 || true
    export MARVEK_WINE_SCRATCH=$scratch
}

marvek_wine_stop() {
    # wineserver before the X server, so Wine's processes end cleanly.
    if [ -n "$MARVEK_WINESERVER_UP" ]; then
        wineserver -k >/dev/null 2>&1 || true  # exit 1 when none is running
        wineserver -w >/dev/null 2>&1 || true
        MARVEK_WINESERVER_UP=
    fi
    if [ -n "$MARVEK_XVFB_PID" ]; then
        kill "$MARVEK_XVFB_PID" 2>/dev/null || true
        wait "$MARVEK_XVFB_PID" 2>/dev/null || true
        MARVEK_XVFB_PID=
    fi
}
