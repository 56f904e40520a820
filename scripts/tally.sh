# The counting of scripts/test.sh: source it; it adds to the variables passed and failed.
#   run_ctest NAME DIR [ctest args...]   runs a build folder's tests, log in DIR.test.log
#   count NAME LOG                       adds the figures of a ctest log
#   count_summary LOG                    adds a check script's "[e2e: ]N passed, M failed"
# A log without its summary, or a configuration that has no tests at all (a lost
# add_test, an empty list of sources), counts as a failure and prints a line naming it.
passed=${passed:-0}
failed=${failed:-0}

run_ctest() {
  local name=$1 dir=$2; shift 2
  ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@" </dev/null 2>&1 | tee "$dir.test.log"
  count "$name" "$dir.test.log"
}

count() {
  local name=$1 log=$2 line f total
  if grep -q "No tests were found" "$log" 2>/dev/null; then
    echo "FAIL $name: no tests were found (log: $log)"; failed=$((failed + 1)); return
  fi
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" 2>/dev/null | tail -1)
  if [ -z "$line" ]; then
    echo "FAIL $name: no test summary (log: $log)"; failed=$((failed + 1)); return
  fi
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  total=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  if [ "$total" -eq 0 ]; then
    echo "FAIL $name: no tests were found (log: $log)"; failed=$((failed + 1)); return
  fi
  passed=$((passed + total - f))
  failed=$((failed + f))
}

count_summary() {
  local line
  line=$(grep -E '^(e2e: )?[0-9]+ passed, [0-9]+ failed' "$1" | tail -1)
  if [ -z "$line" ]; then echo "FAIL no summary in $1"; failed=$((failed + 1)); return; fi
  line=${line#e2e: }
  passed=$((passed + ${line%% passed*}))
  failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
}
