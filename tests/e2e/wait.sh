# wait_until SECONDS COMMAND...: 0 as soon as COMMAND succeeds (tried every quarter
# second), 1 when it still fails after SECONDS. A wait ends when its condition holds,
# so its deadline can be generous: a loaded machine is slow, not wrong.
wait_until() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.25
    done
}
