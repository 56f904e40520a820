# The counting and waiting of every check script (end-to-end, release, the scripts'
# own): source it, call check for each case, end with summary.
#   check NAME STATUS [DETAIL]   STATUS 0 passes; prints "ok   NAME" or "FAIL NAME (DETAIL)"
#   is A B                       the status of A = B, for check
#   summary                      "N passed, M failed"; fails when anything failed
#   wait_until SECONDS COMMAND   0 as soon as COMMAND succeeds, 1 after SECONDS
passed=0
failed=0
check() {
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1)); echo "ok   $1"
  else
    failed=$((failed + 1)); echo "FAIL $1${3:+ ($3)}"
  fi
}
is() { [ "$1" = "$2" ]; echo $?; }
summary() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; }

# COMMAND is tried every quarter second. A wait ends when its condition holds, so its
# deadline can be generous: a loaded machine is slow, not wrong.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.25
  done
}
