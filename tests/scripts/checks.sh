# Shared by the checks of the scripts: source it, call check for each case, and end
# with "N passed, M failed".
passed=0
failed=0
check() {  # check NAME STATUS [DETAIL]: STATUS 0 passes
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "ok   $1"
  else failed=$((failed + 1)); echo "FAIL $1${3:+ ($3)}"; fi
}
