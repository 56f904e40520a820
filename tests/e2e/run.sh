#!/bin/bash
# Every end-to-end check against the built saver, 32- and 64-bit, under Wine and
# Xvfb: the window modes (host_modes.sh), the command-line forms, the
# configuration dialog, the faults, and the saver on two monitors (an X server of
# its own, check_two_monitors.sh). Ends with "e2e: N passed, M failed".
#
#   tests/e2e/run.sh BUILD_DIR      (BUILD_DIR/win32 and BUILD_DIR/win64 hold the builds)
#
# Uses DISPLAY and WINEPREFIX as exported (scripts/test.sh starts both); without a
# DISPLAY it starts Xvfb on :18. E2E_ARCHES limits the builds ("win32 win64").
# Logs and screenshots: BUILD_DIR/e2e/<arch>/.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/require.sh"
require wine wineserver Xvfb xdpyinfo pgrep
build=$(realpath "${1:?usage: run.sh BUILD_DIR}")
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=:18
    Xvfb :18 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
if [ ! -d "$WINEPREFIX" ] || ! pgrep -u "$(id -u)" wineserver >/dev/null; then
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1
    timeout 120 wine wineboot </dev/null >/dev/null 2>&1
fi
source "$here/../../scripts/settings_key.sh"
key=$VELMARIS_KEY
saved=$(mktemp /tmp/velmaris-e2e-key.XXXXXX)
timeout 30 wine reg export "$key" "Z:$saved" /y </dev/null >/dev/null 2>&1 || rm -f "$saved"
cleanup() {
    timeout 30 wine reg delete "$key" /f </dev/null >/dev/null 2>&1
    [ -f "$saved" ] && timeout 30 wine reg import "Z:$saved" </dev/null >/dev/null 2>&1
    rm -f "$saved"
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

passed=0
failed=0
# part NAME SECONDS COMMAND...: runs a check script, adds its "N passed, M failed".
part() {
    local name=$1 seconds=$2; shift 2
    local log=$out/$name.log line
    echo "== $arch: $name"
    timeout -k 10 "$seconds" "$@" </dev/null 2>&1 | tee "$log" | grep -E '^(FAIL|ok) ' | grep '^FAIL' || true
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "FAIL $arch $name gave no summary (timed out?)"; failed=$((failed + 1)); return
    fi
    echo "$arch $name: $line"
    passed=$((passed + ${line%% passed*}))
    failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
}

for arch in ${E2E_ARCHES:-win32 win64}; do
    scr=$build/$arch/app/Velmaris.scr
    probe=$build/$arch/tests/e2e/e2e_probe.exe
    out=$build/e2e/$arch
    mkdir -p "$out"
    if [ ! -f "$scr" ] || [ ! -f "$probe" ]; then
        echo "FAIL $arch: $scr or $probe was not built"; failed=$((failed + 1)); continue
    fi
    timeout 30 wine reg delete "$key" /f </dev/null >/dev/null 2>&1
    if [ -x "$here/host_modes.sh" ]; then
        E2E_OUT=$out/host_modes part host_modes 300 "$here/host_modes.sh" "$scr" "${DISPLAY#:}"
    fi
    part switches 300 "$here/check_switches.sh" "$scr" "$probe" "$out/switches"
    part configure 240 "$here/check_configure.sh" "$scr" "$probe" "$out/configure"
    part faults 300 "$here/check_faults.sh" "$scr" "$probe" "$out/faults"
    part search_order 150 "$here/check_search_order.sh" "$scr" "$probe" "$out/search_order"
    part two_monitors 400 "$here/check_two_monitors.sh" "$scr" "$probe" \
        "$build/$arch/tests/e2e/two_monitors_probe.exe" "$out/two_monitors"
done

# The release files of scripts/package.sh, in new 64- and 32-bit prefixes of their own.
arch=release out=$build/e2e/setup; mkdir -p "$out"
part setup 600 "$here/check_setup.sh" "$build" "${VELMARIS_DIST:-$here/../../dist}" "$out"

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
