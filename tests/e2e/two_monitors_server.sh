#!/usr/bin/env bash
# Starts an X server with two monitors side by side, as a desk with two screens looks
# to a program: Xorg with its dummy driver and two RandR outputs of WIDTHxHEIGHT each.
#   two_monitors_server.sh DISPLAY_NUMBER DIR [WIDTHxHEIGHT] [right-of|left-of]
# The second output lies right of the primary (the default) or left of it, where Windows
# gives it negative coordinates.
# Writes its configuration and log into DIR, prints the server's pid (stop it with
# kill PID). Needs Xorg (xserver-xorg-core), its dummy driver (xserver-xorg-video-dummy),
# xrandr (x11-xserver-utils) and xdpyinfo (x11-utils); scripts/setup.sh installs them.
# Xorg must run as root to open a server without a console: another user's run goes
# through sudo, which must not ask for a password.
set -euo pipefail
n=${1:?display number}; dir=${2:?folder for the configuration and log}; size=${3:-1024x768}
side=${4:-right-of}
case $side in right-of|left-of) ;; *) echo "two_monitors_server: the side is right-of or left-of, not $side" >&2; exit 2 ;; esac
w=${size%x*}; h=${size#*x}
for tool in Xorg:xserver-xorg-core xrandr:x11-xserver-utils xdpyinfo:x11-utils; do
    command -v "${tool%%:*}" >/dev/null || {
        echo "two_monitors_server: needs ${tool%%:*} (Debian package ${tool#*:}); run scripts/setup.sh" >&2; exit 2; }
done
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] || {
    echo "two_monitors_server: needs Xorg's dummy driver (Debian package xserver-xorg-video-dummy)" >&2; exit 2; }
mkdir -p "$dir"
# The dummy driver needs no real timings: any sane mode line of the size will do. The
# virtual screen holds both outputs side by side.
cat >"$dir/xorg.conf" <<CONF
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 524288
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "${w}x${h}" $(( w * h * 60 / 1000000 + 1 )).00 $w $((w + 24)) $((w + 160)) $((w + 320)) $h $((h + 3)) $((h + 9)) $((h + 38)) -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $((2 * w)) $h
    Modes "${w}x${h}"
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
CONF
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
"${as_root[@]}" Xorg ":$n" -config "$dir/xorg.conf" -noreset -nolisten tcp -logfile "$dir/xorg.log" </dev/null >"$dir/xorg.out" 2>&1 &
pid=$!
for _ in $(seq 100); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fail() { echo "two_monitors_server: $1, see $dir/xorg.log" >&2; kill "$pid" 2>/dev/null; exit 1; }
DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 || fail "Xorg did not start on :$n"
# The server answering there is ours when the lock names it (or, through sudo, a child of
# it), not another one started on the same number at the same moment.
owner=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")
[ -n "$owner" ] && { [ "$owner" = "$pid" ] || [ "$(ps -o ppid= -p "$owner" | tr -d ' ')" = "$pid" ]; } ||
    fail "display :$n is another server's"
DISPLAY=":$n" xrandr --output DUMMY0 --mode "${w}x${h}" --primary || fail "no first output"
DISPLAY=":$n" xrandr --addmode DUMMY1 "${w}x${h}" || fail "no second output"
DISPLAY=":$n" xrandr --output DUMMY1 --mode "${w}x${h}" "--$side" DUMMY0 || fail "the second output did not take the mode"
DISPLAY=":$n" xrandr --listmonitors | grep -q 'Monitors: 2' || fail "the second monitor did not come up"
echo "$pid"
