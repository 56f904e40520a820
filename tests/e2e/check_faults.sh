#!/bin/bash
# A hostile machine: no Direct3D 8, no sound device or a silent one, a settings key
# that cannot be opened, and stored values outside every range. Each run must end
# the way the user asks, with exit code 0 and nothing left behind.
#
#   tests/e2e/check_faults.sh SCR PROBE OUT
set -u
SCR=$(realpath "$1") PROBE=$2 OUT=$3
mkdir -p "$OUT"
source "$(dirname "$0")/lib.sh"
message_2101=$(result_message 2101)

# /t until it has drawn for a while; then closed. Sets `window` and `frames`.
run_test_window() {  # run_test_window LOG
    window=; frames=0
    WINEDEBUG=-all,trace+d3d8 start_saver "$1" /t
    wait_until 60 window_or_end
    # Until it has drawn a while; a loaded machine may take seconds to create the device.
    wait_until 60 drawn_or_end "$OUT/$1.err"
    frames=$(presents "$OUT/$1.err")
    alive && probe close "$window" >/dev/null
    wait_exit 20 || stop_saver
}

# --- Without Direct3D 8: /c shows message 2101 in a box captioned with the title,
# and no dialog; /a still reaches the password change and ends.
export WINEDLLOVERRIDES="$BASE_OVERRIDES;d3d8=d"
start_saver c-nod3d /c
box=$(probe wait Ocean 20)
point_at_dialog "$box"
probe controls "$box" >"$OUT/c-nod3d.tsv"
check "/c without Direct3D shows a message box" "$([ -n "$box" ]; echo $?)"
check "the box says message 2101" "$(grep -qF "$message_2101" "$OUT/c-nod3d.tsv"; echo $?)" \
    "$(cut -f3 "$OUT/c-nod3d.tsv" | tr '\n' '|')"
check "no configuration dialog instead" "$([ -z "$(probe windows '#32770' | awk -F'\t' '$3 == "Velmaris Screensaver"')" ]; echo $?)"
xdotool key Return
wait_exit 15
check "/c without Direct3D ends on OK with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
start_saver a-nod3d /a
wait_exit 20
check "/a without Direct3D ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
export WINEDLLOVERRIDES=$BASE_OVERRIDES

# --- Sound: Wine here has no sound card, so DirectSound cannot be created; with an
# ALSA null device it can and the surf buffer plays. Both draw the scene.
reg_clear
reg_set_dword Mute 0
WINEDEBUG=-all,trace+d3d8,trace+dsound start_saver t-nosound /t
wait_until 60 window_or_end
wait_until 60 drawn_or_end "$OUT/t-nosound.err"
frames=$(presents "$OUT/t-nosound.err")
probe close "$window" >/dev/null; wait_exit 20 || stop_saver
check "/t without a sound device draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
check "/t without a sound device ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
check "without a sound device no buffer plays" "$(! grep -q 'IDirectSoundBufferImpl_Play' "$OUT/t-nosound.err"; echo $?)"
null_home=$OUT/null-sound-home
mkdir -p "$null_home"
echo 'pcm.!default { type null }' >"$null_home/.asoundrc"
HOME=$null_home WINEDEBUG=-all,trace+d3d8,trace+dsound start_saver t-nullsound /t
wait_until 60 window_or_end
wait_until 60 drawn_or_end "$OUT/t-nullsound.err"
frames=$(presents "$OUT/t-nullsound.err")
probe close "$window" >/dev/null; wait_exit 20 || stop_saver
check "/t with a silent sound device draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
check "/t with a silent sound device plays the surf loop" \
    "$(grep -q 'IDirectSoundBufferImpl_Play (.*,00000001)' "$OUT/t-nullsound.err"; echo $?)" \
    "$(grep -m1 'IDirectSoundBufferImpl_Play' "$OUT/t-nullsound.err")"
check "/t with a silent sound device ends with exit code 0" "$(is "${saver_rc:-none}" 0)"

# --- The settings key cannot be opened (a link to nowhere): no message, defaults,
# every mode still runs and ends.
reg_clear
wine_reg_key "${KEY%\\*}"
probe reglink "$KEY_SUB" >/dev/null
probe regopen "$KEY_SUB" >/dev/null
check "the settings key is made unopenable" "$([ $? -ne 0 ]; echo $?)"
start_saver c-nokey /c
dialog=$(probe wait "Velmaris Screensaver" 20)
point_at_dialog "$dialog"
check "/c with the key unopenable opens the dialog, no message" \
    "$([ -n "$dialog" ] && [ -z "$(probe windows '#32770' | awk -F'\t' '$3 == "Ocean"')" ]; echo $?)"
check "the dialog shows the first values" \
    "$(is "$(probe tbpos "$dialog" 1018) $(probe tbpos "$dialog" 1020) $(probe tbpos "$dialog" 1021)" "0 0 0")"
xdotool key Return
wait_exit 15
check "OK with the key unopenable ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
run_test_window t-nokey
check "/t with the key unopenable draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
check "/t with the key unopenable ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
probe regunlink "$KEY_SUB" >/dev/null
check "the link is gone again" "$(probe regopen "$KEY_SUB" >/dev/null; echo $?)"

# --- Stored values outside every range. The dialog shows them at the nearer end,
# opening stores the repaired sound values; the scene runs with them.
long_url=$(printf 'http://example.invalid/%0300d' 0)
while IFS='|' read -r quality speed wind volume balance mute shown stored; do
    [ -z "$quality" ] && continue
    reg_clear
    reg_set_dword "Water Quality" "$quality"; reg_set_dword Speed "$speed"; reg_set_dword "Wind Srength" "$wind"
    reg_set_dword "Dozorid Sound" "$volume"; reg_set_dword "Sound Balance" "$balance"; reg_set_dword Mute "$mute"
    reg_set_sz URL1 "$long_url"
    case_name="quality $quality speed $speed wind $wind volume $volume balance $balance mute $mute"
    start_saver c-range /c
    dialog=$(probe wait "Velmaris Screensaver" 20)
    point_at_dialog "$dialog"
    check "$case_name: trackbars at $shown" \
        "$(is "$(probe tbpos "$dialog" 1018) $(probe tbpos "$dialog" 1020) $(probe tbpos "$dialog" 1021)" "$shown")"
    got="$(reg_dword "Dozorid Sound") $(reg_dword "Sound Balance")"
    check "$case_name: opening stores volume and balance as $stored" "$(is "$got" "$stored")" "$got"
    xdotool key Escape
    wait_exit 15
    check "$case_name: /c exit code 0" "$(is "${saver_rc:-none}" 0)"
    stop_saver
    run_test_window t-range
    check "$case_name: /t draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
    check "$case_name: /t exit code 0" "$(is "${saver_rc:-none}" 0)"
done <<'EOF'
4294967295|4294967295|4294967295|4294967295|0|7|0 0 0|101 51
20|0|160|0|101|1|0 100 8|101 101
2147483647|2147483648|1000|102|102|4294967295|0 100 8|101 51
0|101|159|1|1|0|100 100 0|1 1
EOF

reg_clear
check "no saver process left" "$(is "$(leftover_processes)" 0)"
summary
