#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build, the saver and the tests need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

# Every command any script, test or benchmark calls comes from a package named here
# (scripts/require.sh maps each command to its package); recommends are never relied on.
# fonts-wine brings Marlett, the font of Wine's caption buttons: without it pictures of
# a window show them as "0 1 r".
need=(
  cmake ninja-build make pkg-config gcc g++ procps
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32:i386 fonts-wine
  libgl1-mesa-dri libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
  xvfb x11-utils xdotool imagemagick
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils libxrandr2:i386
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libjpeg62-turbo-dev zlib1g-dev libz-mingw-w64-dev
  clang libclang-rt-14-dev
  valgrind linux-perf binutils python3 git
  nsis zip unzip file faketime osslsigncode openssl
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: everything is installed"
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: installed ${#missing[@]} packages"
