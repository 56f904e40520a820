#!/usr/bin/env bash
# Sets up, builds every configuration and runs every test: the platform-free core
# natively under AddressSanitizer and UBSan, both Windows builds under Wine on a
# private Xvfb display, the fuzzers for a short while, and the end-to-end checks.
# Ends with one summary line: "tests: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh || exit 1
mkdir -p "$BUILD"

build_native || exit 1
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

echo "== native tests"
ctest --test-dir "$BUILD/native" --output-on-failure -j "$JOBS" 2>&1 | tee "$BUILD/native.test.log"
count "$BUILD/native.test.log"

echo "== fuzzers (short runs)"
ctest --test-dir "$BUILD/fuzz" --output-on-failure -j "$JOBS" 2>&1 | tee "$BUILD/fuzz.test.log"
count "$BUILD/fuzz.test.log"

start_display || exit 1
start_wine
desktop_for_test_programs "$BUILD/win32" "$BUILD/win64"
trap 'stop_wine; stop_display' EXIT

for arch in win32 win64; do
  echo "== $arch tests under Wine"
  ctest --test-dir "$BUILD/$arch" --output-on-failure -j 4 </dev/null 2>&1 | tee "$BUILD/$arch.test.log"
  count "$BUILD/$arch.test.log"
done

if [ -x tests/e2e/run.sh ]; then
  echo "== end to end"
  tests/e2e/run.sh "$BUILD" </dev/null 2>&1 | tee "$BUILD/e2e.test.log"
  line=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' "$BUILD/e2e.test.log" | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(echo "$line" | sed -E 's/e2e: ([0-9]+) passed.*/\1/')))
    failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
  else
    echo "no e2e summary"; failed=$((failed + 1))
  fi
fi

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
