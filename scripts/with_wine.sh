#!/usr/bin/env bash
# Runs one command the way scripts/test.sh runs the Windows tests: on a private Xvfb
# display, with the Wine server of the build's prefix running and a desktop the size of
# the screen for each test program of the Windows builds. Ends both afterwards and
# exits with the command's status.
#   bash scripts/with_wine.sh ctest --preset win32 [-R NAME]
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/with_wine.sh COMMAND [ARGS...]" >&2; exit 2; }
source "$(dirname "$0")/env.sh"
require wine wineserver Xvfb xdpyinfo
mkdir -p "$BUILD"

trap stop_windows_tests EXIT
start_windows_tests || exit 1
"$@"
