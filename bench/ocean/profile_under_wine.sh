#!/bin/bash
# Where the running saver's processor time goes under Wine, by shared object.
#
#   bench/ocean/profile_under_wine.sh SCR [QUALITY] [SECONDS]
#
# Runs "wine SCR /s" full screen at the water quality given (default 9), lets it warm
# up for 5 s, samples the saver's Linux process with perf record (the cpu-clock
# software event, every thread: the program, Wine's render thread, Mesa's llvmpipe
# threads) for SECONDS (default 15), and prints perf report by shared object with
# each one's processor time per frame. Frames come from Wine's fps channel over the
# same seconds. Needs linux-perf (Debian) and DISPLAY and WINEPREFIX as set; changes
# the saver's "Water Quality" and removes the key at the end.
set -u
source "$(dirname "$0")/../../scripts/require.sh"
require wine pgrep perf xdotool objdump python3
SCR=$(realpath "$1") QUALITY=${2:-9} SECONDS_RUN=${3:-15}
source "$(dirname "$0")/../../scripts/settings_key.sh"
KEY=$VELMARIS_KEY
source "$(dirname "$0")/../../scripts/wine.sh"
export WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES
out=$(mktemp -d /tmp/velmaris-profile.XXXXXX)

wine_reg_set "$KEY" "Water Quality" REG_DWORD "$QUALITY"
WINEDEBUG=-all,fps timeout -k 5 $((SECONDS_RUN + 60)) wine "$SCR" /s </dev/null >/dev/null 2>"$out/fps.err" &
launcher=$!
sleep 5
# The saver's own process: the one of this prefix whose command line names SCR.
pid=
for p in $(pgrep -f "$(basename "$SCR")"); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" &&
       tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | grep -q '/s'; then
        pid=$p
    fi
done
if [ -z "$pid" ]; then
    echo "no saver process found" >&2
    exit 1
fi
before=$(grep -c 'approx' "$out/fps.err")
perf record -e cpu-clock -F 1000 -p "$pid" -o "$out/perf.data" -- sleep "$SECONDS_RUN" 2>"$out/perf.err"
after=$(grep -c 'approx' "$out/fps.err")
xdotool key space
wait "$launcher" 2>/dev/null
wine_reg_delete "$KEY"

# Wine prints the rate about every 5 s; the mean of the reports inside the window.
fps=$(grep -o 'approx [0-9.]*fps' "$out/fps.err" | sed 's/approx //; s/fps//' |
      awk -v a="$before" -v b="$after" 'NR > a && NR <= b { s += $1; ++n } END { if (n) printf "%.2f", s / n; else print 0 }')
echo "quality $QUALITY, $SECONDS_RUN s sampled, $fps frames/s"
# At 1,000 samples a second each sample is 1 ms of one thread's processor time. Wine
# copies the program's image into anonymous memory, which perf counts as JIT code
# together with llvmpipe's: the program's samples are told apart by the image's range.
range=$(objdump -p "$SCR" | awk '/^ImageBase/ { base = $2 } /^SizeOfImage/ { size = $2 } END { print base, size }')
perf script -i "$out/perf.data" -F comm,tid,ip,dso 2>/dev/null |
    python3 -c '
import collections, os, sys
base, size = (int(v, 16) for v in sys.argv[1].split())
fps, seconds, program = float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
objects, threads, total = collections.Counter(), collections.Counter(), 0
for line in sys.stdin:
    parts = line.split()
    if len(parts) < 4:
        continue
    comm, ip, dso = " ".join(parts[:-3]), int(parts[-2], 16), parts[-1].strip("()")
    if base <= ip < base + size:
        name = program + " (the program)"
    elif "perf-" in dso and dso.endswith(".map"):
        name = "llvmpipe JIT code"
    else:
        name = os.path.basename(dso)
    thread = "llvmpipe-N" if comm.startswith("llvmpipe-") else comm
    objects[name] += 1
    threads[thread] += 1
    total += 1
frames = fps * seconds
print("%-34s %8s %9s %12s" % ("shared object", "share", "samples", "ms a frame"))
for name, n in objects.most_common(12):
    print("%-34s %7.1f%% %9d %12.2f" % (name, 100.0 * n / total, n, n / frames if frames else 0))
print("%-34s %8s %9s %12s" % ("thread", "share", "samples", "ms a frame"))
for name, n in threads.most_common(6):
    print("%-34s %7.1f%% %9d %12.2f" % (name, 100.0 * n / total, n, n / frames if frames else 0))
' "$range" "$fps" "$SECONDS_RUN" "$(basename "$SCR")"
if [ -n "${PROFILE_KEEP:-}" ]; then mv "$out/perf.data" "$PROFILE_KEEP"; fi
rm -rf "$out"
