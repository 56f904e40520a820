#!/bin/bash
# Runs the built saver in its window modes under Wine and checks what a user would
# see: the windows, the cursor, the frames, and how each mode ends.
#
#   tests/e2e/host_modes.sh SCR PROBE OUT
#
# PROBE is e2e_probe.exe of the same build; preview_parent.exe is taken from its
# folder. Uses DISPLAY and WINEPREFIX as given (tests/e2e/run.sh gives it its own):
# other Wine programs in the same prefix share its foreground window, and one of them
# coming up deactivates the full-screen saver, which then ends as it should.
# Screenshots and logs go to OUT. Ends with "N passed, M failed".
set -u
SCR=$(realpath "$1") PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
[ -f "$SCR" ] || { echo "no such file: $SCR" >&2; exit 2; }
preview_parent=$(dirname "$(realpath "$PROBE")")/preview_parent.exe
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Every window's line of "probe list": handle, parent, class, text, window rectangle,
# client rectangle on the screen, style, extended style, visibility.
saver_windows() { probe list | awk -F'\t' '$3 == "D3DSaverWndClass"'; }
# wait_for_window [SECONDS]: the first saver window line, or nothing.
wait_for_window() {
    window_line=
    wait_until "${1:-60}" window_line_or_end && [ -n "$window_line" ] && echo "$window_line"
}
window_line_or_end() { window_line=$(saver_windows | head -n 1); [ -n "$window_line" ] || ! alive; }
cursor_hidden() { [ "$(probe cursor)" = hidden ]; }
# presents_above LOG N: more than N frames presented in LOG
presents_above() { [ "$(presents "$1")" -gt "$2" ]; }
field() { echo "$1" | cut -f"$2"; }
# The white box of the error display: "WxH+X+Y" of the white pixels on screen.
white_box() { convert "$OUT/$1.png" -fuzz 10% -fill black +opaque white -format '%@' info:; }
# message_box_shown NAME: screenshot NAME shows the error display's box, in `box`
message_box_shown() { shot "$1"; box=$(white_box "$1"); [[ $box == [0-9][0-9]*x* ]] && [ "${box%%x*}" -ge 100 ]; }
# message_box_moved NAME BOX: screenshot NAME shows the box elsewhere than at BOX
message_box_moved() { message_box_shown "$1" && [ "${box#*+}" != "${2#*+}" ]; }

echo "saver: $SCR"
echo "display $DISPLAY (${screen_w}x$screen_h), prefix $WINEPREFIX, output $OUT"

# --- /t: a captioned window, 600 x 400 client area at (50, 50), drawing frames.
WINEDEBUG=-all,trace+d3d8 start_saver t /t
line=$(wait_for_window)
check "/t opens a saver window" $?
check "/t window is titled Ocean" "$([ "$(field "$line" 4)" = Ocean ]; echo $?)" "$(field "$line" 4)"
check "/t client area is 600x400 at (50,50)" "$([ "$(field "$line" 6)" = 50,50,650,450 ]; echo $?)" \
    "$(field "$line" 6)"
check "/t window is top-level" "$([ "$(field "$line" 2)" = 0 ]; echo $?)"
# A loaded machine may take seconds to create the device: wait for it to draw.
wait_until 60 drawn_or_end "$OUT/t.err"
before=$(presents "$OUT/t.err")
xdotool key a; xdotool mousemove 20 20; xdotool mousemove 400 300; xdotool click 1
# It goes on drawing after the input; a second lets an ending on the input show.
wait_until 60 presents_above "$OUT/t.err" "$before"
sleep 1
after=$(presents "$OUT/t.err")
check "/t device presents frames" "$([ "$after" -gt "$before" ] && [ "$before" -gt 10 ]; echo $?)" \
    "$before then $after presents"
check "/t ignores keys, clicks and moves" "$(alive; echo $?)"
shot t-running
probe close "$(field "$line" 1)" >/dev/null
wait_exit 15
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
check "/s hides the cursor" "$([ "$(probe cursor)" = hidden ]; echo $?)"
shot s-running
check "/s still runs before any input" "$(alive; echo $?)"
xdotool key space
wait_exit 15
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
wait_until 60 drawn_or_end "$OUT/s-mouse.err"
moves=0
for i in 1 2 3 4 5 6; do
    xdotool mousemove $((100 + 37 * i)) $((100 + 23 * i))
    moves=$i
    # Give the saver time to take each move: X folds motions a busy client has not read.
    sleep 1
    if [ "$i" -eq 4 ]; then check "/s survives four mouse moves" "$(alive; echo $?)"; fi
    alive || break
done
wait_exit 10
check "/s ends on mouse moves (ended after move $moves)" "$([ "$moves" -ge 5 ] && ! alive; echo $?)"
stop_saver

# --- /p: draws in a child of another program's window, ends when it is destroyed.
WINEDEBUG=-all,trace+d3d8 timeout -k 5 60 wine "$preview_parent" "$SCR" 4000 </dev/null >"$OUT/p.out" 2>"$OUT/p.err"
rc=$?
tr -d '\r' <"$OUT/p.out" >"$OUT/p.txt"
check "/p creates its window as a child of the given one" \
    "$(grep -q '^child D3DSaverWndClass Ocean 320x240$' "$OUT/p.txt"; echo $?)" "$(grep child "$OUT/p.txt")"
check "/p device presents frames" "$([ "$(presents "$OUT/p.err")" -gt 10 ]; echo $?)" \
    "$(presents "$OUT/p.err") presents"
check "/p ends with exit code 0 when the parent window is destroyed" \
    "$([ $rc -eq 0 ] && grep -q '^exit 0$' "$OUT/p.txt"; echo $?)" "$(tail -n 1 "$OUT/p.txt")"

# --- /p without a usable parent: ends at once, cleanly.
for arg in "/p" "/p 1234567"; do
    # shellcheck disable=SC2086
    start_saver p-none $arg
    wait_exit 15
    ended=$?
    check "$arg without a parent window ends by itself" $ended
    check "$arg without a parent window exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)"
    stop_saver
done

# --- Without Direct3D 8: the drifting message 2101.
export WINEDLLOVERRIDES="$BASE_OVERRIDES;d3d8=d"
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
wait_exit 15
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
probe close "$(field "$line" 1)" >/dev/null
wait_exit 15
check "/t without Direct3D ends when closed" $?
check "/t without Direct3D exit code 0" "$([ "${saver_rc:-1}" -eq 0 ]; echo $?)"
stop_saver
export WINEDLLOVERRIDES=$BASE_OVERRIDES

echo "screenshots and logs: $OUT"
summary
