#!/usr/bin/env bash
# Sets up, builds every configuration and runs every test: the platform-free core
# natively under AddressSanitizer and UBSan (built with g++ and with clang++), both
# Windows builds under Wine on a private Xvfb display, the fuzzers for a short while,
# the end-to-end checks and the check of scripts/run.sh.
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
count() {  # count LOG: adds ctest's figures from its summary line
  local line
  if grep -q 'No tests were found' "$1"; then return; fi
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then
    echo "no test summary in $1"; failed=$((failed + 1)); return
  fi
  local f total
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  passed=$((passed + total - f))
  failed=$((failed + f))
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for native in native native-clang; do
  stage "$native tests"
  ctest --test-dir "$BUILD/$native" --output-on-failure -j "$JOBS" 2>&1 | tee "$BUILD/$native.test.log"
  count "$BUILD/$native.test.log"
done

stage "fuzzers (short runs)"
ctest --test-dir "$BUILD/fuzz" --output-on-failure -j "$JOBS" 2>&1 | tee "$BUILD/fuzz.test.log"
count "$BUILD/fuzz.test.log"

start_display || exit 1
start_wine
desktop_for_test_programs "$BUILD/win32" "$BUILD/win64"
trap 'stop_wine; stop_display' EXIT

for arch in win32 win64; do
  stage "$arch tests under Wine"
  ctest --test-dir "$BUILD/$arch" --output-on-failure -j 4 </dev/null 2>&1 | tee "$BUILD/$arch.test.log"
  count "$BUILD/$arch.test.log"
done

# count_summary LOG: adds a check script's "[e2e: ]N passed, M failed" line
count_summary() {
  local line
  line=$(grep -E '^(e2e: )?[0-9]+ passed, [0-9]+ failed' "$1" | tail -1)
  if [ -z "$line" ]; then echo "no summary in $1"; failed=$((failed + 1)); return; fi
  line=${line#e2e: }
  passed=$((passed + ${line%% passed*}))
  failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
}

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

# Last: it starts and ends Wine servers and displays of its own.
stage "scripts/run.sh"
stop_wine
tests/scripts/check_run.sh </dev/null 2>&1 | tee "$BUILD/run-script.test.log"
count_summary "$BUILD/run-script.test.log"

stage "done"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
