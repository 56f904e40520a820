#!/bin/bash
# The saver run from a folder of its own, as from Downloads, beside libraries named
# after every library it imports or loads. Each of them is a marker that leaves
# NAME.dll.loaded when something loads it. Windows looks in a program's folder first
# for libraries that are not its known DLLs; Wine does so too once told to prefer
# native libraries, which every run here is (NAME=n,b). In /s, /t, /c and /a no
# marker may be loaded, and the saver still draws, plays the surf and opens its
# dialog.
#
# Every library the saver's own code loads (seen through Wine's relay trace of the
# LoadLibrary functions) must be named by a path in the system directory or come
# with LOAD_LIBRARY_SEARCH_SYSTEM32. Here the saver's first step, narrowing the
# whole process's search to the system directory, would hide a bare name; older
# systems lack that step, and there a bare name finds the marker.
#
# Also: without dsound.dll the saver is silent and runs; without winmm.dll /s ends
# start-up with the generic message, /c and /a run, and /p shows it in its window.
#
#   tests/e2e/check_search_order.sh SCR PROBE OUT
# marker.dll and bare_load.exe are taken from PROBE's folder (same build).
set -u
built=$(realpath "$1") PROBE=$2 OUT=$3
tools=$(dirname "$(realpath "$PROBE")")
mkdir -p "$OUT"
folder=$OUT/Downloads
rm -rf "$folder"
mkdir -p "$folder"
cp "$built" "$folder/Velmaris.scr"
SCR=$folder/Velmaris.scr
source "$(dirname "$0")/lib.sh"
message_2100=$(result_message 2100)

# The import table. Windows takes its known DLLs from the system directory whatever
# lies beside a program; COMCTL32 comes through the manifest (Common Controls 6),
# which the markers below put to the test.
objdump=objdump
$objdump -p "$SCR" >/dev/null 2>&1 || objdump=i686-w64-mingw32-objdump
imports=$($objdump -p "$SCR" | awk '/DLL Name:/ { print tolower($3) }' | sed 's/\.dll$//' | sort -u)
echo "imports: $(echo $imports)"
known=" kernel32 user32 gdi32 advapi32 shell32 msvcrt ole32 oleaut32 comdlg32 "
unknown=$(for n in $imports; do case "$known" in *" $n "*) ;; *) echo "$n" ;; esac; done)
check "the import table names only known DLLs and comctl32" \
    "$(is "$(echo $unknown)" comctl32)" "not known: $(echo $unknown)"
check "the import table names neither dsound nor winmm" \
    "$(! echo "$imports" | grep -qxE 'dsound|winmm'; echo $?)"

# Wine traces calls of these functions when WINEDEBUG has +relay.
relay_key='HKCU\Software\Wine\Debug'
relay_old=$(wine_reg_value "$relay_key" RelayInclude | sed 's/^REG_SZ //')
relay_functions=
for dll in kernel32 kernelbase; do
    for f in LoadLibraryA LoadLibraryW LoadLibraryExA LoadLibraryExW; do relay_functions="$relay_functions${relay_functions:+;}$dll.$f"; done
done
wine_reg_set "$relay_key" RelayInclude REG_SZ "$relay_functions"
restore_relay() {
    if [ -n "$relay_old" ]; then
        wine_reg_set "$relay_key" RelayInclude REG_SZ "$relay_old"
    else
        wine_reg_delete "$relay_key" RelayInclude
    fi
}
trap 'stop_saver; restore_relay' EXIT
TRACE=+pid,+loaddll,+relay
image_base=$((16#$($objdump -p "$SCR" | awk '$1 == "ImageBase" { print $2 }')))
image_end=$((image_base + 16#$($objdump -p "$SCR" | awk '$1 == "SizeOfImage" { print $2 }')))
# own_loads LOG: "FLAGS NAME" for every LoadLibrary call made from the saver's image
# (FLAGS "-" for the calls that take none).
own_loads() {
    local pid
    pid=$(grep -m1 -F 'Velmaris.scr" at ' "$OUT/$1.err" | grep 'build_module Loaded' | cut -d: -f1)
    [ -z "$pid" ] && { echo "- (no saver process in the trace)"; return; }
    sed -nE 's/^([0-9a-f]+):[0-9a-f]+:Call [A-Za-z0-9]+\.LoadLibrary(Ex)?[AW]\([0-9a-f]+ L?"(.*)"(,[0-9a-f]+,([0-9a-f]+))?\) ret=([0-9a-f]+)$/\1 \6 f\5 \3/p' \
        "$OUT/$1.err" | while read -r p ret flags name; do
        [ "$p" = "$pid" ] || continue
        [ $((16#$ret)) -ge $image_base ] && [ $((16#$ret)) -lt $image_end ] || continue
        flags=${flags#f}
        echo "${flags:--} $name"
    done
}
# The loads of own_loads that neither name the system directory nor restrict the
# search to it (LOAD_LIBRARY_SEARCH_SYSTEM32, 0x800).
unsafe_loads() {  # unsafe_loads LOG
    own_loads "$1" | while read -r flags name; do
        # The trace doubles backslashes; Wine's system directory is C:\windows\system32.
        case "${name,,}" in 'c:\\windows\\system32\\'*) continue ;; esac
        [ "$flags" != - ] && [ $((16#$flags & 0x800)) -ne 0 ] && case "$name" in *\\*|*/*) ;; *) continue ;; esac
        echo "$name ($flags)"
    done | tr '\n' ' '
}
# Checks what the run LOG loaded: its own loads, and no marker.
check_loads() {  # check_loads MODE LOG
    own_loads "$2" >"$OUT/$2.loads"
    check "$1 loads libraries from the system directory only" "$(is "$(unsafe_loads "$2")" "")" \
        "unsafe: $(unsafe_loads "$2")"
    check "$1 loaded no library from its folder" "$(is "$(loaded)" "")" "loaded: $(loaded)"
    clear_markers
}

# What the saver loads at run time, and every import that is not a known DLL.
names=$(printf '%s\n' d3d8 dsound winmm mpr $unknown | sort -u)
for n in $names; do cp "$tools/marker.dll" "$folder/$n.dll"; done
overrides="$BASE_OVERRIDES;$(echo $names | tr ' ' ,)=n,b"
export WINEDLLOVERRIDES=$overrides
loaded() { (cd "$folder" && ls -- *.loaded 2>/dev/null | sed 's/\.dll\.loaded$//' | sort | tr '\n' ' '); }
clear_markers() { rm -f "$folder"/*.loaded; }

# Control: a program in this folder that loads by bare name does get the markers, so
# their absence below means something.
cp "$tools/bare_load.exe" "$folder/"
timeout -k 2 30 wine "$folder/bare_load.exe" $(printf '%s.dll ' $names) </dev/null >"$OUT/bare_load.out" 2>&1
check "control: bare loads from this folder take every marker" \
    "$(is "$(loaded)" "$(echo $names | tr '\n' ' ')")" "loaded: $(loaded)"
rm -f "$folder/bare_load.exe"
clear_markers

null_home=$OUT/null-sound-home  # a silent ALSA device: DirectSound can play
mkdir -p "$null_home"
echo 'pcm.!default { type null }' >"$null_home/.asoundrc"
plays_surf() { grep -q 'IDirectSoundBufferImpl_Play (.*,00000001)' "$OUT/$1.err"; }
# Waits for the first saver window (sets `window`) and for frames.
await_frames() {  # await_frames LOG
    window=
    wait_until 60 window_or_end
    wait_until 60 drawn_or_end "$OUT/$1.err"
}

reg_clear
reg_set_dword Mute 0

# --- /s: the night picture over the screen, the surf; a click ends it.
HOME=$null_home WINEDEBUG=-all,trace+d3d8,trace+dsound,$TRACE start_saver s /s
await_frames s
night_picture s-picture
check "/s draws the night picture" $? "mean ${mean:-?}% spread ${spread:-?}% brightest ${bright:-?}%"
check "/s plays the surf loop" "$(plays_surf s; echo $?)"
xdotool click 1
wait_exit 15
check "/s ends on a click with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
check_loads /s s

# --- /t: frames and the surf in the test window.
HOME=$null_home WINEDEBUG=-all,trace+d3d8,trace+dsound,$TRACE start_saver t /t
await_frames t
frames=$(presents "$OUT/t.err")
check "/t draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
check "/t plays the surf loop" "$(plays_surf t; echo $?)"
[ -n "$window" ] && probe close "$window" >/dev/null
wait_exit 15
check "/t ends on close with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
check_loads /t t

# --- /c: the configuration dialog with its trackbars (Common Controls).
WINEDEBUG=-all,$TRACE start_saver c /c
dialog=$(probe wait "Velmaris Screensaver" 20)
check "/c opens the configuration dialog" "$([ -n "$dialog" ]; echo $?)"
check "the dialog's trackbars work" "$(is "$(probe tbrange "$dialog" 1021)" "0 8")"
point_at_dialog "$dialog"
xdotool key Escape
wait_exit 15
check "/c ends on Escape with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
check_loads /c c

# --- /a: the password change (MPR.DLL) and the end.
WINEDEBUG=-all,$TRACE start_saver a /a
wait_exit 20
check "/a ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
check_loads /a a

# --- No dsound.dll at all: silent, and the picture goes on.
export WINEDLLOVERRIDES="$overrides;dsound=d"
WINEDEBUG=-all,trace+d3d8 start_saver t-nodsound /t
await_frames t-nodsound
frames=$(presents "$OUT/t-nodsound.err")
check "/t without dsound.dll draws frames" "$([ "$frames" -gt 10 ]; echo $?)" "$frames presents"
[ -n "$window" ] && probe close "$window" >/dev/null
wait_exit 15
check "/t without dsound.dll ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver

# --- No winmm.dll: the generic message, then the end.
export WINEDLLOVERRIDES="$overrides;winmm=d"
start_saver s-nowinmm /s
box=$(probe wait Ocean 20)
probe controls "$box" >"$OUT/s-nowinmm.tsv" 2>/dev/null
check "/s without winmm.dll shows message 2100" "$(grep -qF "$message_2100" "$OUT/s-nowinmm.tsv"; echo $?)" \
    "$(cut -f3 "$OUT/s-nowinmm.tsv" | tr '\n' '|')"
point_at_dialog "$box"
xdotool key Return
wait_exit 15
check "/s without winmm.dll ends on OK with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
# The dialogs need no clock: /c opens the configuration dialog, /a ends quietly.
start_saver c-nowinmm /c
dialog=$(probe wait "Velmaris Screensaver" 20)
check "/c without winmm.dll opens the configuration dialog" "$([ -n "$dialog" ]; echo $?)"
[ -n "$dialog" ] && point_at_dialog "$dialog" && xdotool key Escape
wait_exit 15
check "/c without winmm.dll ends on Cancel with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
start_saver a-nowinmm /a
wait_exit 15
check "/a without winmm.dll ends with exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
# The preview shows the message in its own window, as for any other fault: no box.
open_popup 6 p-nowinmm-owner
parent=$popup_handle
WINEDEBUG=-all,warn+debugstr start_saver p-nowinmm /p "$parent"
child=$(preview_child "$parent")
check "/p without winmm.dll opens its window inside the given one" "$([ -n "$child" ]; echo $?)"
# Its error state is set as soon as start-up is past the preview's wait (the step it
# marks); a message box would come at that point, so it is looked for after it.
past_preview_wait() { grep -q 'velmaris start-up: preview wait over' "$OUT/p-nowinmm.err"; }
wait_until 60 past_preview_wait
check "/p without winmm.dll gets past the preview's wait" $?
check "/p without winmm.dll shows no message box" "$([ -z "$(probe windows '#32770')" ]; echo $?)" \
    "$(probe windows '#32770' | tr '\n' '|')"
wait "$popup_pid" 2>/dev/null
wait_exit 15
check "/p without winmm.dll ends with its parent, exit code 0" "$(is "${saver_rc:-none}" 0)"
stop_saver
export WINEDLLOVERRIDES=$overrides
check "none of these runs loaded a library from the folder" "$(is "$(loaded)" "")" "loaded: $(loaded)"

reg_clear
check "no saver process left" "$(is "$(leftover_processes)" 0)"
summary
