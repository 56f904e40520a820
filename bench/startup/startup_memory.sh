#!/usr/bin/env bash
# Memory of the saver's start: the Linux process's resident set a few seconds in
# (VmRSS) and its peak up to then (VmHWM), both in kB, for builds side by side.
#
#   bench/startup/startup_memory.sh ROUNDS NAME=SCR [NAME=SCR ...]
#
# Each round starts every saver once, one after the other, in MODE (default t), reads
# /proc of its process SECONDS (default 4) after the launch, and ends it. Prints the
# median and range of both figures per saver. Uses DISPLAY and WINEPREFIX as set.
set -u
source "$(dirname "$0")/../../scripts/require.sh"
require wine
[ $# -ge 2 ] || { sed -n 2,10p "$0"; exit 2; }
ROUNDS=$1
shift
MODE=${MODE:-t} WAIT=${SECONDS_IN:-4}
source "$(dirname "$0")/../../scripts/wine.sh"
export WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES WINEDEBUG=-all
declare -A rss peak
source "$(dirname "$0")/../../tests/lib/checks.sh"
source "$(dirname "$0")/processes.sh"
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for round in $(seq "$ROUNDS"); do
    for arg in "$@"; do
        name=${arg%%=*} scr=$(realpath "${arg#*=}")
        timeout -k 5 60 wine "$scr" "/$MODE" </dev/null >/dev/null 2>&1 &
        pid=$!
        sleep "$WAIT"
        child=$(windows_processes "$(basename "$scr")" | head -1)
        if [ -n "$child" ] && [ -r "/proc/$child/status" ]; then
            rss[$name]="${rss[$name]:-} $(awk '/^VmRSS/ { print $2 }' "/proc/$child/status")"
            peak[$name]="${peak[$name]:-} $(awk '/^VmHWM/ { print $2 }' "/proc/$child/status")"
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        wait_until 30 none_left "$(basename "$scr")"
    done
done
echo "| saver | VmRSS after ${WAIT} s, median (range) | VmHWM, median (range) |"
echo "|---|---|---|"
for arg in "$@"; do
    name=${arg%%=*}
    r=(${rss[$name]:-}) p=(${peak[$name]:-})
    echo "| $name | $(printf '%s\n' "${r[@]}" | median) ($(printf '%s\n' "${r[@]}" | sort -n | sed -n '1p;$p' | paste -sd- -)) kB" \
         "| $(printf '%s\n' "${p[@]}" | median) ($(printf '%s\n' "${p[@]}" | sort -n | sed -n '1p;$p' | paste -sd- -)) kB |"
done
