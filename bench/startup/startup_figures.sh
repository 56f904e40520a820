#!/usr/bin/env bash
# Start-up under Wine, side by side with the floor: a bare Direct3D 8 program that opens
# the same window, creates the same device and presents one cleared frame (bare_d3d8.c).
#
#   bench/startup/startup_figures.sh ROUNDS FLOOR NAME=SCR [NAME=SCR ...]
#
# FLOOR is bare_d3d8.exe of one build; each NAME=SCR is a saver to compare (two builds
# of Velmaris.scr, say before=... after=...). For every mode in MODES (default "s t p")
# and every round, the floor and the savers start one after the other, in an order that
# moves round by round, on the same display and Wine prefix; a first round warms them
# up and is not counted. Each start is timed from launching it to Wine's first
# frame-counter line (WINEDEBUG=fps, printed at the first Present); /p starts under a
# stand-in for the display-settings window (tests/e2e/preview_parent.c), so its time
# holds the preview's half-second wait for the floor and the saver alike; it is
# preview_parent.exe of the floor's build.
#
# Prints per mode and program the median and the range of the times, and the ratio of
# the medians to the floor's with the range of the per-round ratios. Then the medians of
# each program's start-up steps (platform/win_startup_steps.h; the floor marks its own)
# over a few more /s starts, in ms after its process was created. Uses DISPLAY and WINEPREFIX as set; the Wine server
# should be running (wineserver -p).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/require.sh"
require wine xdotool
[ $# -ge 3 ] || { sed -n 2,20p "$0"; exit 2; }
ROUNDS=$1 FLOOR=$(realpath "$2")
shift 2
names=(floor) programs=("$FLOOR")
for arg in "$@"; do names+=("${arg%%=*}"); programs+=("$(realpath "${arg#*=}")"); done
MODES=${MODES:-s t p}
source "$here/../../scripts/wine.sh"
export WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES
out=$(mktemp -d /tmp/velmaris-startup.XXXXXX)
trap 'rm -rf "$out"' EXIT
preview_parent=$(realpath -m "$(dirname "$FLOOR")/../../tests/e2e/preview_parent.exe")
[ -f "$preview_parent" ] || { echo "no $preview_parent: build the floor's configuration" >&2; exit 2; }

source "$here/../../tests/lib/checks.sh"
# none_left NAME waits for the last start's processes, so the next start does not share
# the machine with this one's ending.
source "$here/processes.sh"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# start_once MODE PROGRAM LOG: ms from launch to the first frame-counter line, or "-".
start_once() {
    local mode=$1 program=$2 log=$3 t0 t1= pid
    t0=$(now_ms)
    if [ "$mode" = p ]; then
        WINEDEBUG=${STARTUP_WINEDEBUG:--all,fps} timeout -k 5 60 \
            wine "$preview_parent" "$program" 2500 </dev/null >/dev/null 2>"$log" &
    else
        WINEDEBUG=${STARTUP_WINEDEBUG:--all,fps} timeout -k 5 60 wine "$program" "/$mode" </dev/null >/dev/null 2>"$log" &
    fi
    pid=$!
    for _ in $(seq 6000); do
        grep -q 'fps' "$log" 2>/dev/null && { t1=$(now_ms); break; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.005
    done
    # /p ends when the stand-in closes its window; the others end on SIGTERM, as a
    # session's end ends them.
    [ "$mode" = p ] || kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    wait_until 30 none_left "$(basename "$program")"
    if [ -n "$t1" ]; then echo $((t1 - t0)); else echo -; fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

declare -A times
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 0 "$ROUNDS"); do
    for mode in $MODES; do
        n=${#programs[@]}
        for k in $(seq 0 $((n - 1))); do
            i=$(( (k + round) % n ))
            t=$(start_once "$mode" "${programs[$i]}" "$out/run.log")
            [ "$round" -eq 0 ] && continue
            times[$mode,$i]="${times[$mode,$i]:-} $t"
        done
    done
    [ "$round" -gt 0 ] && echo "round $round done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

echo
echo "| mode | program | median ms | range ms | ratio to the floor | per-round ratios |"
echo "|---|---|---|---|---|---|"
for mode in $MODES; do
    floor_list=(${times[$mode,0]})
    floor_median=$(printf '%s\n' "${floor_list[@]}" | grep -v - | median)
    for i in $(seq 0 $((${#programs[@]} - 1))); do
        list=(${times[$mode,$i]})
        m=$(printf '%s\n' "${list[@]}" | grep -v - | median)
        range=$(printf '%s\n' "${list[@]}" | grep -v - | sort -n | sed -n '1p;$p' | paste -sd- -)
        failed=$(printf '%s\n' "${list[@]}" | grep -c -- -)
        ratio=- rounds=-
        if [ "$i" -gt 0 ] && [ "$floor_median" != - ] && [ "$m" != - ]; then
            ratio=$(awk -v a="$m" -v b="$floor_median" 'BEGIN { printf "%.2f", a / b }')
            rounds=$(for r in $(seq 0 $((${#list[@]} - 1))); do
                         [ "${list[$r]}" != - ] && [ "${floor_list[$r]}" != - ] &&
                             awk -v a="${list[$r]}" -v b="${floor_list[$r]}" 'BEGIN { printf "%.2f\n", a / b }'
                     done | sort -n | sed -n '1p;$p' | paste -sd- -)
        fi
        note=""
        [ "$failed" -gt 0 ] && note=" ($failed without a frame)"
        echo "| /$mode | ${names[$i]} | $m$note | $range | $ratio | $rounds |"
    done
done

# The steps: STEP_RUNS (default 5) more /s starts of each saver, alternating, and the
# median of each step's time.
echo
declare -A steps
for run in $(seq "${STEP_RUNS:-5}"); do
    for i in $(seq 0 $((${#programs[@]} - 1))); do
        STARTUP_WINEDEBUG=-all,fps,warn+debugstr start_once s "${programs[$i]}" "$out/steps.log" >/dev/null
        steps[$i]="${steps[$i]:-}$(tr -d '\r' <"$out/steps.log" | grep -o '[a-z]* start-up: [^\\"]* ms' |
                                   sed 's/^[a-z]* start-up: //; s/ ms$//')"$'\n'
    done
done
for i in $(seq 0 $((${#programs[@]} - 1))); do
    echo "start-up steps of ${names[$i]} (/s, median ms after the process was created, ${STEP_RUNS:-5} runs):"
    if [ -z "$(echo "${steps[$i]}" | tr -d '\n')" ]; then
        echo "  (none printed: a build without the step marks)"
        continue
    fi
    echo "${steps[$i]}" | awk 'NF { t = $NF; $NF = ""; sub(/ at $/, ""); sub(/ +$/, "");
                                   if (!($0 in n)) order[++k] = $0; v[$0, ++n[$0]] = t }
        END { for (j = 1; j <= k; ++j) { s = order[j]; m = n[s]
                  for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[s, b] < v[s, a]) { x = v[s, a]; v[s, a] = v[s, b]; v[s, b] = x }
                  med = (m % 2) ? v[s, (m + 1) / 2] : (v[s, m / 2] + v[s, m / 2 + 1]) / 2
                  printf "  %-24s %7.1f\n", s, med } }'
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
