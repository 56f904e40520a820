#!/usr/bin/env bash
# Sets up, builds and runs the saver.
#   scripts/run.sh            with a display: the test window (/t) on it;
#                             without one: runs the saver on a private Xvfb until its
#                             picture is on the screen, saves that screenshot to
#                             build/screenshot.png and prints its path; when the saver
#                             did not start, ended early or drew nothing, it says so
#                             and exits non-zero
#   scripts/run.sh /s|/c|...  passes the switch through
# VELMARIS_ARCH=win64 runs the 64-bit build; VELMARIS_WAIT (seconds, default 120) is how
# long a headless run waits for the picture: the first start in a new Wine prefix on a
# busy machine takes a minute.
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

# Headless: the saver on a private Xvfb, screenshots until one shows a picture, and a
# check of each step, so that a saver that did not start, ended early or drew nothing is
# reported. A saver whose window is on the screen but stays black, for as long again as
# it took to open that window and at least 30 s, is taken at its word: it draws black.
fail() { echo "scripts/run.sh: $*" >&2; exit 1; }
require import convert xdotool
wait_limit=${VELMARIS_WAIT:-120}
[[ $wait_limit =~ ^[0-9]+$ ]] || fail "VELMARIS_WAIT must be a number of seconds, not '$wait_limit'"
start_display || fail "no private X display could be started"
start_wine
trap 'stop_wine; stop_display' EXIT
started=$SECONDS
wine "$scr" "$@" </dev/null >"$BUILD/run.log" 2>&1 &
saver=$!
shot="$BUILD/screenshot.png"
attempt="$BUILD/screenshot-attempt.png"
rm -f "$shot"
window_after=""
why="no screenshot was taken"
while :; do
  if ! kill -0 "$saver" 2>/dev/null; then
    wait "$saver"
    fail "the saver ended before the screenshot (exit code $?; its output is in $BUILD/run.log)"
  fi
  rm -f "$attempt"
  take_screenshot "$attempt" || fail "the screenshot of display $DISPLAY could not be taken"
  why=$(check_picture "$attempt") && break
  waited=$((SECONDS - started))
  if [ -z "$window_after" ] && [ -n "$(xdotool search --onlyvisible --classname 'velmaris\.scr' 2>/dev/null)" ]; then
    window_after=$waited
  fi
  if [ -n "$window_after" ] && [ $((waited - window_after)) -ge $((window_after > 30 ? window_after : 30)) ]; then
    mv "$attempt" "$shot"
    fail "$why: the saver's window is on the screen since $window_after s and still black after $waited s ($shot)"
  fi
  if [ "$waited" -ge "$wait_limit" ]; then
    mv "$attempt" "$shot"
    fail "$why after $waited s (VELMARIS_WAIT=$wait_limit; $shot; the saver's output is in $BUILD/run.log)"
  fi
  sleep 0.5
done
mv "$attempt" "$shot"
kill "$saver" 2>/dev/null
wineserver -k </dev/null >/dev/null 2>&1
wait "$saver" 2>/dev/null
echo "$shot"
