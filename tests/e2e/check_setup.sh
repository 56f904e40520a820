#!/bin/bash
# The release files of scripts/package.sh, judged as a user and Windows would see
# them: the names and checksums in dist/, the version resource of both .scr files,
# and the setup program with its uninstaller in two new Wine prefixes of their own,
# a 64-bit one and a 32-bit one (WINEARCH=win32). In each:
#   - the first page of the setup program, and Cancel leaving nothing installed;
#   - a silent install over a saver already chosen: the .scr of the prefix's width
#     in the real system folder, the uninstall key in the native registry view,
#     SCRNSAVE.EXE and ScreenSaveActive set; then a second install on top;
#   - the saver started from its installed path with /s, ended by a key;
#   - a silent uninstall: file, uninstaller and key gone, the previous saver back,
#     the settings kept; a second uninstall changes nothing;
#   - an install with no saver chosen and an uninstall through its pages that is
#     told to remove the settings: no saver again, the settings gone.
# After each uninstall the prefix is restarted (when Windows too deletes the
# uninstaller's temporary copy) and compared with what it held before the install.
#
# In the 32-bit prefix the signed release of tests/release/check_release.sh (in
# SIGNED_RELEASE, by default BUILD_DIR/release) is then installed, its saver and
# uninstaller checked for their signature and the saver run.
#
#   tests/e2e/check_setup.sh BUILD_DIR DIST_DIR OUT
#
# Needs DISPLAY. SETUP_ARCHES limits the prefixes ("win64 win32"). Screenshots of the
# first page: OUT/<arch>/first-page.png; of the installed programs: OUT/win32/programs.png. The prefixes are deleted when all is well.
set -u
BUILD=$(realpath "$1") DIST=$(realpath "$2") OUT=$3
SIGNED=${SIGNED_RELEASE:-$BUILD/release}
mkdir -p "$OUT"
OUT=$(realpath "$OUT")
here=$(cd "$(dirname "$0")" && pwd)
PROBE=$BUILD/win32/tests/e2e/e2e_probe.exe
TOOL=$BUILD/win32/tests/e2e/setup_probe.exe
SCR='C:\windows\system32\Velmaris.scr'
source "$here/lib.sh"
require compare

source "$here/../../scripts/require.sh"
require zip sha256sum od wine wineserver xdotool import convert iconv openssl osslsigncode

# Debian's "wine" is the 32-bit loader: in a 64-bit prefix it would see SysWOW64 as
# C:\windows\system32 and not find the installed 64-bit saver there.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

# The version every name and resource must carry: the project() line.
version=$(sed -n 's/^project(Velmaris VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
setup=$DIST/Velmaris-$version-setup.exe
archive=$DIST/Velmaris-$version.zip

# --- dist/ ------------------------------------------------------------------------
check "dist: Velmaris-$version-setup.exe and Velmaris-$version.zip" "$( [ -f "$setup" ] && [ -f "$archive" ]; echo $?)"
check "dist: SHA256SUMS lists both and matches" \
    "$(cd "$DIST" && [ "$(awk '{print $2}' SHA256SUMS | sort | tr '\n' ' ')" = "Velmaris-$version-setup.exe Velmaris-$version.zip " ] &&
       sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1; echo $?)"
entries=$(zip -sf "$archive" 2>/dev/null | sed -n 's/^  //p' | grep -v '/$' | sort | tr '\n' ' ')
check "dist: the zip holds LEGGIMI.txt and both .scr" "$(is "$entries" "32-bit/Velmaris.scr 64-bit/Velmaris.scr LEGGIMI.txt ")" "$entries"
if [ ! -f "$setup" ] || [ ! -f "$TOOL" ] || [ ! -f "$PROBE" ]; then
    echo "check_setup: run scripts/package.sh and build win32 first"; summary; exit 1
fi

# machine FILE: the machine field of a PE file's header, as 4 hex digits.
machine() {
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    [ "$(od -An -c -j"$pe" -N4 "$1" | tr -d ' ')" = 'PE\0\0' ] || { echo "not PE"; return; }
    od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' '
}

tool() { timeout -k 2 30 wine "$TOOL" "$@" </dev/null 2>/dev/null | tr -d '\r' | iconv -f cp1252 -t utf-8; return "${PIPESTATUS[0]}"; }
# version_fields FILE: the version resource, as check_version expects it
check_version() {  # check_version WHAT FILE
    local got expected
    got=$(tool version "$2")
    expected="fixed FILEVERSION $version.0 PRODUCTVERSION $version.0
translation 0410 1252
CompanyName	Orrintal Software
FileDescription	Velmaris
FileVersion	$version
InternalName	Velmaris
LegalCopyright	Copyright © 2026 Orrintal Software
OriginalFilename	Velmaris.scr
ProductName	Velmaris
ProductVersion	$version"
    check "$1: version resource" "$(is "$got" "$expected")" "$(echo "$got" | tr '\n\t' '; ')"
}

# --- one prefix -------------------------------------------------------------------
DESKTOP_KEY='HKCU\Control Panel\Desktop'
UNINST='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmaris'
w() { timeout -k 2 60 wine "$@" </dev/null >/dev/null 2>&1; }
start_gui() {  # start_gui LOG PROGRAM...: in the background, its job in `job`
    local log=$1; shift
    timeout -k 2 120 wine "$@" </dev/null >"$dir/$log.out" 2>&1 &
    job=$!
}
# value KEY NAME [VIEW]: "TYPE DATA" of a registry value, or "absent"
value() {
    local v
    v=$(wine_reg_value "$@")
    echo "${v:-absent}"
}
has_key() { wine_reg_has_key "$@" && echo yes || echo no; }
# snapshot NAME: once the server has saved them, the prefix's files, its registry
# keys, and every registry value that names us or the uninstaller's temporary copy
# (~nsu*.tmp), wherever it is. Wine makes the keys of the audio devices the first time
# a program looks for them (the saver does): they are Wine's, not ours.
snapshot() {
    timeout -k 2 60 wineserver -w
    (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$dir/$1.files"
    for hive in system user; do
        sed -n "s/^\[\(.*\)\] [0-9]*\$/$hive:\1/p" "$WINEPREFIX/$hive.reg"
    done | grep -v '^system:Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\MMDevices\\\\' |
        LC_ALL=C sort >"$dir/$1.keys"
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -av '^\[' | grep -ai -e velmaris -e '~nsu' |
        LC_ALL=C sort >"$dir/$1.values"
}
changes() {  # changes A B: what B adds to or removes from snapshot A, one item a line
    local kind
    for kind in files keys values; do diff "$dir/$1.$kind" "$dir/$2.$kind"; done | grep '^[<>]'
}
# picture_settled NAME WxH: a picture of the screen's top-left WxH in dir/NAME.png, drawn
# and settled (the same as the one taken before)
picture_settled() {
    local new=$dir/$1-new.png
    import -window root -crop "$2+0+0" +repage "$new" 2>/dev/null || return 1
    if [ "$(convert "$new" -format %k info: 2>/dev/null || echo 0)" -gt 50 ] && [ -f "$dir/$1.png" ] &&
        compare -metric AE "$new" "$dir/$1.png" null: 2>/dev/null; then
        rm -f "$new"; return 0
    fi
    mv "$new" "$dir/$1.png"
    return 1
}
restart_prefix() { timeout -k 2 60 wine wineboot -r </dev/null >/dev/null 2>&1; timeout -k 2 60 wineserver -w; }
# dialog TITLE: the handle of the visible top-level dialog with this title (NSIS adds
# a page's subtitle, a space on the uninstaller's pages)
dialog() {
    local i h
    for i in $(seq 40); do
        h=$(probe windows '#32770' | awk -F'\t' -v t="$1" '{ sub(/ +$/, "", $3) } $3 == t && $2 == 0 && $6 == 1 { print $1; exit }')
        [ -n "$h" ] && { echo "$h"; return 0; }
        sleep 0.25
    done
    return 1
}
message_box() {  # message_box OWNER: the message box that OWNER shows
    local i h
    for i in $(seq 40); do
        h=$(probe windows '#32770' | awk -F'\t' -v o="$1" '$2 == o && $6 == 1 { print $1; exit }')
        [ -n "$h" ] && { echo "$h"; return 0; }
        sleep 0.25
    done
    return 1
}
texts() { probe children "$1" | cut -f4 | grep -v '^$'; }  # every text in window $1
press() { tool press "$1" "$2" >/dev/null; }

# desktop_picture NAME WxH PROGRAM ARGS...: PROGRAM in a Wine desktop of that size
# (which frames its windows: there is no window manager here), a picture of it in
# dir/NAME.png, then the Wine server ended; fails when the picture shows next to nothing.
desktop_picture() {
    local name=$1 size=$2 job i; shift 2
    timeout -k 2 60 wine explorer /desktop="$name,$size" "$@" </dev/null >/dev/null 2>&1 &
    job=$!
    rm -f "$dir/$name.png"
    wait_until 60 picture_settled "$name" "$size"
    timeout -k 2 30 wineserver -k
    wait "$job"
    [ "$(convert "$dir/$name.png" -format %k info: 2>/dev/null || echo 0)" -gt 50 ]
}

# check_installed_saver WHAT LOADER: the installed saver, as the system starts it (with
# the loader of its width: a 64-bit program sees the real system folder), covers the
# screen with /s and ends on a key.
check_installed_saver() {
    local what=$1 loader=$2 line= i screen_w screen_h
    timeout -k 5 120 "$loader" "$SCR" /s </dev/null >"$dir/saver.out" 2>"$dir/saver.err" &
    saver_pid=$! saver_rc=
    wait_until 60 window_or_end
    line=$(probe windows D3DSaverWndClass | head -n 1)
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    check "$what covers the screen with /s" "$(is "$(echo "$line" | cut -f4)" "0,0,$screen_w,$screen_h")" "${line:-no window}"
    wait_until 60 screensaver_running
    xdotool key space
    wait_exit 15
    check "$what ends on a key, exit code 0" "$(is "${saver_rc:-running}" 0)" "exit ${saver_rc:-running}"
    stop_saver
}

# run_signed ARCH: in the prefix run_prefix left, the signed release of
# tests/release/check_release.sh: it installs, both installed programs carry a valid
# signature by its certificate, the signed saver runs, and it uninstalls.
run_signed() {
    local arch=$1 rc scr_real=$WINEPREFIX/drive_c/windows/system32/Velmaris.scr loader=wine uninstaller
    local signed_setup=$SIGNED/signed/Velmaris-$version-setup.exe cert=$SIGNED/signer.pem leaf
    if [ ! -f "$signed_setup" ] || [ ! -f "$cert" ]; then
        check "$arch signed: the signed release of tests/release/check_release.sh" 1 "none in $SIGNED"; return
    fi
    leaf=sha256:$(openssl x509 -in "$cert" -outform DER | sha256sum | cut -c1-64)
    signed_ok() { osslsigncode verify -CAfile "$cert" -require-leaf-hash "$leaf" -in "$1" >"$dir/verify.log" 2>&1; }
    [ "$arch" = win64 ] && loader=$wine64
    timeout -k 2 120 wine "$signed_setup" /S </dev/null >/dev/null 2>&1
    rc=$?
    check "$arch signed: the signed setup program installs silently" "$(is "$rc" 0)" "exit $rc"
    check "$arch signed: the installed saver carries a valid signature" "$(signed_ok "$scr_real"; echo $?)"
    uninstaller=$(ls "$WINEPREFIX"/drive_c/Program\ Files*/Velmaris/uninstall.exe 2>/dev/null | head -n 1)
    check "$arch signed: so does the installed uninstaller" "$([ -n "$uninstaller" ] && signed_ok "$uninstaller"; echo $?)" "${uninstaller:-none}"
    check_installed_saver "$arch signed: the installed signed saver" "$loader"
    # A picture of its entry among the installed programs (Wine's appwiz.cpl), with the
    # icon that DisplayIcon names.
    desktop_picture programs 600x460 control appwiz.cpl
    check "$arch signed: a picture of its entry among the installed programs" "$?"
    timeout -k 2 120 wine "$(wine winepath -w "$uninstaller" 2>/dev/null | tr -d '\r')" /S </dev/null >/dev/null 2>&1
    rc=$?
    timeout -k 2 60 wineserver -w
    check "$arch signed: and uninstalls silently" "$([ "$rc" -eq 0 ] && [ ! -e "$scr_real" ]; echo $?)" "exit $rc"
}

run_prefix() {  # run_prefix ARCH
    local arch=$1 start scr_real machine_expected build_scr other_view uninstaller unix_uninstaller native_view loader
    dir=$OUT/$arch
    mkdir -p "$dir"
    export WINEPREFIX=$dir/prefix WINEARCH=$arch
    if [ -d "$WINEPREFIX" ]; then
        timeout -k 2 30 wineserver -k 2>/dev/null; timeout -k 2 30 wineserver -w 2>/dev/null
        rm -rf "$WINEPREFIX" || { check "$arch: a new prefix" 1 "cannot remove the old one"; return; }
    fi
    start=$(date +%s%N)
    timeout -k 2 180 wine wineboot -i </dev/null >"$dir/wineboot.log" 2>&1
    timeout -k 2 60 wineserver -w
    caption_font_into_prefix
    echo "$arch: new prefix in $(( ($(date +%s%N) - start) / 1000000 )) ms"
    if [ -z "$builds_checked" ]; then
        check_version "built win32 file" "Z:$BUILD/win32/app/Velmaris.scr"
        check_version "built win64 file" "Z:$BUILD/win64/app/Velmaris.scr"
        builds_checked=yes
    fi
    scr_real=$WINEPREFIX/drive_c/windows/system32/Velmaris.scr
    if [ "$arch" = win64 ]; then
        machine_expected=8664 build_scr=$BUILD/win64/app/Velmaris.scr native_view=64 other_view=32
        loader=$wine64
        uninstaller='C:\Program Files (x86)\Velmaris\uninstall.exe'
    else
        machine_expected=014c build_scr=$BUILD/win32/app/Velmaris.scr native_view= other_view=
        loader=wine
        uninstaller='C:\Program Files\Velmaris\uninstall.exe'
    fi
    local before_ssa before_scr left
    w reg add "$DESKTOP_KEY" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\windows\system32\Nebbia.scr' /f
    w reg add "$DESKTOP_KEY" /v ScreenSaveActive /t REG_SZ /d 0 /f
    local rc k box i job
    # Windows older than XP: a clear message, and nothing installed. (Wine plays
    # Windows 2000 for one program; a 64-bit prefix knows no such old version.)
    if [ "$arch" = win32 ]; then
        local old_key='HKCU\Software\Wine\AppDefaults\Velmaris-'$version'-setup.exe'
        w reg add "$old_key" /v Version /t REG_SZ /d win2k /f
        start_gui setup-win2k "$setup"
        box=
        for i in $(seq 40); do
            box=$(probe windows '#32770' | awk -F'\t' '$6 == 1 { print $1; exit }')
            [ -n "$box" ] && break
            sleep 0.25
        done
        check "$arch: on Windows 2000 it says it needs XP" "$(texts "$box" | grep -q '^Velmaris richiede Windows XP o una versione successiva'; echo $?)" "$(texts "$box" | tr '\n' ' ')"
        [ -n "$box" ] && press "$box" 2
        wait "$job"
        timeout -k 2 120 wine "$setup" /S </dev/null >/dev/null 2>&1
        rc=$?
        check "$arch: and silently it ends with ERROR_OLD_WIN_VERSION, installing nothing" \
            "$(is "$rc $( [ -e "$scr_real" ] && echo file) $(has_key "$UNINST")" "$((1150 % 256))  no")" "exit $rc"
        w reg delete "$old_key" /f
    fi

    before_scr=$(value "$DESKTOP_KEY" SCRNSAVE.EXE) before_ssa=$(value "$DESKTOP_KEY" ScreenSaveActive)
    snapshot before

    # The first page, and Cancel.
    local page job
    start_gui setup-pages "$setup"
    page=$(dialog "Installazione di Velmaris $version")
    check "$arch: the setup program opens its first page" "$?"
    local inner
    inner=$(probe children "$page" | awk -F'\t' '$1 == "#32770" { print $2; exit }')
    check "$arch: first page: title, text and buttons in Italian" \
        "$(texts "$page" | grep -qx '&Avanti >' && texts "$page" | grep -qx 'Annulla' &&
           texts "$inner" | grep -qx "Installazione di Velmaris $version" &&
           texts "$inner" | grep -q '^Questo programma installerà Velmaris, uno screen saver'; echo $?)"
    press "$page" 2
    local box
    box=$(message_box "$page") && press "$box" 6
    wait "$job"
    snapshot cancelled
    left=$(changes before cancelled)
    check "$arch: Cancel on the first page changes nothing" "$(is "$left" "")" "$(echo "$left" | head -n 5 | tr '\n' ';')"

    # Silent install, twice.
    local rc k
    for k in first second; do
        timeout -k 2 120 wine "$setup" /S </dev/null >/dev/null 2>&1
        rc=$?
        check "$arch: silent install ($k) exits 0" "$(is "$rc" 0)" "exit $rc"
    done
    check "$arch: the $([ "$arch" = win64 ] && echo 64 || echo 32)-bit saver in the system folder (PE machine $machine_expected)" \
        "$(is "$( [ -f "$scr_real" ] && machine "$scr_real")" "$machine_expected")"
    check "$arch: it is the build's file" "$(cmp -s "$scr_real" "$build_scr"; echo $?)"
    if [ "$arch" = win64 ]; then
        check "$arch: nothing in SysWOW64" "$(is "$(ls "$WINEPREFIX/drive_c/windows/syswow64/" | grep -ci velmaris)" 0)"
    fi
    check_version "$arch: installed" "Z:$scr_real"
    local size_kb=$(( ($(stat -c %s "$scr_real") + 1023) / 1024 ))
    local est
    est=$(value "$UNINST" EstimatedSize "$native_view")
    case $est in REG_DWORD\ 0x*) est=$(( ${est#REG_DWORD } )) ;; *) est=0 ;; esac
    while IFS='|' read -r name expected; do
        check "$arch: uninstall key: $name" "$(is "$(value "$UNINST" "$name" "$native_view")" "$expected")" "$(value "$UNINST" "$name" "$native_view")"
    done <<EOF
DisplayName|REG_SZ Velmaris
DisplayVersion|REG_SZ $version
Publisher|REG_SZ Orrintal Software
DisplayIcon|REG_SZ C:\\windows\\system32\\Velmaris.scr,0
UninstallString|REG_SZ "$uninstaller"
QuietUninstallString|REG_SZ "$uninstaller" /S
PreviousScreenSaver|REG_SZ C:\\windows\\system32\\Nebbia.scr
EOF
    check "$arch: uninstall key: EstimatedSize covers the saver ($size_kb KB)" "$( [ "$est" -ge "$size_kb" ] && [ "$est" -lt $((size_kb + 400)) ]; echo $?)" "$est KB"
    if [ -n "$other_view" ]; then
        check "$arch: no uninstall key in the 32-bit view" "$(is "$(has_key "$UNINST" 32)" no)"
    fi
    unix_uninstaller=$(wine winepath -u "$uninstaller" 2>/dev/null | tr -d '\r')
    check "$arch: the uninstaller is there" "$( [ -f "$unix_uninstaller" ]; echo $?)" "$unix_uninstaller"
    check "$arch: SCRNSAVE.EXE names the installed saver" "$(is "$(value "$DESKTOP_KEY" SCRNSAVE.EXE)" "REG_SZ C:\\windows\\system32\\Velmaris.scr")"
    check "$arch: ScreenSaveActive is 1" "$(is "$(value "$DESKTOP_KEY" ScreenSaveActive)" "REG_SZ 1")"

    check_installed_saver "$arch: the installed saver" "$loader"
    check "$arch: the saver made its settings key" "$(is "$(has_key "$KEY")" yes)"

    # Silent uninstall, and a second one from a copy of the same uninstaller.
    cp "$unix_uninstaller" "$dir/uninstall-copy.exe"
    timeout -k 2 120 wine "$uninstaller" /S </dev/null >/dev/null 2>&1
    rc=$?
    timeout -k 2 60 wineserver -w
    check "$arch: silent uninstall exits 0" "$(is "$rc" 0)" "exit $rc"
    check "$arch: the saver file is gone" "$( [ ! -e "$scr_real" ]; echo $?)"
    check "$arch: the uninstaller and its folder are gone" "$( [ ! -e "$(dirname "$unix_uninstaller")" ]; echo $?)"
    check "$arch: the uninstall key is gone" "$(is "$(has_key "$UNINST" "$native_view")$(has_key "$UNINST" "$other_view")" nono)"
    check "$arch: the previous SCRNSAVE.EXE is back" "$(is "$(value "$DESKTOP_KEY" SCRNSAVE.EXE)" "$before_scr")" "$(value "$DESKTOP_KEY" SCRNSAVE.EXE)"
    check "$arch: and the previous ScreenSaveActive" "$(is "$(value "$DESKTOP_KEY" ScreenSaveActive)" "$before_ssa")" "$(value "$DESKTOP_KEY" ScreenSaveActive)"
    check "$arch: silent uninstall keeps the settings" "$(is "$(has_key "$KEY")" yes)"
    mkdir -p "$(dirname "$unix_uninstaller")"
    cp "$dir/uninstall-copy.exe" "$unix_uninstaller"
    snapshot again
    timeout -k 2 120 wine "$uninstaller" /S </dev/null >/dev/null 2>&1
    rc=$?
    timeout -k 2 60 wineserver -w
    check "$arch: a second uninstall exits 0 and leaves SCRNSAVE.EXE and the settings" \
        "$(is "$rc $(value "$DESKTOP_KEY" SCRNSAVE.EXE) $(has_key "$KEY")" "0 $before_scr yes")"
    restart_prefix
    snapshot after_silent
    left=$(changes before after_silent | grep -v '^> user:Software\\\\Orrintal Software')
    check "$arch: after a restart nothing else of ours is left" "$(is "$left" "")" "$(echo "$left" | head -n 5 | tr '\n' ';')"

    # No saver chosen before; the uninstaller's pages, told to remove the settings.
    w reg delete "$DESKTOP_KEY" /v SCRNSAVE.EXE /f
    w reg delete "$DESKTOP_KEY" /v ScreenSaveActive /f
    timeout -k 2 120 wine "$setup" /S </dev/null >/dev/null 2>&1
    check "$arch: install with no saver chosen sets SCRNSAVE.EXE" "$(is "$(value "$DESKTOP_KEY" SCRNSAVE.EXE)" "REG_SZ C:\\windows\\system32\\Velmaris.scr")"
    start_gui uninstall-pages "$uninstaller"
    page=$(dialog "Disinstallazione di Velmaris")
    check "$arch: the uninstaller shows its page" "$?"
    press "$page" 1
    box=$(message_box "$page")
    check "$arch: it asks whether to remove the settings" "$(texts "$box" | grep -q '^Rimuovere anche le impostazioni di Velmaris'; echo $?)" "$(texts "$box" | tr '\n' ' ')"
    press "$box" 6
    for i in $(seq 40); do
        texts "$page" | grep -qx '&Chiudi' && break
        sleep 0.25
    done
    press "$page" 1
    wait "$job"
    timeout -k 2 60 wineserver -w
    check "$arch: SCRNSAVE.EXE and ScreenSaveActive absent again" \
        "$(is "$(value "$DESKTOP_KEY" SCRNSAVE.EXE) $(value "$DESKTOP_KEY" ScreenSaveActive)" "absent absent")"
    check "$arch: the settings are gone, with the keys above them" "$(is "$(has_key 'HKCU\Software\Orrintal Software')" no)"
    restart_prefix
    snapshot after_pages
    left=$(changes before after_pages)
    check "$arch: after a restart nothing of ours is left at all" "$(is "$left" "")" "$(echo "$left" | head -n 5 | tr '\n' ';')"

    desktop_picture first-page 800x600 "$setup"
    check "$arch: a picture of the first page" "$?"
}

export WINEDEBUG=-all
builds_checked=
for arch in ${SETUP_ARCHES:-win64 win32}; do
    before_failed=$failed
    run_prefix "$arch"
    # The signed release once, with the 32-bit saver as shipped.
    [ "$arch" = win32 ] && run_signed "$arch"
    timeout -k 2 30 wineserver -k 2>/dev/null
    [ "$failed" -eq "$before_failed" ] && rm -rf "$OUT/$arch/prefix"
done
summary
