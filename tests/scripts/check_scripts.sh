#!/usr/bin/env bash
# The build and test scripts must not give a false result: a build folder is configured
# again when its options, compilers or toolchain change; a test configuration without
# tests fails the count; the end-to-end checks take a free X display of their own, and so
# do displays started side by side; the seam check tells the mast of the yacht on an
# outer edge, even a dim one, from the water stopping short.
#   tests/scripts/check_scripts.sh      (ends "N passed, M failed")
set -u
cd "$(dirname "$0")/../.."
source scripts/env.sh
require cmake ctest ninja Xvfb xdpyinfo convert

source tests/lib/checks.sh

work=$(mktemp -d /tmp/velmaris-scripts-check.XXXXXX)
others=()
cleanup() { local p; for p in "${others[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
fixture=$ROOT/tests/scripts/fixture
dir=$work/build

# configure STEP [cmake args...]: configures and builds the fixture (from `project`) as
# the scripts do; what it was last configured with in `got`, how often in `runs`.
project=$fixture
configure() {
  local step=$1; shift
  { configure_folder "$project" "$dir" "$@" && cmake --build "$dir"; } >"$work/$step.log" 2>&1
  got=$(cat "$dir/configured.txt" 2>/dev/null)
  runs=$(wc -l <"$dir/configure-runs.txt" 2>/dev/null)
}

printf 'set(FIXTURE_TOOLCHAIN first CACHE STRING "")\n' >"$work/toolchain.cmake"
toolchain=-DCMAKE_TOOLCHAIN_FILE=$work/toolchain.cmake
while IFS='|' read -r step cc args expected expected_runs; do
  read -r -a words <<<"$args"
  CC=$cc configure "$step" "${words[@]}" "$toolchain"
  [ "$got" = "$expected" ] && [ "$runs" = "$expected_runs" ]
  check "build folder, $step: $expected, configured $expected_runs times" $? "got: $got, $runs times"
  if [ "$step" = "same again" ]; then
    printf 'set(FIXTURE_TOOLCHAIN second CACHE STRING "")\n' >"$work/toolchain.cmake"
  fi
done <<'EOF_CASES'
first|gcc|-DTESTS=1 -DEXTRA=yes|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=first|1
same again|gcc|-DTESTS=1 -DEXTRA=yes|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=first|1
toolchain file changed|gcc|-DTESTS=1 -DEXTRA=yes|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=second|2
option changed|gcc|-DTESTS=2 -DEXTRA=yes|TESTS=2 EXTRA=yes CC=gcc TOOLCHAIN=second|3
option dropped|gcc|-DTESTS=2|TESTS=2 EXTRA= CC=gcc TOOLCHAIN=second|4
compiler changed|clang|-DTESTS=2|TESTS=2 EXTRA= CC=clang TOOLCHAIN=second|5
EOF_CASES

# The same through a preset of the fixture's CMakePresets.json, as the scripts use them:
# what the preset resolves to and its toolchain file's content count, its wording alone
# does not; the build folder named on the command line wins over the preset's own.
project=$work/with-presets dir=$work/preset-build
mkdir -p "$project"
cp "$fixture/CMakeLists.txt" "$project/"
printf 'set(FIXTURE_TOOLCHAIN first CACHE STRING "")\n' >"$work/preset-toolchain.cmake"
while IFS='|' read -r step tests extra description toolchain_value expected expected_runs; do
  extra_variable=""
  [ -z "$extra" ] || extra_variable=", \"EXTRA\": \"$extra\""
  cat >"$project/CMakePresets.json" <<EOF_PRESETS
{ "version": 6,
  "configurePresets": [
    { "name": "base", "hidden": true, "binaryDir": "\${sourceDir}/preset-folder",
      "toolchainFile": "$work/preset-toolchain.cmake" },
    { "name": "fixture", "inherits": "base", "description": "$description",
      "cacheVariables": { "TESTS": "$tests"$extra_variable } } ] }
EOF_PRESETS
  # Written only when it changes: a newer toolchain file alone makes the build configure.
  toolchain_line="set(FIXTURE_TOOLCHAIN $toolchain_value CACHE STRING \"\")"
  [ "$(cat "$work/preset-toolchain.cmake")" = "$toolchain_line" ] ||
    printf '%s\n' "$toolchain_line" >"$work/preset-toolchain.cmake"
  CC=gcc configure "preset $step" --preset fixture
  [ "$got" = "$expected" ] && [ "$runs" = "$expected_runs" ]
  check "build folder from a preset, $step: $expected, configured $expected_runs times" $? "got: $got, $runs times"
done <<'EOF_CASES'
first|1|yes|one|first|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=first|1
same again|1|yes|one|first|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=first|1
description reworded|1|yes|two|first|TESTS=1 EXTRA=yes CC=gcc TOOLCHAIN=first|1
option changed|2|yes|two|first|TESTS=2 EXTRA=yes CC=gcc TOOLCHAIN=first|2
option dropped|2||two|first|TESTS=2 EXTRA= CC=gcc TOOLCHAIN=first|3
toolchain file changed|2||two|second|TESTS=2 EXTRA= CC=gcc TOOLCHAIN=second|4
EOF_CASES
[ ! -e "$project/preset-folder" ] && [ -f "$dir/CMakeCache.txt" ]
check "build folder from a preset: the folder named on the command line, not the preset's" $? \
  "$(ls -d "$project/preset-folder" "$dir/CMakeCache.txt" 2>&1)"
configure_folder "$project" "$work/unknown-preset" --preset missing >"$work/unknown-preset.log" 2>&1
rc=$?
[ "$rc" -ne 0 ] && grep -q 'No such preset' "$work/unknown-preset.log" && [ ! -e "$work/unknown-preset" ]
check "build folder from a preset: an unknown preset fails and configures nothing" $? \
  "exit $rc: $(tail -n 3 "$work/unknown-preset.log")"

# The count of scripts/test.sh, on real ctest runs of the fixture.
tally() {  # tally NAME TESTS: runs the fixture's tests through the count; its output in `said`
  local name=$1 tests=$2
  configure_folder "$fixture" "$work/$name" -DTESTS="$tests" >/dev/null 2>&1
  said=$(passed=0 failed=0; source scripts/tally.sh; run_ctest "$name" "$work/$name" >/dev/null; echo "$passed $failed"
         count "$name" "$work/$name.test.log" | grep '^FAIL')
}
tally two-tests 2
[ "$said" = "2 0" ]
check "count: a configuration with two passing tests counts 2 passed, 0 failed" $? "got: $said"
tally no-tests 0
[ "$(head -n 1 <<<"$said")" = "0 1" ] && grep -q '^FAIL no-tests: no tests were found' <<<"$said"
check "count: a configuration with no tests fails with a line naming it" $? "got: $said"
said=$(passed=0 failed=0; source scripts/tally.sh; count lost "$work/lost.test.log"; echo "$passed $failed")
[ "$(tail -n 1 <<<"$said")" = "0 1" ] && grep -q '^FAIL lost: no test summary' <<<"$said"
check "count: a missing ctest log fails with a line naming it" $? "got: $said"

# The end-to-end checks without a display: they must start their own on a free number,
# not one where another X server runs (here a small one of ours, when :18 is free).
occupied=18
if [ ! -e /tmp/.X$occupied-lock ] && [ ! -e /tmp/.X11-unix/X$occupied ]; then
  Xvfb :$occupied -screen 0 320x240x24 -nolisten tcp >/dev/null 2>&1 &
  others+=($!)
  deadline=$((SECONDS + 60))
  until DISPLAY=:$occupied xdpyinfo >/dev/null 2>&1 || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
fi
env -u DISPLAY E2E_ARCHES=win32 E2E_PARTS=none tests/e2e/run.sh "$BUILD" >"$work/e2e.out" 2>&1
rc=$?
read -r number size < <(sed -n 's/^e2e: display :\([0-9]*\) (\(.*\))$/\1 \2/p' "$work/e2e.out")
deadline=$((SECONDS + 30))
while [ -n "${number:-}" ] && [ -e /tmp/.X11-unix/X$number ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
[ "$rc" -eq 0 ] && [ -n "${number:-}" ] && [ "$number" != "$occupied" ] && [ "$size" = 1024x768 ] &&
  [ ! -e /tmp/.X11-unix/X$number ]
check "e2e checks without a display: a free display of their own, 1024x768, stopped at the end" $? \
  "exit $rc, used :${number:-none} ${size:-}: $(tail -n 1 "$work/e2e.out")"

# tests/e2e/run.sh with stand-ins for two parts, neither with its run bit: both run, at
# the same time where there are cores for two (each waits a minute at most for the
# other), each in a Wine prefix of its own and, side by side, on a display of its own,
# and each summary line ends with the part's time.
side_by_side=$([ "$(nproc)" -ge 4 ] && echo yes || echo no)
tree=$work/tree
mkdir -p "$tree/tests/e2e" "$work/fake/win32/app" "$work/fake/win32/tests/e2e"
cp tests/e2e/run.sh "$tree/tests/e2e/"
ln -s "$ROOT/scripts" "$tree/scripts"
touch "$work/fake/win32/app/Velmaris.scr" "$work/fake/win32/tests/e2e/e2e_probe.exe"
for part in configure faults; do
  printf '%s\n' "source $ROOT/tests/lib/checks.sh" "touch $work/$part.started" \
    "both_started() { [ -e $work/configure.started ] && [ -e $work/faults.started ]; }" \
    "[ $side_by_side = no ] || wait_until 60 both_started" \
    'echo "ok   on $DISPLAY in $WINEPREFIX"' 'echo "1 passed, 0 failed"' >"$tree/tests/e2e/check_$part.sh"
  chmod -x "$tree/tests/e2e/check_$part.sh"
done
E2E_ARCHES=win32 E2E_PARTS="configure faults" timeout 300 bash "$tree/tests/e2e/run.sh" "$work/fake" >"$work/parts.out" 2>&1
rc=$?
places=$(cat "$work"/fake/e2e/win32/{configure,faults}.log 2>/dev/null | sed -n 's/^ok   on //p')
[ "$rc" -eq 0 ] && [ "$(tail -n 1 "$work/parts.out")" = "e2e: 2 passed, 0 failed" ] &&
  grep -qE '^win32 configure: 1 passed, 0 failed \([0-9]+ s\)$' "$work/parts.out" &&
  grep -qE '^win32 faults: 1 passed, 0 failed \([0-9]+ s\)$' "$work/parts.out" &&
  [ "$(echo "$places" | awk '{ print $3 }' | sort -u | wc -l)" -eq 2 ] &&
  # One after the other (two cores), the second part may take the display the first freed.
  { [ $side_by_side = no ] || { [ "$(echo "$places" | awk '{ print $1 }' | sort -u | wc -l)" -eq 2 ] &&
    ! grep -qE ' \(([6-9][0-9]|[0-9]{3,}) s\)$' "$work/parts.out"; }; }
check "e2e parts: run without their run bit, each in its own prefix and, side by side, on its own display, timed" $? \
  "exit $rc: $(grep -E '^(win32|e2e|FAIL)' "$work/parts.out" | tr '\n' ';') places: $(echo "$places" | tr '\n' ';')"

# run.sh's own display, started without a DISPLAY, ending while a part runs (another
# server took its number) is no part's end: the part, which goes on until run.sh has
# reaped that Xvfb, is still waited for and counted.
printf '%s\n' "source $ROOT/tests/lib/checks.sh" \
  "n=\$(sed -n 's/^e2e: display :\([0-9]*\).*/\1/p' $work/own-display.out)" \
  'xvfb=$(tr -d " " </tmp/.X$n-lock)' 'kill "$xvfb"' 'reaped() { [ ! -e "/proc/$xvfb" ]; }' \
  'wait_until 30 reaped' 'echo "1 passed, 0 failed"' >"$tree/tests/e2e/check_faults.sh"
(unset DISPLAY; E2E_ARCHES=win32 E2E_PARTS=faults timeout 300 bash "$tree/tests/e2e/run.sh" "$work/fake" >"$work/own-display.out" 2>&1)
rc=$?
[ "$rc" -eq 0 ] && [ "$(tail -n 1 "$work/own-display.out")" = "e2e: 1 passed, 0 failed" ]
check "e2e parts: run.sh's own display ending under a running part ends no wait early" $? \
  "exit $rc: $(tail -n 3 "$work/own-display.out" | tr '\n' ';')"

# The end-to-end parts start their displays side by side: four started at once take
# four numbers, each served by the Xvfb that took it (its pid in the lock file).
for k in 1 2 3 4; do
  (
    start_display || exit 1
    echo "$DISPLAY $XVFB_PID $(tr -d ' \n' 2>/dev/null </tmp/.X${DISPLAY#:}-lock)" >"$work/display-$k"
    wait_until 60 test -e "$work/displays-seen"
    stop_display
  ) &
  others+=($!)
done
all_displays_taken() { [ "$(cat "$work"/display-* 2>/dev/null | wc -l)" -eq 4 ]; }
wait_until 60 all_displays_taken
taken=$(cat "$work"/display-* 2>/dev/null)
touch "$work/displays-seen"
[ "$(echo "$taken" | awk '{ print $1 }' | sort -u | wc -l)" -eq 4 ] &&
  [ "$(echo "$taken" | awk '$2 == $3' | wc -l)" -eq 4 ]
check "displays started side by side: each its own number, served by its own Xvfb" $? \
  "$(echo "$taken" | tr '\n' ';')"

# The seam check's measure (tests/e2e/seam.sh) on drawn two-monitor shots, a night sky
# over a sea: the mast of the yacht standing on an outer column is no line; a column the
# water stops short of is one, mast or not.
OUT=$work w=1024 h=768
source tests/e2e/seam.sh
convert -size 2048x384 xc:'rgb(20,20,40)' -size 2048x384 xc:'rgb(20,30,30)' -append "$work/desk.png"
while IFS='|' read -r name draw expected; do
  # One word per argument; the drawing's own spaces are written as "_".
  read -r -a words <<<"$draw"
  convert "$work/desk.png" "${words[@]//_/ }" "$work/$name.png"
  said=""
  while read -r band first rows; do
    said+=" $band[$(seam_lines "$(seam_columns "$name" "$first" "$rows")")]"
  done < <(seam_bands "$name")
  [ "${said# }" = "$expected" ]
  check "seam measure, $name: $expected" $? "got: $said"
done <<'EOF_SHOTS'
plain desk||sea[] sky[]
mast on the right edge|-fill rgb(200,200,200) -draw line_2047,40_2047,340|sea[] sky[]
mast on the left edge|-fill rgb(200,200,200) -draw line_0,40_0,340|sea[] sky[]
dim mast on the left edge|-fill rgb(95,95,95) -draw line_0,40_0,340|sea[] sky[]
dim sail's tip on the seam|-fill rgb(90,90,90) -draw line_1024,40_1024,340|sea[] sky[]
water dark on the seam beside a dim sail|-fill rgb(90,90,90) -draw line_1018,40_1018,340 -fill black -draw line_1024,384_1024,767|sea[seam-right] sky[]
water short of the right edge|-fill black -draw line_2047,384_2047,767|sea[outer-right] sky[]
yacht across the left edge, its outline in the few clear strips|-fill rgb(200,200,200) -draw rectangle_0,384_40,739 -fill rgb(45,45,45) -draw line_0,740_0,767|sea[] sky[]
mast above water short of the edge|-fill rgb(200,200,200) -draw line_2047,40_2047,340 -fill black -draw line_2047,384_2047,767|sea[outer-right] sky[]
EOF_SHOTS

summary
