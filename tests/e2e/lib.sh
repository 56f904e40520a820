# Shared by the end-to-end check scripts; source it after setting SCR, PROBE and OUT.
#   SCR    the Velmaris.scr under test (absolute path)         PROBE  e2e_probe.exe of the same build
#   OUT    folder for logs and screenshots
# They run on DISPLAY in WINEPREFIX as given (tests/e2e/run.sh gives each its own).
# Every Wine call runs under a timeout; the saver started last is remembered in
# saver_pid and stopped by stop_saver (and at exit), so nothing is left running.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/require.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/prefix_fonts.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine.sh"
require wine xdotool import convert pgrep iconv

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/settings_key.sh"
KEY=$VELMARIS_KEY
KEY_SUB=$VELMARIS_KEY_PATH
BASE_OVERRIDES=$VELMARIS_WINE_OVERRIDES
export WINEDLLOVERRIDES=$BASE_OVERRIDES

# result_message ID: the error message ID as the user reads it (UTF-8), from the
# program's one table of result codes and messages.
result_message() {
    local table text
    table="$(dirname "${BASH_SOURCE[0]}")/../../platform/result_messages.h"
    text=$(grep -A1 -E "ENTRY\([A-Za-z0-9]+, $1," "$table" | tr -d '\n' | sed -n 's/^[^"]*"\([^"]*\)".*/\1/p')
    [ -n "$text" ] || { echo "no message $1 in $table" >&2; return 1; }
    printf '%b' "$text" | iconv -f cp1252 -t utf-8
}

# probe ARGS...: e2e_probe's output without carriage returns, text in UTF-8.
probe() { timeout -k 2 30 wine "$PROBE" "$@" </dev/null 2>/dev/null | tr -d '\r' | iconv -f cp1252 -t utf-8; return "${PIPESTATUS[0]}"; }
reg_value() { wine_reg_value "$KEY" "$1"; }  # reg_value NAME: the stored value as "TYPE DATA", or nothing
reg_dword() {  # reg_dword NAME: the stored REG_DWORD as an unsigned decimal, or "absent"
    local v; v=$(reg_value "$1")
    case "$v" in REG_DWORD\ 0x*) printf '%u\n' "${v#REG_DWORD }" ;; "") echo absent ;; *) echo "$v" ;; esac
}
reg_set_dword() { wine_reg_set "$KEY" "$1" REG_DWORD "$2"; }
reg_set_sz() { wine_reg_set "$KEY" "$1" REG_SZ "$2"; }
reg_clear() { wine_reg_delete "$KEY"; }

saver_pid=
saver_rc=
start_saver() {  # start_saver LOG ARGS...: the saver in the background
    local log=$1; shift
    timeout -k 5 120 wine "$SCR" "$@" </dev/null >"$OUT/$log.out" 2>"$OUT/$log.err" &
    saver_pid=$!
    saver_rc=
}
alive() { [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; }
wait_exit() {  # wait_exit SECONDS: 0 when the saver ended; its exit code in saver_rc
    wait_until "$1" ended || return 1
    wait "$saver_pid" 2>/dev/null; saver_rc=$?; saver_pid=
    return 0
}
ended() { ! alive; }
stop_saver() {
    if alive; then kill "$saver_pid" 2>/dev/null; wait "$saver_pid" 2>/dev/null; fi
    saver_pid=
}
trap stop_saver EXIT

# The saver processes of this file still running in this prefix (the Wine loader's and
# the program's own), and the saver windows still open. Other prefixes' runs of the same
# file, side by side with this one, are not ours, nor those of another root's (a second
# checkout in a chroot has the same paths).
leftover_pids() {  # processes whose program is this saver file (Wine names them by it)
    local p first root
    root=$(readlink /proc/self/root)
    for p in $(pgrep -f -- "$(basename "$SCR")"); do
        first=$(tr '\0' '\n' 2>/dev/null <"/proc/$p/cmdline" | head -n 1)  # it may have ended
        { [ "$first" = "$SCR" ] || [ "$first" = "Z:${SCR//\//\\}" ]; } &&
            [ "$(readlink "/proc/$p/root" 2>/dev/null)" = "$root" ] &&
            tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$p"
    done
}
leftover_processes() { leftover_pids | wc -l; }
saver_window_count() { probe windows D3DSaverWndClass | wc -l; }
# leftover_details: what each leftover saver process is doing, for a failed check's log:
# its pid and state, then each thread's name, state and kernel wait channel.
leftover_details() {
    local p t
    for p in $(leftover_pids); do
        echo "leftover process $p: $(awk '/^State:/ { print $2, $3 }' "/proc/$p/status" 2>/dev/null)"
        for t in /proc/$p/task/*; do
            echo "  thread ${t##*/} $(cat "$t/comm" 2>/dev/null): $(awk '/^State:/ { print $2 }' "$t/status" 2>/dev/null) $(cat "$t/wchan" 2>/dev/null)"
        done
    done
}

# Screen positions: centre of control ID in dialog HANDLE (from "controls").
control_centre() { probe controls "$1" | awk -F'\t' -v id="$2" '$1 == id { print $6; exit }' | tr , ' '; }
# Keys go to the window under the pointer (Xvfb without a window manager keeps the
# input focus at PointerRoot): put the pointer on dialog HANDLE and wait until it
# is in front, before keys are sent to it.
point_at_dialog() {
    local l t r b
    IFS=, read -r l t r b < <(probe windows '#32770' | awk -F'\t' -v h="$1" '$1 == h { print $4 }')
    [ -n "${b:-}" ] && xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2))
    probe front "$1" 10 >/dev/null
}
click_at() { xdotool mousemove "$1" "$2" click 1; }
presents() { grep -c 'd3d8_device_Present' "$1" 2>/dev/null || true; }
shot() { import -window root "$OUT/$1.png" 2>/dev/null; }

# night_picture NAME: takes screenshot NAME until it shows the night scene, for a minute
# at most; sets mean, spread and bright (per cent of white) of its last one and succeeds
# when that is the scene: neither the error display (mean about 5) nor a flat fill.
night_picture() { wait_until 60 night_shot "$1"; }
night_shot() {
    shot "$1"
    read -r mean spread bright < <(convert "$OUT/$1.png" -colorspace Gray \
        -format '%[fx:int(100*mean)] %[fx:int(100*standard_deviation)] %[fx:int(100*maxima)]\n' info: 2>/dev/null)
    [ "${mean:-0}" -ge 10 ] && [ "${mean:-100}" -le 50 ] && [ "${spread:-0}" -ge 2 ] && [ "${bright:-0}" -ge 60 ]
}

# open_popup SECONDS NAME: another program's window for SECONDS (the probe's popup),
# its handle in popup_handle and the probe's job in popup_pid. The handle's file is
# emptied here, not by the background job's redirection, which may come only after the
# wait has read a handle an earlier run left.
open_popup() {
    popup_file=$OUT/$2.out popup_handle=
    : >"$popup_file"
    timeout -k 2 30 wine "$PROBE" popup "$1" </dev/null >"$popup_file" 2>/dev/null &
    popup_pid=$!
    wait_until 60 popup_written
    popup_handle=$(tr -d '\r' <"$popup_file" | head -n 1)
}
popup_written() { [ -s "$popup_file" ]; }

# preview_child PARENT: the saver's window inside window PARENT, once it is there
# (a minute at most), or nothing.
preview_child() {
    child=
    wait_until 60 saver_child_of "$1"
    echo "$child"
}
saver_child_of() { child=$(probe children "$1" | awk -F'\t' '$1 == "D3DSaverWndClass"'); [ -n "$child" ]; }

# saver_window_shown: the saver has a window, its line in `window_line`.
saver_window_shown() { window_line=$(probe windows D3DSaverWndClass | head -n 1); [ -n "$window_line" ]; }
# screensaver_running: the system's screen-saver flag is set, which the saver does once
# its devices exist: it is running and takes input.
screensaver_running() { [ "$(probe screensaver)" = "running 1" ]; }
# drawn_or_end LOG: more than ten frames presented in LOG (a +d3d8 trace), or the saver ended
drawn_or_end() { [ "$(presents "$1")" -gt 10 ] || ! alive; }
# window_or_end: the saver's first window (its handle in `window`), or the saver ended
window_or_end() { window=$(probe windows D3DSaverWndClass | head -n 1 | cut -f1); [ -n "$window" ] || ! alive; }
# nothing_left: no saver process and no saver window.
nothing_left() { [ "$(leftover_processes) $(saver_window_count)" = "0 0" ]; }
