#!/bin/bash
# Every end-to-end check against the built saver, 32- and 64-bit, under Wine and
# Xvfb: the window modes (host_modes.sh), the command-line forms, the
# configuration dialog, the faults, the library search order, the saver on two
# monitors (an X server of its own, check_two_monitors.sh), and the setup program.
# Ends with "e2e: N passed, M failed".
#
#   tests/e2e/run.sh BUILD_DIR      (BUILD_DIR/win32 and BUILD_DIR/win64 hold the builds)
#
# The parts run side by side, half as many at once as the machine has cores (one at a
# time on two), each on an X display and in a Wine prefix of its own: a copy of one
# prefix booted at the start. Within a prefix the Wine programs share one foreground
# window, and on a display one pointer and keyboard, so no part may share either. Nothing
# else needs the machine to itself: the two-monitor parts' Xorg servers (root, dummy
# driver, no console) run side by side on numbers of their own.
# Without a DISPLAY, run.sh itself starts Xvfb on a free display, as scripts/env.sh
# does; the user's WINEPREFIX is left as it was, settings key included. E2E_ARCHES
# limits the builds ("win32 win64"), E2E_PARTS the checks (their names below; "none"
# runs none). Logs and screenshots: BUILD_DIR/e2e/<arch>/.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:?usage: run.sh BUILD_DIR}")
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
source "$here/../../scripts/env.sh"
require wine wineserver Xvfb xdpyinfo pgrep
export WINEDEBUG=-all WINEDLLOVERRIDES=$VELMARIS_WINE_OVERRIDES

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    start_display || { echo "e2e: no X display could be started"; exit 1; }
fi
echo "e2e: display $DISPLAY ($(xdpyinfo | awk '$1 == "dimensions:" { print $2 }'))"

# The user's prefix is no part's, but what a check leaves there by mistake must not stay.
user_prefix=$WINEPREFIX key=$VELMARIS_KEY saved=
if [ -d "$user_prefix" ]; then
    saved=$(mktemp /tmp/velmaris-e2e-key.XXXXXX)
    wine_reg_export "$key" "$saved" || { rm -f "$saved"; saved=; }
fi
cleanup() {
    if [ -d "$user_prefix" ]; then
        WINEPREFIX=$user_prefix wine_reg_delete "$key"
        [ -n "$saved" ] && WINEPREFIX=$user_prefix wine_reg_import "$saved"
    fi
    [ -n "$saved" ] && rm -f "$saved"
    stop_display
}
trap cleanup EXIT

# The parts as ARCH NAME SECONDS SCRIPT ARGS..., longest first, so that the last to
# start are short ones. Their output folders and logs are BUILD_DIR/e2e/ARCH/NAME[.log].
parts=()
add_part() { local IFS=$'\x1f'; parts+=("$*"); }  # a separator no path holds
passed=0
failed=0
wanted() { [ -z "${E2E_PARTS:-}" ] || [[ " $E2E_PARTS " == *" $1 "* ]]; }
wanted setup && add_part release setup 600 check_setup.sh "$build" "${VELMARIS_DIST:-$here/../../dist}" "$build/e2e/setup"
for name in two_monitors faults switches host_modes search_order configure; do
    for arch in ${E2E_ARCHES:-win32 win64}; do
        wanted "$name" || continue
        scr=$build/$arch/app/Velmaris.scr
        probe=$build/$arch/tests/e2e/e2e_probe.exe
        out=$build/e2e/$arch/$name
        if [ ! -f "$scr" ] || [ ! -f "$probe" ]; then
            [[ " ${missing:-} " == *" $arch "* ]] && continue
            echo "FAIL $arch: $scr or $probe was not built"; failed=$((failed + 1)); missing="${missing:-} $arch"
            continue
        fi
        case $name in
            two_monitors) add_part "$arch" $name 400 check_two_monitors.sh "$scr" "$probe" \
                "$build/$arch/tests/e2e/two_monitors_probe.exe" "$out" ;;
            configure) add_part "$arch" $name 240 check_$name.sh "$scr" "$probe" "$out" ;;
            search_order) add_part "$arch" $name 150 check_$name.sh "$scr" "$probe" "$out" ;;
            host_modes) add_part "$arch" $name 300 host_modes.sh "$scr" "$probe" "$out" ;;
            *) add_part "$arch" $name 300 check_$name.sh "$scr" "$probe" "$out" ;;
        esac
    done
done

# The prefix every part starts from: booted once, then copied.
template=$build/e2e/prefix-template
if [ ${#parts[@]} -gt 0 ]; then
    mkdir -p "$build/e2e"
    if ! boot_prefix "$template"; then
        echo "FAIL a Wine prefix to copy for the parts (see $template.boot.log)"; failed=$((failed + 1)); parts=()
    fi
fi

# folder_of ARCH: where the logs of ARCH's parts go (the setup's beside its own output).
folder_of() { if [ "$1" = release ]; then echo "$build/e2e/setup"; else echo "$build/e2e/$1"; fi; }

# run_part ARCH NAME SECONDS SCRIPT ARGS...: one part on a display and in a prefix of
# its own, its output in its log. Bash runs the script, so a lost run bit cannot skip it.
run_part() {
    local arch=$1 name=$2 seconds=$3 script=$4; shift 4
    local dir; dir=$(folder_of "$arch")
    mkdir -p "$dir"
    (
        trap 'WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null; stop_display' EXIT
        prefix=$dir/$name.prefix
        start_display || { echo "no X display could be started"; exit 1; }
        copy_prefix "$template" "$prefix" || { echo "the prefix could not be copied to $prefix"; exit 1; }
        export WINEPREFIX=$prefix TWO_MONITORS_PREFIX=$prefix
        # Its Wine server stays up between the part's Wine programs, as a desktop's does.
        wineserver -p </dev/null >/dev/null 2>&1
        echo "display $DISPLAY, prefix $WINEPREFIX"
        timeout -k 10 "$seconds" bash "$here/$script" "$@"
        status=$?
        [ $status -eq 0 ] || echo "($script ended with exit code $status)"
    ) </dev/null >"$dir/$name.log" 2>&1
}

# finish_part ARCH NAME SECONDS_TAKEN: its failures, its summary line with its time, counted.
finish_part() {
    local arch=$1 name=$2 took=$3 dir line
    dir=$(folder_of "$arch")
    local log=$dir/$name.log
    grep -E '^FAIL ' "$log"
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "FAIL $arch $name gave no summary (timed out? see $log) ($took s)"; failed=$((failed + 1)); return
    fi
    echo "$arch $name: $line ($took s)"
    # A passed part's prefix (a gigabyte) goes; a failed one's stays to be looked at.
    [[ $line == *" 0 failed"* ]] && rm -rf "$dir/$name.prefix"
    passed=$((passed + ${line%% passed*}))
    failed=$((failed + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
}

slots=$(($(nproc) / 2))
[ "$slots" -ge 1 ] || slots=1
declare -A part_of=() started_at=()
collect() {  # waits for one running part to end and reports it
    local pid
    wait -n -p pid
    # Another child that ended (the Xvfb of a display lost to another server) is no part.
    [ -n "${pid:-}" ] && [ -n "${part_of[$pid]+set}" ] || return 0
    IFS=$'\x1f' read -r arch name _ <<<"${part_of[$pid]}"
    finish_part "$arch" "$name" $((SECONDS - started_at[$pid]))
    unset "part_of[$pid]" "started_at[$pid]"
}
for part in "${parts[@]}"; do
    while [ ${#part_of[@]} -ge "$slots" ]; do collect; done
    IFS=$'\x1f' read -r -a words <<<"$part"
    echo "== ${words[0]}: ${words[1]}"
    run_part "${words[@]}" &
    part_of[$!]=$part started_at[$!]=$SECONDS
done
while [ ${#part_of[@]} -gt 0 ]; do collect; done

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
