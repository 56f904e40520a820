#!/bin/bash
# The saver on a desk with two monitors side by side: an X server of its own with two
# 1024 x 768 outputs (two_monitors_server.sh) and a Wine prefix of its own bound to it.
# /s puts one window on each monitor and shows the two halves of one double-wide
# picture, swapped with "AllScreensSame"; "Leave Black" keeps one monitor black; a key,
# a click or mouse moves on either monitor end it, leaving nothing running; /c shows
# the display settings with a page per monitor and OK writes "Screen 1" and
# "Screen 2"; /t and the preview are as on one monitor. No column at the seam or the
# outer edges stands out as a line (seam.sh), and /s runs once more with the second
# monitor left of the primary.
#
#   tests/e2e/check_two_monitors.sh SCR PROBE MONITORS_PROBE OUT
#
# PROBE is e2e_probe.exe and MONITORS_PROBE two_monitors_probe.exe of the same build.
# The prefix is TWO_MONITORS_PREFIX (default: OUT/../../wineprefix-two-monitors),
# created on first use; its Wine server is stopped at the end, as is the X server.
set -u
SCR=$(realpath "$1") PROBE=$2 MPROBE=$3 OUT=$4
mkdir -p "$OUT"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/seam.sh"

w=1024 h=768
# two_monitor_server DIR [SIDE]: the server on the first free display from 140 up, its
# number in n and its pid in xorg_pid. A number another server takes between the look
# and the start makes ours fail there: then the next one.
two_monitor_server() {
    n=140
    while [ $n -lt 200 ]; do
        if [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; then n=$((n + 1)); continue; fi
        xorg_pid=$("$here/two_monitors_server.sh" "$n" "$1" "${w}x${h}" "${2:-right-of}") && return 0
        [ -e /tmp/.X$n-lock ] || return 1
        n=$((n + 1))
    done
    return 1
}
if ! two_monitor_server "$OUT/xorg"; then
    check "an X server with two monitors starts (see $OUT/xorg)" 1
    summary; exit
fi
export DISPLAY=:$n
export WINEPREFIX=$(realpath -m "${TWO_MONITORS_PREFIX:-$OUT/../../wineprefix-two-monitors}")
finish() {
    stop_saver
    timeout 30 wineserver -k </dev/null >/dev/null 2>&1
    kill "$xorg_pid" 2>/dev/null
}
trap finish EXIT
mkdir -p "$WINEPREFIX"
timeout 30 wineserver -p </dev/null >/dev/null 2>&1
timeout 120 wine wineboot </dev/null >"$OUT/wineboot.log" 2>&1
caption_font_into_prefix

mprobe() { timeout -k 2 30 wine "$MPROBE" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# --- What the system reports: the monitors, their settings, the adapters.
mprobe monitors >"$OUT/monitors.txt"
check "two monitors side by side" \
    "$(is "$(grep '^monitor' "$OUT/monitors.txt" | tr '\n' ';')" \
        "monitor \\\\.\\DISPLAY1 0,0,$w,$h primary 1;monitor \\\\.\\DISPLAY2 $w,0,$((2 * w)),$h primary 0;")" \
    "$(grep '^monitor' "$OUT/monitors.txt" | tr '\n' ';')"
# Without the X RandR library of the build's word size, Wine gives the second monitor 0 x 0.
check "the second monitor's settings know its place and size (libxrandr2 of this word size)" \
    "$(grep -q "^device \\\\\\\\.\\\\DISPLAY2 flags 0x[0-9a-f]* settings 1 $w,0 ${w}x$h\$" "$OUT/monitors.txt"; echo $?)" \
    "$(grep 'DISPLAY2' "$OUT/monitors.txt" | head -n 1)"
check "two Direct3D adapters, one per monitor" \
    "$(is "$(grep -c '^adapter [01] monitor \\\\.\\DISPLAY[12] mode' "$OUT/monitors.txt")" 2)"

# --- Pictures. Gray levels of a part of the last shot (x y width height): mean and
# brightest in per cent.
levels() {
    convert "$OUT/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray \
        -format '%[fx:int(100*mean)] %[fx:int(100*maxima)]\n' info: 2>/dev/null
}
drawn() { local m b; read -r m b < <(levels "$@"); [ "${m:-0}" -ge 8 ] && [ "${b:-0}" -ge 40 ]; }
black() { local m b; read -r m b < <(levels "$@"); [ "${b:-100}" -le 2 ]; }
# The x of the yacht in the part X0..X0+WIDTH of a shot: the column with the most
# pixels of its teak deck, the only warm colour of the night picture (sky and sea are
# blue and green, moon, stars, sails and glitter grey to white). Taken at half size.
yacht_x() {
    convert "$OUT/$1.png" -crop "${3}x$h+$2+0" +repage -scale 50% -fx 'r-b>0.12' -colorspace Gray \
        -scale "$(($3 / 8))x1!" -depth 16 txt:- 2>/dev/null |
        awk -F'[,:() ]+' 'NR > 1 { v = $4 + 0; if (v > best) { best = v; at = $1 * 8 + 4 } } END { if (best > 0) print at; else print "none" }'
}
# yacht_distance NAME X0 WIDTH CENTRE: five shots, the median distance of the yacht
# from CENTRE (in the part's own x), or "none" when no shot showed the sails.
yacht_distance() {
    local name=$1 i x
    for i in 1 2 3 4 5; do
        shot "$name-$i"; x=$(yacht_x "$name-$i" "$2" "$3")
        [ "$x" != none ] && echo $((x > $4 ? x - $4 : $4 - x))
        sleep 0.7
    done | sort -n | awk '{ d[NR] = $1 } END { if (NR) print d[int((NR + 1) / 2)]; else print "none" }'
}

# saver_windows: "l,t,r,b" of each saver window, sorted.
saver_windows() { probe windows D3DSaverWndClass | cut -f4 | sort | tr '\n' ' '; }
two_windows="0,0,$w,$h $w,0,$((2 * w)),$h "

# full_screen NAME: /s until both windows exist and WHICH halves are drawn ("both",
# "left", "right"); a shot NAME.png. Sets `windows`.
full_screen() {
    local name=$1 which=$2 i
    start_saver "$name" /s
    wait_until 60 two_saver_windows
    windows=$(saver_windows)
    wait_until 60 halves_drawn "$name" "$which"
}
two_saver_windows() { [ "$(probe windows D3DSaverWndClass | wc -l)" -ge 2 ]; }
halves_drawn() {  # halves_drawn NAME WHICH: a shot NAME with WHICH halves drawn
    shot "$1"
    case $2 in
        both) drawn "$1" 0 0 $w $h && drawn "$1" $w 0 $w $h ;;
        left) drawn "$1" 0 0 $w $h ;;
        right) drawn "$1" $w 0 $w $h ;;
    esac
}
# end_by HOW X: ends the saver with a key, a click or six mouse moves with the pointer
# on the monitor at X; checks it ends cleanly and leaves nothing behind.
end_by() {
    local how=$1 x=$2 k
    xdotool mousemove "$x" 300
    sleep 0.5
    case $how in
        key) xdotool key space ;;
        click) xdotool click 1 ;;
        moves) for k in 1 2 3 4 5 6 7; do xdotool mousemove $((x + 37 * k)) $((300 + 23 * k)); sleep 1; alive || break; done ;;
    esac
    wait_exit 15 || stop_saver
    local where=left; [ "$x" -ge $w ] && where=right
    check "$current: ends on $how on the $where monitor, exit code 0" "$(is "${saver_rc:-none}" 0)" "exit ${saver_rc:-none}"
    check "$current: no assertion or crash on the way out" \
        "$(! grep -qE 'Assertion failed|starting debugger|Unhandled exception' "$OUT/$current.err"; echo $?)" \
        "$(grep -m1 -E 'Assertion|debugger|Unhandled' "$OUT/$current.err")"
    wait_until 30 nothing_left
    local left; left="$(leftover_processes) $(saver_window_count)"
    check "$current: no saver process or window left" "$(is "$left" "0 0")" "processes and windows: $left"
    [ "$left" = "0 0" ] || leftover_details
}
# The second monitor left of the primary, where Windows gives it negative coordinates: a
# new X server with that layout and the prefix's Wine server started again on it, then one
# run of /s with its halves checked, ended by a key. The units follow the monitors'
# order, primary first, so the primary (on the right here) shows the left half and the
# second monitor the right half: the yacht near the desk's outer edges, and the right
# half's own left edge at the desk's first column ("AllScreensSame" joins them).
left_of_primary() {
    current=left-of
    timeout 30 wineserver -k </dev/null >/dev/null 2>&1
    kill "$xorg_pid" 2>/dev/null
    if ! two_monitor_server "$OUT/xorg-left-of" left-of; then
        check "left of the primary: an X server with that layout starts (see $OUT/xorg-left-of)" 1
        return
    fi
    export DISPLAY=:$n
    timeout 30 wineserver -p </dev/null >/dev/null 2>&1
    reg_clear
    full_screen left-of both
    check "left of the primary, /s: one window on each monitor" \
        "$(is "$windows" "$(printf '%s\n' "-$w,0,0,$h" "0,0,$w,$h" | sort | tr '\n' ' ')")" "$windows"
    d=$(yacht_distance left-of 0 $((2 * w)) $w)
    check "left of the primary, /s: the primary shows the left half (the yacht near the outer edges)" \
        "$([ "$d" != none ] && [ "$d" -gt $((w / 2)) ]; echo $?)" "median distance from the seam $d"
    seam_shots left-of
    end_by key 300
    check_seam left-of "left of the primary, /s"
}

# The yacht lies near the seam when the halves join as one picture, and near the outer
# edges when they are swapped: the look-at point wanders at most 30 from the yacht
# seen from at least 50 away, some 600 of the 2048 pixels (the wide view is about 90
# degrees) and mostly far less.
reg_clear
current=spanned
full_screen spanned both
check "/s: one window on each monitor" "$(is "$windows" "$two_windows")" "$windows"
check "/s: both monitors show the picture" \
    "$(drawn spanned 0 0 $w $h && drawn spanned $w 0 $w $h; echo $?)" "left $(levels spanned 0 0 $w $h), right $(levels spanned $w 0 $w $h)"
d=$(yacht_distance spanned 0 $((2 * w)) $w)
check "/s: the halves join at the seam (the yacht near it)" "$([ "$d" != none ] && [ "$d" -lt $((w / 2)) ]; echo $?)" \
    "median distance from the seam $d"
seam_shots spanned
end_by key $((w + 300))
check_seam spanned "/s"

reg_set_dword AllScreensSame 1
current=swapped
full_screen swapped both
check "/s, AllScreensSame: one window on each monitor" "$(is "$windows" "$two_windows")" "$windows"
d=$(yacht_distance swapped 0 $((2 * w)) $w)
check "/s, AllScreensSame: the halves swapped (the yacht near the outer edges)" \
    "$([ "$d" != none ] && [ "$d" -gt $((w / 2)) ]; echo $?)" "median distance from the seam $d"
seam_shots swapped
end_by click 300
check_seam swapped "/s, AllScreensSame"

# --- /c: the display settings, a page per monitor; OK writes both screens' keys.
current=configure
reg_clear
start_saver configure /c
dialog=$(probe wait "Velmaris Screensaver" 20)
point_at_dialog "$dialog"
read -r x y < <(control_centre "$dialog" 1006)
click_at "$x" "$y"
settings=$(probe wait "Vedi Impostazioni" 15)
point_at_dialog "$settings"
tabs=$(mprobe tabs "$settings" 2000)
second_tab_selected() { [ "$(mprobe tabs "$settings" 2000)" = "2 tabs, selected 1" ]; }
check "/c: the display settings have a tab per monitor" "$(is "$tabs" "2 tabs, selected 0")" "$tabs"
shot settings-1
# The second tab: to the right of the first, on the tab control's top row.
IFS=, read -r tl tt tr tb < <(probe children "$settings" | awk -F"\t" '$1 == "SysTabControl32" { print $5; exit }')
click_at $((tl + 90)) $((tt + 10))
wait_until 30 second_tab_selected
check "/c: the second tab is selected by a click" "$(is "$(mprobe tabs "$settings" 2000)" "2 tabs, selected 1")" \
    "$(mprobe tabs "$settings" 2000)"
read -r x y < <(control_centre "$settings" 2008)
click_at "$x" "$y"
read -r x y < <(control_centre "$settings" 2015)
click_at "$x" "$y"
shot settings-2
read -r x y < <(control_centre "$settings" 1)
click_at "$x" "$y"
probe gone "$settings" 10 >/dev/null
point_at_dialog "$dialog"
read -r x y < <(control_centre "$dialog" 1)
click_at "$x" "$y"
wait_exit 15 || stop_saver
check "/c: OK ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
screen_values() {  # screen_values N: the values under "Screen N"
    local v line out=""
    for v in "Leave Black" "Disable Hardware" "Width" "Height" "Format"; do
        line=$(wine_reg_value "$KEY\\Screen $1" "$v")
        out+="$v=$(printf '%u' "$(echo "$line" | awk '{ print $NF }')" 2>/dev/null) "
    done
    line=$(wine_reg_value "$KEY\\Screen $1" "Adapter ID" | grep 'REG_BINARY')
    echo "${out}Adapter ID=$(echo "$line" | awk '{ print length($NF) / 2 }') bytes"
}
check "/c: OK writes Screen 1 as shown" \
    "$(is "$(screen_values 1)" "Leave Black=0 Disable Hardware=0 Width=0 Height=0 Format=0 Adapter ID=16 bytes")" "$(screen_values 1)"
check "/c: OK writes Screen 2 left black" \
    "$(is "$(screen_values 2)" "Leave Black=1 Disable Hardware=0 Width=0 Height=0 Format=0 Adapter ID=16 bytes")" "$(screen_values 2)"
check "/c: OK writes the swapped order" "$(is "$(reg_dword AllScreensSame)" 1)" "$(reg_dword AllScreensSame)"

# --- What /c wrote: the second monitor stays black, the first shows the whole picture.
current=leave-black
full_screen leave-black left
check "/s, Screen 2 left black: still a window on each monitor" "$(is "$windows" "$two_windows")" "$windows"
sleep 1
shot leave-black
check "/s, Screen 2 left black: the second monitor is black" "$(black leave-black $w 0 $w $h; echo $?)" \
    "$(levels leave-black $w 0 $w $h)"
check "/s, Screen 2 left black: the first shows the picture" "$(drawn leave-black 0 0 $w $h; echo $?)" \
    "$(levels leave-black 0 0 $w $h)"
# One unit shows the whole picture, looked at directly with the 60-degree view: the
# yacht stays nearer the middle of its monitor than its edges, where the left half of
# the wide picture would put it (at the seam, some 512 from the middle). The look-at
# point's wander moves it too: 116 and 124 from the middle were seen.
d=$(yacht_distance leave-black 0 $w $((w / 2)))
check "/s, Screen 2 left black: the first monitor shows the whole picture (the yacht near its middle)" \
    "$([ "$d" != none ] && [ "$d" -lt $((w / 4)) ]; echo $?)" "median distance from the middle $d"
end_by moves $((w + 200))

# The other monitor left black, and mouse moves on the first.
reg_clear
wine_reg_set "$KEY\\Screen 1" "Leave Black" REG_DWORD 1
current=leave-black-1
full_screen leave-black-1 right
sleep 1
shot leave-black-1
check "/s, Screen 1 left black: the first monitor black, the second shows the picture" \
    "$(black leave-black-1 0 0 $w $h && drawn leave-black-1 $w 0 $w $h; echo $?)" \
    "left $(levels leave-black-1 0 0 $w $h), right $(levels leave-black-1 $w 0 $w $h)"
end_by moves 200
reg_clear

# --- /t: one window on the first monitor, drawn, not ended by input.
current=window
start_saver window /t
wait_until 60 saver_window_shown
line=$(probe windows D3DSaverWndClass)
IFS=, read -r l t r b < <(echo "$line" | head -n 1 | cut -f4)
check "/t: one window, on the first monitor" \
    "$([ "$(echo "$line" | grep -c .)" -eq 1 ] && [ "${r:-9999}" -le $w ]; echo $?)" "$(echo "$line" | cut -f4 | tr '\n' ' ')"
window_drawn() { shot window; drawn window $((l + 10)) $((t + 30)) 500 300; }
wait_until 60 window_drawn
check "/t: its window shows the picture" "$(drawn window $((l + 10)) $((t + 30)) 500 300; echo $?)" \
    "$(levels window $((l + 10)) $((t + 30)) 500 300)"
xdotool mousemove $((w + 300)) 300 key space click 1
sleep 0.5
check "/t: input does not end it" "$(alive; echo $?)"
probe close "$(echo "$line" | head -n 1 | cut -f1)" >/dev/null
wait_exit 15 || stop_saver
check "/t: ends when closed, exit code 0" "$(is "${saver_rc:-none}" 0)"

# --- The preview: in another program's window, outlives input, ends with it.
current=preview
open_popup 8 preview-owner
parent=$popup_handle
start_saver preview /p "$parent"
child=$(preview_child "$parent")
check "/p: its window inside the given one" "$([ -n "$child" ]; echo $?)"
xdotool mousemove $((w + 300)) 300 key space click 1
sleep 0.5
check "/p: input does not end it" "$(alive; echo $?)"
wait "$popup_pid" 2>/dev/null
wait_exit 15 || stop_saver
check "/p: ends when its parent goes, exit code 0" "$(is "${saver_rc:-none}" 0)"

left_of_primary

wait_until 30 nothing_left
check "no saver process or window left at the end" "$(is "$(leftover_processes) $(saver_window_count)" "0 0")"
echo "screenshots and logs: $OUT"
summary
