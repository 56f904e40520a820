#!/usr/bin/env bash
# Sets up, builds and runs the saver.
#   scripts/run.sh            with a display: the test window (/t) on it;
#                             without one: runs the saver on a private Xvfb for a few
#                             seconds and saves a screenshot to build/screenshot.png
#   scripts/run.sh /s|/c|...  passes the switch through
# VELMARIS_ARCH=win64 runs the 64-bit build; VELMARIS_SECONDS sets the headless run time.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh >/dev/null || exit 1
mkdir -p "$BUILD"
arch=${VELMARIS_ARCH:-win32}
"build_$arch" >"$BUILD/run-build.log" 2>&1 || { tail -40 "$BUILD/run-build.log"; exit 1; }
scr="$BUILD/$arch/app/Velmaris.scr"

if [ $# -eq 0 ]; then set -- /t; fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  start_wine
  wine "$scr" "$@"
  code=$?
  stop_wine
  exit $code
fi

start_display || exit 1
start_wine
trap 'stop_wine; stop_display' EXIT
wine "$scr" "$@" </dev/null >"$BUILD/run.log" 2>&1 &
saver=$!
sleep "${VELMARIS_SECONDS:-8}"
shot="$BUILD/screenshot.png"
xwd -root -silent | convert xwd:- "$shot"
kill "$saver" 2>/dev/null
wineserver -k </dev/null >/dev/null 2>&1
wait "$saver" 2>/dev/null
echo "$shot"
