#!/bin/bash
# The configuration dialog as a user meets it: caption, controls and their Italian
# texts where the dialog template puts them, trackbar ranges, and what OK, Cancel
# and the sound sub-dialog leave in the registry. Input is given with the mouse
# and keys (xdotool); the registry is read with Wine's reg.
#
#   tests/e2e/check_configure.sh SCR PROBE OUT
set -u
SCR=$(realpath "$1") PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"

open_dialog() {  # open_dialog LOG ARGS...: starts the saver, sets `dialog`
    start_saver "$@"
    dialog=$(probe wait "Velmaris Screensaver" 20)
    point_at_dialog "$dialog"
}
# Focus a trackbar by clicking its thumb's row at the left end, then KEY.
trackbar_key() {  # trackbar_key ID KEY
    local x y
    read -r x y < <(control_centre "$dialog" "$1")
    click_at "$x" "$y"
    xdotool key "$2"
}
registry_of() { local n; for n in "Water Quality" "Speed" "Wind Srength" "Dozorid Sound" "Sound Balance" "Mute"; do
    printf '%s=%s ' "$n" "$(reg_dword "$n")"; done; printf 'URL1=%s\n' "$(reg_value URL1)"; }

# --- A user without settings opens the dialog and cancels.
reg_clear
open_dialog c-first /c
check "/c opens the dialog \"Velmaris Screensaver\"" "$([ -n "$dialog" ]; echo $?)"
probe controls "$dialog" 239 153 >"$OUT/controls.tsv"
shot configure
IFS=, read -r l t r b < <(probe windows '#32770' | awk -F'\t' -v h="$dialog" '$1 == h { print $4 }')
mean=$(convert "$OUT/configure.png" -crop "$((r - l))x$((b - t))+$l+$t" -colorspace Gray -format '%[fx:int(100*mean)]' info: 2>/dev/null)
check "the dialog is drawn on screen (light, not black)" "$([ "${mean:-0}" -ge 60 ]; echo $?)" "mean ${mean:-?}%"
# id, class, text, rectangle in dialog units; static texts have id -1 (65535).
while IFS='|' read -r id class text rect; do
    line=$(awk -F'\t' -v id="$id" -v c="$class" -v t="$text" '($1 == id || (id == -1 && $1 == 65535)) && $2 == c && $3 == t' \
        "$OUT/controls.tsv" | head -n 1)
    check "control $id \"$text\" ($class) at $rect" "$(is "$(echo "$line" | cut -f5)" "$rect")" \
        "${line:-missing}"
done <<'EOF'
1|Button|OK|183,9,50,14
2|Button|Cancella|183,33,50,14
1019|Button|Sito &Online|183,57,50,15
-1|Button|Vedi Impostazioni|7,5,168,30
1006|Button|&Vedi Impostazioni...|39,15,102,14
-1|Button|Impostazioni Suono|7,39,168,30
1007|Button|Impostazioni &Suono...|39,49,102,14
-1|Button|Impostazioni Screensaver|7,73,168,53
-1|Static|Velocita Screensaver|14,85,66,9
1018|msctls_trackbar32||65,85,105,11
-1|Static|Intensità Vento|14,98,66,9
1020|msctls_trackbar32||65,98,105,11
-1|Static|Qualità Acqua|14,112,66,9
1021|msctls_trackbar32||65,112,105,11
EOF
style=$(awk -F'\t' '$1 == 1 { print $4 }' "$OUT/controls.tsv")
check "the default button is OK" "$(is $(( ${style:-0} & 0xf )) 1)" "style ${style:-none}"
notice=$(awk -F'\t' '$2 == "Static" && $5 == "6,131,227,19"' "$OUT/controls.tsv" | cut -f3)
check "the foot names the product with its version, then the rights notice" \
    "$(echo "$notice" | grep -qE '^Velmaris [0-9]+\.[0-9]+\\n.+' ; echo $?)" "$notice"
for t in "1018|0 100" "1020|0 100" "1021|0 8"; do
    check "trackbar ${t%%|*} range ${t##*|}" "$(is "$(probe tbrange "$dialog" "${t%%|*}")" "${t##*|}")"
done
check "opening stores every writable value, URL1 not" \
    "$(is "$(registry_of)" "Water Quality=0 Speed=0 Wind Srength=0 Dozorid Sound=101 Sound Balance=50 Mute=0 URL1=")" \
    "$(registry_of)"
xdotool key Escape
wait_exit 15
check "Cancel (Esc) ends the run with exit code 0" "$(is "${saver_rc:-none}" 0)"
check "Cancel leaves the values stored at opening" \
    "$(is "$(registry_of)" "Water Quality=0 Speed=0 Wind Srength=0 Dozorid Sound=101 Sound Balance=50 Mute=0 URL1=")"
stop_saver

# --- Speed and water quality to their right ends, OK (Enter).
open_dialog c-ok /c
trackbar_key 1018 End
trackbar_key 1021 End
check "the trackbars move on keys" "$(is "$(probe tbpos "$dialog" 1018) $(probe tbpos "$dialog" 1021)" "100 8")"
check "moving a trackbar stores nothing" "$(is "$(reg_dword Speed)" 0)"
xdotool key Return
wait_exit 15
check "OK (Enter) ends the run with exit code 0" "$(is "${saver_rc:-none}" 0)"
check "OK stores the trackbars as position + 1" \
    "$(is "$(reg_dword Speed) $(reg_dword "Water Quality") $(reg_dword "Wind Srength")" "101 9 1")" \
    "$(reg_dword Speed) $(reg_dword "Water Quality") $(reg_dword "Wind Srength")"
stop_saver

# --- The dialog shows the stored values; a change then Cancel stores nothing.
open_dialog c-cancel /c
check "the dialog shows the stored values" \
    "$(is "$(probe tbpos "$dialog" 1018) $(probe tbpos "$dialog" 1021) $(probe tbpos "$dialog" 1020)" "100 8 0")"
trackbar_key 1018 Home
read -r x y < <(control_centre "$dialog" 2)
click_at "$x" "$y"
wait_exit 15
check "Cancel (click) discards the moved trackbar" "$(is "$(reg_dword Speed)" 101)"
stop_saver

# --- Sound sub-dialog: confirmed there, then the main dialog cancelled: the sound
# values of the opening come back. Confirmed in both: they are stored.
for main in Escape Return; do
    reg_set_dword "Dozorid Sound" 101
    open_dialog "c-sound-$main" /c
    read -r x y < <(control_centre "$dialog" 1007)
    click_at "$x" "$y"
    sound=$(probe wait "Impostazioni Suono" 10)
    point_at_dialog "$sound"
    check "\"Impostazioni &Suono...\" opens \"Impostazioni Suono\" ($main)" "$([ -n "$sound" ]; echo $?)"
    vol_id=$(probe controls "$sound" | awk -F'\t' '$2 == "msctls_trackbar32" { print $1, $4 }' |
        while read -r id style; do [ $((style & 2)) -ne 0 ] && { echo "$id"; break; }; done)  # TBS_VERT
    read -r x y < <(control_centre "$sound" "$vol_id")
    click_at "$x" "$y"
    xdotool key End      # the bottom: the quietest
    sleep 0.3
    xdotool key Return   # OK of the sound dialog
    probe gone "$sound" 10 >/dev/null
    sleep 0.3
    xdotool key "$main"
    wait_exit 15
    if [ "$main" = Escape ]; then
        check "Cancel after the sound dialog's OK restores the volume" "$(is "$(reg_dword "Dozorid Sound")" 101)" \
            "$(reg_dword "Dozorid Sound")"
    else
        check "OK after the sound dialog's OK stores the new volume" \
            "$([ "$(reg_dword "Dozorid Sound")" != 101 ]; echo $?)" "$(reg_dword "Dozorid Sound")"
    fi
    stop_saver
done

reg_clear
check "no saver process left" "$(is "$(leftover_processes)" 0)"
summary
