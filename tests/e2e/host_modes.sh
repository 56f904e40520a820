#!/bin/bash
# Runs the built saver in its window modes under Wine and Xvfb and checks what a
# user would see: the windows, the cursor, the frames, and how each mode ends.
#
#   tests/e2e/host_modes.sh PATH/TO/Velmaris.scr [DISPLAY_NUMBER]
#
# DISPLAY_NUMBER (default 15): an X server already running there is used,
# otherwise the script starts Xvfb 1024x768x24 on it and stops it at the end.
# WINEPREFIX defaults to build/wineprefix of this tree; it is created when missing.
# Other Wine programs running in the same prefix at the same time (on any X
# display) share its foreground window: one of them coming up deactivates the
# full-screen saver, which then ends as it should. Give a concurrent run a
# prefix of its own.
# Screenshots and logs stay in $E2E_OUT (default: a new directory under /tmp).
# Ends with "N passed, N failed"; the exit code is 0 only when nothing failed.
set -u

scr=${1:?usage: host_modes.sh PATH/TO/Velmaris.scr [DISPLAY_NUMBER]}
display_number=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scr=$(cd "$(dirname "$scr")" && pwd)/$(basename "$scr")
[ -f "$scr" ] || { echo "no such file: $scr" >&2; exit 2; }

export DISPLAY=:$display_number
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=-all
base_overrides="mscoree,mshtml="
export WINEDLLOVERRIDES=$base_overrides
out=${E2E_OUT:-$(mktemp -d /tmp/velmaris-e2e.XXXXXX)}
mkdir -p "$out"
source "$root/scripts/require.sh"
source "$here/wait.sh"
require wine wineserver Xvfb xdpyinfo xdotool import convert i686-w64-mingw32-gcc
convert_tool=/usr/bin/convert
[ -x "$convert_tool" ] || convert_tool=convert

passed=0
failed=0
check() {  # check NAME CONDITION-EXIT-CODE [DETAIL]
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1)); echo "ok   $1"
    else
        failed=$((failed + 1)); echo "FAIL $1${3:+ ($3)}"
    fi
}

xvfb_pid=
cleanup() {
    [ -n "${saver_pid:-}" ] && kill "$saver_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1024x768x24 >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
fi
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

if [ ! -d "$WINEPREFIX" ]; then
    wineserver -p
    wine wineboot </dev/null >"$out/wineboot.log" 2>&1
fi

# The helper programs, built for the same Wine.
cc=i686-w64-mingw32-gcc
$cc -O2 -Wall -Wextra -o "$out/wintool.exe" "$here/wintool.c" || exit 2
$cc -O2 -Wall -Wextra -o "$out/preview_parent.exe" "$here/preview_parent.c" -lgdi32 || exit 2

wintool() { wine "$out/wintool.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
saver_windows() { wintool list | awk -F'\t' '$3 == "D3DSaverWndClass"'; }
shot() { import -display "$DISPLAY" -window root "$out/$1.png"; }
alive() { kill -0 "$saver_pid" 2>/dev/null; }

# start_saver LOGNAME ARGS... : runs the saver in the background.
start_saver() {
    local log=$1; shift
    wine "$scr" "$@" </dev/null >"$out/$log.out" 2>"$out/$log.err" &
    saver_pid=$!
}
# wait_for_window [SECONDS]: the first saver window line, or nothing.
wait_for_window() {
    window_line=
    wait_until "${1:-60}" window_or_end && [ -n "$window_line" ] && echo "$window_line"
}
window_or_end() { window_line=$(saver_windows | head -n 1); [ -n "$window_line" ] || ! alive; }
# wait_for_exit SECONDS: 0 and the exit code in $saver_rc when the saver ended.
wait_for_exit() {
    wait_until "$1" ended || return 1
    wait "$saver_pid"; saver_rc=$?; saver_pid=
}
ended() { ! alive; }
cursor_hidden() { [ "$(wintool cursor)" = hidden ]; }
# presents_above LOG N: more than N frames presented in LOG
presents_above() { [ "$(presents "$1")" -gt "$2" ]; }
# drawn_or_end LOG: more than 10 frames presented, or the saver ended
drawn_or_end() { presents_above "$1" 10 || ! alive; }
stop_saver() { [ -n "${saver_pid:-}" ] && { kill "$saver_pid" 2>/dev/null; wait "$saver_pid" 2>/dev/null; saver_pid=; }; }
field() { echo "$1" | cut -f"$2"; }
presents() { grep -c 'd3d8_device_Present' "$1" 2>/dev/null || true; }
# The white box of the error display: "WxH+X+Y" of the white pixels on screen.
white_box() { $convert_tool "$out/$1.png" -fuzz 10% -fill black +opaque white -format '%@' info:; }
# message_box_shown NAME: screenshot NAME shows the error display's box, in `box`
message_box_shown() { shot "$1"; box=$(white_box "$1"); [[ $box == [0-9][0-9]*x* ]] && [ "${box%%x*}" -ge 100 ]; }
# message_box_moved NAME BOX: screenshot NAME shows the box elsewhere than at BOX
message_box_moved() { message_box_shown "$1" && [ "${box#*+}" != "${2#*+}" ]; }

echo "saver: $scr"
echo "display $DISPLAY (${screen_w}x$screen_h), prefix $WINEPREFIX, output $out"

# --- /t: a captioned window, 600 x 400 client area at (50, 50), drawing frames.
WINEDEBUG=-all,trace+d3d8 start_saver t /t
line=$(wait_for_window)
check "/t opens a saver window" $?
check "/t window is titled Ocean" "$([ "$(field "$line" 4)" = Ocean ]; echo $?)" "$(field "$line" 4)"
check "/t client area is 600x400 at (50,50)" "$([ "$(field "$line" 6)" = 50,50,650,450 ]; echo $?)" \
    "$(field "$line" 6)"
check "/t window is top-level" "$([ "$(field "$line" 2)" = 0 ]; echo $?)"
# A loaded machine may take seconds to create the device: wait for it to draw.
wait_until 60 drawn_or_end "$out/t.err"
before=$(presents "$out/t.err")
xdotool key a; xdotool mousemove 20 20; xdotool mousemove 400 300; xdotool click 1
# It goes on drawing after the input; a second lets an ending on the input show.
wait_until 60 presents_above "$out/t.err" "$before"
sleep 1
after=$(presents "$out/t.err")
check "/t device presents frames" "$([ "$after" -gt "$before" ] && [ "$before" -gt 10 ]; echo $?)" \
    "$before then $after presents"
check "/t ignores keys, clicks and moves" "$(alive; echo $?)"
shot t-running
wintool close "$(field "$line" 1)" >/dev/null
wait_for_exit 15
check "/t ends when its window is closed" $?
check "/t exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)" "exit ${saver_rc:-none}"
stop_saver

# --- /s: a top-most window over the whole screen, no cursor, ends on a key.
start_saver s-key /s
line=$(wait_for_window)
check "/s opens a saver window" $?
check "/s window covers the screen" "$([ "$(field "$line" 5)" = "0,0,$screen_w,$screen_h" ]; echo $?)" \
    "$(field "$line" 5)"
style=$(field "$line" 7); exstyle=$(field "$line" 8)
check "/s window is a top-most popup" \
    "$([ $((style & 0x80000000)) -ne 0 ] && [ $((exstyle & 0x8)) -ne 0 ]; echo $?)" "style $style ex $exstyle"
wait_until 60 cursor_hidden
check "/s hides the cursor" "$([ "$(wintool cursor)" = hidden ]; echo $?)"
shot s-running
check "/s still runs before any input" "$(alive; echo $?)"
xdotool key space
wait_for_exit 15
check "/s ends on a key press" $?
check "/s exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)" "exit ${saver_rc:-none}"
stop_saver

# --- /s: ends on the sixth change of mouse position. Wine gives every new window
# one move of its own at the resting position, which counts like a real one, so
# the fifth real move may already end it; four never do.
xdotool mousemove 512 384
WINEDEBUG=-all,trace+d3d8 start_saver s-mouse /s
wait_for_window >/dev/null
# Past its start, in its loop: drawing frames.
wait_until 60 drawn_or_end "$out/s-mouse.err"
moves=0
for i in 1 2 3 4 5 6; do
    xdotool mousemove $((100 + 37 * i)) $((100 + 23 * i))
    moves=$i
    # Give the saver time to take each move: X folds motions a busy client has not read.
    sleep 1
    if [ "$i" -eq 4 ]; then check "/s survives four mouse moves" "$(alive; echo $?)"; fi
    alive || break
done
wait_for_exit 10
check "/s ends on mouse moves (ended after move $moves)" "$([ "$moves" -ge 5 ] && ! alive; echo $?)"
stop_saver

# --- /p: draws in a child of another program's window, ends when it is destroyed.
WINEDEBUG=-all,trace+d3d8 wine "$out/preview_parent.exe" "$scr" 4000 </dev/null >"$out/p.out" 2>"$out/p.err"
rc=$?
tr -d '\r' <"$out/p.out" >"$out/p.txt"
check "/p creates its window as a child of the given one" \
    "$(grep -q '^child D3DSaverWndClass Ocean 320x240$' "$out/p.txt"; echo $?)" "$(grep child "$out/p.txt")"
check "/p device presents frames" "$([ "$(presents "$out/p.err")" -gt 10 ]; echo $?)" \
    "$(presents "$out/p.err") presents"
check "/p ends with exit code 0 when the parent window is destroyed" \
    "$([ $rc -eq 0 ] && grep -q '^exit 0$' "$out/p.txt"; echo $?)" "$(tail -n 1 "$out/p.txt")"

# --- /p without a usable parent: ends at once, cleanly.
for arg in "/p" "/p 1234567"; do
    # shellcheck disable=SC2086
    start_saver p-none $arg
    wait_for_exit 15
    ended=$?
    check "$arg without a parent window ends by itself" $ended
    check "$arg without a parent window exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)"
    stop_saver
done

# --- Without Direct3D 8: the drifting message 2101.
export WINEDLLOVERRIDES="$base_overrides;d3d8=d"
start_saver s-nod3d /s
wait_for_window >/dev/null
wait_until 60 message_box_shown s-nod3d-1
box1=$box
wait_until 30 message_box_moved s-nod3d-2 "$box1"
box2=$box
check "/s without Direct3D shows a 300x150 message box" \
    "$([[ $box1 == 298x148+* || $box1 == 300x150+* ]]; echo $?)" "$box1"
check "/s without Direct3D: the box drifts" "$([ "${box1#*+}" != "${box2#*+}" ]; echo $?)" "$box1 then $box2"
check "/s without Direct3D still runs before any input" "$(alive; echo $?)"
xdotool key space
wait_for_exit 15
check "/s without Direct3D still ends on a key press" $?
check "/s without Direct3D exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)"
stop_saver

start_saver t-nod3d /t
line=$(wait_for_window)
wait_until 60 message_box_shown t-nod3d
xdotool key space; xdotool click 1
sleep 1  # time for an ending on the input to show
shot t-nod3d
box=$(white_box t-nod3d)
IFS='x+' read -r bw bh bx by <<<"$box"
check "/t without Direct3D shows the message inside its window" \
    "$([ "${bw:-0}" -ge 290 ] && [ "${bx:-0}" -ge 50 ] && [ $((bx + bw)) -le 650 ] && [ "${by:-0}" -ge 50 ] && \
       [ $((by + bh)) -le 450 ]; echo $?)" "$box"
check "/t without Direct3D stays open on input" "$(alive; echo $?)"
wintool close "$(field "$line" 1)" >/dev/null
wait_for_exit 15
check "/t without Direct3D ends when closed" $?
check "/t without Direct3D exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)"
stop_saver
export WINEDLLOVERRIDES=$base_overrides

echo "screenshots and logs: $out"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
