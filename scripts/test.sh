#!/usr/bin/env bash
# Sets up, builds every configuration and runs every test: the platform-free core
# natively under AddressSanitizer and UBSan (built with g++ and with clang++), both
# Windows builds under Wine on a private Xvfb display, the fuzzers for a short while,
# the end-to-end checks and the checks of the scripts themselves.
# Ends with one summary line: "tests: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh || exit 1
require cmake ctest ninja gcc g++ clang clang++ i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix \
  wine wineserver Xvfb xdpyinfo xdotool import convert pgrep iconv
mkdir -p "$BUILD"

# stage NAME: a heading with the time since the start, to see where a run's time goes.
stage() { echo "== $1 (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

stage "builds"
build_native || exit 1
build_native_clang || exit 1
build_win32 || exit 1
build_win64 || exit 1
build_fuzz || exit 1

passed=0
failed=0
source scripts/tally.sh

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for native in native native-clang; do
  stage "$native tests"
  run_ctest "$native" "$BUILD/$native" -j "$JOBS"
done

stage "fuzzers (short runs)"
run_ctest fuzz "$BUILD/fuzz" -j "$JOBS"

trap stop_windows_tests EXIT
start_windows_tests || exit 1

for arch in win32 win64; do
  stage "$arch tests under Wine"
  run_ctest "$arch" "$BUILD/$arch" -j 4
done

stage "package"
bash scripts/package.sh </dev/null 2>&1 | tee "$BUILD/package.log" || { echo "FAIL scripts/package.sh"; failed=$((failed + 1)); }

# The release made again elsewhere a day later must be the same; signed with a
# throwaway certificate it must verify (the signed setup is installed in the e2e stage).
stage "release"
tests/release/check_release.sh "$BUILD" "${VELMARIS_DIST:-$ROOT/dist}" "$BUILD/release" </dev/null 2>&1 | tee "$BUILD/release.test.log"
count_summary "$BUILD/release.test.log"

stage "end to end"
tests/e2e/run.sh "$BUILD" </dev/null 2>&1 | tee "$BUILD/e2e.test.log"
count_summary "$BUILD/e2e.test.log"

stage "build and test scripts"
tests/scripts/check_scripts.sh </dev/null 2>&1 | tee "$BUILD/scripts.test.log"
count_summary "$BUILD/scripts.test.log"

# Last: it starts and ends Wine servers and displays of its own.
stage "scripts/run.sh"
stop_wine
tests/scripts/check_run.sh </dev/null 2>&1 | tee "$BUILD/run-script.test.log"
count_summary "$BUILD/run-script.test.log"

stage "done"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
