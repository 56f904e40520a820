# Shared by the scripts: build folders, the Wine prefix and a private X display.
# Source it; it defines functions and changes nothing until they are called.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/require.sh"
source "$ROOT/scripts/prefix_fonts.sh"
source "$ROOT/scripts/settings_key.sh"
source "$ROOT/scripts/wine.sh"
BUILD=${VELMARIS_BUILD:-$ROOT/build}
export WINEPREFIX=${WINEPREFIX:-$BUILD/wineprefix}
JOBS=${JOBS:-$(nproc)}

# configure_folder SOURCE DIR [cmake args...]: configures DIR when it is new or when
# what it was configured with changed: the arguments, the compilers CC and CXX name, a
# preset's resolved settings (--preset NAME, from SOURCE's CMakePresets.json) or the
# content of the toolchain file. CMake itself keeps a cached option, compiler or
# toolchain setting over a changed command line, so such a folder is configured afresh.
# DIR wins over a preset's build folder.
configure_folder() {
  local source=$1 dir=$2; shift 2
  require cmake ninja sha256sum
  local wanted stamp=$dir/configured-with
  wanted=$(configuration_of "$source" "$@") || return 1
  [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ] && return 0
  mkdir -p "$dir"
  rm -f "$stamp"
  cmake --fresh -S "$source" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; return 1; }
  printf '%s\n' "$wanted" >"$stamp"
}

# configuration_of SOURCE [cmake args...]: what a build folder's configuration depends on.
configuration_of() {
  local source=$1 arg name after_preset=""; shift
  printf 'CC=%s\nCXX=%s\n' "${CC:-}" "${CXX:-}"
  for arg in "$@"; do
    printf 'arg %s\n' "$arg"
    name=""
    if [ -n "$after_preset" ]; then
      name=$arg after_preset=""
    else
      case $arg in
        --preset) after_preset=yes ;;
        --preset=*) name=${arg#--preset=} ;;
        -DCMAKE_TOOLCHAIN_FILE=* | -DCMAKE_TOOLCHAIN_FILE:*=*)
          toolchain_of "$source" "${arg#*=}" || return 1 ;;
      esac
    fi
    [ -z "$name" ] || preset_of "$source" "$name" || return 1
  done
}

# preset_of SOURCE NAME: what the configure preset NAME of SOURCE resolves to (its
# variables and environment, with what it inherits; not its file's wording) and the
# content of the toolchain file it names.
preset_of() {
  local settings file
  settings=$(cmake -S "$1" --preset "$2" -N 2>&1) || { echo "$settings" >&2; return 1; }
  printf 'preset %s\n%s\n' "$2" "$settings"
  file=$(sed -n 's/^ *CMAKE_TOOLCHAIN_FILE\(:[A-Z]*\)\{0,1\}="\(.*\)"$/\2/p' <<<"$settings")
  [ -z "$file" ] || toolchain_of "$1" "$file"
}

# toolchain_of SOURCE FILE: the toolchain file's content. A relative FILE not found
# in the current folder is looked for in SOURCE.
toolchain_of() {
  local file=$2
  if [ ! -f "$file" ] && [ "${file#/}" = "$file" ]; then file=$1/$file; fi
  [ -f "$file" ] || { echo "no toolchain file $2" >&2; return 1; }
  printf 'toolchain %s\n' "$(sha256sum <"$file")"
}

# configure_and_build NAME [cmake args...]: the configuration NAME of CMakePresets.json
# in BUILD/NAME, whatever build folder the preset names.
configure_and_build() {
  local name=$1 dir=$BUILD/$1; shift
  configure_folder "$ROOT" "$dir" --preset "$name" "$@" || return 1
  cmake --build "$dir" -j "$JOBS"
}

# The native core is built twice under the sanitizers, with g++ and with clang++:
# each catches undefined behaviour that the other's code generation hides. Options and
# compilers of each configuration are in CMakePresets.json.
build_native() { require gcc g++; configure_and_build native; }
build_native_clang() { require clang clang++; configure_and_build native-clang; }
build_win32() { require i686-w64-mingw32-g++-posix; configure_and_build win32; }
build_win64() { require x86_64-w64-mingw32-g++-posix; configure_and_build win64; }
build_fuzz() { require clang clang++; configure_and_build fuzz; }

# Starts Xvfb on the first free display from 90 up and exports DISPLAY. A number that
# another server takes between the look and the start ends our Xvfb: then the next one.
# The display is ours once its lock file names our server, not merely when a server
# answers there (a rival's, started the same moment, would answer too).
XVFB_PID=""
start_display() {
  require Xvfb xdpyinfo
  local n=90 deadline
  while [ $n -lt 200 ]; do
    if [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; then n=$((n + 1)); continue; fi
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    deadline=$((SECONDS + 60))
    while kill -0 "$XVFB_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      if [ "$(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock)" = "$XVFB_PID" ] && DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=:$n; return 0
      fi
      sleep 0.1
    done
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      kill "$XVFB_PID"; XVFB_PID=""
      echo "Xvfb did not start on :$n within 60 s" >&2
      return 1
    fi
    XVFB_PID=""
    n=$((n + 1))
  done
  echo "no free X display from :90 to :199" >&2
  return 1
}

stop_display() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# Starts the Wine server with its output away from our pipes: otherwise the first
# Wine process of a prefix hands them to background services and ctest never ends.
start_wine() {
  require wine wineserver
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >"$BUILD/wineboot.log" 2>&1 || true
  caption_font_into_prefix
  wineserver -w </dev/null >/dev/null 2>&1 &
  sleep 0.5
}


# ctest runs each Windows test program (not the saver itself) in a Wine desktop of its
# own, named after the program (tests/runner/in_desktop.c); this gives those desktops
# the size of the screen.
desktop_for_test_programs() {
  local reg="$BUILD/test-desktop.reg" exe
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n' >"$reg"
  for exe in $(find "$@" -name '*_tests.exe' -printf '%f\n' 2>/dev/null | sort -u); do
    printf '"%s"="1024x768"\n' "${exe%.exe}" >>"$reg"
  done
  wine regedit /S "$reg" </dev/null >/dev/null 2>&1
}

stop_wine() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}

# start_windows_tests: where the Windows builds' tests run: a private display, the
# prefix's Wine server and the test programs' desktops. stop_windows_tests ends them.
start_windows_tests() {
  start_display || return 1
  start_wine
  desktop_for_test_programs "$BUILD/win32" "$BUILD/win64"
}
stop_windows_tests() { stop_wine; stop_display; }

# boot_prefix DIR: a new prefix in DIR, booted, with the caption font, its Wine server
# ended (so that the prefix is whole on disk and may be copied).
boot_prefix() {
  require wine wineserver
  rm -rf "$1" && mkdir -p "$1" || return 1
  WINEPREFIX=$1 timeout -k 5 180 wine wineboot </dev/null >"$1.boot.log" 2>&1 || return 1
  WINEPREFIX=$1 caption_font_into_prefix
  WINEPREFIX=$1 timeout -k 5 60 wineserver -w </dev/null >/dev/null 2>&1
}

# copy_prefix FROM DIR: DIR becomes a copy of the booted prefix FROM, which takes a
# second where booting a new one takes ten or more.
copy_prefix() {
  rm -rf "$2" && cp -a --reflink=auto "$1" "$2"
}

# take_screenshot FILE: the whole X screen of $DISPLAY as a PNG.
take_screenshot() { import -display "$DISPLAY" -window root "$1" 2>/dev/null; }

# check_picture FILE: succeeds for a picture worth showing; otherwise prints why not
# (missing, empty, unreadable, black, one flat colour) and fails.
check_picture() {
  local stats max spread
  [ -s "$1" ] || { echo "no screenshot was written"; return 1; }
  stats=$(convert "$1" -colorspace Gray -format '%[fx:maxima] %[fx:standard_deviation]' info: 2>/dev/null) &&
    [ -n "$stats" ] || { echo "the screenshot $1 is not a readable picture"; return 1; }
  read -r max spread <<<"$stats"
  if awk -v m="$max" 'BEGIN { exit !(m < 0.02) }'; then echo "the screenshot is black"; return 1; fi
  if awk -v s="$spread" 'BEGIN { exit !(s < 0.002) }'; then echo "the screenshot is one flat colour"; return 1; fi
  return 0
}
