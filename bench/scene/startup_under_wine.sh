#!/usr/bin/env bash
# Start-up of the saver under Wine, from launch to the first frame on the screen.
#   bench/scene/startup_under_wine.sh [BUILD_DIR] [RUNS]
# Launches Velmaris.scr /t (the test window) on a private Xvfb (on a free display) with the
# Wine server already running, and polls screenshots until the screen
# shows the scene (a picture of many colours, not a blank window). The figure is
# coarse: one poll takes some tens of milliseconds.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/env.sh
require Xvfb xdpyinfo import convert wine
build=${1:-$BUILD/win32}
runs=${2:-5}
scr="$build/app/Velmaris.scr"
[ -f "$scr" ] || { echo "no $scr" >&2; exit 1; }

start_display || exit 1
trap stop_display EXIT
start_wine

colours() { import -window root png:- 2>/dev/null | convert png:- -scale 25% -format %k info: 2>/dev/null || echo 0; }

for run in $(seq "$runs"); do
  start=$(date +%s%N)
  wine "$scr" /t </dev/null >/dev/null 2>&1 &
  saver=$!
  shown=""
  for _ in $(seq 400); do
    if [ "$(colours)" -gt 200 ]; then shown=$(date +%s%N); break; fi
  done
  kill "$saver" 2>/dev/null; wait "$saver" 2>/dev/null
  # Anything of the saver still alive goes with its own process group only.
  sleep 1
  if [ -n "$shown" ]; then
    echo "run $run: $(( (shown - start) / 1000000 )) ms to the first frame"
  else
    echo "run $run: no frame seen"
  fi
done
