#!/bin/bash
# The command-line forms a user or the system may give, each run from outside and
# judged by what appears: the configuration dialog, the test window, the full-screen
# saver, or nothing (the password change, /a). Also what ends the full-screen saver
# (a click, another program taking the front) and the screen-saver flag it leaves.
#
#   tests/e2e/check_switches.sh SCR PROBE OUT
set -u
SCR=$(realpath "$1") PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# What the saver shows for ARGS: "configure", "window", "fullscreen", "none" (ended
# with nothing on screen), "running" (nothing appeared and it did not end).
# Ends it the way a user would; the outcome in `got`, the exit code in saver_rc.
outcome() {
    local log=$1; shift
    kind=running
    start_saver "$log" "$@"
    wait_until 60 shown_something
    case $kind in
        configure) point_at_dialog "$(probe wait "Velmaris Screensaver" 5)"; xdotool key Escape ;;
        fullscreen) wait_until 60 screensaver_running; xdotool key space ;;
        window) xdotool key space
                sleep 0.5
                alive || kind="window that ended on a key"
                probe close "$(echo "$window_line" | cut -f1)" >/dev/null ;;
    esac
    wait_exit 15 || { kind="$kind, did not end"; stop_saver; }
    got=$kind
}
shown_something() {  # sets kind to what the saver shows, or fails while it shows nothing
    if [ -n "$(probe windows '#32770' | awk -F'\t' '$3 == "Velmaris Screensaver"')" ]; then kind=configure; return 0; fi
    if saver_window_shown; then
        if [ "$(echo "$window_line" | cut -f4)" = "0,0,$screen_w,$screen_h" ]; then kind=fullscreen; else kind=window; fi
        return 0
    fi
    if ! alive; then kind=none; return 0; fi
    return 1
}

# The path the saver is started from: with a space and a dash in it, quoted by
# Wine on the command line, so only a switch after it may count.
odd_dir="$OUT/odd -s dir"
mkdir -p "$odd_dir"
cp "$SCR" "$odd_dir/Velmaris.scr"

while IFS='|' read -r args expected; do
    [ -z "$args" ] && continue
    scr_used=$SCR
    case $args in
        "(none)") set -- ;;
        "(odd path)") scr_used="$odd_dir/Velmaris.scr"; set -- ;;
        "(odd path) /t") scr_used="$odd_dir/Velmaris.scr"; set -- /t ;;
        *) read -r -a words <<<"$args"; set -- "${words[@]}" ;;
    esac
    SCR_SAVED=$SCR; SCR=$scr_used
    outcome "switch" "$@"
    SCR=$SCR_SAVED
    check "switch $args: $expected" "$(is "$got" "$expected")" "got: $got"
    check "switch $args: exit code 0" "$(is "${saver_rc:-none}" 0)" "exit ${saver_rc:-none}"
done <<'EOF'
(none)|configure
/c|configure
-C|configure
word|configure
word /t|window
(odd path)|configure
(odd path) /t|window
/t|window
-T|window
/T:5|window
/s|fullscreen
-S|fullscreen
/x|fullscreen
/|fullscreen
/a|none
-A|none
EOF

# /c:HANDLE: the dialog is owned by the window given.
open_popup 8 owner
owner=$popup_handle
start_saver c-owner "/c:$owner"
dialog=$(probe wait "Velmaris Screensaver" 15)
point_at_dialog "$dialog"
line=$(probe windows '#32770' | awk -F'\t' -v h="$dialog" '$1 == h')
check "/c:HANDLE dialog is owned by that window" "$(is "$(echo "$line" | cut -f2)" "$owner")" "$line, owner $owner"
xdotool key Escape
wait_exit 15; check "/c:HANDLE ends on Cancel with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
wait "$popup_pid" 2>/dev/null

# /P<handle> written together: draws in a child of that window, outlives input, ends
# when the window goes.
open_popup 6 owner-joined
parent=$popup_handle
start_saver p-joined "/P$parent"
child=$(preview_child "$parent")
check "/P<handle> opens its window inside the given one" "$([ -n "$child" ]; echo $?)"
xdotool mousemove 150 150 key space click 1
sleep 0.5
check "/P<handle> ignores input" "$(alive; echo $?)"
wait "$popup_pid" 2>/dev/null
wait_exit 15
check "/P<handle> ends when its parent is destroyed, exit code 0" "$(is "${saver_rc:-none}" 0)" "exit ${saver_rc:-none}"
stop_saver

# /s: a click ends it; so does another program coming to the front. The
# screen-saver flag is set while it runs and cleared when it ends.
for how in click front; do
    start_saver "s-$how" /s
    wait_until 60 saver_window_shown
    # The flag is set once the devices exist, which takes a while on a loaded machine.
    wait_until 60 screensaver_running
    check "/s ($how) sets the screen-saver flag while it runs" "$(is "$(probe screensaver)" "running 1")"
    if [ $how = click ]; then
        # The night scene: dark on the whole but not black (sky and sea), with bright
        # parts (sails, moon, glitter); the error display is a white box on black.
        # Seen from afar, with the moon behind the camera, sky and sea are close in
        # brightness: such a frame spreads only 4 %, a flat fill 0.
        # The first frames may take a few seconds to come.
        night_picture s-picture
        check "/s draws a night picture over the screen" $? \
            "mean ${mean:-?}% spread ${spread:-?}% brightest ${bright:-?}%"
    fi
    if [ $how = click ]; then xdotool click 1; else probe popup 2 >/dev/null; fi
    wait_exit 15
    check "/s ends on $how with exit code 0" "$(is "${saver_rc:-none}" 0)" "exit ${saver_rc:-none}"
    stop_saver
    check "/s ($how) clears the screen-saver flag" "$(is "$(probe screensaver)" "running 0")"
done

# /s: repeated moves to the same place are not moves.
xdotool mousemove 300 300
start_saver s-same /s
wait_until 60 saver_window_shown
wait_until 60 screensaver_running
for _ in 1 2 3 4 5 6 7 8; do xdotool mousemove 300 300; sleep 0.1; done
sleep 0.5
check "/s survives moves to the resting place" "$(alive; echo $?)"
xdotool key Escape
wait_exit 15
stop_saver

wait_until 30 nothing_left
check "no saver process left" "$(is "$(leftover_processes)" 0)"
check "no saver window left" "$(is "$(saver_window_count)" 0)"
summary
