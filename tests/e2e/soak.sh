#!/bin/bash
# The long run: the saver in its test window (/t) for MINUTES, its memory and
# handle count sampled once a minute, then closed the way a user closes it.
#
#   tests/e2e/soak.sh SCR PROBE MINUTES OUT
#
# Uses DISPLAY and WINEPREFIX as they are set (give it a prefix of its own, so that
# nobody's "wineserver -k" ends it, and so that its process is told apart from other
# copies of the same build). With SOAK_SOUND=1 it runs with an ALSA null
# device, so the surf loop really plays (silently) for the whole run.
# OUT/samples.tsv: minute, Wine's PagefileUsage, working set, entries in the handle
# table, the Linux process's RssAnon and VmRSS (kB).
# The last lines say the growth from the first sample to the last and how it ended.
set -u
source "$(dirname "$0")/../../scripts/require.sh"
require wine pgrep
: "${WINEPREFIX:?give the run a Wine prefix of its own}"
SCR=$(realpath "$1") PROBE=$2 MINUTES=$3 OUT=$4
mkdir -p "$OUT"
source "$(dirname "$0")/../../scripts/wine.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES
if [ "${SOAK_SOUND:-0}" = 1 ]; then
    export HOME=$OUT/home
    mkdir -p "$HOME"
    echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
fi
probe() { timeout -k 2 30 wine "$PROBE" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
timeout -k 10 $((MINUTES * 60 + 300)) wine "$SCR" /t </dev/null >"$OUT/saver.out" 2>&1 &
saver=$!
window=
for _ in $(seq 120); do
    window=$(probe windows D3DSaverWndClass | head -n 1 | cut -f1)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no saver window"; exit 1; }
linux_pid() {  # the process Wine names after the saver file, in this run's prefix
    local p
    for p in $(pgrep -f -- "$(basename "$SCR")"); do
        [ "$(tr '\0' '\n' 2>/dev/null <"/proc/$p/cmdline" | head -n 1)" = "$SCR" ] || continue
        tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$p"
    done | tail -n 1
}
printf 'minute\tpagefile\tworking\thandles\trss_anon_kb\tvm_rss_kb\n' >"$OUT/samples.tsv"
start=$(date +%s)
for minute in $(seq 0 "$MINUTES"); do
    while [ $(( $(date +%s) - start )) -lt $((minute * 60)) ]; do sleep 1; done
    line=$(probe proc "$window")
    lp=$(linux_pid)
    anon=$(awk '/^RssAnon/ { print $2 }' "/proc/$lp/status" 2>/dev/null)
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$lp/status" 2>/dev/null)
    set -- $line
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$minute" "${6:-?}" "${8:-?}" "${12:-?}" "${anon:-?}" "${rss:-?}" >>"$OUT/samples.tsv"
done
probe close "$window" >/dev/null
ended=1
for _ in $(seq 300); do kill -0 "$saver" 2>/dev/null || { ended=0; break; }; sleep 0.1; done
wait "$saver" 2>/dev/null
saver_rc=$?
cat "$OUT/samples.tsv"
awk -F'\t' 'NR == 3 { p0 = $2; h0 = $4; a0 = $5 } NR > 2 { p1 = $2; h1 = $4; a1 = $5 }
    END { printf "growth from minute 1: pagefile %+d bytes, RssAnon %+d kB, handles %+d\n", p1 - p0, a1 - a0, h1 - h0 }' \
    "$OUT/samples.tsv"
echo "exit code: $saver_rc"
echo "ended when closed: $([ $ended = 0 ] && echo yes || echo no)"
