#!/usr/bin/env bash
# scripts/run.sh must say when it could not do its job: headless, it exits non-zero with
# one line naming the cause when the screenshot tool is missing, the saver ends before
# the screenshot, or the saver's window stays black (without waiting out the whole
# time a slow start is given); it waits for a saver that is slow to start; and the
# picture check it relies on tells a real picture from a missing, unreadable, black or
# flat one.
#   tests/scripts/check_run.sh      (after the 32-bit build; ends "N passed, M failed")
set -u
cd "$(dirname "$0")/../.."
source scripts/env.sh
require wine convert

source tests/lib/checks.sh

work=$(mktemp -d /tmp/velmaris-run-check.XXXXXX)
# A prefix of its own: run.sh ends its Wine server, which must not end the test run's.
export WINEPREFIX=$BUILD/run-check-prefix
cleanup() { WINEPREFIX=$WINEPREFIX wineserver -k </dev/null >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

# The picture check, on pictures of known content.
convert -size 64x48 xc:black "$work/black.png"
convert -size 64x48 xc:'#020202' -fill '#040404' -draw 'rectangle 0,0 10,10' "$work/dark.png"
convert -size 64x48 xc:'#336699' "$work/flat.png"
convert -size 64x48 gradient:'#102040-#c0d0ff' "$work/gradient.png"
convert -size 64x48 xc:black -fill white -draw 'rectangle 20,20 24,24' "$work/black-with-a-spot.png"
: >"$work/empty.png"
echo "not a picture" >"$work/text.png"
while read -r file expected; do
  got=$(check_picture "$work/$file"); status=$?
  case $expected in
    picture) check "picture check: $file is a picture" "$status" "$got" ;;
    *) [ "$status" -ne 0 ] && [[ "$got" == *"$expected"* ]]
       check "picture check: $file is refused as '$expected'" $? "got: ${got:-accepted}" ;;
  esac
done <<'EOF'
gradient.png picture
black-with-a-spot.png picture
black.png black
dark.png black
flat.png flat colour
empty.png no screenshot
text.png not a readable picture
missing.png no screenshot
EOF

# run_headless NAME ARGS...: runs scripts/run.sh without a display; its output in
# $work/NAME.out, its exit code in rc, how long it took in took (seconds).
rc=0
took=0
wait_limit=120
run_headless() {
  local name=$1 began=$SECONDS; shift
  env -u DISPLAY VELMARIS_WAIT=$wait_limit bash scripts/run.sh "$@" >"$work/$name.out" 2>&1
  rc=$?
  took=$((SECONDS - began))
  echo "     run.sh $name: exit $rc after $took s: $(tail -n 1 "$work/$name.out")"
}
expect_failure() {  # expect_failure NAME TEXT: run.sh failed and said TEXT
  [ "$rc" -ne 0 ] && grep -q -- "$2" "$work/$1.out"
  check "run.sh $1: exits non-zero saying '$2'" $? "exit $rc: $(tail -n 1 "$work/$1.out")"
}

# Without ImageMagick's import on the PATH.
mkdir -p "$work/bin"
for f in /usr/bin/* /bin/*; do
  name=$(basename "$f")
  [ "$name" = import ] || [ -e "$work/bin/$name" ] || ln -s "$f" "$work/bin/$name"
done
PATH=$work/bin run_headless no-import
expect_failure no-import "command 'import' not found; it comes with the Debian package imagemagick"

# A preview with no parent window to draw in ends at once.
run_headless ended /p 0
expect_failure ended "the saver ended before the screenshot"

# The full-screen saver with its only monitor left black draws nothing.
# The registry is edited with a Wine server of no display, which is ended before
# run.sh starts one on its own display.
screen_key="$VELMARIS_KEY\\Screen 1"
edit_registry() { start_wine; "$@"; stop_wine; }  # edit_registry FUNCTION ARGS...
edit_registry wine_reg_set "$screen_key" "Leave Black" REG_DWORD 1
run_headless black /s
expect_failure black "the screenshot is black: the saver's window is on the screen"
[ "$took" -lt "$wait_limit" ]
check "run.sh black: fails before the $wait_limit s a slow start is given" $? "took $took s"
edit_registry wine_reg_delete "$screen_key"

# A saver that takes half a minute to start, as the first start of a new Wine prefix
# may on a busy machine: run.sh waits for its picture.
mkdir -p "$work/slow"
printf '#!/bin/bash\ncase ${1:-} in *.scr) sleep 30 ;; esac\nexec %q "$@"\n' "$(command -v wine)" >"$work/slow/wine"
chmod +x "$work/slow/wine"
PATH=$work/slow:$PATH run_headless slow
shot=$(tail -n 1 "$work/slow.out")
[ "$rc" -eq 0 ] && [ "$shot" = "$BUILD/screenshot.png" ] && check_picture "$shot" >/dev/null && [ "$took" -ge 30 ]
check "run.sh, a saver 30 s slow to start: waits for its picture" $? "exit $rc after $took s: $shot"

# And the picture it was made for: the test window, a real picture, exit code 0.
run_headless picture
shot=$(tail -n 1 "$work/picture.out")
[ "$rc" -eq 0 ] && [ "$shot" = "$BUILD/screenshot.png" ] && check_picture "$shot" >/dev/null
check "run.sh: exits 0 and prints the path of a real picture" $? "exit $rc: $shot"

summary
