# The commands our scripts call beyond the base system, with the Debian package that
# brings each; scripts/setup.sh installs all of these packages. Source it, then call
#   require CMD...     stops the calling script, naming each missing command and its package
# A script that needs a command it cannot find must say so and stop, never go on
# and fail later with a confusing message.

declare -A VELMARIS_PACKAGE_OF=(
  [cmake]=cmake [ctest]=cmake [ninja]=ninja-build [pkg-config]=pkg-config
  [gcc]=gcc [g++]=g++ [clang]=clang [clang++]=clang
  [i686-w64-mingw32-gcc]=gcc-mingw-w64-i686-posix [i686-w64-mingw32-g++-posix]=g++-mingw-w64-i686-posix
  [x86_64-w64-mingw32-gcc]=gcc-mingw-w64-x86-64-posix [x86_64-w64-mingw32-g++-posix]=g++-mingw-w64-x86-64-posix
  [i686-w64-mingw32-objdump]=binutils-mingw-w64-i686 [x86_64-w64-mingw32-objdump]=binutils-mingw-w64-x86-64
  [wine]=wine [wineserver]=wine
  [Xvfb]=xvfb [xdpyinfo]=x11-utils [xdotool]=xdotool
  [import]=imagemagick [convert]=imagemagick [identify]=imagemagick [compare]=imagemagick
  [pgrep]=procps [ps]=procps
  [valgrind]=valgrind [perf]=linux-perf [objdump]=binutils [python3]=python3 [git]=git [iconv]=libc-bin
  [makensis]=nsis [zip]=zip [unzip]=unzip [file]=file [sha256sum]=coreutils [od]=coreutils [cmp]=diffutils [tar]=tar
  [faketime]=faketime [osslsigncode]=osslsigncode [openssl]=openssl
)

require() {
  local c missing=0
  for c in "$@"; do
    command -v "$c" >/dev/null 2>&1 && continue
    echo "$(basename "$0"): command '$c' not found; it comes with the Debian package" \
      "${VELMARIS_PACKAGE_OF[$c]:-that provides it} (scripts/setup.sh installs it)" >&2
    missing=1
  done
  [ "$missing" -eq 0 ] || exit 127
}
