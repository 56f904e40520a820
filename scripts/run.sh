#!/usr/bin/env bash
# Sets up, builds and runs the saver.
#   scripts/run.sh            with a display: the test window (/t) on it;
#                             without one: runs the saver on a private Xvfb for a few
#                             seconds, saves a screenshot to build/screenshot.png and
#                             prints its path; when the saver did not start, ended
#                             early or drew nothing, it says so and exits non-zero
#   scripts/run.sh /s|/c|...  passes the switch through
# VELMARIS_ARCH=win64 runs the 64-bit build; VELMARIS_SECONDS sets the headless run time.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh >/dev/null || { echo "scripts/run.sh: scripts/setup.sh failed" >&2; exit 1; }
require cmake ninja wine xdpyinfo
mkdir -p "$BUILD"
arch=${VELMARIS_ARCH:-win32}
case $arch in
  win32) require i686-w64-mingw32-g++-posix ;;
  win64) require x86_64-w64-mingw32-g++-posix ;;
  *) echo "scripts/run.sh: VELMARIS_ARCH must be win32 or win64, not '$arch'" >&2; exit 2 ;;
esac
"build_$arch" >"$BUILD/run-build.log" 2>&1 || {
  tail -40 "$BUILD/run-build.log"; echo "scripts/run.sh: the $arch build failed (log: $BUILD/run-build.log)" >&2; exit 1; }
scr="$BUILD/$arch/app/Velmaris.scr"

if [ $# -eq 0 ]; then set -- /t; fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  start_wine
  wine "$scr" "$@"
  code=$?
  stop_wine
  exit $code
fi

# Headless: the saver on a private Xvfb, one screenshot, and a check of each step,
# so that a saver that did not start, ended early or drew nothing is reported.
fail() { echo "scripts/run.sh: $*" >&2; exit 1; }
require import convert
start_display || fail "no private X display could be started"
start_wine
trap 'stop_wine; stop_display' EXIT
wine "$scr" "$@" </dev/null >"$BUILD/run.log" 2>&1 &
saver=$!
sleep "${VELMARIS_SECONDS:-8}"
if ! kill -0 "$saver" 2>/dev/null; then
  wait "$saver"
  fail "the saver ended before the screenshot (exit code $?; its output is in $BUILD/run.log)"
fi
shot="$BUILD/screenshot.png"
rm -f "$shot"
take_screenshot "$shot" || fail "the screenshot of display $DISPLAY could not be taken"
kill "$saver" 2>/dev/null
wineserver -k </dev/null >/dev/null 2>&1
wait "$saver" 2>/dev/null
why=$(check_picture "$shot") || fail "$why ($shot)"
echo "$shot"
