#!/bin/bash
# Frame time and start-up of the built saver under Wine, full screen on the display
# (1024 x 768 on the scripts' Xvfb), at the water qualities given.
#
#   tests/e2e/frame_figures.sh SCR PROBE [SECONDS] [QUALITIES...]
#
# Start-up: from starting "wine SCR /s" to the first Present (Wine's d3d8 trace,
# polled every 10 ms), the median of three runs. Frame time: Wine's own frame
# counter (the "fps" debug channel) over the last half of a SECONDS-long run
# (default 20). Uses DISPLAY and WINEPREFIX as set; changes the saver's
# "Water Quality" and removes the key at the end.
set -u
source "$(dirname "$0")/../../scripts/require.sh"
require wine xdotool
SCR=$(realpath "$1") PROBE=$2 SECONDS_RUN=${3:-20}
shift 3 2>/dev/null || shift $#
QUALITIES=${*:-1 5 9}
source "$(dirname "$0")/../../scripts/settings_key.sh"
KEY=$VELMARIS_KEY
source "$(dirname "$0")/../../scripts/wine.sh"
export WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES
out=$(mktemp -d /tmp/velmaris-frames.XXXXXX)
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

for q in $QUALITIES; do
    wine_reg_set "$KEY" "Water Quality" REG_DWORD "$q"
    starts=()
    for run in 1 2 3; do
        log=$out/start-$q-$run.err
        t0=$(now_ms)
        WINEDEBUG=-all,trace+d3d8 timeout -k 5 60 wine "$SCR" /s </dev/null >/dev/null 2>"$log" &
        pid=$!
        t1=
        for _ in $(seq 3000); do
            grep -q 'd3d8_device_Present' "$log" 2>/dev/null && { t1=$(now_ms); break; }
            sleep 0.01
        done
        xdotool key space
        wait "$pid" 2>/dev/null
        [ -n "$t1" ] && starts+=($((t1 - t0)))
    done
    start_median=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 2p)

    log=$out/fps-$q.err
    WINEDEBUG=-all,fps timeout -k 5 $((SECONDS_RUN + 60)) wine "$SCR" /s </dev/null >/dev/null 2>"$log" &
    pid=$!
    sleep "$SECONDS_RUN"
    xdotool key space
    wait "$pid" 2>/dev/null
    fps=$(grep -o 'approx [0-9.]*fps' "$log" | sed 's/approx //; s/fps//' |
          awk '{ v[NR] = $1 } END { n = 0; s = 0; for (i = int(NR / 2) + 1; i <= NR; ++i) { s += v[i]; ++n }
                                   if (n) printf "%.1f", s / n; else print "?" }')
    frame_ms=$(awk -v f="$fps" 'BEGIN { if (f + 0 > 0) printf "%.1f", 1000 / f; else print "?" }')
    echo "quality $q: start-up to first frame ${start_median:-?} ms (runs: ${starts[*]:-none}); $fps frames/s = $frame_ms ms a frame"
done
wine_reg_delete "$KEY"
rm -rf "$out"
